#include "cmdline/unattended_lock.h"

#include "services/strings.h"

namespace qlx {

namespace {

// The log's line for what the run found, in the order of LockOutcome; none when it took the lock at once. A
// refusal's line ends with what the run did.
constexpr const char* kOutcomeLines[] = {
    nullptr,
    "the other install has ended",
    "install lock left by a program that ended during its install: taken over",
    "another install still running",
    "install lock owned by neither SYSTEM nor Administrators",
    "install lock cannot be made",
};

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
    const bool held = lockHeld(outcome);
    if (const char* line = kOutcomeLines[static_cast<int>(outcome)]; log && line)
        log->writeLine(joined({line, held ? "" : ": nothing done (exit code 1618)"}));
    if (held) return std::nullopt;
    UnattendedOutcome refused;
    refused.exitCode = kExitAnotherInstall;
    refused.output = joined({lockRefusalText(outcome, englishUi), "\r\n"});
    return refused;
}

}  // namespace qlx
