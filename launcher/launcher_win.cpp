// The main menu: skinned launcher dialog, hover buttons, About box and the launch commands.
#include <windows.h>

#include <cstdint>
#include <span>

#include "services/environment.h"
#include "install_dialog/install_dialog_win.h"
#include "launcher/driver_selection.h"
#include "launcher/hover.h"
#include "launcher/launcher.h"
#include "launcher/launcher_ids.h"
#include "launcher/launches.h"
#include "launcher/program_starter.h"
#include "launcher/texts.h"
#include "res/resource.h"
#include "services/paths.h"
#include "services/strings.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/skin.h"

namespace qlx {

// hover.h does without the Windows headers and spells WM_USER as 0x0400; this stops the build if
// the two ever disagree.
static_assert(UM_BUTTON_HOVER == WM_USER + 9);

namespace {

// Shared by all five buttons for the life of the process: the hover index last reported.
std::int32_t lastHoverIndex = -1;

// A push button that tells the launcher when the mouse comes over it.
class csearchbtn : public ui::Button {
public:
    // Both fields are set by the launcher's OnInitDialog. Before that the index is 0, the same as
    // kHoverDriver, and there is no parent to report to.
    std::int32_t m_nIndex = 0;
    HWND m_hWndParent = nullptr;

protected:
    std::span<const ui::MessageEntry> messageTable() const override {
        // Static because the returned span only refers to the table, which must outlive the call.
        static constexpr ui::MessageEntry kTable[] = {
            ui::onMouseMove<&csearchbtn::OnMouseMove>(),
        };
        return kTable;
    }

    void OnMouseMove(UINT, POINT) {
        // Sent, not posted: the description is set before the button's own handling goes on.
        if (takeHoverReport(lastHoverIndex, m_nIndex)) SendMessageW(m_hWndParent, UM_BUTTON_HOVER, m_nIndex, 0);
        // Runs for every move, reported or not, so that the button keeps its normal mouse
        // behaviour.
        callDefault();
    }
};

class CAboutDlg : public ui::Dialog {
public:
    explicit CAboutDlg(HWND owner) : Dialog(IDD_ABOUTBOX, owner) {}
};

// Shows the warnings of the launch commands above the launcher. One is made on the stack for each
// command and keeps only the window handle, so the window must outlast it.
class Win32Prompter final : public Prompter {
public:
    explicit Win32Prompter(HWND owner) : m_owner(owner) {}
    void warn(const std::wstring& text) override { ui::messageBox(m_owner, text, MB_OK); }

private:
    HWND m_owner;
};

class CQLX_DVR_SETUPDlg : public ui::Dialog {
public:
    CQLX_DVR_SETUPDlg()
        : Dialog(IDD_LAUNCHER), m_appIcon(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME))) {}

protected:
    std::span<const ui::MessageEntry> messageTable() const override {
        using D = CQLX_DVR_SETUPDlg;
        static constexpr ui::MessageEntry kTable[] = {
            ui::onSysCommand<&D::OnSysCommand>(),
            ui::onPaint<&D::OnPaint>(),
            ui::onQueryDragIcon<&D::OnQueryDragIcon>(),
            ui::onClicked<&D::OnExitButton>(IDC_EXIT_BUTTON),
            ui::onClicked<&D::OnDriverButton>(IDC_DRIVER_BUTTON),
            ui::onClicked<&D::OnIeControlButton>(IDC_IE_CONTROL_BUTTON),
            ui::onMessage<UM_BUTTON_HOVER, &D::OnButtonHover>(),
            ui::onCtlColor<&D::OnCtlColor>(),
            ui::onClicked<&D::OnUninstallButton>(IDC_UNINSTALL_BUTTON),
            ui::onClicked<&D::OnDvrSystemButton>(IDC_DVR_SYSTEM_BUTTON),
            ui::onClicked<&D::OnCmsButton>(IDC_CMS_BUTTON),
            ui::onClicked<&D::OnPlayerButton>(IDC_PLAYER_BUTTON),
        };
        return kTable;
    }

    // The hover setup and the combo box calls in OnInitDialog need these members bound. The exit
    // and uninstall buttons are left out: they report no hover and are reached by their ids alone.
    void DoDataExchange(ui::DataExchange& dx) override {
        ui::bindControl(dx, IDC_DRIVER_BUTTON, m_driverButton);
        ui::bindControl(dx, IDC_DVR_SYSTEM_BUTTON, m_dvrSystemButton);
        ui::bindControl(dx, IDC_CMS_BUTTON, m_cmsButton);
        ui::bindControl(dx, IDC_PLAYER_BUTTON, m_playerButton);
        ui::bindControl(dx, IDC_IE_CONTROL_BUTTON, m_ieControlButton);
        ui::bindControl(dx, IDC_CARD_TYPE, m_cardTypeCombo);
    }

