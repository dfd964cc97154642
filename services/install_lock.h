// One install at a time on the machine: installs, repairs and uninstalls of this program take one
// machine-wide lock for their steps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qlx {

// How long a run waits for another install to end before it gives up (and exits 1618).
inline constexpr std::uint32_t kInstallLockWaitMs = 5 * 60 * 1000;
// No limit: for a caller that itself serialises installs and must not give up.
inline constexpr std::uint32_t kInstallLockNoLimit = 0xFFFFFFFFu;
// Milliseconds; shortens the wait (never lengthens it), so that a test need not wait minutes.
inline constexpr const wchar_t* kInstallLockWaitVariable = L"QLX_INSTALL_LOCK_WAIT_MS";

// From Vista on the lock lives in a private namespace whose boundary holds Administrators: a standard user
// cannot create that namespace first. XP has no such namespaces: there it is a global mutex.
inline constexpr const wchar_t* kInstallLockNamespace = L"QLX_DVR_SETUP";
// The mutex's name in that namespace, "install", written out whole: no name built at each run.
inline constexpr const wchar_t* kInstallLockPrivateName = L"QLX_DVR_SETUP\\install";
static_assert(std::wstring_view(kInstallLockPrivateName).starts_with(kInstallLockNamespace) &&
              std::wstring_view(kInstallLockPrivateName)[std::wstring_view(kInstallLockNamespace).size()] == L'\\');
inline constexpr const wchar_t* kInstallLockGlobalName = L"Global\\QLX_DVR_SETUP.install";
// Owned by Administrators, usable by SYSTEM and Administrators only.
inline constexpr const wchar_t* kInstallLockSddl = L"O:BAD:P(A;;GA;;;SY)(A;;GA;;;BA)";

// One try at the system's lock.
enum class LockAttempt {
    Taken,
    Abandoned,     // its holder ended without releasing it: taken all the same
    Busy,          // another holder kept it for the whole wait
    ForeignOwner,  // an object of that name exists, made by someone else than SYSTEM or Administrators
    Unavailable,   // the system could not make it
};

// The system's lock; held from a successful take until the object goes.
struct InstallLock {
    virtual ~InstallLock() = default;
    virtual LockAttempt take(std::uint32_t waitMs) = 0;
};

// Told before the run starts waiting for another install.
struct LockWaitNotice {
    virtual void waiting(std::uint32_t waitMs) = 0;

protected:
    ~LockWaitNotice() = default;  // never destroyed through the interface: no destructor in each vtable
};

enum class LockOutcome { Taken, Waited, Abandoned, Busy, ForeignOwner, Unavailable };

inline bool lockHeld(LockOutcome o) {
    return o == LockOutcome::Taken || o == LockOutcome::Waited || o == LockOutcome::Abandoned;
}

// Taken at once when free; else, with a wait allowed, after the notice, waiting up to `waitMs`.
LockOutcome acquireInstallLock(InstallLock& lock, std::uint32_t waitMs, LockWaitNotice* notice);

// The wait to use: the limit, or the environment's shorter one (decimal milliseconds).
std::uint32_t installLockWait(const std::optional<std::wstring>& variable);

// Only SYSTEM and Administrators may own the lock.
bool trustedLockOwner(const std::wstring& ownerSid);

// What a run that did not get the lock says, in the UI language; empty when it got it.
std::wstring lockRefusalText(LockOutcome outcome, bool englishUi);

}  // namespace qlx
