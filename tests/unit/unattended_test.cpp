// Installs without windows: the printed plan, the log, the exit codes, all from the one engine.
#include <gtest/gtest.h>

#include <algorithm>

#include "cmdline/plan_listing.h"
#include "tests/support/recording_host.h"
#include "cmdline/unattended.h"
#include "tests/unit/fake_account.h"
#include "tests/unit/fake_unattended.h"
#include "services/uninstall_log.h"

namespace qlx {
namespace {

using test::Lines;
using test::NoDistribution;
using Args = std::vector<std::wstring>;

// The environment that the tests share or copy and alter: English interface (1; one test sets
// englishUi to 0 for Chinese), system drive C, setup folder on E, C:\P as the Start menu folder,
// C:\D as the desktop. The short folder names keep the expected step texts readable. It is const,
// so a test that needs another machine changes its own copy. With the CurrentUser scope no note on
// the shortcuts' folders is printed, and tests that count lines rely on that.
const InstallEnvironment kEnvironment{
    1, L"C", L"E:\\Setup\\", L"C:\\P", L"C:\\D", ShortcutScope::CurrentUser, L"E:\\Setup\\QLX_DVR_SETUP.exe"};

// Does not check for a parse error: a bad line comes back with its fault in the result's error
// field, which the usage tests depend on.
CommandLineOptions options(std::vector<std::wstring> arguments) { return parseCommandLine(arguments); }

// Splits at each CRLF and keeps only text that such a pair ends: "a\r\nb\r\nc" gives "a" and "b",
// and "c" is dropped. Empty lines between two pairs are kept, so indexes into the result match the
// printed line numbers counted from 0.
std::vector<std::wstring> linesOf(const std::wstring& text) {
    std::vector<std::wstring> out;
    size_t begin = 0;
    // The step of 2 passes over the CR and the LF. When no pair is left, find returns npos and the
    // loop ends before the body runs.
    for (size_t end; (end = text.find(L"\r\n", begin)) != std::wstring::npos; begin = end + 2)
        out.push_back(text.substr(begin, end - begin));
    return out;
}

// With neither /DIR nor /NAME given, the folder and the name are filled in. The trailing blank in
// "Player " is part of the default and must not be trimmed away. The Chinese case changes nothing
// but englishUi, which shows that the default name follows the interface language.
TEST(Unattended, DefaultsComeFromTheDialog) {
    const auto r = unattendedRequest(options({L"/S", L"/COMPONENT=player"}), kEnvironment);
    EXPECT_EQ(r.type, InstallPlayer);
    EXPECT_EQ(r.installDir, L"C:\\qlxdvr");
    EXPECT_EQ(r.shortcutName, L"Player ");
    InstallEnvironment chinese = kEnvironment;
    chinese.englishUi = 0;
    EXPECT_EQ(unattendedRequest(options({L"/S", L"/COMPONENT=cms"}), chinese).shortcutName, L"网络集成管理客户端");
}

// On a system installed on drive D nothing of an install without /DIR lands on drive C.
TEST(Unattended, WithoutDirEverythingFollowsTheSystemDrive) {
    // Every folder that belongs to the system is on D here, so a path on C in the steps could only
    // come from a drive letter fixed in the code. The last two members are left out and take their
    // default values.
    const InstallEnvironment onD{1, L"D", L"E:\\Setup\\", L"D:\\P", L"D:\\Desk"};
    NoDistribution distribution;
    for (const wchar_t* component : {L"/COMPONENT=dvr", L"/COMPONENT=cms", L"/COMPONENT=player"}) {
        SCOPED_TRACE(component);
        EXPECT_EQ(unattendedRequest(options({L"/S", component}), onD).installDir, L"D:\\qlxdvr");
        RecordingInstallHost host;
        // The log argument may be null; the run then goes through without one.
        const auto run = installSilently(options({L"/S", component}), onD, distribution, host, nullptr);
        EXPECT_EQ(run.exitCode, kExitInstalled);
        bool made = false, uninstaller = false, uninstallLink = false;
        for (const RecordingInstallHost::Call& call : host.calls) {
            // Looks at each place a call may name, whatever its kind. Fields that a call leaves
            // empty pass, and a shortcut without a working directory counts as an empty one.
            for (const std::wstring& path : {call.path, call.destination, call.shortcut.folder, call.shortcut.target,
                                             call.shortcut.workingDirectory.value_or(L"")})
                EXPECT_FALSE(path.starts_with(L"C:") || path.starts_with(L"c:"))
                    << std::string(path.begin(), path.end());
            // The three flags are gathered over all calls instead of being read from fixed
            // positions, because the position of a step differs from component to component.
            made = made || (call.kind == StepKind::MakeDirectoryTree && call.path == L"D:\\qlxdvr");
            uninstaller = uninstaller || (call.kind == StepKind::CopyFile && call.destination == L"D:\\uninstall.exe");
            uninstallLink = uninstallLink ||
                            (call.kind == StepKind::WriteShortcut && call.shortcut.target == L"D:\\uninstall.exe" &&
                             call.shortcut.workingDirectory == std::wstring(L"D:\\"));
        }
        EXPECT_TRUE(made) << "D:\\qlxdvr made";
        EXPECT_TRUE(uninstaller) << "the uninstaller copied to D:\\uninstall.exe";
        EXPECT_TRUE(uninstallLink) << "the uninstall shortcut points at D:\\uninstall.exe";
    }
}

// What /PLAN prints is what /S then does, step for step.
TEST(Unattended, PlanAndSilentRunListTheSameSteps) {
    // The /DIR value used below contains a blank, so the comparison also covers a path that has to
    // stay in one piece in both listings.
    NoDistribution distribution;
    for (const wchar_t* component : {L"/COMPONENT=dvr", L"/COMPONENT=cms", L"/COMPONENT=player"}) {
        SCOPED_TRACE(component);
        const auto plan = printPlan(options({L"/PLAN", component, L"/DIR=D:\\a b"}), kEnvironment, distribution);
        EXPECT_EQ(plan.exitCode, kExitInstalled);
        std::vector<std::wstring> planned;
        // Keeps the numbered step lines only. The header starts with a letter and the details of a
        // shortcut are indented, so both fall out; step 10 and later still start with a digit from
        // 1 to 9.
        for (const std::wstring& line : linesOf(plan.output))
            if (!line.empty() && line[0] >= L'1' && line[0] <= L'9') planned.push_back(line);

        RecordingInstallHost host;
        Lines log;
        const auto run =
            installSilently(options({L"/S", component, L"/DIR=D:\\a b"}), kEnvironment, distribution, host, &log);
        EXPECT_EQ(run.exitCode, kExitInstalled);
        EXPECT_EQ(run.output, L"install ok,!thank your for used\r\n");
        // Fatal on a mismatch, because the loop below indexes the log by the number of planned
        // lines. A note on the shortcuts' folders would add a third extra line, but this
        // environment produces none.
        ASSERT_EQ(log.lines.size(), planned.size() + 2) << "a header, one line per step, the result";
        // Entry 0 of the log is the header, so planned line i sits at i + 1, with its result "ok "
        // in front of the very text that the plan printed.
        for (size_t i = 0; i < planned.size(); ++i) EXPECT_EQ(log.lines[i + 1], L"ok " + planned[i]);
        EXPECT_EQ(log.lines.back(), L"installed, every step done (exit code 0)");
        EXPECT_GE(host.calls.size(), planned.size()) << "the plan brackets are performed, not listed";
    }
}

// Compares the whole listing, so a step added, dropped or moved in the cms plan shows up here,
// together with the new numbers of all steps after it. The expected hotkey 0x027B is Ctrl in the
// high byte (2) and the F12 key in the low byte (0x7B).
TEST(Unattended, PlanTextShowsEveryShortcutField) {
    NoDistribution distribution;
    const auto plan = printPlan(options({L"/PLAN", L"/COMPONENT=cms", L"/NAME=N"}), kEnvironment, distribution);
    const auto lines = linesOf(plan.output);
    const std::vector<std::wstring> expected = {
        L"Install cms into \"C:\\qlxdvr\", shortcut name \"N\"",
        L"1. make-dir C:\\qlxdvr",
        L"2. copy-folder .\\cms into C:\\qlxdvr",
        L"3. copy-file E:\\Setup\\server\\uninstall.exe to C:\\uninstall.exe overwriting",
        L"4. make-dir C:\\P\\qlx",
        L"5. record C:\\P\\qlx",
        L"6. record C:\\qlxdvr\\CMS\\",
        L"7. shortcut C:\\P\\qlx\\N.lnk",
        L"    target: C:\\qlxdvr\\CMS\\cms_qlx.exe",
        L"    working directory: C:\\qlxdvr\\CMS\\",
        L"    description: qlx dvr",
        L"    hotkey: Ctrl+F12 (0x027B), show command: 1",
        L"8. shortcut C:\\D\\N.lnk",
        L"    target: C:\\qlxdvr\\CMS\\cms_qlx.exe",
        L"    working directory: C:\\qlxdvr\\CMS\\",
        L"    description: qlx dvr",
        L"    hotkey: Ctrl+F12 (0x027B), show command: 1",
        L"9. record C:\\D\\N.lnk",
        L"10. shortcut C:\\P\\qlx\\uninstall.lnk",
        L"    target: C:\\uninstall.exe",
        L"    working directory: C:\\",
        L"    description: qlx UNINSTALL",
        L"    hotkey: Ctrl+F12 (0x027B), show command: 1",
        L"11. copy-setup E:\\Setup\\QLX_DVR_SETUP.exe to C:\\qlxdvr\\QLX_DVR_SETUP.exe",
        L"12. uninstall-entry HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QLX_DVR_SETUP.cms",
        L"13. write-manifest C:\\qlxdvr\\qlx-cms.manifest",
    };
    EXPECT_EQ(lines, expected);
}

// Pins the layout that a program reading the plan depends on: the order of the keys, the
// indentation, the bare line feeds and the doubled backslashes. In the literals four backslashes
// stand for two in the JSON and so for one in the path.
TEST(Unattended, PlanJson) {
    NoDistribution distribution;
    const auto plan = printPlan(options({L"/PLAN=json", L"/COMPONENT=dvr", L"/NAME=N"}), kEnvironment, distribution);
    const std::wstring& json = plan.output;
    EXPECT_TRUE(
        json.starts_with(L"{\n  \"schema\": \"qlx-install-plan/2\",\n  \"component\": \"dvr\",\n"
                         L"  \"installDir\": \"C:\\\\qlxdvr\",\n  \"shortcutName\": \"N\",\n"
                         L"  \"language\": \"en\",\n  \"refused\": null,\n  \"steps\": [\n"));
    EXPECT_TRUE(json.ends_with(L"}\n  ]\n}\n"));
    size_t steps = 0;
    // Moving on by one from each hit keeps find from returning the same step again.
    for (size_t at = 0; (at = json.find(L"{\"step\": ", at)) != std::wstring::npos; ++at) ++steps;
    EXPECT_EQ(steps, 23u);
    // The last step carries the number 23, the same as the count above, so the numbering starts at
    // 1 and has no gaps at its end.
    EXPECT_TRUE(
        json.ends_with(L"{\"step\": 23, \"kind\": \"write-manifest\", \"path\": "
                       L"\"C:\\\\qlxdvr\\\\qlx-dvr.manifest\", \"failureReported\": true}\n  ]\n}\n"))
        << json;
    // "creates" is the folder that the copy brings into being: the source's own name below the
    // destination, here server below C:\qlxdvr.
    EXPECT_NE(json.find(L"{\"step\": 2, \"kind\": \"copy-folder\", \"source\": \".\\\\server\", \"destination\": "
                        L"\"C:\\\\qlxdvr\", \"creates\": \"C:\\\\qlxdvr\\\\server\", \"failureReported\": true}"),
              std::wstring::npos);
    // A shortcut without a working directory prints null, not an empty string. The hotkey is a
    // plain decimal number here: 635 is 0x027B (2 * 256 + 123), the value that the text listing
    // shows as Ctrl+F12.
    EXPECT_NE(json.find(L"\"kind\": \"shortcut\", \"path\": \"C:\\\\D\\\\N_help.lnk\", \"folder\": \"C:\\\\D\", "
                        L"\"fileName\": \"N_help.lnk\", \"target\": \"C:\\\\qlxdvr\\\\document_english\\\\\", "
                        L"\"workingDirectory\": null, \"description\": \"HELP\", \"hotkey\": 635, \"showCommand\": 1, "
                        L"\"failureReported\": true, \"plan\": \"createDvrSystemShortcuts\"}"),
              std::wstring::npos);
    // "failIfExists": false is the JSON form of the word "overwriting" that the text listing puts
    // behind the same copy.
    EXPECT_NE(
        json.find(L"{\"step\": 5, \"kind\": \"copy-file\", \"source\": \"E:\\\\Setup\\\\server\\\\uninstall.exe\", "
                  L"\"destination\": \"C:\\\\uninstall.exe\", \"failIfExists\": false, \"failureReported\": true}"),
        std::wstring::npos);
}

// Every character JSON escapes by a letter, the other control characters as \u and four capital hex digits
// (a zero too), the rest as they are.
TEST(Unattended, PlanJsonEscapesEachCharacter) {
    // Each case pairs a raw text with the quoted JSON expected for it. The one with control
    // characters is built with an explicit length and a separate L'\0', since a plain literal
    // would be cut at the zero. It also shows that 0x7F and the slash stay as they are. The empty
    // text must give "", which is not the same as the null that a plan without a refusal prints.
    const struct {
        std::wstring text;
        std::wstring json;
    } cases[] = {
        {L"a\"b\\c", L"\"a\\\"b\\\\c\""},
        {L"\n\r\t", L"\"\\n\\r\\t\""},
        {std::wstring(L"\x01\x1f\x7f", 3) + L'\0' + L"/", L"\"\\u0001\\u001F\x7f\\u0000/\""},
        {L"\u6587 x", L"\"\u6587 x\""},
        {L"", L"\"\""},
    };
    for (const auto& c : cases) {
        // Calls planJson directly, so that texts with control characters reach the writer without
        // passing the parser or the checks of a directory. The same text goes in as folder and as
        // refusal, because both fields must be escaped alike.
        const InstallRequest request{InstallCmsClient, c.text, L"N"};
        const std::wstring json = planJson(request, true, ShortcutScope::CurrentUser, {}, c.text);
        EXPECT_NE(json.find(L"\"installDir\": " + c.json + L",\n"), std::wstring::npos) << json;
        EXPECT_NE(json.find(L"\"refused\": " + c.json + L",\n"), std::wstring::npos) << json;
    }
}

// A folder the system does not give leaves its steps rootless ("\\qlx", "\\N.lnk"); both listings mark
// exactly those steps as not done, so that a reader of either knows what will be missing.
TEST(Unattended, PlanMarksTheStepsOfAFolderTheSystemDoesNotGive) {
    NoDistribution distribution;
    for (const bool menu : {true, false}) {
        SCOPED_TRACE(menu ? "no Start menu folder" : "no desktop folder");
        // The conditional below picks one of two members of this copy and clears it in place, so
        // each round lacks exactly one folder and the shared environment stays whole.
        InstallEnvironment env = kEnvironment;
        (menu ? env.programsFolder : env.desktopFolder).clear();
        const std::wstring json =
            printPlan(options({L"/PLAN=json", L"/COMPONENT=cms", L"/NAME=N"}), env, distribution).output;
        const auto text =
            linesOf(printPlan(options({L"/PLAN", L"/COMPONENT=cms", L"/NAME=N"}), env, distribution).output);
        // n counts the step objects from 0, so the number printed for the current one is n + 1.
        size_t marked = 0, n = 0;
        for (size_t at = json.find(L"{\"step\": "); at != std::wstring::npos; ++n) {
            // Searching from at + 1 finds the start of the following object; from at it would find
            // the current one again.
            const size_t next = json.find(L"{\"step\": ", at + 1);
            // The piece runs up to the next object's start, so it holds all keys of this step and
            // none of its neighbour's. For the last step it takes the rest of the text.
            const std::wstring object = json.substr(at, next == std::wstring::npos ? std::wstring::npos : next - at);
            at = next;
            // Derives the expectation from the step itself. The literal's four backslashes are one
            // escaped backslash in the JSON, so the first test matches a path that begins with a
            // backslash, as "\N.lnk" does. The second matches a shortcut whose folder is empty.
            const bool rootless = object.find(L"\"path\": \"\\\\") != std::wstring::npos ||
                                  object.find(L"\"folder\": \"\"") != std::wstring::npos;
            // Comparing with rootless checks both directions: a step without a root must carry the
            // mark, and a step with one must not. The closing brace in the search text also fixes
            // the mark as the last key of the object.
            EXPECT_EQ(object.find(L", \"folderUnknown\": true}") != std::wstring::npos, rootless) << n + 1;
            marked += rootless;
            // The dot and the blank belong to the search text: without them "1" would also match
            // the lines of steps 10 to 13. Detail lines are indented and so cannot match.
            const std::wstring number = std::to_wstring(n + 1) + L". ";
            const auto line =
                std::find_if(text.begin(), text.end(), [&](const std::wstring& l) { return l.starts_with(number); });
            // Fatal when the text listing lacks the step, since the iterator is dereferenced next.
            ASSERT_NE(line, text.end()) << n + 1;
            EXPECT_EQ(line->ends_with(L" (not done: the system gives no such folder)"), rootless) << n + 1;
        }
        // Keeps the test from passing when nothing is marked at all. In the cms listing the
        // desktop carries two steps (8 and 9) and the Start menu folder four (4, 5, 7 and 10), so
        // two is the smaller of the counts.
        EXPECT_GE(marked, 2u) << "a link and its record at least";
    }
}

// Whose folders get the shortcuts is said in the output and the log; the user's own go unmentioned.
TEST(Unattended, PlanMarksTheRecordsTheLogHoldsAlready) {
    const auto opts = options({L"/PLAN=json", L"/COMPONENT=cms", L"/NAME=N"});
    NoDistribution distribution;
    // Called without the content of an uninstall log, the plan has nothing to compare with and
    // must leave the key out altogether instead of printing it as false.
    const std::wstring fresh = printPlan(opts, kEnvironment, distribution).output;
    EXPECT_EQ(fresh.find(L"\"present\""), std::wstring::npos) << fresh;
    // Builds the same plan directly to learn which paths are recorded, so the test holds no copy
    // of them. The loop keeps the last one; for cms that is the desktop link, C:\D\N.lnk.
    const auto plan = buildInstallPlan(unattendedRequest(opts, kEnvironment), kEnvironment);
    std::wstring recorded;
    for (const InstallStep& s : plan)
        if (s.kind == StepKind::AppendRecord) recorded = s.path;
    ASSERT_FALSE(recorded.empty());
    // Produces the record with the function that belongs to the log's own format, so the test does
    // not repeat the encoding. It can fail, hence the fatal check before it is dereferenced.
    const auto record = makeUninstallRecord(recorded);
    ASSERT_TRUE(record);
    // A log of exactly one record, handed over as raw bytes. The fourth argument of printPlan is
    // the content of a log, not its path.
    const std::string log(record->begin(), record->end());
    const std::wstring json = printPlan(opts, kEnvironment, distribution, log).output;
    std::wstring escaped;
    for (const wchar_t c : recorded) escaped += c == L'\\' ? std::wstring(L"\\\\") : std::wstring(1, c);
    for (const std::wstring& line : linesOf(json)) {
        if (line.find(L"\"present\"") == std::wstring::npos) continue;
        EXPECT_NE(line.find(L"\"kind\": \"record\", \"path\": \"" + escaped + L"\""), std::wstring::npos) << line;
        EXPECT_TRUE(line.ends_with(L"\"present\": true},") || line.ends_with(L"\"present\": true}")) << line;
    }
    EXPECT_NE(json.find(L"\"present\": true"), std::wstring::npos) << json;
    const auto text =
        printPlan(options({L"/PLAN", L"/COMPONENT=cms", L"/NAME=N"}), kEnvironment, distribution, log).output;
    // The mark must stand on the line right after its record, as an indented detail without a
    // number, so the step numbers are the same with and without it.
    EXPECT_NE(text.find(L"record " + recorded + L"\r\n    present: the uninstall log holds it already\r\n"),
              std::wstring::npos)
        << text;
}

TEST(Unattended, ShortcutScopeIsSaid) {
    const std::wstring systemEn =
        L"Running as the system account: the shortcuts go into the Start menu and onto the desktop of all users, "
        L"since the per-user folders of that account belong to nobody.";
    const std::wstring systemZh =
        L"以系统帐户运行: 快捷方式放入所有用户的开始菜单和桌面, 因为该帐户自己的文件夹不属于任何用户。";
    const std::wstring allEn = L"Shortcuts for all users: into their Start menu and onto their desktop (/ALLUSERS).";
    const std::wstring allZh = L"为所有用户创建快捷方式: 放入所有用户的开始菜单和桌面 (/ALLUSERS)。";
    // The note and the JSON value depend on who asked for the common folders. /ALLUSERS wins: in
    // the last row the system account is running too, but the reason given is the switch. An empty
    // note and a null json mean that nothing is said.
    const struct {
        bool allUsers, systemAccount, english;
        std::wstring note;
        const wchar_t* json;
    } cases[] = {
        {false, false, true, L"", nullptr},
        {false, false, false, L"", nullptr},
        {true, false, true, allEn, L"all-users"},
        {true, false, false, allZh, L"all-users"},
        {false, true, true, systemEn, L"all-users-system-account"},
        {false, true, false, systemZh, L"all-users-system-account"},
        {true, true, true, allEn, L"all-users"},
    };
    NoDistribution distribution;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.allUsers << c.systemAccount << c.english);
        test::FakeAccount account;
        if (c.systemAccount) account.user = test::kSystemSid;
        InstallEnvironment env = kEnvironment;
        env.englishUi = c.english;
        // Puts the folders that the account and the switch lead to into env. It has to run before
        // the plans and the install below, and the expected step 4 takes its path from env for the
        // same reason.
        readShortcutFolders(env, account, c.allUsers);
        std::vector<std::wstring> switches = {L"/COMPONENT=cms", L"/NAME=N"};
        if (c.allUsers) switches.push_back(L"/ALLUSERS");
        // Puts the mode in front of a copy of the switches, so the three runs of a case differ in
        // nothing but the mode.
        const auto with = [&](const wchar_t* mode) {
            std::vector<std::wstring> all = switches;
            all.insert(all.begin(), mode);
            return options(all);
        };

