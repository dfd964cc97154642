#include "services/install_lock.h"

namespace qlx {

namespace {

std::wstring seconds(std::uint32_t ms) {
    if (ms == kInstallLockNoLimit) return L"without a limit";
    std::wstring digits;
    std::uint32_t s = (ms + 999) / 1000;
    do digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + s % 10));
    while (s /= 10);
    return L"up to " + digits + L" s";
}

}  // namespace

LockOutcome acquireInstallLock(InstallLock& lock, std::uint32_t waitMs, LockWaitNotice* notice) {
    LockAttempt attempt = lock.take(0);
    bool waited = false;
    if (attempt == LockAttempt::Busy && waitMs > 0) {
        if (notice) notice->waiting(waitMs);
        attempt = lock.take(waitMs);
        waited = true;
    }
    switch (attempt) {
        case LockAttempt::Taken:
            return waited ? LockOutcome::Waited : LockOutcome::Taken;
        case LockAttempt::Abandoned:
            return LockOutcome::Abandoned;
        case LockAttempt::Busy:
            return LockOutcome::Busy;
        case LockAttempt::ForeignOwner:
            return LockOutcome::ForeignOwner;
        case LockAttempt::Unavailable:
            break;
    }
    return LockOutcome::Unavailable;
}

std::uint32_t installLockWait(const std::optional<std::wstring>& variable) {
    if (!variable || variable->empty() || variable->size() > 9) return kInstallLockWaitMs;
    std::uint32_t ms = 0;
    for (const wchar_t c : *variable) {
        if (c < L'0' || c > L'9') return kInstallLockWaitMs;
        ms = ms * 10 + static_cast<std::uint32_t>(c - L'0');
    }
    return ms < kInstallLockWaitMs ? ms : kInstallLockWaitMs;
}

bool trustedLockOwner(const std::wstring& ownerSid) { return ownerSid == L"S-1-5-18" || ownerSid == L"S-1-5-32-544"; }

std::wstring lockWaitingLine(std::uint32_t waitMs) {
    return L"another install of this program is running: waiting for it to end, " + seconds(waitMs);
}

std::wstring lockOutcomeLine(LockOutcome outcome, std::uint32_t waitMs) {
    switch (outcome) {
        case LockOutcome::Taken:
            break;
        case LockOutcome::Waited:
            return L"the other install has ended: going on";
        case LockOutcome::Abandoned:
            return L"the install lock was left behind by a program that ended during its install: taken over";
        case LockOutcome::Busy:
            return L"another install is still running after waiting " + seconds(waitMs) +
                   L": nothing done (exit code 1618)";
        case LockOutcome::ForeignOwner:
            return L"the install lock exists with an owner other than SYSTEM or Administrators: nothing done (exit "
                   L"code 1618)";
        case LockOutcome::Unavailable:
            return L"the install lock could not be made: nothing done (exit code 1618)";
    }
    return {};
}

std::wstring lockRefusalText(LockOutcome outcome, bool englishUi) {
    switch (outcome) {
        case LockOutcome::Taken:
        case LockOutcome::Waited:
        case LockOutcome::Abandoned:
            break;
        case LockOutcome::Busy:
            return englishUi ? L"Another install of the DVR software is running on this computer. Nothing was "
                               L"changed; try again when it has ended."
                             : L"本机正在运行另一个 DVR 软件的安装程序。未做任何更改，请等它结束后再试。";
        case LockOutcome::ForeignOwner:
            return englishUi ? L"The install lock of this computer was made by an account other than SYSTEM or "
                               L"Administrators, so no install can run safely. Nothing was changed; sign that account "
                               L"out or restart the computer, then try again."
                             : L"本机的安装锁是由 SYSTEM 和 Administrators 以外的帐户创建的，无法安全地安装。未做任何"
                               L"更改，请注销该帐户或重新启动计算机后再试。";
        case LockOutcome::Unavailable:
            return englishUi ? L"The install lock of this computer could not be made. Nothing was changed."
                             : L"无法创建本机的安装锁。未做任何更改。";
    }
    return {};
}

}  // namespace qlx
