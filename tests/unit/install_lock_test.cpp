// One install at a time: taking the machine's lock, waiting for another holder, and what a run says.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "cmdline/unattended_lock.h"
#include "services/install_lock.h"
#include "tests/unit/fake_unattended.h"

namespace qlx {
namespace {

// Answers each take with the next attempt of its script and notes the wait it was given.
struct ScriptedLock : InstallLock, LockWaitNotice {
    explicit ScriptedLock(std::deque<LockAttempt> script) : script(std::move(script)) {}
    LockAttempt take(std::uint32_t waitMs) override {
        // Noted before the script is looked at, so a take beyond the script's end still shows up
        // in the events and fails the comparison.
        events.push_back(L"take " + std::to_wstring(waitMs));
        // An empty deque may not be read or popped; answering here ends the run with an outcome
        // instead.
        if (script.empty()) return LockAttempt::Unavailable;
        const LockAttempt a = script.front();
        script.pop_front();
        return a;
    }
    // Shares one list with take, so a test sees the order too: the notice has to come between the
    // first try and the long wait.
    void waiting(std::uint32_t waitMs) override { events.push_back(L"notice " + std::to_wstring(waitMs)); }
    std::deque<LockAttempt> script;
    std::vector<std::wstring> events;
};

using A = LockAttempt;
using O = LockOutcome;

// The first take asks with a wait of 0, so a free lock gives no notice. Busy leads to the notice
// and one more take with the full wait: Busy, Taken with 5000 ends as Waited. With a wait of 0
// there is no second take, so the Taken left in the script goes unused and the outcome is Busy.
TEST(InstallLock, TakenAtOnceOrAfterSayingItWaits) {
    struct Case {
        std::deque<A> script;
        std::uint32_t wait;
        O outcome;
        std::vector<std::wstring> events;
    } const cases[] = {
        {{A::Taken}, 5000, O::Taken, {L"take 0"}},
        {{A::Busy, A::Taken}, 5000, O::Waited, {L"take 0", L"notice 5000", L"take 5000"}},
        {{A::Busy, A::Busy}, 5000, O::Busy, {L"take 0", L"notice 5000", L"take 5000"}},
        {{A::Busy, A::Abandoned}, 5000, O::Abandoned, {L"take 0", L"notice 5000", L"take 5000"}},
        {{A::Abandoned}, 5000, O::Abandoned, {L"take 0"}},
        // Someone else's object or none at all: waiting would not change it.
        {{A::ForeignOwner}, 5000, O::ForeignOwner, {L"take 0"}},
        {{A::Unavailable}, 5000, O::Unavailable, {L"take 0"}},
        // The dialog's thread never waits.
        {{A::Busy, A::Taken}, 0, O::Busy, {L"take 0"}},
        {{A::Busy, A::Taken}, kInstallLockNoLimit, O::Waited, {L"take 0", L"notice 4294967295", L"take 4294967295"}},
    };
    for (const Case& c : cases) {
        ScriptedLock lock(c.script);
        EXPECT_EQ(acquireInstallLock(lock, c.wait, &lock), c.outcome) << c.events.size() << " " << c.wait;
        EXPECT_EQ(lock.events, c.events);
    }
}

// Text that is not a plain number within the limit falls back to the default and is not clamped or
// cut: 2s does not become 2. 4294967296 is one past 32 bits and would wrap to 0, no wait at all,
// if it were narrowed unchecked.
TEST(InstallLock, TheEnvironmentOnlyShortensTheWait) {
    struct Case {
        std::optional<std::wstring> variable;
        std::uint32_t wait;
    } const cases[] = {
        {std::nullopt, kInstallLockWaitMs},
        {L"2000", 2000},
        {L"0", 0},
        {L"299999", 299999},
        {L"300001", kInstallLockWaitMs},
        {L"999999999", kInstallLockWaitMs},
        {L"", kInstallLockWaitMs},
        {L"-5", kInstallLockWaitMs},
        {L"2s", kInstallLockWaitMs},
        {L"4294967296", kInstallLockWaitMs},
    };
    for (const Case& c : cases) EXPECT_EQ(installLockWait(c.variable), c.wait) << c.variable.value_or(L"(none)");
}

TEST(InstallLock, OnlySystemAndAdministratorsOwnIt) {
    EXPECT_TRUE(trustedLockOwner(L"S-1-5-18"));
    EXPECT_TRUE(trustedLockOwner(L"S-1-5-32-544"));
    // S-1-5-32-5440 starts with the Administrators' SID, so a comparison of the beginning alone
    // would wrongly accept it.
    for (const wchar_t* other : {L"S-1-5-32-545", L"S-1-5-21-1-2-3-1000", L"S-1-5-32-5440", L"S-1-1-0", L""})
        EXPECT_FALSE(trustedLockOwner(other)) << std::wstring(other).size();
}

// lockForRun gives nothing back when the run holds the lock, and a finished result to end with
// when it does not. An abandoned lock counts as held. The wait of 2500 ms is logged as 3 s, not
// cut down to 2.
TEST(InstallLock, CommandLineRunsLogTheWaitAndEndWith1618WithoutTheLock) {
    struct Case {
        std::deque<A> script;
        bool held;
        std::vector<std::wstring> log;
    } const cases[] = {
        {{A::Taken}, true, {}},
        {{A::Busy, A::Taken},
         true,
         {L"another install is running: waiting for its end, up to 3 s", L"the other install has ended"}},
        {{A::Abandoned}, true, {L"install lock left by a program that ended during its install: taken over"}},
        {{A::Busy, A::Busy},
         false,
         {L"another install is running: waiting for its end, up to 3 s",
          L"another install still running: nothing done (exit code 1618)"}},
        {{A::ForeignOwner},
         false,
         {L"install lock owned by neither SYSTEM nor Administrators: nothing done (exit code 1618)"}},
        {{A::Unavailable}, false, {L"install lock cannot be made: nothing done (exit code 1618)"}},
    };
    for (const Case& c : cases) {
        ScriptedLock lock(c.script);
        test::Lines log;
        const auto refused = lockForRun(lock, 2500, true, &log);
        EXPECT_EQ(!refused, c.held) << c.log.size();
        EXPECT_EQ(log.lines, c.log);
        // Guards the dereference: a failed EXPECT above does not stop the test.
        if (refused) {
            EXPECT_EQ(refused->exitCode, 1618);
        }
    }
    // Without a limit there is no number of seconds to give, so the notice ends before its "up to"
    // part.
    ScriptedLock unlimited({A::Busy, A::Taken});
    test::Lines log;
    EXPECT_FALSE(lockForRun(unlimited, kInstallLockNoLimit, true, &log));
    EXPECT_EQ(log.lines, (std::vector<std::wstring>{L"another install is running: waiting for its end",
                                                    L"the other install has ended"}));
}

TEST(InstallLock, EachRefusalSaysWhyInTheUiLanguage) {
    const struct {
        A attempt;
        const wchar_t *english, *chinese;
    } cases[] = {
        {A::Busy, L"Another install is running on this computer", L"另一个安装程序正在运行"},
        {A::ForeignOwner, L"made by an account other than SYSTEM or Administrators", L"以外的帐户创建"},
        {A::Unavailable, L"cannot be made", L"无法创建"},
    };
    for (const auto& c : cases) {
        for (const bool english : {true, false}) {
            ScriptedLock lock({c.attempt});
            // A wait of 0 makes Busy a refusal after one take, and the null log shows that a run
            // without a log is accepted.
            const auto refused = lockForRun(lock, 0, english, nullptr);
            ASSERT_TRUE(refused);
            EXPECT_NE(refused->output.find(english ? c.english : c.chinese), std::wstring::npos) << refused->output;
            EXPECT_NE(refused->output.find(english ? L"nothing was changed" : L"未做任何更改"), std::wstring::npos);
        }
    }
    // These three outcomes hold the lock, so there is no refusal to word.
    for (const O held : {O::Taken, O::Waited, O::Abandoned}) EXPECT_EQ(lockRefusalText(held, true), L"");
}

}  // namespace
}  // namespace qlx