        const auto text = linesOf(printPlan(with(L"/PLAN"), env, distribution).output);
        ASSERT_GE(text.size(), 2u);
        const std::wstring header = L"Install cms into \"C:\\qlxdvr\", shortcut name \"N\"";
        EXPECT_EQ(text[0], c.note.empty() ? header : c.note);
        if (!c.note.empty()) {
            EXPECT_EQ(text[1], header);
        }
        EXPECT_EQ(text[c.note.empty() ? 4 : 5], L"4. make-dir " + env.programsFolder + L"\\qlx");

        const std::wstring json = printPlan(with(L"/PLAN=json"), env, distribution).output;
        // The key appears only when there is something to say, and then between "refused" and
        // "steps". For the user's own folders the two must follow each other directly.
        const std::wstring field = c.json ? std::wstring(L"  \"shortcutFolders\": \"") + c.json + L"\",\n" : L"";
        EXPECT_NE(json.find(L"  \"refused\": null,\n" + field + L"  \"steps\": [\n"), std::wstring::npos);

        RecordingInstallHost host;
        Lines log;
        const auto run = installSilently(with(L"/S"), env, distribution, host, &log);
        EXPECT_EQ(run.exitCode, kExitInstalled);
        const std::wstring done = c.english ? L"install ok,!thank your for used\r\n" : L"安装完毕! 感谢你的使用\r\n";
        // The note comes before the closing message in the output of a run. In the log it comes
        // second, after the header, whereas the text plan prints it ahead of the header.
        EXPECT_EQ(run.output, c.note.empty() ? done : c.note + L"\r\n" + done);
        ASSERT_GE(log.lines.size(), 3u);
        EXPECT_EQ(log.lines[0], L"install cms into \"C:\\qlxdvr\", shortcut name \"N\"");
        EXPECT_EQ(log.lines[1], c.note.empty() ? L"ok 1. make-dir C:\\qlxdvr" : c.note);
    }
}

