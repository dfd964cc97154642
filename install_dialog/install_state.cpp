#include "install_dialog/install_state.h"

#include "installer/install_texts.h"
#include "services/paths.h"

namespace qlx {

InstallType installTypeOf(const InstallState& state) { return static_cast<InstallType>(state.m_nInstallType.load()); }

void initialiseInstallState(InstallState& state, bool englishUi, const std::wstring& driveLetter) {
    state.m_strInstallDir = defaultInstallDirectory(driveLetter);
    state.m_nProgress = 0;
    state.m_bInstalling = 0;
    state.m_bBusy = 0;
    state.m_strShortcutName = defaultShortcutName(installTypeOf(state), englishUi);
    state.m_phase = InstallPhase::Ready;
}

std::optional<std::int32_t> advanceProgress(InstallState& state) {
    if (state.m_bInstalling != 1) return std::nullopt;
    const std::int32_t position = state.m_nProgress.load();
    if (position >= 100) return std::nullopt;
    // The value before the step is returned: at 99 the caller gets 99 and 100 is stored, so the
    // next tick gives nothing.
    state.m_nProgress = position + 1;
    return position;
}

unsigned progressTimerPeriodMs(InstallType type) { return type == InstallDvrSystem ? 40 : 10; }

bool closeRefused(const InstallState& state) { return state.m_bBusy != 0; }

bool installButtonsEnabled(const InstallState& state) { return state.m_phase != InstallPhase::Installing; }

namespace {

// The flags of a started install; the worker's request is not made here.
void markInstalling(InstallState& state) {
    state.m_bBusy = 1;
    state.m_bWorkerEnded = 0;
    state.m_bInstalling = 1;
    state.m_nProgress = 0;
    state.m_phase = InstallPhase::Installing;
}

}  // namespace

InstallRequest beginInstall(InstallState& state) {
    markInstalling(state);
    return {installTypeOf(state), state.m_strInstallDir, state.m_strShortcutName};
}

void installNotStarted(InstallState& state) {
    state.m_bInstalling = 0;
    state.m_bBusy = 0;
    state.m_phase = InstallPhase::Ready;
}

bool startInstallWorker(InstallState& state, WorkerThreadStarter& threads) {
    markInstalling(state);
    if (threads.startWorkerThread()) return true;
    installNotStarted(state);
    return false;
}

void workerEnded(InstallState& state) { state.m_bWorkerEnded = 1; }

bool takeWorkerEnd(InstallState& state) {
    // The exchange reads and clears in one step, so a second message finds 0 and is ignored.
    if (state.m_phase != InstallPhase::Installing || state.m_bWorkerEnded.exchange(0) != 1) return false;
    installFinished(state);
    return true;
}

void installFinished(InstallState& state) {
    state.m_bBusy = 0;
    state.m_phase = InstallPhase::Reporting;
}

void reportDismissed(InstallState& state) { state.m_phase = InstallPhase::Ready; }

}  // namespace qlx
