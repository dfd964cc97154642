// The install dialog (template 130): one component, installed as often as the user presses Install.
#pragma once

#include <windows.h>

#include <memory>
#include <span>
#include <vector>

#include "installer/install_plan.h"
#include "installer/install_runner.h"
#include "install_dialog/install_state.h"
#include "services/install_lock.h"
#include "ui/dialog.h"

namespace qlx {

class setupdlg : public ui::Dialog, public InstallState {
public:
    // The owner is disabled while the dialog runs.
    explicit setupdlg(HWND owner);

    // The worker's run, on the worker thread: the plan handed over at Install, the wait for the
    // bar, and the report, which the dialog handles before this returns.
    void RunInstall();

protected:
    std::span<const ui::MessageEntry> messageTable() const override;
    void DoDataExchange(ui::DataExchange& dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void OnBrowseButton();
    void OnPaint();
    void OnQuitButton();
    void OnInstallButton();
    LRESULT OnInstallDone(WPARAM, LPARAM report);
    HBRUSH OnCtlColor(HDC dc, HWND child, UINT kind);
    void OnTimer(UINT_PTR id);

    bool english() const;
    void applyButtonStates() const;

    ui::ProgressBar m_progress;
    // Written at Install before the worker starts, taken by the worker as its own; untouched by
    // the dialog until that worker has reported.
    std::vector<InstallStep> m_workerPlan;
    // Written by the worker before it raises m_bWorkerEnded; read by the dialog once it has taken that end.
    InstallReport m_workerReport;
    // The machine's install lock, taken by this (the dialog's) thread at Install and given back when the
    // worker's end is taken.
    std::unique_ptr<InstallLock> m_installLock;

    friend class DialogWorkerHost;
};

DWORD WINAPI InstallThreadProc(LPVOID dialog);

}  // namespace qlx
