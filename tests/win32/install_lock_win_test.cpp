// The machine's install lock on the real system: one holder at a time, abandoned locks, and objects of its
// name that someone else made first. Wine has no private namespaces, so this is the global mutex of XP.
#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <thread>

#include "services/install_lock_win.h"

namespace qlx {
namespace {

// The answer of a fresh lock taken on another thread (a mutex taken twice on one thread is taken at once).
LockAttempt takeElsewhere(std::uint32_t waitMs) {
    LockAttempt attempt = LockAttempt::Unavailable;
    std::thread([&] { attempt = win32InstallLock()->take(waitMs); }).join();
    return attempt;
}

TEST(InstallLockWin, OneHolderAtATime) {
    auto first = win32InstallLock();
    ASSERT_EQ(first->take(0), LockAttempt::Taken);
    EXPECT_EQ(takeElsewhere(0), LockAttempt::Busy);
    EXPECT_EQ(takeElsewhere(100), LockAttempt::Busy) << "held for as long as the object lives";
    first.reset();
    EXPECT_EQ(takeElsewhere(10000), LockAttempt::Taken) << "given back when it goes";
}

TEST(InstallLockWin, ALockItsHolderLeftBehindIsTakenOver) {
    auto left = win32InstallLock();
    std::thread([&] { ASSERT_EQ(left->take(0), LockAttempt::Taken); }).join();  // the thread ends holding it
    auto next = win32InstallLock();
    EXPECT_EQ(next->take(0), LockAttempt::Abandoned);
    EXPECT_EQ(takeElsewhere(0), LockAttempt::Busy) << "and then held";
}

TEST(InstallLockWin, AnObjectOfItsNameMadeBySomeoneElseIsRefused) {
    struct Case {
        const char* what;
        const wchar_t* sddl;
        bool event;
    } const cases[] = {
        {"a mutex a standard user made, open to everyone", L"O:BUD:P(A;;GA;;;WD)", false},
        {"a mutex owned by Administrators that we may not open", L"O:BAD:P(D;;GA;;;WD)", false},
        {"an event of the lock's name", L"O:BUD:P(A;;GA;;;WD)", true},
    };
    for (const Case& c : cases) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_TRUE(
            ConvertStringSecurityDescriptorToSecurityDescriptorW(c.sddl, SDDL_REVISION_1, &descriptor, nullptr));
        SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
        const HANDLE squatter = c.event ? CreateEventW(&attributes, TRUE, FALSE, kInstallLockGlobalName)
                                        : CreateMutexW(&attributes, FALSE, kInstallLockGlobalName);
        LocalFree(descriptor);
        ASSERT_NE(squatter, nullptr) << c.what;
        EXPECT_EQ(takeElsewhere(0), LockAttempt::ForeignOwner) << c.what;
        CloseHandle(squatter);
    }
    EXPECT_EQ(takeElsewhere(0), LockAttempt::Taken) << "once the squatter is gone";
}

}  // namespace
}  // namespace qlx