// Asking for help counts as success and prints the usage alone. A bad argument has its own exit
// code, with the fault and an empty line ahead of the same usage. The second argument selects the
// language, true for English.
TEST(Unattended, UsageTextAndItsExitCode) {
    const auto help = usageOutcome(options({L"/?"}), true);
    EXPECT_EQ(help.exitCode, kExitInstalled);
    EXPECT_EQ(help.output, usageText(true)) << "asked for: no fault in front of it";
    const auto bad = usageOutcome(options({L"/S", L"/bogus"}), false);
    EXPECT_EQ(bad.exitCode, kExitUsage);
    EXPECT_EQ(bad.output, L"无法识别或格式错误的参数: /bogus\r\n\r\n" + usageText(false));
}

// A box waits for a click: only /? and a line typed without any unattended mode get one, and only on a
// desktop someone sees; every run with an output writes there.
TEST(Unattended, NoWindowNobodySees) {
    using G = ReportGoes;
    // The two results are for a run without an output, first on a desktop that someone sees, then
    // on one that nobody sees. The table shows that a mode counts as given in any letter case,
    // with a malformed value (/VERIFY=xml), next to an unknown switch and even next to /?: in all
    // of these no box may open.
    struct Case {
        Args arguments;
        G noOutputSeen, noOutputUnseen;
    } const cases[] = {
        {{L"/?"}, G::Box, G::Nowhere},
        {{L"/COMPONENT=dvr", L"/bogus"}, G::Box, G::Nowhere},
        {{L"/S", L"/COMPONENT=dvr"}, G::Nowhere, G::Nowhere},
        {{L"/PLAN", L"/COMPONENT=dvr"}, G::Nowhere, G::Nowhere},
        {{L"/plan=json", L"/COMPONENT=dvr"}, G::Nowhere, G::Nowhere},
        {{L"/VERIFY", L"/COMPONENT=dvr"}, G::Nowhere, G::Nowhere},
        {{L"/Verify=Text", L"/COMPONENT=cms"}, G::Nowhere, G::Nowhere},
        {{L"/REPAIR", L"/COMPONENT=dvr"}, G::Nowhere, G::Nowhere},
        {{L"/S", L"/bogus"}, G::Nowhere, G::Nowhere},
        {{L"/PLAN", L"/COMPONENT=dvr", L"/DIR"}, G::Nowhere, G::Nowhere},
        {{L"/VERIFY=xml", L"/COMPONENT=dvr"}, G::Nowhere, G::Nowhere},
        {{L"/repair", L"/?"}, G::Nowhere, G::Nowhere},
        {{L"/S", L"/COMPONENT=dvr", L"/NORESTART"}, G::Nowhere, G::Nowhere},
    };
    for (const Case& c : cases) {
        const CommandLineOptions o = options(c.arguments);
        // The second argument says whether there is an output, the third whether the desktop is
        // seen. With an output the third makes no difference, which is why both values are tried.
        EXPECT_EQ(whereReportGoes(o, true, true), G::Output) << c.arguments[0].size();
        EXPECT_EQ(whereReportGoes(o, true, false), G::Output) << c.arguments[0].size();
        EXPECT_EQ(whereReportGoes(o, false, true), c.noOutputSeen) << c.arguments[0].size() << c.arguments.size();
        EXPECT_EQ(whereReportGoes(o, false, false), c.noOutputUnseen) << c.arguments[0].size();
    }
}

