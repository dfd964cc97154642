// One runner through one host: every step performed in order, failures collected and reported.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/recording_host.h"
#include "installer/install_runner.h"
#include "installer/install_worker.h"

namespace qlx {
namespace {

// The short Programs and desktop folders turn up in the step names below, such as C:\P\qlx\N.lnk.
// Members are filled by position, with the language flag first.
const InstallEnvironment kEnvironment{1, L"C", L"D:\\QLX Setup\\", L"C:\\P", L"C:\\D"};

// The tests below lean on this plan's layout: the directory at 0, three folder copies at 1 to 3,
// the uninstaller at 4, and the first shortcut plan from 5 on. The CMS client or the player would
// give other indexes.
std::vector<InstallStep> dvrPlan(bool english = true) {
    InstallEnvironment env = kEnvironment;
    env.englishUi = english ? 1 : 0;
    return buildInstallPlan({InstallDvrSystem, L"C:\\qlxdvr", L"N"}, env);
}

TEST(InstallRunner, PerformsEveryStepInOrderThroughTheHost) {
    const auto plan = dvrPlan();
    RecordingInstallHost host;
    const InstallReport report = runInstallSteps(plan, host);
    // The recording host notes one call per step, brackets included, and the loop indexes both
    // vectors with the same i. It therefore has to be an ASSERT: with fewer calls than steps the
    // loop would read past the end.
    ASSERT_EQ(host.calls.size(), plan.size());
    for (size_t i = 0; i < plan.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(host.calls[i].kind, plan[i].kind);
        // What can be compared depends on what the host is told. A link arrives as a whole entry,
        // while beginShortcutPlan() and endShortcutPlan() take no argument, so for a bracket the
        // kind is all there is to check.
        if (plan[i].kind == StepKind::WriteShortcut) {
            EXPECT_EQ(host.calls[i].shortcut, plan[i].shortcut);
        } else if (plan[i].kind != StepKind::BeginShortcutPlan && plan[i].kind != StepKind::EndShortcutPlan) {
            EXPECT_EQ(host.calls[i].path, plan[i].path);
            EXPECT_EQ(host.calls[i].destination, plan[i].destination);
            EXPECT_EQ(host.calls[i].failIfExists, plan[i].failIfExists);
        }
    }
    EXPECT_TRUE(report.complete());
    // Compared character for character. The English text is repeated in the next test, so a new
    // wording has to be entered in both places.
    EXPECT_EQ(completionMessage(report, true), L"install ok,!thank your for used");
    EXPECT_EQ(completionMessage(report, false), L"安装完毕! 感谢你的使用");
}

// A fake that fails one step at a time: the run goes on, and the message names exactly that step.
TEST(InstallRunner, AnyOneFailedStepIsNamedAndTheRestStillRuns) {
    const auto plan = dvrPlan();
    for (size_t failing = 0; failing < plan.size(); ++failing) {
        SCOPED_TRACE(failing);
        RecordingInstallHost host;
        host.failAt = {failing};
        const InstallReport report = runInstallSteps(plan, host);
        EXPECT_EQ(host.calls.size(), plan.size()) << "nothing stops the run";
        const std::wstring message = completionMessage(report, true);
        // The host is asked to fail at a bracket too, but a bracket has no result to report, so
        // the run still counts as complete and the normal closing text appears.
        if (!stepCanFail(plan[failing])) {
            // A plan bracket.
            EXPECT_EQ(message, L"install ok,!thank your for used");
            continue;
        }
        EXPECT_EQ(report.failureCount(), 1u);
        EXPECT_EQ(message,
                  L"The installation is not complete. These steps failed:\r\n" + stepName(plan[failing], true));
    }
}

TEST(InstallRunner, StepNamesInBothLanguages) {
    // The plan is built for a Chinese interface but named in both languages below: stepName() goes
    // by its own argument, not by the language the plan was made for. The chosen steps carry no
    // translated folder names, so the two columns differ in wording alone.
    const auto plan = dvrPlan(false);
    struct Case {
        size_t index;
        const wchar_t *english, *chinese;
    } const cases[] = {
        {0, L"create the folder C:\\qlxdvr", L"创建文件夹 C:\\qlxdvr"},
        {1, L"copy .\\server into C:\\qlxdvr", L"复制 .\\server 到 C:\\qlxdvr"},
        {4, L"copy the uninstaller to C:\\uninstall.exe", L"复制卸载程序到 C:\\uninstall.exe"},
        {7, L"record C:\\P\\qlx in the uninstall log", L"写入卸载记录 C:\\P\\qlx"},
        {9, L"write the shortcut C:\\P\\qlx\\N.lnk", L"创建快捷方式 C:\\P\\qlx\\N.lnk"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stepName(plan[c.index], true), c.english);
        EXPECT_EQ(stepName(plan[c.index], false), c.chinese);
    }
}

// A step's log lines are its own: none carried over from the step before, none lost to the one after.
TEST(InstallRunner, EachStepKeepsItsOwnNotes) {
    // Builds the kinds of step an uninstall uses. onlyAfterSuccess marks one that is held back
    // once an earlier step of the run has failed, which keeps what a second uninstall needs.
    const auto removal = [](StepKind kind, const wchar_t* path, bool onlyAfterSuccess) {
        InstallStep s;
        s.kind = kind;
        s.path = path;
        s.destination = L"C:\\qlxdvr";
        s.onlyAfterSuccess = onlyAfterSuccess;
        return s;
    };
    const std::vector<InstallStep> plan = {removal(StepKind::RemoveFile, L"C:\\qlxdvr\\a.exe", false),
                                           removal(StepKind::RemoveManifest, L"C:\\qlxdvr\\m", true),
                                           removal(StepKind::RemoveFolder, L"C:\\qlxdvr", true)};
    RecordingInstallHost host;
    // The file removal is the first call and fails, so both later steps are held back. The report
    // still has one result for each of the three, in plan order, and the failed removal itself has
    // no note.
    host.failAt = {0};
    const InstallReport report = runInstallSteps(plan, host);
    ASSERT_EQ(report.steps.size(), 3u);
    EXPECT_EQ(report.steps[0].notes, std::vector<std::wstring>{});
    EXPECT_EQ(report.steps[1].notes,
              std::vector<std::wstring>{L"kept C:\\qlxdvr\\m for a second uninstall: a step before it failed"});
    EXPECT_EQ(report.steps[2].notes,
              std::vector<std::wstring>{L"kept C:\\qlxdvr for a second uninstall: a step before it failed"});
}

// The uninstall's removal of records, which no install plan holds: its count in both languages.
TEST(InstallRunner, DropRecordsStepNamedInBothLanguages) {
    InstallStep drop;
    // The name gives the size of records, here 2, and not the paths, so it stays one short line
    // however many are dropped.
    drop.kind = StepKind::DropRecords;
    drop.records = {L"C:\\a", L"C:\\b"};
    EXPECT_EQ(stepName(drop, true), L"remove 2 records from the uninstall log");
    EXPECT_EQ(stepName(drop, false), L"从卸载日志删除 2 条记录");
}

// The uninstall shortcut starts whatever stands at the drive root, where any user may put a file: it
// is written when this run put the uninstaller there, or when what stands there passes as a program.
TEST(InstallRunner, UninstallShortcutOnlyToAnUninstallerItCanVouchFor) {
    const auto plan = dvrPlan();
    // Both indexes are looked up, so a change in the plan's layout does not break this test. Zero
    // can stand for "not found" because step 0 makes the install directory and can be neither of
    // the two.
    size_t copyAt = 0, linkAt = 0;
    for (size_t i = 0; i < plan.size(); ++i) {
        if (plan[i].kind == StepKind::CopyFile) copyAt = i;
        if (plan[i].kind == StepKind::WriteShortcut && plan[i].shortcut.target == L"C:\\uninstall.exe") linkAt = i;
    }
    ASSERT_TRUE(copyAt && linkAt);
    // The link is written when either condition holds. The first row withholds trust on purpose,
    // to show that a copy made by this run is enough by itself; the second makes the copy fail, so
    // trust alone has to carry it.
    struct Case {
        const char* what;
        bool copied, trusted, written;
    } const cases[] = {
        {"this run put it there", true, false, true},
        {"an earlier install's, a plain file of a trusted owner", false, true, true},
        {"neither (a folder, a link, another user's file)", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingInstallHost host;
        if (!c.copied) host.failAt = {copyAt};  // calls and steps are one to one
        if (!c.trusted) host.untrustedPrograms = {L"C:\\uninstall.exe"};
        const InstallReport report = runInstallSteps(plan, host);
        // Searched by content, not by index: a step held back makes no call, so from there on call
        // numbers and step numbers no longer agree.
        const bool asked =
            std::any_of(host.calls.begin(), host.calls.end(), [&](const RecordingInstallHost::Call& call) {
                return call.kind == StepKind::WriteShortcut && call.shortcut == plan[linkAt].shortcut;
            });
        EXPECT_EQ(asked, c.written);
        EXPECT_EQ(report.steps[linkAt].done(), c.written);
        if (!c.written) {
            // Looks for the name inside the message and does not compare the whole, because in
            // this case the failed uninstaller copy is named there too.
            EXPECT_NE(completionMessage(report, true).find(stepName(plan[linkAt], true)), std::wstring::npos)
                << "the message names the shortcut that was not written";
        }
    }
    // The component's own shortcuts point into the install directory, which was checked before.
    RecordingInstallHost host;
    // Marks one of the component's own targets as untrusted. The run is complete all the same, so
    // the question of trust is not put to links that stay inside the install directory.
    host.untrustedPrograms = {L"C:\\qlxdvr\\server\\qlxserver.exe"};
    EXPECT_TRUE(runInstallSteps(plan, host).complete());
}

TEST(InstallRunner, ManyFailuresNameAFewAndCountTheRest) {
    const auto plan = dvrPlan();
    RecordingInstallHost host;
    // Asks for a failure at every call number, brackets among them. Brackets do not count as
    // failures, so the number is taken from the report and not from plan.size().
    for (size_t i = 0; i < plan.size(); ++i) host.failAt.push_back(i);
    const InstallReport report = runInstallSteps(plan, host);
    const size_t failures = report.failureCount();
    // Needed for the subtraction below: both sides are unsigned, and with fewer failures than
    // kFailedStepsNamed the difference would wrap to a huge number. It also makes sure the message
    // has a remainder to count.
    ASSERT_GT(failures, kFailedStepsNamed);
    for (const bool english : {true, false}) {
        const std::wstring message = completionMessage(report, english);
        std::wstring expected =
            english ? L"The installation is not complete. These steps failed:" : L"安装未完成，以下步骤失败:";
        size_t named = 0;
        // The comma keeps ++named under the same if as the append. As a statement of its own it
        // would run for each result and not for each failure named, and the expected text would
        // stop too early.
        for (const StepResult& r : report.steps)
            if (r.failed() && named < kFailedStepsNamed) expected += L"\r\n" + stepName(r.step, english), ++named;
        const std::wstring rest = std::to_wstring(failures - kFailedStepsNamed);
        expected += english ? L"\r\n... and " + rest + L" more" : L"\r\n……另有 " + rest + L" 项";
        EXPECT_EQ(message, expected);
    }
}

TEST(InstallRunner, StepsOnAnUnknownFolderAreNotPerformedAndCountAsFailed) {
    InstallEnvironment env = kEnvironment;
    env.desktopFolder.clear();
    const auto plan = buildInstallPlan({InstallCmsClient, L"C:\\qlxdvr", L"N"}, env);
    RecordingInstallHost host;
    const InstallReport report = runInstallSteps(plan, host);
    // Without a desktop folder the CMS plan has two steps that cannot be placed, the desktop link
    // and its record. The runner counts them as failed without calling the host, so the calls fall
    // two short of the plan while the report says two failures.
    EXPECT_EQ(host.calls.size(), plan.size() - 2);
    EXPECT_EQ(report.failureCount(), 2u);
    for (const RecordingInstallHost::Call& call : host.calls)
        if (call.kind == StepKind::WriteShortcut) {
            // A desktop link that slipped through would arrive with an empty folder, the value the
            // environment was given.
            EXPECT_NE(call.shortcut.folder, L"");
        }
}

// /PLAN lists a plan performed on the listing host: each step as done as on a recording host that is
// asked for no failure, for every component, language and Programs or desktop folder the platform
// did or did not give.
TEST(InstallRunner, ListingHostReportsEveryPlanAsTheRecordingHostDoes) {
    for (const InstallType type : {InstallDvrSystem, InstallCmsClient, InstallPlayer})
        for (const bool english : {true, false})
            for (const int missing : {0, 1, 2}) {
                // Eighteen combinations come through here, so the trace names all three loop
                // variables; without it a failure could not be tied to its plan.
                SCOPED_TRACE(testing::Message() << type << " english " << english << " missing folder " << missing);
                InstallEnvironment env = kEnvironment;
                env.englishUi = english ? 1 : 0;
                if (missing == 1) env.programsFolder.clear();
                if (missing == 2) env.desktopFolder.clear();
                const auto plan = buildInstallPlan({type, L"C:\\qlxdvr", L"N"}, env);
                RecordingInstallHost recording;
                ListingInstallHost listing;
                const InstallReport expected = runInstallSteps(plan, recording);
                const InstallReport listed = runInstallSteps(plan, listing);
                ASSERT_EQ(listed.steps.size(), plan.size());
                for (size_t i = 0; i < plan.size(); ++i) {
                    SCOPED_TRACE(i);
                    EXPECT_EQ(listed.steps[i].step, plan[i]);
                    // The recording host supplies the expectation, so the runner's rule for
                    // unknown folders is not repeated here. Both hosts must agree on each step,
                    // not just on the total.
                    EXPECT_EQ(listed.steps[i].done(), expected.steps[i].done());
                }
                EXPECT_EQ(listed.failureCount(), expected.failureCount());
                EXPECT_EQ(listed.complete(), missing == 0) << "only the shortcuts into a folder not given fail";
            }
}

TEST(InstallRunner, RecordsTheLogHeldBeforeTheRunAreNotAppendedAgain) {
    const auto plan = dvrPlan();
    const auto records = [](const RecordingInstallHost& host) {
        std::vector<std::wstring> paths;
        for (const RecordingInstallHost::Call& c : host.calls)
            if (c.kind == StepKind::AppendRecord) paths.push_back(c.path);
        return paths;
    };
    std::vector<std::wstring> planned;
    for (const InstallStep& s : plan)
        if (s.kind == StepKind::AppendRecord) planned.push_back(s.path);
    // adjacent_find sees equal neighbours only, so it needs a sorted copy; planned itself must
    // keep plan order for the comparisons below. The path found twice is the server folder.
    // Without a repeat in the plan, the test could not show that repeats within one run are kept.
    std::vector<std::wstring> sorted = planned;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_NE(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
        << "the fixture: the plan records one path twice";

    RecordingInstallHost host;
    // The runner checks against the log as it stood before the run. Were it to check against the
    // log as it grows, the second server record would be dropped and this list would come out one
    // short.
    const InstallReport first = runInstallSteps(plan, host);
    EXPECT_EQ(records(host), planned) << "a fresh install appends every record of its plan, twice where it says so";
    const std::optional<std::string> logAfterFirst = host.readUninstallLog();

    // The same host serves again and its calls add up, so records(host) now covers both runs. That
    // it still equals planned means the second run appended nothing.
    const InstallReport second = runInstallSteps(plan, host);
    EXPECT_EQ(records(host), planned) << "a second run appends nothing";
    EXPECT_EQ(host.readUninstallLog(), logAfterFirst);
    EXPECT_TRUE(second.complete());
    for (const StepResult& r : second.steps) {
        if (r.step.kind != StepKind::AppendRecord) continue;
        // A record already in the log has an outcome of its own, Present, and does not count as a
        // failure, as complete() above shows.
        EXPECT_EQ(r.outcome, StepOutcome::Present) << r.step.path;
    }

    // Only what the log lacks is appended: one record lost from the log comes back once.
    RecordingInstallHost partial;
    // A call entered by hand before the run stands for a record the log already holds, here the
    // menu folder. The run must leave that one out and append the others, including the server
    // folder twice, since the log did not hold it beforehand.
    partial.calls.push_back({StepKind::AppendRecord, planned.front(), {}, false, {}});
    runInstallSteps(plan, partial);
    std::vector<std::wstring> expected{planned.front()};
    for (const std::wstring& p : planned)
        if (p != planned.front()) expected.push_back(p);
    EXPECT_EQ(records(partial), expected);
}

TEST(InstallRunner, ObserverHearsOfEachStepAsItIsDone) {
    struct Listener : StepObserver {
        RecordingInstallHost* host = nullptr;
        std::vector<size_t> callsSeen;
        // The number of host calls at each notice shows when it came. It must be i + 1: one less
        // would mean the observer heard before the step was done, and the same total every time
        // would mean the notices were saved up for the end.
        void stepPerformed(const StepResult&) override { callsSeen.push_back(host->calls.size()); }
    } listener;
    RecordingInstallHost host;
    listener.host = &host;
    const auto plan = dvrPlan();
    runInstallSteps(plan, host, &listener);
    ASSERT_EQ(listener.callsSeen.size(), plan.size());
    for (size_t i = 0; i < plan.size(); ++i) EXPECT_EQ(listener.callsSeen[i], i + 1);
}

// --- the worker: the plan, the wait on the counter, the report ---------------------------------------------

// A dialog whose timer moves the counter by one every `periodMs` of a simulated clock, which the sleeps and
// the steps (through StepClockHost) advance.
struct FakeDialog : WorkerHost {
    // At 40 ms a tick, a counter starting from 0 stands at 99 after 3960 ms of the simulated
    // clock.
    int periodMs = 40;
    int startAt = 0;     // the counter when the worker starts
    int clockMs = 0;     // since the worker started
    // -1 means not yet. Zero is a real result here, for a counter that stands at 99 or more when
    // the worker starts, so it cannot mark the unset state.
    int reachedAt = -1;  // when the counter first stood at 99
    int doneAt = -1;
    int sleeps = 0;
    std::vector<std::string> events;
    // Must be set before the worker runs, because leaveTopmostBand() and installDone() both read
    // the call count through it. With a StepClockHost in between it points at the inner recording
    // host, where the calls are kept.
    RecordingInstallHost* host = nullptr;
    size_t callsAtTopmost = 0, callsAtDone = 0;

    // Whole ticks only, capped at 100. Starting from 37 with 10 ms a tick, the counter is at 99
    // after (99 - 37) * 10 = 620 ms.
    std::int32_t counterAt(int t) const { return std::min(100, startAt + t / periodMs); }
    // Goes through the interval millisecond by millisecond so that reachedAt is the exact tick and
    // not the end of a sleep or copy. The end point, clockMs + ms, is not looked at here; the next
    // advance() starts from it, or progress() notes it.
    void advance(int ms) {
        // When the counter passed 99 meanwhile, note the moment it got there.
        for (int t = 0; t < ms && reachedAt < 0; ++t)
            if (counterAt(clockMs + t) >= 99) reachedAt = clockMs + t;
        clockMs += ms;
    }
    void leaveTopmostBand() override {
        events.push_back("topmost");
        callsAtTopmost = host->calls.size();
    }
    std::int32_t progress() override {
        const std::int32_t value = counterAt(clockMs);
        if (value >= 99 && reachedAt < 0) reachedAt = clockMs;
        return value;
    }
    // No real time passes. The simulated clock moves by what the worker asked for, so the timings
    // below are exact and repeatable, and sleeps tells whether it waited at all.
    void sleep(unsigned ms) override {
        ++sleeps;
        advance(static_cast<int>(ms));
    }
    void installDone(const InstallReport&) override {
        events.push_back("done");
        doneAt = clockMs;
        callsAtDone = host->calls.size();
    }
};

// Each folder copy takes `copyMs` of the dialog's clock; the rest of the calls take none.
struct StepClockHost final : InstallHost {
    // Both are references, so the recording host and the dialog must outlive this object; the
    // tests declare it last of the three.
    RecordingInstallHost& inner;
    FakeDialog& dialog;
    int copyMs = 0;
    StepClockHost(RecordingInstallHost& inner_, FakeDialog& dialog_, int copyMs_)
        : inner(inner_), dialog(dialog_), copyMs(copyMs_) {}
    bool isTrustedProgram(const std::wstring& path) override { return inner.isTrustedProgram(path); }
    bool makeDirectoryTree(const std::wstring& path) override { return inner.makeDirectoryTree(path); }
    HeldCopyResult copyFolder(const std::wstring& source, const std::wstring& destination,
                              CopyDecider& decider) override {
        // The time passes before the copy is handed on, as if the copy had taken that long. The
        // dialog's counter thus moves on while the worker is busy, which is what lets the tests
        // tell running together from running one after the other.
        dialog.advance(copyMs);
        return inner.copyFolder(source, destination, decider);
    }
    Placement copyFile(const std::wstring& source, const std::wstring& target, bool failIfExists) override {
        return inner.copyFile(source, target, failIfExists);
    }
    void beginShortcutPlan() override { inner.beginShortcutPlan(); }
    void endShortcutPlan() override { inner.endShortcutPlan(); }
    bool writeShortcut(const ShortcutEntry& shortcut) override { return inner.writeShortcut(shortcut); }
    bool appendRecord(const std::wstring& path) override { return inner.appendRecord(path); }
    std::optional<std::string> readUninstallLog() override { return inner.readUninstallLog(); }
    ManifestRead readManifest(const std::wstring& dir, ManifestComponent component) override {
        return inner.readManifest(dir, component);
    }
    bool writeManifest(const std::wstring& path, InstallManifest manifest) override {
        return inner.writeManifest(path, std::move(manifest));
    }
    Placement copySetupProgram(const std::wstring& source, const std::wstring& target) override {
        return inner.copySetupProgram(source, target);
    }
    std::optional<ProgramVersion> programVersion(const std::wstring& path) override {
        return inner.programVersion(path);
    }
    std::wstring installDate() override { return inner.installDate(); }
    bool writeUninstallEntry(const std::wstring& key, const RegistryValues& values) override {
        return inner.writeUninstallEntry(key, values);
    }
};

TEST(InstallWorker, OrderOfEffects) {
    RecordingInstallHost host;
    FakeDialog dialog;
    dialog.host = &host;
    const auto plan = dvrPlan();
    const InstallReport report = runInstallWorker(plan, host, dialog);
    EXPECT_EQ(dialog.events, (std::vector<std::string>{"topmost", "done"}));
    // Zero calls at this event means the dialog gave up its place before any step ran; the event
    // list alone would not show that, since steps do not appear in it.
    EXPECT_EQ(dialog.callsAtTopmost, 0u) << "out of the topmost band before the first step";
    EXPECT_EQ(dialog.callsAtDone, plan.size()) << "the report comes after the last step";
    EXPECT_EQ(report.steps.size(), plan.size());
}

TEST(InstallWorker, WaitEndsWithinOnePollOfTheCounterReaching99) {
    struct Case {
        // The rows put the tick at different places between two polls: 3960 ms, 990 ms, 620 ms
        // from 37, 40 ms from 98 and 1287 ms at 13 ms a tick. The third row spends 1233 ms in the
        // copies first, so its polling starts at an odd moment.
        int periodMs, startAt, copyMs;
    } const cases[] = {{40, 0, 0}, {10, 0, 0}, {40, 0, 411}, {10, 37, 0}, {40, 98, 0}, {13, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.periodMs << " ms period, from " << c.startAt);
        RecordingInstallHost recording;
        FakeDialog dialog;
        dialog.host = &recording;
        dialog.periodMs = c.periodMs;
        dialog.startAt = c.startAt;
        StepClockHost host(recording, dialog, c.copyMs);
        runInstallWorker(dvrPlan(), host, dialog);
        ASSERT_GE(dialog.reachedAt, 0);
        EXPECT_GE(dialog.doneAt, dialog.reachedAt);
        // Strictly less than one poll: the counter was below 99 at the previous reading, so it got
        // there after that reading, and the next one comes a single poll later.
        EXPECT_LT(dialog.doneAt - dialog.reachedAt, static_cast<int>(kProgressPollMs));
        EXPECT_GE(dialog.counterAt(dialog.doneAt), 99);
    }
}

// The bar runs while the steps are done: the install ends when the later of the two is over, not after both
// one behind the other.
TEST(InstallWorker, StepsAndBarRunTogether) {
    struct Case {
        // The rows cover both outcomes. 40 and 1000 give 3000 ms of steps against a bar of 3960,
        // so the bar decides; 40 and 1500 give 4500 against 3960, so the steps do.
        int periodMs, copyMs;  // copyMs for each of the DVR system's three folders
    } const cases[] = {{40, 1000}, {40, 1500}, {10, 2000}, {10, 150}, {40, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.periodMs << " ms period, " << c.copyMs << " ms a folder");
        RecordingInstallHost recording;
        FakeDialog dialog;
        dialog.host = &recording;
        dialog.periodMs = c.periodMs;
        StepClockHost host(recording, dialog, c.copyMs);
        runInstallWorker(dvrPlan(), host, dialog);
        // The 3 is the number of folders in the DVR plan and the 99 the counter value the worker
        // waits for. In the first row the end must fall at 3960 ms or less than one poll later;
        // one after the other would take 6960.
        const int steps = 3 * c.copyMs, bar = 99 * c.periodMs;
        EXPECT_GE(dialog.doneAt, std::max(steps, bar));
        EXPECT_LT(dialog.doneAt, std::max(steps, bar) + static_cast<int>(kProgressPollMs))
            << "steps " << steps << " ms, bar " << bar << " ms";
        EXPECT_EQ(dialog.callsAtDone, recording.calls.size());
    }
}

TEST(InstallWorker, NoWaitWhenTheCounterIsThereAlready) {
    for (const int at : {99, 100}) {
        RecordingInstallHost host;
        FakeDialog dialog;
        dialog.host = &host;
        dialog.startAt = at;
        runInstallWorker(dvrPlan(), host, dialog);
        // The worker must read the counter before its first sleep. The plain recording host does
        // not move the clock, so a sleep is the one thing that could, and a doneAt of 0 instead of
        // -1 also shows that the report was delivered.
        EXPECT_EQ(dialog.sleeps, 0) << at;
        EXPECT_EQ(dialog.doneAt, 0);
    }
}

}  // namespace
}  // namespace qlx