    BOOL OnInitDialog() override {
        Dialog::OnInitDialog();
        probeEnvironment();
        leaveTopmostBand();

        if (HMENU windowMenu = GetSystemMenu(m_hwnd, FALSE)) {
            wchar_t about[256] = {};
            if (LoadStringW(GetModuleHandleW(nullptr), IDS_ABOUTBOX, about, 256) > 0 && about[0] != L'\0') {
                AppendMenuW(windowMenu, MF_SEPARATOR, 0, nullptr);
                AppendMenuW(windowMenu, MF_STRING, IDM_ABOUT, about);
            }
        }

        sendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_appIcon));
        sendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_appIcon));

        const struct {
            csearchbtn& button;
            std::int32_t index;
        } hoverButtons[] = {{m_driverButton, kHoverDriver},
                            {m_dvrSystemButton, kHoverDvrSystem},
                            {m_cmsButton, kHoverCms},
                            {m_playerButton, kHoverPlayer},
                            {m_ieControlButton, kHoverIeControl}};
        for (const auto& b : hoverButtons) {
            b.button.m_nIndex = b.index;
            b.button.m_hWndParent = m_hwnd;
        }

        const bool english = environmentInfo().englishUi != 0;
        SetDlgItemTextW(m_hwnd, IDC_DESCRIPTION, initialDescription(english).c_str());
        if (english) {
            for (const ControlText& t : englishControlTexts()) SetDlgItemTextW(m_hwnd, t.id, toWide(t.text).c_str());
        } else {
            m_cardTypeCombo.resetContent();
            for (const wchar_t* item : cardTypeItems(false)) m_cardTypeCombo.addString(item);
        }

        m_cardTypeCombo.setCurSel(preselectedCard(environmentInfo()));
        SetWindowTextW(m_hwnd, launcherCaption(english));
        return TRUE;
    }

    void OnSysCommand(UINT command, LPARAM) {
        // The low four bits can hold internal values and are masked off: 0x0013 still counts as
        // 0x0010, the About item.
        if ((command & 0xFFF0) == IDM_ABOUT) {
            CAboutDlg about(m_hwnd);
            about.DoModal();
        } else {
            // Moving, minimizing and closing arrive here too and work only if they are passed on.
            callDefault();
        }
    }

    void OnPaint() {
        ui::PaintContext paint(m_hwnd);
        if (IsIconic(m_hwnd)) {
            ui::paintMinimizedIcon(paint.dc(), m_hwnd, m_appIcon);
        } else {
            ui::paintSkin(paint.dc(), m_hwnd, IDB_SKIN);
        }
    }

    // Windows accepts an icon handle where this message returns a cursor, so the cast needs no
    // conversion.
    HCURSOR OnQueryDragIcon() { return static_cast<HCURSOR>(m_appIcon); }

    HBRUSH OnCtlColor(HDC dc, HWND child, UINT kind) { return ui::skinnedControlColor(m_hwnd, dc, child, kind); }

    LRESULT OnButtonHover(WPARAM wParam, LPARAM) {
        const auto index = static_cast<std::int32_t>(wParam);
        if (const std::wstring text = hoverDescription(index, environmentInfo().englishUi != 0); !text.empty())
            SetDlgItemTextW(m_hwnd, IDC_DESCRIPTION, text.c_str());
        // The box and the skin behind it, wherever the dialog's scaling put the box: its transparent
        // background would keep the old text under the new.
        RECT area{};
        HWND box = GetDlgItem(m_hwnd, IDC_DESCRIPTION);
        GetWindowRect(box, &area);
        MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<POINT*>(&area), 2);
        InvalidateRect(m_hwnd, &area, TRUE);
        return 1;
    }

    // Ends the modal loop, so that DoModal in runLauncher returns.
    void OnExitButton() { Dialog::OnOK(); }

    void OnDriverButton() {
        UpdateData(true);
        leaveTopmostBand();
        Win32Prompter prompter(m_hwnd);
        // With nothing selected the index is -1, which selectDriverInstaller treats as the PCI
        // card.
        runDriverCommand(m_cardTypeCombo.getCurSel(), environmentInfo(), systemDirectory(), setupProgramFolder(),
                         win32ProgramStarter(), prompter);
    }

    void OnIeControlButton() { startFromSetupFolder(&ieSetupPath); }
    void OnUninstallButton() { startFromSetupFolder(&distributionUninstallerPath); }

    void OnDvrSystemButton() { runInstallCommand(InstallDvrSystem); }
    void OnCmsButton() { runInstallCommand(InstallCmsClient); }
    void OnPlayerButton() { runInstallCommand(InstallPlayer); }

private:
    // The IE control's setup and the uninstaller: one way for both.
    void startFromSetupFolder(SetupFolderPath path) {
        leaveTopmostBand();
        Win32Prompter prompter(m_hwnd);
        runSetupFolderProgram(path, setupProgramFolder(), environmentInfo().englishUi != 0, win32ProgramStarter(),
                              prompter);
    }

    // The install dialog runs modally above the launcher, which comes back on top when it returns.
    void runInstallCommand(InstallType type) {
        leaveTopmostBand();
        {
            // The type has to be set before DoModal, which returns only when the dialog has
            // closed. The inner block destroys the dialog object before the launcher becomes
            // topmost again.
            setupdlg dialog(m_hwnd);
            dialog.m_nInstallType = type;
            dialog.DoModal();  // its result is not looked at
        }
        // Only the install commands put the launcher back on top; the driver, control and
        // uninstall handlers leave it among the ordinary windows.
        SetWindowPos(m_hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    }

    // The flags make Windows ignore the four zeros, so only the stacking order changes.
    void leaveTopmostBand() { SetWindowPos(m_hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE); }

    // Loaded with LoadIconW and therefore shared: it must not be destroyed here.
    HICON m_appIcon;
    csearchbtn m_driverButton;
    csearchbtn m_dvrSystemButton;
    csearchbtn m_cmsButton;
    csearchbtn m_playerButton;
    csearchbtn m_ieControlButton;
    ui::ComboBox m_cardTypeCombo;
};

}  // namespace

// Blocks until the menu is closed; the dialog's result is not passed on.
void runLauncher() {
    CQLX_DVR_SETUPDlg dialog;
    dialog.DoModal();
}

}  // namespace qlx