// A component folder missing from the distribution: the install, the repair and the plan refuse before
// anything is done; the check of an installed machine still reads the machine.
TEST(Unattended, MissingComponentFolder) {
    // An empty answer stands for a folder that is not there. For any other folder the leading ".\"
    // is cut off, so ".\server" answers "server"; a folder name shorter than two characters would
    // make substr throw.
    struct WithoutCms : DistributionProbe {
        std::wstring deepestEntry(const std::wstring& folder) override {
            return folder == L".\\cms" ? L"" : folder.substr(2);
        }
    } distribution;
    const std::wstring text =
        L"The distribution's folder .\\cms is not in the current folder. Start the setup program from the root of the "
        L"distribution, the folder that holds it and its component folders.";
    // One host serves both the install and the repair, so the single check of its calls further
    // down covers the two of them.
    RecordingInstallHost host;
    Lines log;
    const auto install = installSilently(options({L"/S", L"/COMPONENT=cms"}), kEnvironment, distribution, host, &log);
    EXPECT_EQ(install.exitCode, kExitRefused);
    EXPECT_EQ(install.output, text + L"\r\n");
    EXPECT_EQ(log.lines.back(), L"refused (exit code 2): " + text);
    // The host is passed twice because it fills two roles in a repair: the one that carries out
    // steps and the one that is asked about the installed machine. verifyInstalled below takes it
    // in the second role only.
    const auto repair =
        repairSilently(options({L"/REPAIR", L"/COMPONENT=cms"}), kEnvironment, distribution, host, host, &log);
    EXPECT_EQ(repair.exitCode, kExitRefused);
    EXPECT_EQ(log.lines.back(), L"refused (exit code 2): " + text);
    EXPECT_TRUE(host.calls.empty()) << "nothing done";
    const auto plan = printPlan(options({L"/PLAN", L"/COMPONENT=cms"}), kEnvironment, distribution);
    EXPECT_EQ(plan.exitCode, kExitRefused);
    EXPECT_NE(plan.output.find(L"Refused: " + text), std::wstring::npos);
    // Only a refusal is ruled out here; the checks on the player plan and on the verify leave open
    // which other exit code they return.
    EXPECT_NE(printPlan(options({L"/PLAN", L"/COMPONENT=player"}), kEnvironment, distribution).exitCode, kExitRefused)
        << "another component's folder is no concern";
    EXPECT_NE(verifyInstalled(options({L"/VERIFY", L"/COMPONENT=cms"}), kEnvironment, distribution, host).exitCode,
              kExitRefused);
}

