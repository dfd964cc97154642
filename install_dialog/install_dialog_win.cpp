#include "install_dialog/install_dialog_win.h"

#include <shlobj.h>

#include "services/environment.h"
#include "installer/install_host_win.h"
#include "install_dialog/install_ids.h"
#include "installer/install_texts.h"
#include "install_dialog/dialog_texts.h"
#include "installer/install_worker.h"
#include "res/resource.h"
#include "services/install_lock_win.h"
#include "services/paths.h"
#include "ui/handles.h"
#include "ui/message_box.h"
#include "ui/skin.h"

namespace qlx {

static_assert(UM_INSTALL_DONE == WM_USER + 91);

// The worker's side of the dialog.
class DialogWorkerHost final : public WorkerHost {
public:
    explicit DialogWorkerHost(setupdlg& dialog) : m_dialog(dialog), m_window(dialog.hwnd()) {}
    void leaveTopmostBand() override {
        SetWindowPos(m_dialog.hwnd(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    std::int32_t progress() override { return m_dialog.m_nProgress.load(); }
    void sleep(unsigned milliseconds) override { Sleep(milliseconds); }
    void installDone(const InstallReport& report) override {
        // A copy moved in: assigning over the old report would bring an element-wise assignment of steps.
        m_dialog.m_workerReport = InstallReport(report);
        workerEnded(m_dialog);
        // The dialog may take the end on any UM_INSTALL_DONE from here on and close soon after, so
        // nothing of it is touched any more: the message carries nothing and goes to the window kept.
        SendMessageW(m_window, UM_INSTALL_DONE, 0, 0);
    }

private:
    setupdlg& m_dialog;
    const HWND m_window;
};

namespace {

class Win32WorkerThreadStarter final : public WorkerThreadStarter {
public:
    explicit Win32WorkerThreadStarter(setupdlg& dialog) : m_dialog(dialog) {}
    bool startWorkerThread() override {
        // Detached: its end arrives as UM_INSTALL_DONE.
        const ui::unique_handle thread(CreateThread(nullptr, 0, &InstallThreadProc, &m_dialog, 0, nullptr));
        return static_cast<bool>(thread);
    }

private:
    setupdlg& m_dialog;
};

}  // namespace

setupdlg::setupdlg(HWND owner) : Dialog(IDD_INSTALL, owner) {}

std::span<const ui::MessageEntry> setupdlg::messageTable() const {
    using D = setupdlg;
    static constexpr ui::MessageEntry kTable[] = {
        ui::onClicked<&D::OnBrowseButton>(IDC_BROWSE_BUTTON),
        ui::onPaint<&D::OnPaint>(),
        ui::onClicked<&D::OnQuitButton>(IDC_QUIT_BUTTON),
        ui::onClicked<&D::OnInstallButton>(IDC_INSTALL_BUTTON),
        ui::onMessage<UM_INSTALL_DONE, &D::OnInstallDone>(),
        ui::onCtlColor<&D::OnCtlColor>(),
        ui::onTimer<&D::OnTimer>(),
    };
    return kTable;
}

void setupdlg::DoDataExchange(ui::DataExchange& dx) {
    ui::exchangeText(dx, IDC_INSTALL_DIR, m_strInstallDir);
    ui::exchangeText(dx, IDC_SHORTCUT_NAME, m_strShortcutName);
    ui::bindControl(dx, IDC_PROGRESS, m_progress);
}

bool setupdlg::english() const { return environmentInfo().englishUi != 0; }

BOOL setupdlg::OnInitDialog() {
    initialiseInstallState(*this, english(), systemDriveLetter());
    if (english())
        for (const ControlText& t : installEnglishControlTexts()) SetDlgItemTextW(m_hwnd, t.id, toWide(t.text).c_str());
    const InstallType type = installTypeOf(*this);
    SetDlgItemTextW(m_hwnd, IDC_COMPONENT_DESCRIPTION, componentDescription(type, english()).c_str());
    // Never stopped: it ends with the window.
    SetTimer(m_hwnd, 1, progressTimerPeriodMs(type), nullptr);
    UpdateData(false);
    m_progress.setRange(1, 100);
    return TRUE;
}

void setupdlg::OnOK() {
    if (closeRefused(*this)) return;
    Dialog::OnOK();
}

void setupdlg::OnCancel() {
    if (closeRefused(*this)) return;
    Dialog::OnCancel();
}

void setupdlg::OnQuitButton() {
    if (closeRefused(*this)) return;
    Dialog::OnOK();
}

void setupdlg::applyButtonStates() const {
    const bool enabled = installButtonsEnabled(*this);
    HWND install = item(IDC_INSTALL_BUTTON), quit = item(IDC_QUIT_BUTTON);
    // A greyed button keeps no focus: the keyboard goes on working in the directory field.
    const HWND focus = GetFocus();
    if (!enabled && (focus == install || focus == quit))
        SendMessageW(m_hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(IDC_INSTALL_DIR)), TRUE);
    EnableWindow(install, enabled ? TRUE : FALSE);
    EnableWindow(quit, enabled ? TRUE : FALSE);
}

void setupdlg::OnBrowseButton() {
    const ui::ComApartment apartment;
    BROWSEINFOW browse{};
    browse.lpszTitle = kBrowseTitle;
    const ui::unique_cotaskmem<ITEMIDLIST> chosen(SHBrowseForFolderW(&browse));
    if (!chosen) return;
    wchar_t path[MAX_PATH] = {};
    if (!SHGetPathFromIDListW(chosen.get(), path)) return;
    m_strInstallDir = path;
    // Both fields: a name typed and not yet taken by Install goes back to the stored one.
    UpdateData(false);
}

void setupdlg::OnInstallButton() {
    if (m_phase != InstallPhase::Ready) return;
    UpdateData(true);
    // The dialog thread does not wait: with another install running it says so and changes nothing.
    std::unique_ptr<InstallLock> lock = win32InstallLock();
    const LockOutcome held = acquireInstallLock(*lock, 0, nullptr);
    if (!lockHeld(held)) {
        ui::messageBox(m_hwnd, lockRefusalText(held, english()), MB_OK | MB_ICONWARNING);
        return;
    }
    const InstallRequest request{installTypeOf(*this), m_strInstallDir, m_strShortcutName};
    InstallEnvironment environment = win32InstallEnvironment(english());
    readInstalledComponent(environment, request.type);
    std::vector<InstallStep> plan = buildInstallPlan(request, environment);
    Win32DistributionProbe distribution;
    if (const auto refusal = refusalOf(request, environment, plan, distribution)) {
        ui::messageBox(m_hwnd, *refusal, MB_OK | MB_ICONWARNING);
        return;
    }

    m_workerPlan = std::move(plan);
    m_installLock = std::move(lock);
    Win32WorkerThreadStarter threads(*this);
    const bool started = startInstallWorker(*this, threads);
    applyButtonStates();
    if (!started) {
        m_workerPlan.clear();
        m_installLock.reset();
        ui::messageBox(m_hwnd, threadNotStartedText(english()), MB_OK | MB_ICONERROR);
    }
}

// Any program may send this message number, with anything in it: only the end of the worker this
// dialog started counts, and the report is the one that worker left in the dialog.
LRESULT setupdlg::OnInstallDone(WPARAM, LPARAM) {
    if (!takeWorkerEnd(*this)) return 0;
    // Moved out: the dialog's report is left empty.
    const InstallReport report = std::move(m_workerReport);
    m_installLock.reset();
    applyButtonStates();
    ui::messageBox(m_hwnd, completionMessage(report, english()), MB_OK);
    reportDismissed(*this);
    return 1;
}

void setupdlg::OnPaint() {
    const ui::PaintContext paint(m_hwnd);
    if (!IsIconic(m_hwnd)) ui::paintSkin(paint.dc(), m_hwnd, IDB_SKIN);
}

HBRUSH setupdlg::OnCtlColor(HDC dc, HWND child, UINT kind) { return ui::skinnedControlColor(m_hwnd, dc, child, kind); }

void setupdlg::OnTimer(UINT_PTR) {
    if (const auto position = advanceProgress(*this)) m_progress.setPos(*position);
    callDefault();
}

void setupdlg::RunInstall() {
    const std::vector<InstallStep> plan = std::move(m_workerPlan);
    Win32InstallHost host;
    DialogWorkerHost dialog(*this);
    runInstallWorker(plan, host, dialog);
    // The dialog may be gone from here on.
}

DWORD WINAPI InstallThreadProc(LPVOID dialog) {
    static_cast<setupdlg*>(dialog)->RunInstall();
    return 0;
}

}  // namespace qlx
