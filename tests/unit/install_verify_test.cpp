// An installed machine compared with its plan, and the repair of what is not as planned: the
// recording host stands for the machine that its successful calls made, damaged here by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "cmdline/plan_listing.h"
#include "cmdline/unattended.h"
#include "tests/support/recording_host.h"
#include "installer/install_verify.h"
#include "services/strings.h"
#include "tests/unit/fake_unattended.h"

namespace qlx {
namespace {

using Call = RecordingInstallHost::Call;

// Sources lie on E: and targets on C:. The Start-menu folder is C:\P and the desktop C:\D, short
// names that keep the expected listings readable. The last value is the setup program itself, the
// source of the copy-setup step.
const InstallEnvironment kEnvironment{
    1, L"C", L"E:\\Setup\\", L"C:\\P", L"C:\\D", ShortcutScope::CurrentUser, L"E:\\Setup\\QLX_DVR_SETUP.exe"};
const std::wstring kUninstaller = L"C:\\uninstall.exe";
const std::wstring kSourceUninstaller = L"E:\\Setup\\server\\uninstall.exe";
const std::wstring kServer = L"C:\\qlxdvr\\server";

// The directory and the shortcut name are the same throughout, so the expected step lines below
// can be written out as plain text.
std::vector<InstallStep> planOf(InstallType type, const InstallEnvironment& environment = kEnvironment) {
    return buildInstallPlan({type, L"C:\\qlxdvr", L"N"}, environment);
}

// A machine on which the plan was installed, every call done.
RecordingInstallHost installed(const std::vector<InstallStep>& plan) {
    // The host keeps the successful calls in `calls`, and the verify reads that list as the state
    // of the machine. Removing or editing an entry afterwards is therefore the same as damaging
    // the installation.
    RecordingInstallHost host;
    runInstallSteps(plan, host);
    return host;
}

// Takes away what the calls `which` picks made; returns how many.
size_t undo(RecordingInstallHost& host, const std::function<bool(const Call&)>& which) {
    // Erasing shortens `calls`. Indexes counted from its size, such as those for failAt, have to
    // be taken after the last undo.
    return std::erase_if(host.calls, which);
}

std::function<bool(const Call&)> callOf(StepKind kind, const std::wstring& path) {
    // Captures copies because the predicate outlives the arguments it was made from. A shortcut is
    // known by the path of its link, other calls by their path, which for a copied folder is its
    // source.
    return [kind, path](const Call& c) {
        return c.kind == kind && (c.kind == StepKind::WriteShortcut ? c.shortcut.linkPath() : c.path) == path;
    };
}

std::function<bool(const Call&)> copyTo(const std::wstring& destination) {
    // File copies are picked by destination, since the path of such a call is its source.
    return [destination](const Call& c) { return c.kind == StepKind::CopyFile && c.destination == destination; };
}

// The verdicts that are not ok, as "<outcome> <kind> <path>", in plan order.
std::vector<std::wstring> notOk(const VerifyReport& report) {
    // Steps that are ok are left out, so a test that compares the whole list also proves that
    // nothing else was reported.
    std::vector<std::wstring> out;
    for (const StepVerdict& v : report.steps)
        if (v.outcome != VerifyOutcome::Ok) out.push_back(toWide(verdictWord(v.outcome)) + L" " + stepLine(*v.step));
    return out;
}

// Finds a verdict by the text of its step and gives the first match when a plan holds the same
// line twice. If there is none, the test is marked as failed but goes on with an ok verdict that
// has no findings.
const StepVerdict& verdictOf(const VerifyReport& report, const std::wstring& line) {
    for (const StepVerdict& v : report.steps)
        if (listedStep(*v.step) && stepLine(*v.step) == line) return v;
    // Static, because the function returns a reference that must stay valid after the call.
    static const StepVerdict none{nullptr, VerifyOutcome::Ok, {}};
    ADD_FAILURE() << "no step " << line.size();
    return none;
}

TEST(InstallVerify, AnInstalledMachineIsAsPlannedInEveryComponentAndLanguage) {
    for (const InstallType type : {InstallDvrSystem, InstallCmsClient, InstallPlayer})
        for (const int english : {0, 1}) {
            // Tells the runs apart in a failure message: the last digit is the language, what
            // stands before it the component.
            SCOPED_TRACE(type * 10 + english);
            InstallEnvironment environment = kEnvironment;
            environment.englishUi = english;
            const auto plan = planOf(type, environment);
            RecordingInstallHost host = installed(plan);
            // Splits the list in two: entries before this index come from the install, later ones
            // from the verify.
            const size_t callsBefore = host.calls.size();
            const VerifyReport report = verifyInstall(plan, host);
            EXPECT_TRUE(report.asPlanned());
            // The report has a verdict for each step of the plan, including the opening and
            // closing of the shortcut plans, which the listings leave out.
            EXPECT_EQ(report.steps.size(), plan.size());
            EXPECT_TRUE(report.log.present && report.log.whole());
            // The verify opens the shortcut plans' apartments and does nothing else.
            for (size_t i = callsBefore; i < host.calls.size(); ++i)
                EXPECT_TRUE(host.calls[i].kind == StepKind::BeginShortcutPlan ||
                            host.calls[i].kind == StepKind::EndShortcutPlan);
        }
}

TEST(InstallVerify, NothingInstalledIsMissingEverywhere) {
    const auto plan = planOf(InstallCmsClient);
    // No step was run on this host, so there is no log, no manifest and no file to find.
    RecordingInstallHost host;
    const VerifyReport report = verifyInstall(plan, host);
    EXPECT_FALSE(report.log.present);
    // The opening and closing steps of the shortcut plans do not appear, because they stay ok even
    // on an empty machine. The remaining 13 steps follow in plan order.
    EXPECT_EQ(notOk(report), (std::vector<std::wstring>{
                                 L"missing make-dir C:\\qlxdvr",
                                 L"missing copy-folder .\\cms into C:\\qlxdvr",
                                 L"missing copy-file E:\\Setup\\server\\uninstall.exe to C:\\uninstall.exe overwriting",
                                 L"missing make-dir C:\\P\\qlx",
                                 L"missing record C:\\P\\qlx",
                                 L"missing record C:\\qlxdvr\\CMS\\",
                                 L"missing shortcut C:\\P\\qlx\\N.lnk",
                                 L"missing shortcut C:\\D\\N.lnk",
                                 L"missing record C:\\D\\N.lnk",
                                 L"missing shortcut C:\\P\\qlx\\uninstall.lnk",
                                 L"missing copy-setup E:\\Setup\\QLX_DVR_SETUP.exe to C:\\qlxdvr\\QLX_DVR_SETUP.exe",
                                 L"missing uninstall-entry "
                                 L"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QLX_DVR_SETUP.cms",
                                 L"missing write-manifest C:\\qlxdvr\\qlx-cms.manifest",
                             }));
}

// Each kind of step, each way of not being as planned, and what the finding says.
TEST(InstallVerify, EachKindAndOutcomeWithItsFindings) {
    // A row damages a complete installation in one way, names the step that has to notice it and
    // gives the findings word for word.
    struct Case {
        const char* what;
        std::function<void(RecordingInstallHost&)> damage;
        const wchar_t* step;
        VerifyOutcome outcome;
        // A finding holds the item, the field, the value found, the value planned and a byte
        // offset. Empty values mean there is nothing to compare, as with a file that is gone.
        std::vector<VerifyFinding> findings;
        const wchar_t* alsoMissing = nullptr;  // a second step the damage takes with it
    };
    using K = FileDifference::Kind;
    const Case cases[] = {
        {"install directory gone",
         [](RecordingInstallHost& h) { undo(h, callOf(StepKind::MakeDirectoryTree, L"C:\\qlxdvr")); },
         L"make-dir C:\\qlxdvr",
         VerifyOutcome::Missing,
         {{L"C:\\qlxdvr", L"folder", L"", L"", 0}}},
        {"a copied folder gone",
         [](RecordingInstallHost& h) {
             undo(h, [](const Call& c) { return c.kind == StepKind::CopyFolder && c.path == L".\\driver"; });
         },
         L"copy-folder .\\driver into C:\\qlxdvr",
         VerifyOutcome::Missing,
         {{L"C:\\qlxdvr\\driver", L"folder", L"", L"", 0}}},
        {"the distribution lacks the folder and the manifest is gone",
         [](RecordingInstallHost& h) {
             // Both the source and the manifest are taken away, so the finding names the source
             // folder and not the installed one. The manifest's own step goes missing with it,
             // which is the second step this row expects.
             h.missingSources = {L".\\server"};
             h.manifest.reset();
             h.manifestFault = ManifestFault::Untrusted;
         },
         L"copy-folder .\\server into C:\\qlxdvr",
         VerifyOutcome::Missing,
         {{L".\\server", L"source folder", L"", L"", 0}},
         L"write-manifest C:\\qlxdvr\\qlx-dvr.manifest"},
        {"files of a copy missing, cut short, changed",
         [](RecordingInstallHost& h) {
             // The numbers are the size found and planned, then the offset and the byte found and
             // planned. 4294967318 is 2^32 + 22: cut to 32 bits it would equal the planned 22 and
             // the difference would vanish. The last entry lies in serverX, which a bare
             // comparison of prefixes would wrongly count as part of server.
             h.differences = {{K::Missing, kServer + L"\\a.dll", 0, 0, 0, 0, 0},
                              {K::Size, kServer + L"\\data\\b.bin", 10, 300, 0, 0, 0},
                              {K::Size, kServer + L"\\data\\big.bin", 4294967318ULL, 22, 0, 0, 0},
                              {K::Content, kServer + L"\\c.exe", 0, 0, 17, 0x41, 0x42},
                              {K::Unreadable, kServer + L"\\d.ini", 0, 0, 0, 0, 0},
                              {K::MissingFolder, kServer + L"\\empty", 0, 0, 0, 0, 0},
                              {K::Missing, L"C:\\qlxdvr\\serverX\\e", 0, 0, 0, 0, 0}};  // not below server
         },
         L"copy-folder .\\server into C:\\qlxdvr",
         VerifyOutcome::Differs,
         {{kServer + L"\\a.dll", L"file", L"", L"", 0},
          {kServer + L"\\data\\b.bin", L"size", L"10", L"300", 0},
          {kServer + L"\\data\\big.bin", L"size", L"4294967318", L"22", 0},
          {kServer + L"\\c.exe", L"content", L"0x41", L"0x42", 17},
          {kServer + L"\\d.ini", L"file", L"unreadable", L"", 0},
          {kServer + L"\\empty", L"folder", L"", L"", 0}}},
        {"the uninstaller gone",
         [](RecordingInstallHost& h) { undo(h, copyTo(kUninstaller)); },
         L"copy-file E:\\Setup\\server\\uninstall.exe to C:\\uninstall.exe overwriting",
         VerifyOutcome::Missing,
         {{kUninstaller, L"file", L"", L"", 0}}},
        {"another uninstaller",
         [](RecordingInstallHost& h) {
             // The same kind of difference on a single file: its path is the copy's destination
             // itself, not something below a folder.
             h.differences = {{K::Size, kUninstaller, 5, 9, 0, 0, 0}};
         },
         L"copy-file E:\\Setup\\server\\uninstall.exe to C:\\uninstall.exe overwriting",
         VerifyOutcome::Differs,
         {{kUninstaller, L"size", L"5", L"9", 0}}},
        {"the distribution lacks the uninstaller",
         [](RecordingInstallHost& h) { h.missingSources = {kSourceUninstaller}; },
         L"copy-file E:\\Setup\\server\\uninstall.exe to C:\\uninstall.exe overwriting",
         VerifyOutcome::Missing,
         {{kSourceUninstaller, L"source file", L"", L"", 0}}},
        {"a shortcut gone",
         [](RecordingInstallHost& h) { undo(h, callOf(StepKind::WriteShortcut, L"C:\\D\\N.lnk")); },
         L"shortcut C:\\D\\N.lnk",
         VerifyOutcome::Missing,
         {{L"C:\\D\\N.lnk", L"file", L"", L"", 0}}},
        {"a shortcut's fields changed",
         [](RecordingInstallHost& h) {
             // Edits the recorded call in place, so the link still exists and the outcome is
             // Differs, not Missing.
             for (Call& c : h.calls)
                 if (c.kind == StepKind::WriteShortcut && c.shortcut.linkPath() == L"C:\\P\\qlx\\N.lnk") {
                     c.shortcut.target = L"C:\\elsewhere.exe";
                     // No working directory at all is shown as an empty value found, next to the
                     // one that was planned.
                     c.shortcut.workingDirectory.reset();
                     c.shortcut.description = L"x";
                 }
         },
         L"shortcut C:\\P\\qlx\\N.lnk",
         VerifyOutcome::Differs,
         {{L"C:\\P\\qlx\\N.lnk", L"target", L"C:\\elsewhere.exe", kServer + L"\\qlxserver.exe", 0},
          {L"C:\\P\\qlx\\N.lnk", L"workingDirectory", L"", kServer + L"\\", 0},
          {L"C:\\P\\qlx\\N.lnk", L"description", L"x", L"qlx dvr", 0}}},
        {"a working directory where the plan sets none",
         [](RecordingInstallHost& h) {
             // The reverse of the row above: the plan sets no directory, so here the planned value
             // is the empty one.
             for (Call& c : h.calls)
                 if (c.kind == StepKind::WriteShortcut && c.shortcut.linkPath() == L"C:\\D\\N_help.lnk")
                     c.shortcut.workingDirectory = L"C:\\";
         },
         L"shortcut C:\\D\\N_help.lnk",
         VerifyOutcome::Differs,
         {{L"C:\\D\\N_help.lnk", L"workingDirectory", L"C:\\", L"", 0}}},
        {"the Start-menu folder gone",
         [](RecordingInstallHost& h) { undo(h, callOf(StepKind::MakeDirectoryTree, L"C:\\P\\qlx")); },
         L"make-dir C:\\P\\qlx",
         VerifyOutcome::Missing,
         {{L"C:\\P\\qlx", L"folder", L"", L"", 0}}},
        {"a record out of the log",
         [](RecordingInstallHost& h) { undo(h, callOf(StepKind::AppendRecord, L"C:\\D\\N.lnk")); },
         L"record C:\\D\\N.lnk",
         VerifyOutcome::Missing,
         {{L"C:\\D\\N.lnk", L"record", L"", L"", 0}}},
    };
    const auto plan = planOf(InstallDvrSystem);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from a new installation, so damage does not add up from row to row.
        RecordingInstallHost host = installed(plan);
        c.damage(host);
        const VerifyReport report = verifyInstall(plan, host);
        // The count proves that damage does not spread. With the Start-menu folder gone, for
        // example, the shortcuts inside it are still judged by their own calls. The test stops
        // here when the count is wrong, since the checks below assume the right steps.
        ASSERT_EQ(notOk(report).size(), c.alsoMissing ? 2u : 1u)
            << "only the damaged step, found " << notOk(report).size();
        if (c.alsoMissing) {
            EXPECT_EQ(verdictOf(report, c.alsoMissing).outcome, VerifyOutcome::Missing);
        }
        const StepVerdict& v = verdictOf(report, c.step);
        EXPECT_EQ(v.outcome, c.outcome);
        // Compares the whole vectors, so the order of the findings counts as well as their text.
        EXPECT_EQ(v.findings, c.findings);
        EXPECT_FALSE(report.asPlanned());
    }
}

// The numbers every link carries: each shown as the listings show it, found and planned.
TEST(InstallVerify, AShortcutsShowCommandAndHotkeyDiffer) {
    // The first two rows change one number each, the third both, which also fixes the order: the
    // show command comes before the hotkey. The show command is printed in decimal and the hotkey
    // as four hex digits, so 0 becomes 0x0000.
    const auto plan = planOf(InstallDvrSystem);
    const std::wstring link = L"C:\\D\\N.lnk";
    struct Case {
        int showCommand;
        std::uint16_t hotkey;
        std::vector<VerifyFinding> findings;
    } const cases[] = {
        {3, kShortcutHotkey, {{link, L"showCommand", L"3", L"1", 0}}},
        {kShortcutShowCommand, 0x0441, {{link, L"hotkey", L"0x0441", L"0x027B", 0}}},
        {7, 0, {{link, L"showCommand", L"7", L"1", 0}, {link, L"hotkey", L"0x0000", L"0x027B", 0}}},
    };
    for (const Case& c : cases) {
        RecordingInstallHost host = installed(plan);
        // Set on the host and not on one call, so other shortcuts of the plan are affected too.
        // The test looks at the one on the desktop and makes no claim about the number of failing
        // steps.
        host.shortcutShowCommand = c.showCommand;
        host.shortcutHotkey = c.hotkey;
        const VerifyReport report = verifyInstall(plan, host);
        const StepVerdict& v = verdictOf(report, L"shortcut " + link);
        EXPECT_EQ(v.outcome, VerifyOutcome::Differs);
        EXPECT_EQ(v.findings, c.findings);
    }
}

TEST(InstallVerify, ARecordIsThereWhenAnyWholeRecordHoldsIt) {
    const auto plan = planOf(InstallDvrSystem);
    RecordingInstallHost host = installed(plan);
    // The plan records the server folder twice: one record of it is enough for both steps.
    ASSERT_EQ(undo(host, callOf(StepKind::AppendRecord, kServer + L"\\")), 2u);
    // This record now stands at the end of the log, not where the install wrote it, and both steps
    // still have to find it: position and count do not matter.
    host.appendRecord(kServer + L"\\");
    EXPECT_TRUE(verifyInstall(plan, host).asPlanned());
    // A log that is not whole records is a finding of its own, with every step as planned.
    host.logTail = 100;
    // The tail of 100 bytes makes the size of the log no multiple of 256, so it is no longer made
    // of whole records.
    const VerifyReport cut = verifyInstall(plan, host);
    // asPlanned needs both the steps and the log. Here the count of bad steps is 0 and the answer
    // is still false, so notOkCount alone is not enough to judge an installation.
    EXPECT_EQ(cut.notOkCount(), 0u);
    EXPECT_FALSE(cut.log.whole());
    EXPECT_FALSE(cut.asPlanned());
}

// The uninstall log's own verdict word for word, in the text (after the lead, shown when every step is listed or
// the log is not as planned) and in the JSON.
TEST(InstallVerify, TheUninstallLogsVerdictListed) {
    // The size decides the verdict: 768 is 3 times 256 and gives 3 records, while 300 leaves 44
    // bytes over. A log that is present but empty is ok with 0 records, unlike one that is absent.
    struct Case {
        bool present;
        std::uint64_t size;
        const wchar_t* line;
        const wchar_t* json;
    } const cases[] = {
        {false, 0, L"missing uninstall log C:\\u.log", L"\"outcome\": \"missing\", \"size\": 0}"},
        {true, 0, L"ok uninstall log C:\\u.log: 0 records", L"\"outcome\": \"ok\", \"size\": 0}"},
        {true, 768, L"ok uninstall log C:\\u.log: 3 records", L"\"outcome\": \"ok\", \"size\": 768}"},
        {true, 300, L"differs uninstall log C:\\u.log: 300 bytes, not whole 256-byte records",
         L"\"outcome\": \"differs\", \"size\": 300}"},
    };
    for (const Case& c : cases) {
        // A report made by hand without steps, so the text holds nothing but the line about the
        // log.
        VerifyReport report;
        report.log = {c.present, c.size};
        // With true every verdict is listed, and the last argument is put in front of the line.
        EXPECT_EQ(verdictLines(report, L"C:\\u.log", true, L"> "), joined({L"> ", c.line, "\r\n"})) << c.size;
        // With false a log that is as planned gives no text at all, so a caller has to expect an
        // empty string.
        EXPECT_EQ(verdictLines(report, L"C:\\u.log", false, L""),
                  c.present && c.size % 256 == 0 ? std::wstring() : joined({c.line, "\r\n"}))
            << c.size;
        const std::wstring json = verifyJson({InstallPlayer, L"C:\\p", L"P"}, true, report, L"C:\\u.log", std::nullopt);
        // The path appears with doubled backslashes because it is escaped for JSON.
        EXPECT_NE(json.find(joined({L"\"uninstallLog\": {\"path\": \"C:\\\\u.log\", ", c.json})), std::wstring::npos)
            << c.size;
    }
}

TEST(InstallVerify, SpecialFoldersTheSystemDoesNotGiveAreMissing) {
    InstallEnvironment environment = kEnvironment;
    // An empty folder turns the link's path into \N.lnk, which on Windows means the root of the
    // current drive and not the desktop.
    environment.desktopFolder.clear();
    const auto plan = planOf(InstallCmsClient, environment);
    // The recording host has the call for this shortcut like any other. The verdict has to come
    // from the folder missing in the plan, not from a missing call.
    RecordingInstallHost host = installed(plan);
    const VerifyReport report = verifyInstall(plan, host);
    EXPECT_EQ(notOk(report), (std::vector<std::wstring>{L"missing shortcut \\N.lnk", L"missing record \\N.lnk"}));
    // The finding says "special folder" and not "file", which tells the reader that the system
    // gave no folder and that looking for the link is no use.
    EXPECT_EQ(verdictOf(report, L"shortcut \\N.lnk").findings,
              (std::vector<VerifyFinding>{{L"\\N.lnk", L"special folder", L"", L"", 0}}));
}

// --- repair ---------------------------------------------------------------------------------------------

// The calls a repair made, as "<kind> <path>".
std::vector<std::wstring> callsFrom(const RecordingInstallHost& host, size_t from) {
    // `from` is an index into the calls, taken before the action under test, so the calls of the
    // install itself stay out of the result.
    std::vector<std::wstring> out;
    for (size_t i = from; i < host.calls.size(); ++i) {
        const Call& c = host.calls[i];
        // stepLine takes a step, not a call, so the fields it prints are copied into one.
        InstallStep asStep;
        asStep.kind = c.kind;
        asStep.path = c.path;
        asStep.destination = c.destination;
        asStep.failIfExists = c.failIfExists;
        asStep.shortcut = c.shortcut;
        // The opening and closing calls get short words of their own, because a test of the order
        // has to see them although the listings skip them.
        out.push_back(c.kind == StepKind::BeginShortcutPlan ? L"begin"
                      : c.kind == StepKind::EndShortcutPlan ? L"end"
                                                            : stepLine(asStep));
    }
    return out;
}

// The list of calls is compared from beginning to end: a verify, the repairs in plan order, and a
// verify again. A superfluous or misplaced call makes the test fail.
TEST(InstallRepair, DoesExactlyTheStepsThatAreNotOkThenFindsAllOk) {
    for (const InstallType type : {InstallDvrSystem, InstallCmsClient}) {
        SCOPED_TRACE(type);
        const auto plan = planOf(type);
        const std::wstring folder = type == InstallDvrSystem ? L"driver" : L"cms";
        RecordingInstallHost host = installed(plan);
        // The copied folder is still there but one file in it has the wrong size. That is enough
        // for the whole folder to be copied again, since the folder is one step.
        host.differences = {{FileDifference::Kind::Size, L"C:\\qlxdvr\\" + folder + L"\\x.sys", 1, 2, 0, 0, 0}};
        undo(host, copyTo(kUninstaller));
        undo(host, callOf(StepKind::WriteShortcut, L"C:\\D\\N.lnk"));
        undo(host, callOf(StepKind::AppendRecord, L"C:\\P\\qlx"));
        // Taken after the three undos, which shorten the list.
        const size_t before = host.calls.size();

        // The host is passed twice because it plays two parts, the machine that is examined and
        // the one that carries out the steps.
        const RepairReport report = repairInstall(plan, host, host);
        const std::wstring copyFile = L"copy-file E:\\Setup\\server\\uninstall.exe to C:\\uninstall.exe overwriting";
        // Each plan tested here has two shortcut plans, and a verify opens and closes both, which
        // makes four calls.
        const std::vector<std::wstring> verify{L"begin", L"end", L"begin", L"end"};
        std::vector<std::wstring> expected = verify;  // the first verify's apartments
        // Just one begin and end pair stands among the repairs, because the other shortcut plan
        // has nothing to do and is not opened. The manifest comes last, after the files have been
        // put right. The strings are spelled as std::wstring since a braced list in a range for
        // needs one type.
        for (const std::wstring& line :
             {L"copy-folder .\\" + folder + L" into C:\\qlxdvr", copyFile, std::wstring(L"begin"),
              std::wstring(L"record C:\\P\\qlx"), std::wstring(L"shortcut C:\\D\\N.lnk"), std::wstring(L"end"),
              L"write-manifest C:\\qlxdvr\\qlx-" + std::wstring(type == InstallDvrSystem ? L"dvr" : L"cms") +
                  L".manifest"})
            expected.push_back(line);
        expected.insert(expected.end(), verify.begin(), verify.end());  // the second verify's
        EXPECT_EQ(callsFrom(host, before), expected);
        // The four are the folder, the uninstaller, the shortcut and the record. The manifest is
        // not among them: it was ok and is written again because something was repaired.
        EXPECT_EQ(report.before.notOkCount(), 4u);
        EXPECT_TRUE(report.repair.complete());
        EXPECT_TRUE(report.after.asPlanned());
    }
}

// Both steps that write this record are not ok at first, but one new record satisfies the two of
// them, so the second must not append another.
TEST(InstallRepair, AppendsAMissingRecordOnceAndAPresentOneNever) {
    const auto plan = planOf(InstallDvrSystem);
    RecordingInstallHost host = installed(plan);
    // A copy of the log's bytes from before the damage, kept to compare the sizes at the end.
    const std::string logBefore = *host.readUninstallLog();
    undo(host, callOf(StepKind::AppendRecord, kServer + L"\\"));  // recorded twice by the plan
    const RepairReport report = repairInstall(plan, host, host);
    std::vector<std::wstring> appended;
    // Leaves out the opening and closing steps, which the repair also reports.
    for (const StepResult& r : report.repair.steps)
        if (listedStep(r.step)) appended.push_back(stepLine(r.step));
    EXPECT_EQ(appended, (std::vector<std::wstring>{L"record C:\\qlxdvr\\server\\",
                                                   L"write-manifest C:\\qlxdvr\\qlx-dvr.manifest"}));
    EXPECT_TRUE(report.after.asPlanned());
    // Two records of 256 bytes were taken away and one was written back, so the log ends up 256
    // bytes shorter than it was.
    EXPECT_EQ(host.readUninstallLog()->size(), logBefore.size() - 256) << "one record back of the two taken";

    // The first repair must have left nothing over, not even its own rewritten manifest. Now the
    // verify alone runs.
    const RepairReport again = repairInstall(plan, host, host);
    EXPECT_TRUE(again.before.asPlanned());
    EXPECT_TRUE(again.repair.steps.empty()) << "nothing to do, not even a shortcut plan's apartment";
}

// Records are found at multiples of 256 bytes. One appended after a tail of 3 bytes would begin
// off that grid, as would those that follow it, so the repair leaves the record missing and
// reports it.
TEST(InstallRepair, NeverAppendsToALogThatIsNotWholeRecords) {
    const auto plan = planOf(InstallPlayer);
    RecordingInstallHost host = installed(plan);
    undo(host, callOf(StepKind::AppendRecord, L"C:\\P\\qlx"));
    // A second fault that can be repaired. It shows that the damaged log holds back the record
    // alone and not the rest of the repair.
    undo(host, callOf(StepKind::WriteShortcut, L"C:\\P\\qlx\\N36chanel.lnk"));
    host.logTail = 3;
    const RepairReport report = repairInstall(plan, host, host);
    for (const StepResult& r : report.repair.steps) EXPECT_NE(r.step.kind, StepKind::AppendRecord);
    // The shortcut is no longer listed, so it was written again; the record remains.
    EXPECT_EQ(notOk(report.after), std::vector<std::wstring>{L"missing record C:\\P\\qlx"});
    EXPECT_FALSE(report.after.asPlanned());
}

TEST(InstallRepair, AStepThatFailsAgainIsStillNotOk) {
    const auto plan = planOf(InstallCmsClient);
    RecordingInstallHost host = installed(plan);
    // This plan copies a single folder, so the predicate needs no path.
    undo(host, [](const Call& c) { return c.kind == StepKind::CopyFolder; });
    // The first verify opens two apartments (4 calls); the repair's copy is the call after them.
    host.failAt = {host.calls.size() + 4};
    const RepairReport report = repairInstall(plan, host, host);
    // One failure is counted, and the repair goes on to the second verify, which judges the
    // machine itself and not the result of the steps.
    EXPECT_EQ(report.repair.failureCount(), 1u);
    EXPECT_EQ(notOk(report.after), std::vector<std::wstring>{L"missing copy-folder .\\cms into C:\\qlxdvr"});
}

// --- what the command line prints and logs -------------------------------------------------------------

using test::Lines;
using test::NoDistribution;

TEST(VerifyListing, TextAndJsonNameEachFindingWithItsValues) {
    NoDistribution distribution;
    const auto plan = planOf(InstallCmsClient);
    RecordingInstallHost host = installed(plan);
    // The file differs at byte 3, with 0x00 found where 0xFF was planned. The quotation mark in
    // its name is there to test the escaping in the JSON.
    host.differences = {{FileDifference::Kind::Content, L"C:\\qlxdvr\\cms\\a\"b", 0, 0, 3, 0, 0xFF}};
    undo(host, callOf(StepKind::AppendRecord, L"C:\\D\\N.lnk"));
    // Goes through the real parsing of the command line. Component, directory and name have to
    // match those of planOf, or the plan built from the options would not be the one installed
    // above.
    const auto verify = [&](const wchar_t* format) {
        return verifyInstalled(parseCommandLine({format, L"/COMPONENT=cms", L"/DIR=C:\\qlxdvr", L"/NAME=N"}),
                               kEnvironment, distribution, host);
    };
    const UnattendedOutcome text = verify(L"/VERIFY");
    EXPECT_EQ(text.exitCode, kExitDiffers);
    // The numbers count the listed steps, so the opening and closing of shortcut plans leave no
    // gaps. The plan writes 3 records and one was taken away, hence 2 records here and a size of
    // 512 in the JSON. Findings are indented below their step.
    EXPECT_EQ(
        text.output,
        L"Verify cms into \"C:\\qlxdvr\", shortcut name \"N\"\r\n"
        L"ok 1. make-dir C:\\qlxdvr\r\n"
        L"differs 2. copy-folder .\\cms into C:\\qlxdvr\r\n"
        L"    C:\\qlxdvr\\cms\\a\"b: content 0x00 at byte 3, planned 0xFF\r\n"
        L"ok 3. copy-file E:\\Setup\\server\\uninstall.exe to C:\\uninstall.exe overwriting\r\n"
        L"ok 4. make-dir C:\\P\\qlx\r\n"
        L"ok 5. record C:\\P\\qlx\r\n"
        L"ok 6. record C:\\qlxdvr\\CMS\\\r\n"
        L"ok 7. shortcut C:\\P\\qlx\\N.lnk\r\n"
        L"ok 8. shortcut C:\\D\\N.lnk\r\n"
        L"missing 9. record C:\\D\\N.lnk\r\n"
        L"    record missing: C:\\D\\N.lnk\r\n"
        L"ok 10. shortcut C:\\P\\qlx\\uninstall.lnk\r\n"
        L"ok 11. copy-setup E:\\Setup\\QLX_DVR_SETUP.exe to C:\\qlxdvr\\QLX_DVR_SETUP.exe\r\n"
        L"ok 12. uninstall-entry HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QLX_DVR_SETUP.cms\r\n"
        L"ok 13. write-manifest C:\\qlxdvr\\qlx-cms.manifest\r\n"
        L"ok uninstall log C:\\qlxunistall.config: 2 records\r\n"
        L"not as planned: 2 steps are not ok (exit code 4)\r\n");

    const UnattendedOutcome json = verify(L"/VERIFY=json");
    EXPECT_EQ(json.exitCode, kExitDiffers);
    // The first part fixes the head of the document up to step 1 and the last one its end. For the
    // folder copy the JSON gives the folder on the machine, where the text gives source and
    // target. Values that do not apply are null, not empty strings.
    for (const wchar_t* part :
         {L"{\n  \"schema\": \"qlx-verify/2\",\n  \"component\": \"cms\",\n  \"installDir\": \"C:\\\\qlxdvr\",\n"
          L"  \"shortcutName\": \"N\",\n  \"language\": \"en\",\n  \"refused\": null,\n  \"asPlanned\": false,\n"
          L"  \"uninstallLog\": {\"path\": \"C:\\\\qlxunistall.config\", \"outcome\": \"ok\", \"size\": 512},\n"
          L"  \"steps\": [\n    {\"step\": 1, \"kind\": \"make-dir\", \"path\": \"C:\\\\qlxdvr\", "
          L"\"outcome\": \"ok\", \"findings\": []},\n",
          L"    {\"step\": 2, \"kind\": \"copy-folder\", \"path\": \"C:\\\\qlxdvr\\\\cms\", \"outcome\": \"differs\", "
          L"\"findings\": [{\"item\": \"C:\\\\qlxdvr\\\\cms\\\\a\\\"b\", \"field\": \"content\", \"found\": \"0x00\", "
          L"\"planned\": \"0xFF\", \"offset\": 3}]},\n",
          L"    {\"step\": 9, \"kind\": \"record\", \"path\": \"C:\\\\D\\\\N.lnk\", \"outcome\": \"missing\", "
          L"\"findings\": [{\"item\": \"C:\\\\D\\\\N.lnk\", \"field\": \"record\", \"found\": null, \"planned\": "
          L"null}]},\n",
          L"    {\"step\": 10, \"kind\": \"shortcut\", \"path\": \"C:\\\\P\\\\qlx\\\\uninstall.lnk\", \"outcome\": "
          L"\"ok\", "
          L"\"findings\": []},\n",
          L"    {\"step\": 13, \"kind\": \"write-manifest\", \"path\": \"C:\\\\qlxdvr\\\\qlx-cms.manifest\", "
          L"\"outcome\": \"ok\", \"findings\": []}\n  ]\n}\n"})
        EXPECT_NE(json.output.find(part), std::wstring::npos) << json.output.size();

    // With the difference cleared and the record written back, the machine is as planned again,
    // although the record may stand at another place in the log.
    host.differences.clear();
    host.appendRecord(L"C:\\D\\N.lnk");
    const UnattendedOutcome clean = verify(L"/VERIFY=json");
    EXPECT_EQ(clean.exitCode, kExitInstalled);
    EXPECT_NE(clean.output.find(L"\"asPlanned\": true"), std::wstring::npos);
    // The line end in front of the text makes sure that it is a line of its own and the last one.
    EXPECT_TRUE(verify(L"/VERIFY").output.ends_with(L"\r\ninstalled as planned (exit code 0)\r\n"));
}

// A refusal has its own exit code, apart from the one for differences, so a script can tell bad
// input from a damaged installation.
TEST(VerifyListing, ARefusedInputIsExitTwoInBothFormats) {
    NoDistribution distribution;
    RecordingInstallHost host;
    for (const wchar_t* format : {L"/VERIFY", L"/VERIFY=json"}) {
        // The relative directory is what gets refused; the other options are valid.
        const auto outcome = verifyInstalled(parseCommandLine({format, L"/COMPONENT=dvr", L"/DIR=relative"}),
                                             kEnvironment, distribution, host);
        EXPECT_EQ(outcome.exitCode, kExitRefused);
        EXPECT_NE(outcome.output.find(L"full path"), std::wstring::npos);
    }
    // Not even a shortcut plan was opened, so the refusal comes before the machine is touched.
    EXPECT_TRUE(host.calls.empty());
}

TEST(VerifyListing, RepairLogsWhatItFoundDidAndStillFinds) {
    NoDistribution distribution;
    const auto plan = planOf(InstallCmsClient);
    RecordingInstallHost host = installed(plan);
    undo(host, callOf(StepKind::WriteShortcut, L"C:\\D\\N.lnk"));
    // Both undos have to stand before failAt is set, because its index is counted from the size of
    // the list they shorten.
    undo(host, copyTo(kUninstaller));
    host.failAt = {host.calls.size() + 4};  // the uninstaller's copy, after the first verify's apartments
    // Collects what is logged, one element for each entry. An entry can hold several lines.
    Lines log;
    const auto options = parseCommandLine({L"/REPAIR", L"/COMPONENT=cms", L"/DIR=C:\\qlxdvr", L"/NAME=N"});
    const UnattendedOutcome outcome = repairSilently(options, kEnvironment, distribution, host, host, &log);
    // The numbers 3, 8 and 13 are the places in the whole plan, so log and verify listing can be
    // compared. The failed copy does not stop the repair: the shortcut and the manifest follow.
    // What was found and what is still wrong are one entry each, with the lead repeated on every
    // line.
    const std::vector<std::wstring> expected{
        L"repair cms into \"C:\\qlxdvr\", shortcut name \"N\"",
        L"found missing 3. copy-file E:\\Setup\\server\\uninstall.exe to C:\\uninstall.exe overwriting\r\n"
        L"found     file missing: C:\\uninstall.exe\r\n"
        L"found missing 8. shortcut C:\\D\\N.lnk\r\n"
        L"found     file missing: C:\\D\\N.lnk",
        L"FAILED 3. copy-file E:\\Setup\\server\\uninstall.exe to C:\\uninstall.exe overwriting",
        L"ok 8. shortcut C:\\D\\N.lnk",
        L"ok 13. write-manifest C:\\qlxdvr\\qlx-cms.manifest",
        L"still missing 3. copy-file E:\\Setup\\server\\uninstall.exe to C:\\uninstall.exe overwriting\r\n"
        L"still     file missing: C:\\uninstall.exe",
        L"not repaired: 1 steps still not ok (exit code 3)",
    };
    EXPECT_EQ(log.lines, expected);
    // The exit code follows from what the second verify still finds, here the uninstaller.
    EXPECT_EQ(outcome.exitCode, kExitStepsFailed);
    std::wstring joined;
    // The output puts a line end after each entry, while the log's entries carry none at their
    // end.
    for (const std::wstring& line : expected) joined += line + L"\r\n";
    EXPECT_EQ(outcome.output, joined) << "the output says what the log says";

    Lines second;
    // With the failure lifted, the second run has only the uninstaller left to repair and can
    // finish.
    host.failAt.clear();
    EXPECT_EQ(repairSilently(options, kEnvironment, distribution, host, host, &second).exitCode, kExitInstalled);
    EXPECT_EQ(second.lines.back(), L"repaired, every step as planned (exit code 0)");
    Lines third;
    EXPECT_EQ(repairSilently(options, kEnvironment, distribution, host, host, &third).exitCode, kExitInstalled);
    // With nothing to do the log has just its heading and the result. No found, step or still
    // lines appear.
    EXPECT_EQ(third.lines, (std::vector<std::wstring>{L"repair cms into \"C:\\qlxdvr\", shortcut name \"N\"",
                                                      L"nothing to repair, every step as planned (exit code 0)"}));
}

}  // namespace
}  // namespace qlx
