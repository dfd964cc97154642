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

// Exit, Enter, Escape and close requests are refused while a worker may still use the dialog.
bool closeRefused(const InstallState& state);
bool installButtonsEnabled(const InstallState& state);

// Install, once the inputs have passed their checks: the worker's copies of the two fields, with
// the busy flag raised before any thread exists, and the bar started from 0.
InstallRequest beginInstall(InstallState& state);
// The worker thread could not be started: back to ready.
void installNotStarted(InstallState& state);
// The worker said it is done (it waits on the message meanwhile): no worker uses the dialog any more.
void installFinished(InstallState& state);
// The completion message was dismissed.
void reportDismissed(InstallState& state);

}  // namespace qlx
