#include "cmdline/unattended_lock.h"

namespace qlx {

namespace {

struct LogNotice final : LockWaitNotice {
    explicit LogNotice(LineSink* log) : log(log) {}
    void waiting(std::uint32_t waitMs) override {
        if (log) log->writeLine(lockWaitingLine(waitMs));
    }
    LineSink* log;
};

}  // namespace

std::optional<UnattendedOutcome> lockForRun(InstallLock& lock, std::uint32_t waitMs, bool englishUi, LineSink* log) {
    LogNotice notice(log);
    const LockOutcome outcome = acquireInstallLock(lock, waitMs, &notice);
    const std::wstring line = lockOutcomeLine(outcome, waitMs);
    if (log && !line.empty()) log->writeLine(line);
    if (lockHeld(outcome)) return std::nullopt;
    UnattendedOutcome refused;
    refused.exitCode = kExitAnotherInstall;
    refused.output = lockRefusalText(outcome, englishUi) + L"\r\n";
    return refused;
}

}  // namespace qlx
