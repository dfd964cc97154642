// The install dialog's state shared with its worker, and the dialog's rules, apart from any window.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "installer/install_plan.h"
#include "installer/install_types.h"

namespace qlx {

enum class InstallPhase {
    Ready,       // fields, Browse, Install and Exit all work
    Installing,  // a worker runs: Install and Exit greyed, no way to close
    Reporting,   // the completion message is up
};

// Each shared integer is one 32-bit word, read and written whole by either thread; the progress
// counter has the dialog thread as its only writer. The strings and the phase belong to the dialog
// thread alone: the worker gets copies of the strings before it starts.
struct InstallState {
    std::atomic<std::int32_t> m_nProgress{0};
    std::atomic<std::int32_t> m_bInstalling{0};
    std::atomic<std::int32_t> m_nInstallType{InstallDvrSystem};
    std::atomic<std::int32_t> m_bBusy{0};
    // Raised by the worker, its report stored, just before it tells the dialog; only then does the dialog
    // take UM_INSTALL_DONE as the end of its worker.
    std::atomic<std::int32_t> m_bWorkerEnded{0};
    std::wstring m_strInstallDir;
    std::wstring m_strShortcutName;
    InstallPhase m_phase = InstallPhase::Ready;
};

static_assert(sizeof(std::atomic<std::int32_t>) == 4 && std::atomic<std::int32_t>::is_always_lock_free);

InstallType installTypeOf(const InstallState& state);

// The dialog's initialisation: default directory and name of the component, counters cleared.
void initialiseInstallState(InstallState& state, bool englishUi, const std::wstring& driveLetter);

// One timer tick: the bar's new position, or nothing when the bar does not move. The bar runs
// 0, 1, ... 99 from each Install on; the counter stops at 100.
std::optional<std::int32_t> advanceProgress(InstallState& state);
// The timer that paces the bar.
unsigned progressTimerPeriodMs(InstallType type);

// Exit, Enter, Escape and close requests are refused while a worker may still use the dialog.
bool closeRefused(const InstallState& state);
bool installButtonsEnabled(const InstallState& state);

// Install, once the inputs have passed their checks: the worker's copies of the two fields, with
// the busy flag raised before any thread exists, and the bar started from 0.
InstallRequest beginInstall(InstallState& state);
// The worker thread could not be started: back to ready, the bar at rest.
void installNotStarted(InstallState& state);

// Starts the worker thread; false when the system could not.
struct WorkerThreadStarter {
    virtual ~WorkerThreadStarter() = default;
    virtual bool startWorkerThread() = 0;
};
// Install with its worker: begun, then the thread started; when it cannot be, back to ready and false.
bool startInstallWorker(InstallState& state, WorkerThreadStarter& threads);

// The worker's last touch of the dialog's state: its end is there to be taken.
void workerEnded(InstallState& state);
// UM_INSTALL_DONE arrived: true, and the install finished, only when the worker this dialog started has ended
// and its end was not taken yet. A message of that number from anywhere else changes nothing.
bool takeWorkerEnd(InstallState& state);
// The end was taken (the worker waits on its message meanwhile): no worker uses the dialog any more.
void installFinished(InstallState& state);
// The completion message was dismissed.
void reportDismissed(InstallState& state);

}  // namespace qlx
