// The install dialog's rules without a window: defaults, the bar's pace, the states and refusals.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "install_dialog/install_state.h"
#include "tests/support/recording_host.h"
#include "installer/install_texts.h"
#include "installer/install_worker.h"

namespace qlx {
namespace {

// Every row first dirties the state, then initialises it. The checks therefore show that old
// values are overwritten, not just that a new object happens to start at zero.
TEST(InstallDialogState, DefaultsByComponentAndLanguage) {
    struct Case {
        InstallType type;
        bool english;
        // The comparison is exact, so the blank at the end of some names is part of the expected
        // default.
        const wchar_t* name;
        // Timer period in milliseconds. The bar takes 100 ticks, so 40 ms gives about 4 seconds
        // and 10 ms about 1 second.
        unsigned period;
    } const cases[] = {
        {InstallDvrSystem, false, L"数字监控系统", 40},
        {InstallDvrSystem, true, L"Digital Surveillance System", 40},
        {InstallCmsClient, false, L"网络集成管理客户端", 10},
        {InstallCmsClient, true, L"Integrated network management clients ", 10},
        {InstallPlayer, false, L"播放器 ", 10},
        {InstallPlayer, true, L"Player ", 10},
    };
    for (const Case& c : cases) {
        InstallState state;
        state.m_nInstallType = c.type;
        // Leftovers that initialising has to clear. Without them the zero checks below could pass
        // with no reset at all.
        state.m_nProgress = 57;
        state.m_bBusy = 1;
        // The last argument is the bare drive letter. Using D makes a folder hard-wired to C: fail
        // the next check.
        initialiseInstallState(state, c.english, L"D");
        EXPECT_EQ(state.m_strInstallDir, L"D:\\qlxdvr") << "the system drive's folder";
        EXPECT_EQ(state.m_strShortcutName, c.name);
        EXPECT_EQ(progressTimerPeriodMs(c.type), c.period);
        EXPECT_EQ(state.m_nProgress, 0);
        EXPECT_EQ(state.m_bBusy, 0);
        EXPECT_EQ(state.m_bInstalling, 0);
    }
    EXPECT_EQ(std::wstring(componentDescription(InstallPlayer, true)),
              L"Install the player, \r\n  The player can playback and remote and local network monitoring.");
    EXPECT_EQ(std::wstring(componentDescription(InstallDvrSystem, false)),
              L"安装数字监控系统,\r\n本系统功能完善,\n界面友好，易于使用易于维护.");
}

TEST(InstallDialogState, BarRunsFromZeroTo99OnlyAfterInstall) {
    InstallState state;
    initialiseInstallState(state, true, L"C");
    // A tick that does not move the bar answers an empty optional, which reads as false here.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(advanceProgress(state)) << "no move before the first Install";
    EXPECT_EQ(state.m_nProgress, 0);

    // The first round leaves the counter at 100, where ticks give no more positions. The second
    // round can only pass if beginInstall puts the counter back to 0.
    for (int round = 0; round < 2; ++round) {
        beginInstall(state);
        std::vector<std::int32_t> positions;
        // 150 ticks are 50 more than the bar needs, which shows that it stops by itself instead of
        // wrapping or running on.
        for (int tick = 0; tick < 150; ++tick)
            if (const auto p = advanceProgress(state)) positions.push_back(*p);
        // This has to be an ASSERT: the loop below indexes up to 99, and back() needs a vector
        // that is not empty.
        ASSERT_EQ(positions.size(), 100u) << "round " << round;
        for (std::int32_t i = 0; i < 100; ++i) EXPECT_EQ(positions[static_cast<size_t>(i)], i);
        EXPECT_EQ(positions.back(), 99) << "the bar's last position";
        EXPECT_EQ(state.m_nProgress, 100) << "the counter stops at 100";
        installFinished(state);
        reportDismissed(state);
    }
}

// Walks the phases in order, Ready, Installing, Reporting and Ready again, then takes the short
// way back when no thread came up.
TEST(InstallDialogState, StatesAndRefusals) {
    InstallState state;
    initialiseInstallState(state, false, L"C");
    EXPECT_EQ(state.m_phase, InstallPhase::Ready);
    EXPECT_FALSE(closeRefused(state));
    EXPECT_TRUE(installButtonsEnabled(state));

    // Typed after initialising, so the request must be taken from the current fields and not from
    // the defaults.
    state.m_strInstallDir = L"E:\\typed";
    state.m_strShortcutName = L"typed name";
    const InstallRequest request = beginInstall(state);
    EXPECT_EQ(state.m_phase, InstallPhase::Installing);
    EXPECT_EQ(state.m_bBusy, 1) << "raised before any thread exists";
    EXPECT_TRUE(closeRefused(state));
    EXPECT_FALSE(installButtonsEnabled(state));
    // Browse while installing changes the dialog's fields, never the worker's copies.
    state.m_strInstallDir = L"F:\\browsed";
    state.m_strShortcutName = L"other";
    // The request has to own its strings. If it referred to the state's fields, this would now
    // read F:\browsed, and a running install would change its target midway.
    EXPECT_EQ(request.installDir, L"E:\\typed");
    EXPECT_EQ(request.shortcutName, L"typed name");
    EXPECT_EQ(request.type, InstallDvrSystem);

    installFinished(state);
    EXPECT_EQ(state.m_phase, InstallPhase::Reporting);
    EXPECT_FALSE(closeRefused(state)) << "no worker uses the dialog once it has reported";
    EXPECT_TRUE(installButtonsEnabled(state)) << "enabled before the message shows";
    // m_bInstalling is still 1 after the worker has finished, so it cannot tell a running install
    // from a finished one; m_phase can.
    EXPECT_EQ(state.m_bInstalling, 1) << "the bar stays where it is";
    reportDismissed(state);
    EXPECT_EQ(state.m_phase, InstallPhase::Ready);

    // beginInstall has already raised the busy flag and changed the phase, so a failed start needs
    // installNotStarted to take both back.
    beginInstall(state);
    installNotStarted(state);
    EXPECT_EQ(state.m_phase, InstallPhase::Ready) << "a thread that did not start leaves the dialog ready";
    EXPECT_FALSE(closeRefused(state));
    EXPECT_TRUE(installButtonsEnabled(state));
}

// Stands in for thread creation without making a thread: `starts` is the answer to give, and
// `calls` also counts the refused attempts.
struct ThreadStarter : WorkerThreadStarter {
    bool starts = true;
    int calls = 0;
    bool startWorkerThread() override {
        ++calls;
        return starts;
    }
};

// The bar's positions over `ticks` timer ticks.
std::vector<std::int32_t> barMoves(InstallState& state, int ticks) {
    std::vector<std::int32_t> moves;
    // Idle ticks add nothing, so the size of the result is the number of moves.
    for (int i = 0; i < ticks; ++i)
        if (const auto p = advanceProgress(state)) moves.push_back(*p);
    return moves;
}

TEST(InstallDialogState, AThreadThatCannotStartLeavesTheBarAtRest) {
    InstallState state;
    initialiseInstallState(state, true, L"C");
    ThreadStarter threads;
    // The first Install of the dialog, and one after a completed install (whose bar stands at 99).
    for (int round = 0; round < 2; ++round) {
        threads.starts = false;
        EXPECT_FALSE(startInstallWorker(state, threads)) << "round " << round;
        EXPECT_TRUE(barMoves(state, 150).empty()) << "nothing installs, so nothing moves; round " << round;
        EXPECT_EQ(state.m_phase, InstallPhase::Ready);
        EXPECT_FALSE(closeRefused(state));
        EXPECT_TRUE(installButtonsEnabled(state));

        threads.starts = true;
        EXPECT_TRUE(startInstallWorker(state, threads));
        EXPECT_EQ(state.m_phase, InstallPhase::Installing);
        EXPECT_TRUE(closeRefused(state));
        EXPECT_EQ(barMoves(state, 150).size(), 100u) << "a started worker's bar runs from 0 to 99";
        // Ending takes two steps: workerEnded leaves a mark, and takeWorkerEnd uses it up and
        // moves the phase to Reporting.
        workerEnded(state);
        ASSERT_TRUE(takeWorkerEnd(state));
        reportDismissed(state);
    }
    // Two rounds with one refused and one successful start each make 4, so a start asks for a
    // thread once and does not retry.
    EXPECT_EQ(threads.calls, 4);
}

// UM_INSTALL_DONE may come from any program: only the end of the worker this dialog started counts, once.
TEST(InstallDialogState, OnlyTheEndOfItsOwnWorkerFinishesTheInstall) {
    InstallState state;
    initialiseInstallState(state, true, L"C");
    EXPECT_FALSE(takeWorkerEnd(state)) << "before any Install";
    EXPECT_EQ(state.m_phase, InstallPhase::Ready);

    ThreadStarter threads;
    ASSERT_TRUE(startInstallWorker(state, threads));
    // Uses up positions 0 to 29, which leaves the 70 counted after the stray messages.
    barMoves(state, 30);
    for (int stray = 0; stray < 3; ++stray) {
        EXPECT_FALSE(takeWorkerEnd(state)) << "while the worker runs";
        EXPECT_EQ(state.m_phase, InstallPhase::Installing);
        EXPECT_TRUE(closeRefused(state)) << "the worker still uses the dialog";
        EXPECT_FALSE(installButtonsEnabled(state));
    }
    EXPECT_EQ(barMoves(state, 150).size(), 70u) << "the bar goes on where it was";

    workerEnded(state);
    EXPECT_TRUE(takeWorkerEnd(state));
    EXPECT_EQ(state.m_phase, InstallPhase::Reporting);
    EXPECT_FALSE(takeWorkerEnd(state)) << "a second message, the worker's own after a stray took its end";
    EXPECT_FALSE(takeWorkerEnd(state)) << "while the completion message is up";
    EXPECT_EQ(state.m_phase, InstallPhase::Reporting);
    reportDismissed(state);
    EXPECT_FALSE(takeWorkerEnd(state)) << "after the install";
    EXPECT_EQ(state.m_phase, InstallPhase::Ready);

    // An end left over from an earlier worker never finishes the next install.
    workerEnded(state);
    // Starting has to clear the mark just set. Otherwise the first stray message would end this
    // install while its worker was still running.
    ASSERT_TRUE(startInstallWorker(state, threads));
    EXPECT_FALSE(takeWorkerEnd(state));
    EXPECT_EQ(state.m_phase, InstallPhase::Installing);
}

// The worker on a thread of its own, the timer on this one: the counter is the only thing they share.
TEST(InstallDialogState, WorkerWaitsForTheTimerOfAnotherThread) {
    InstallState state;
    initialiseInstallState(state, true, L"C");
    beginInstall(state);
    // The dialog as the worker sees it. These methods run on the worker's thread while the test
    // reads the results on its own, hence the atomics.
    struct Dialog : WorkerHost {
        InstallState* state;
        std::atomic<int> done{0};
        // -1 is no counter value, so the final check fails if installDone was never called.
        std::atomic<std::int32_t> counterAtDone{-1};
        void leaveTopmostBand() override {}
        std::int32_t progress() override { return state->m_nProgress.load(); }
        // Ignores the period asked for and sleeps 1 ms, which keeps the test short and still lets
        // the other thread tick.
        void sleep(unsigned) override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
        void installDone(const InstallReport&) override {
            counterAtDone = state->m_nProgress.load();
            workerEnded(*state);
            // Set last: the dialog thread leaves its loop on this, and by then the counter is
            // saved and the end is marked.
            done = 1;
        }
    } dialog;
    dialog.state = &state;
    RecordingInstallHost host;
    const auto plan = buildInstallPlan({InstallPlayer, L"C:\\p", L"n"}, {1, L"C", L"C:\\s\\", L"C:\\P", L"C:\\D"});
    std::thread worker([&] { runInstallWorker(plan, host, dialog); });
    // Stray ends arrive on the dialog thread all along; none is taken before the worker has ended.
    int taken = 0;
    // The loop must keep ticking, not just wait for `done`, because the worker holds its report
    // back until the counter has reached the end.
    while (!dialog.done) {
        advanceProgress(state);
        if (takeWorkerEnd(state)) ++taken;
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_GE(dialog.counterAtDone.load(), 99);
    // The worker may mark its end after the loop's last look. This call then takes it; if the loop
    // already did, it answers false, so the total is 1 either way.
    if (takeWorkerEnd(state)) ++taken;
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(state.m_phase, InstallPhase::Reporting);
}

}  // namespace
}  // namespace qlx