// A refusal must show in all three places: exit code 2, the reason in the output, and a log of two
// lines, the header and the reason. No step may reach the host.
TEST(Unattended, RefusedChangesNothingAndExits2) {
    NoDistribution distribution;
    RecordingInstallHost host;
    Lines log;
    const auto run =
        installSilently(options({L"/S", L"/COMPONENT=dvr", L"/DIR=relative"}), kEnvironment, distribution, host, &log);
    EXPECT_EQ(run.exitCode, kExitRefused);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(run.output, L"The installation directory must be a full path such as C:\\qlxdvr.\r\n");
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[1],
              L"refused (exit code 2): The installation directory must be a full path such as C:\\qlxdvr.");

    // The plan applies the same checks as the install, so it reports a refusal ahead of time with
    // the same exit code. The reason lists a backslash and a quote, and both must come out escaped
    // in the JSON.
    const auto plan = printPlan(options({L"/PLAN=json", L"/COMPONENT=cms", L"/NAME=a|b"}), kEnvironment, distribution);
    EXPECT_EQ(plan.exitCode, kExitRefused);
    EXPECT_NE(plan.output.find(L"\"refused\": \"A shortcut name cannot contain any of these characters: \\\\ / : * ? "
                               L"\\\" < > |\""),
              std::wstring::npos);
    // An empty /DIR= is not the same as leaving the switch out: it is refused and does not fall
    // back to the default folder.
    EXPECT_EQ(printPlan(options({L"/PLAN", L"/COMPONENT=cms", L"/DIR="}), kEnvironment, distribution).exitCode,
              kExitRefused);
}

