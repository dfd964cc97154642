#include "cmdline/unattended_lock.h"

#include "services/strings.h"

namespace qlx {

namespace {

// The log's line for what the run found; "" when it took the lock at once.
std::wstring outcomeLine(LockOutcome outcome) {
    const char* refused = nullptr;
    switch (outcome) {
        case LockOutcome::Taken:
            return {};
        case LockOutcome::Waited:
            return toWide("the other install has ended");
        case LockOutcome::Abandoned:
            return toWide("install lock left by a program that ended during its install: taken over");
        case LockOutcome::Busy:
            refused = "another install still running";
            break;
        case LockOutcome::ForeignOwner:
            refused = "install lock owned by neither SYSTEM nor Administrators";
            break;
        case LockOutcome::Unavailable:
            refused = "install lock cannot be made";
            break;
    }
    return joined({refused, ": nothing done (exit code 1618)"});
}

struct LogNotice final : LockWaitNotice {
    explicit LogNotice(LineSink* log) : log(log) {}
    void waiting(std::uint32_t waitMs) override {
        if (!log) return;
        std::wstring line = toWide("another install is running: waiting for its end");
        if (waitMs != kInstallLockNoLimit) append(line, {", up to ", decimalText((waitMs + 999) / 1000), " s"});
        log->writeLine(line);
    }
    LineSink* log;
};

}  // namespace

std::optional<UnattendedOutcome> lockForRun(InstallLock& lock, std::uint32_t waitMs, bool englishUi, LineSink* log) {
    LogNotice notice(log);
    const LockOutcome outcome = acquireInstallLock(lock, waitMs, &notice);
    if (const std::wstring line = outcomeLine(outcome); log && !line.empty()) log->writeLine(line);
    if (lockHeld(outcome)) return std::nullopt;
    UnattendedOutcome refused;
    refused.exitCode = kExitAnotherInstall;
    refused.output = joined({lockRefusalText(outcome, englishUi), "\r\n"});
    return refused;
}

}  // namespace qlx
