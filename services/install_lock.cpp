#include "services/install_lock.h"

#include "services/strings.h"

namespace qlx {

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

std::wstring lockRefusalText(LockOutcome outcome, bool englishUi) {
    switch (outcome) {
        case LockOutcome::Taken:
        case LockOutcome::Waited:
        case LockOutcome::Abandoned:
            break;
        case LockOutcome::Busy:
            if (englishUi)
                return toWide(
                    "Another install is running on this computer; nothing was changed. Try again when it has ended.");
            return L"另一个安装程序正在运行，未做任何更改。请等它结束后再试。";
        case LockOutcome::ForeignOwner:
            if (englishUi)
                return toWide(
                    "The install lock was made by an account other than SYSTEM or Administrators; nothing was "
                    "changed.");
            return L"安装锁由 SYSTEM 和 Administrators 以外的帐户创建，未做任何更改。";
        case LockOutcome::Unavailable:
            if (englishUi) return toWide("The install lock cannot be made; nothing was changed.");
            return L"无法创建安装锁，未做任何更改。";
    }
    return {};
}

}  // namespace qlx