TEST(Unattended, AFileInUseIsReplacedAtTheNextStartAndExits3010) {
    NoDistribution distribution;
    RecordingInstallHost host;
    // The host treats this file as held open, so the copy over it can only be put off until a
    // restart.
    host.inUse = {L"C:\\uninstall.exe"};  // the old uninstaller, running
    Lines log;
    const auto run = installSilently(options({L"/S", L"/COMPONENT=player"}), kEnvironment, distribution, host, &log);
    EXPECT_EQ(run.exitCode, kExitRestartNeeded);
    // The header is entry 0, so the entry for step n is at index n: step 3 is the copy of the
    // uninstaller. Its own word, pending-restart, keeps a postponed copy apart from "ok" and from
    // "FAILED".
    EXPECT_EQ(log.lines[3],
              L"pending-restart 3. copy-file E:\\Setup\\server\\uninstall.exe to C:\\uninstall.exe overwriting");
    EXPECT_EQ(log.lines.back(), L"installed; a restart completes it (exit code 3010)");
    EXPECT_NE(run.output.find(L"once the computer restarts"), std::wstring::npos) << run.output;
    EXPECT_NE(run.output.find(L"copy the uninstaller to C:\\uninstall.exe"), std::wstring::npos);
    for (const std::wstring& line : log.lines) EXPECT_FALSE(line.starts_with(L"FAILED")) << line;

    // The verify names it and counts it as planned; a repair has nothing to do but says a restart is due.
    host.differences = {{FileDifference::Kind::Content, L"C:\\uninstall.exe", 0, 0, 0, 1, 2}};
    // Runs on the host of the install above, not on a new one. The content of the file differs,
    // but since the difference is expected until the restart, the exit code is that of a sound
    // installation.
    const auto found = verifyInstalled(options({L"/VERIFY", L"/COMPONENT=player"}), kEnvironment, distribution, host);
    EXPECT_EQ(found.exitCode, kExitInstalled) << found.output;
    EXPECT_NE(found.output.find(L"C:\\uninstall.exe: pending restart"), std::wstring::npos) << found.output;
    Lines repaired;
    // The repair returns 3010 where the verify returned 0 for the same state, because its caller
    // still has to learn that a restart is due.
    EXPECT_EQ(
        repairSilently(options({L"/REPAIR", L"/COMPONENT=player"}), kEnvironment, distribution, host, host, &repaired)
            .exitCode,
        kExitRestartNeeded);
    EXPECT_EQ(repaired.lines.back(), L"repaired; a restart completes it (exit code 3010)");
}

