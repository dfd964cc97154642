#include "cmdline/unattended_lock.h"

#include "services/strings.h"

namespace qlx {

namespace {

const wchar_t* outcomeLine(LockOutcome outcome) {
    switch (outcome) {
        case LockOutcome::Taken:
            break;
        case LockOutcome::Waited:
            return L"the other install has ended";
        case LockOutcome::Abandoned:
            return L"install lock left by a program that ended during its install: taken over";
        case LockOutcome::Busy:
            return L"another install still running: nothing done (exit code 1618)";
        case LockOutcome::ForeignOwner:
            return L"install lock owned by neither SYSTEM nor Administrators: nothing done (exit code 1618)";
        case LockOutcome::Unavailable:
            return L"install lock cannot be made: nothing done (exit code 1618)";
    }
    return nullptr;
}

struct LogNotice final : LockWaitNotice {
    explicit LogNotice(LineSink* log) : log(log) {}
    void waiting(std::uint32_t waitMs) override {
        if (log)
            log->writeLine(waitMs == kInstallLockNoLimit
                               ? std::wstring(L"another install is running: waiting for its end")
                               : joined({L"another install is running: waiting for its end, up to ",
                                         decimalText((waitMs + 999) / 1000), L" s"}));
    }
    LineSink* log;
};

}  // namespace

std::optional<UnattendedOutcome> lockForRun(InstallLock& lock, std::uint32_t waitMs, bool englishUi, LineSink* log) {
    LogNotice notice(log);
    const LockOutcome outcome = acquireInstallLock(lock, waitMs, &notice);
    if (const wchar_t* line = outcomeLine(outcome); log && line) log->writeLine(line);
    if (lockHeld(outcome)) return std::nullopt;
    UnattendedOutcome refused;
    refused.exitCode = kExitAnotherInstall;
    refused.output = lockRefusalText(outcome, englishUi) + L"\r\n";
    return refused;
}

}  // namespace qlx