// 3010 is the Windows Installer code for success with a restart needed. Only the combination of
// /MSI and 3010 is turned into 0, and the log line keeps a trace of the code that was replaced.
TEST(Unattended, UnderThePackageARestartIsSuccessAndSaysSo) {
    Lines log;
    EXPECT_EQ(packageExitCode(options({L"/S", L"/MSI", L"/COMPONENT=cms"}), kExitRestartNeeded, &log), kExitInstalled);
    EXPECT_EQ(log.lines, std::vector<std::wstring>{
                             L"under the package: exit code 0 in place of 3010; a restart completes the install"});
    Lines quiet;
    // Every other code passes through unchanged, also one that this program does not define, such
    // as 1618. Without /MSI even 3010 stays. All these calls share one log, which must still be
    // empty afterwards.
    for (const int code : {kExitInstalled, kExitRefused, kExitStepsFailed, 1618})
        EXPECT_EQ(packageExitCode(options({L"/S", L"/MSI", L"/COMPONENT=cms"}), code, &quiet), code);
    EXPECT_EQ(packageExitCode(options({L"/S", L"/COMPONENT=cms"}), kExitRestartNeeded, &quiet), kExitRestartNeeded);
    EXPECT_TRUE(quiet.lines.empty());
    EXPECT_EQ(options({L"/S", L"/MSI", L"/MSI", L"/COMPONENT=cms"}).error, UsageError::GivenTwice);
}

TEST(Unattended, FailedStepsExit3AndAreLogged) {
    NoDistribution distribution;
    RecordingInstallHost host;
    // failAt counts from 0, so 1 is the second step, which the log shows as number 2.
    host.failAt = {1};  // the folder copy
    Lines log;
    const auto run = installSilently(options({L"/S", L"/COMPONENT=player"}), kEnvironment, distribution, host, &log);
    EXPECT_EQ(run.exitCode, kExitStepsFailed);
    EXPECT_EQ(run.output, L"The installation is not complete. These steps failed:\r\ncopy .\\PLAY into C:\\qlxdvr\r\n");
    EXPECT_EQ(log.lines[2], L"FAILED 2. copy-folder .\\PLAY into C:\\qlxdvr");
    EXPECT_EQ(log.lines.back(), L"installed with 1 failed steps (exit code 3)");
    // The entry before the last is the final step. Its "ok" proves that a failed copy does not
    // stop the steps after it.
    EXPECT_EQ(log.lines[log.lines.size() - 2].substr(0, 3), L"ok ") << "the run went on to its end";

    // The old uninstaller cannot be replaced: the copy and the shortcut to an uninstaller that this
    // run cannot vouch for both fail.
    RecordingInstallHost held;
    // Index 2 is step 3, the copy of the uninstaller. The next line makes the host distrust the
    // file left at the target, so the shortcut to it fails without being listed in failAt.
    held.failAt = {2};
    held.untrustedPrograms = {L"C:\\uninstall.exe"};
    Lines quiet;
    EXPECT_EQ(
        installSilently(options({L"/S", L"/COMPONENT=player"}), kEnvironment, distribution, held, &quiet).exitCode,
        kExitStepsFailed);
    EXPECT_EQ(quiet.lines[3], L"FAILED 3. copy-file E:\\Setup\\server\\uninstall.exe to C:\\uninstall.exe overwriting");
    // The player plan has 16 steps, so the log has 18 entries with header and result. size - 5 is
    // entry 13 and thus step 13, and size - 2 is entry 16, the manifest.
    EXPECT_EQ(quiet.lines[quiet.lines.size() - 5], L"FAILED 13. shortcut C:\\P\\qlx\\uninstall.lnk");
    EXPECT_EQ(quiet.lines[quiet.lines.size() - 2], L"ok 16. write-manifest C:\\qlxdvr\\qlx-player.manifest")
        << "what the run did is in the manifest, failures and all";
}

// The log is a file the elevated run appends to: a device or a redirected file is refused.
TEST(Unattended, LogMustBeAPlainFileOnADisk) {
    const std::wstring english =
        L"The log must be a file of its own on a disk, not a device, a link or a file with "
        L"more than one name: ";
    // Names that must be refused from the text alone, before a file is opened. Device names count
    // in any letter case, with a colon or an extension behind them, as a folder on the way, and
    // with a superscript digit. A path that ends in a separator, a bare drive and an empty path
    // name no file.
    for (const wchar_t* path :
         {L"NUL", L"nul", L"COM1", L"com1:", L"LPT\u00B9", L"CONOUT$", L"C:\\logs\\aux.txt", L"C:\\logs\\Con.log",
          L"C:\\prn\\x.log", L"C:/logs/nul.txt", L"C:\\logs\\", L"C:\\logs/", L"C:", L""}) {
        EXPECT_EQ(logPathFault(path, true), english + path) << std::wstring(path).size();
        EXPECT_EQ(logPathFault(path, false),
                  std::wstring(L"日志必须是磁盘上独立的文件，不能是设备、链接或有多个名称的文件: ") + path);
    }
    // A device name counts only when it is the whole name before the extension: "auxiliary" and
    // "nul-free" merely begin with one. Relative paths, network shares and a stream name after the
    // file are accepted.
    for (const wchar_t* path : {L"C:\\logs\\qlx.log", L"setup.log", L"C:\\auxiliary\\nul-free.txt",
                                L"\\\\nas\\logs\\a b.log", L"C:\\logs\\x.log:stream", L"C:\\数字\\日志.txt"})
        EXPECT_EQ(logPathFault(path, true), std::nullopt) << std::wstring(path).size();

    // The order of the arguments is on disk, directory, link, number of names. The remaining
    // members keep their defaults, and the tests below set those one by one.
    const auto facts = [](bool onDisk, bool directory, bool reparsePoint, std::uint32_t links) {
        LogFileFacts f;
        f.onDisk = onDisk, f.directory = directory, f.reparsePoint = reparsePoint, f.links = links;
        return f;
    };
    // The only set of these facts that passes. Exactly one name is required: the cases below
    // refuse two, and also 0, where the count is not known.
    const LogFileFacts plain = facts(true, false, false, 1);
    EXPECT_EQ(logFileFault(L"x.log", plain, true), std::nullopt);
    struct Case {
        LogFileFacts facts;
        const char* what;
    } const refused[] = {
        {facts(false, false, false, 1), "a device, pipe or console"},
        {facts(true, true, false, 1), "a directory"},
        {facts(true, false, true, 1), "a link or junction"},
        {facts(true, false, false, 2), "a file with a second name"},
        {facts(true, false, false, 0), "a file without a name count"},
    };
    for (const Case& c : refused) EXPECT_EQ(logFileFault(L"x.log", c.facts, true), english + L"x.log") << c.what;

    // The folders on the way, the owner of a file that was there, and where the handle's final path leads.
    LogFileFacts made = plain, before = plain, mine = plain, linked = plain, moved = plain;
    // A file that was there before, with its owner left at the default of not trusted. This pair
    // is what the owner check refuses; either fact alone passes, as the other two variants show.
    before.existed = true;
    mine.existed = mine.trustedOwner = true;
    made.trustedOwner = false;  // this run made it: whoever owns it now, nobody prepared it
    // Here the message names the folder on the way, not the log, because the folder is what the
    // user has to look at.
    linked.linkedFolder = L"C:\\logs\\linked";
    moved.elsewhere = true;
    EXPECT_EQ(logFileFault(L"x.log", made, true), std::nullopt);
    EXPECT_EQ(logFileFault(L"x.log", mine, true), std::nullopt);
    EXPECT_EQ(
        logFileFault(L"x.log", before, true),
        L"The log file belongs to an account other than Administrators, SYSTEM or yours, so another user may have "
        L"prepared it: x.log");
    EXPECT_EQ(logFileFault(L"x.log", before, false),
              L"日志文件属于 Administrators、SYSTEM 或您以外的帐户, 可能是其他用户预先准备的: x.log");
    EXPECT_EQ(logFileFault(L"x.log", linked, true),
              L"A folder on the way to the log is a link (a junction or a symbolic link) or no folder: "
              L"C:\\logs\\linked");
    EXPECT_EQ(logFileFault(L"x.log", linked, false),
              L"日志路径中的文件夹是链接 (联接或符号链接) 或不是文件夹: C:\\logs\\linked");
    EXPECT_EQ(logFileFault(L"x.log", moved, true),
              L"The log file opened is not the one its path names (the path changed while it was opened): x.log");
    EXPECT_EQ(logFileFault(L"x.log", moved, false), L"打开的日志文件不是该路径所指的文件 (打开时路径已改变): x.log");
    // Now the file itself is a link as well. Of the two faults, only the one that names the folder
    // may be reported.
    linked.reparsePoint = true;
    EXPECT_NE(logFileFault(L"x.log", linked, true)->find(L"C:\\logs\\linked"), std::wstring::npos)
        << "the folder on the way is named first";
}

}  // namespace
}  // namespace qlx
