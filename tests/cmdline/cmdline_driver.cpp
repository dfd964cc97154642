// qlx_cmdline_driver <scenario>: runs QLX_DVR_SETUP.exe with command lines, as deployment tools do,
// and checks its exit code, what it printed, that it never showed a window, and what landed on disk.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/driver/files.h"
#include "tests/e2e/driver/report.h"
#include "tests/e2e/driver/session.h"
#include "tests/e2e/driver/setup_run.h"
#include "tests/cmdline/entry_scenario.h"
#include "tests/cmdline/lock_scenario.h"
#include "tests/cmdline/uninstall_scenario.h"
#include "tests/cmdline/verify_scenario.h"

namespace {

using e2e::checkQuiet;
using e2e::fromUtf8;
using e2e::linesOf;
using e2e::listFiles;
using e2e::PlannedShortcut;
using e2e::Report;
using e2e::say;
using e2e::SetupRun;

// The folder constants end in a backslash because paths are made by plain concatenation, as in
// kDist + folder or kWork + L"deploy.bat".
const std::wstring kDist = L"C:\\QLX Setup\\";
const std::wstring kBroken = L"C:\\Broken Setup\\";  // the same without its PLAY folder
const std::wstring kExe = L"QLX_DVR_SETUP.exe";
const std::wstring kWork = L"C:\\qlx-cmdline\\";
const std::wstring kLog = L"C:\\qlxunistall.config";
const std::wstring kUninstaller = L"C:\\uninstall.exe";

// Gives -1 for a file that cannot be queried. The before-and-after comparisons rely on that: a log
// missing both times compares equal, and one that appears in between, even an empty one, does not.
// The high half is widened before the shift, so high 1 and low 5 give 4294967301.
long long fileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The names in a folder, sorted.
std::vector<std::wstring> namesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    // `folder` has to end in a backslash. The result also holds "." and "..", which does no harm
    // where two listings of the same folder are compared. A folder that cannot be listed gives an
    // empty list.
    const HANDLE find = FindFirstFileW((folder + L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (FindNextFileW(find, &found));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

// File gives the setup program an output, whose text the checks read from SetupRun::output. None
// starts it without one, which is how the usage scenario gets the message box, the bare exit codes
// and the text on the console.
enum class Stdout { File, None };

// Starts the setup program in `cwd` and watches it until it ends; answers a message box with OK
// when `answerBoxes` is set, after noting its text.
SetupRun runSetup(const std::wstring& cwd, const std::wstring& arguments, Stdout stdoutKind = Stdout::File,
                  bool answerBoxes = false, std::wstring* boxText = nullptr) {
    return e2e::runSetup(cwd, kExe, arguments, kWork, {stdoutKind == Stdout::File, answerBoxes, boxText, nullptr});
}

// Each component's install spelled in another case: switches are case-insensitive.
struct Spelling {
    // `component` is the name used for the table lookup and the labels; the others are switches as
    // typed. `dir`, `name` and `log` end in "=", so that the value is appended directly.
    const wchar_t *component, *silent, *plan, *json, *componentSwitch, *dir, *name, *log;
};
const Spelling kSpellings[] = {
    {L"dvr", L"/S", L"/PLAN", L"/PLAN=json", L"/COMPONENT=dvr", L"/DIR=", L"/NAME=", L"/LOG="},
    {L"cms", L"/s", L"/plan", L"/plan=JSON", L"/component=cms", L"/dir=", L"/name=", L"/log="},
    {L"player", L"/s", L"/Plan=Text", L"/Plan=Json", L"/Component=Player", L"/Dir=", L"/nAmE=", L"/Log="},
};

// Builds the detail of a failed list check: each entry on an indented line of its own, escaped,
// and " (none)" for an empty list so that the message does not simply stop.
std::wstring joinLines(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const std::wstring& line : lines) text += L"\n        " + e2e::escaped(line);
    return text.empty() ? L" (none)" : text;
}

// --- silent: /PLAN, then /S with /LOG, of each component: both against the install tables, and what landed ----

// What an install appended to the uninstall log since it held `before`: exactly the records of these paths
// that it did not hold.
void checkLogGrewBy(Report& report, const std::string& before, const std::vector<std::wstring>& records,
                    const std::wstring& what) {
    const std::string log = e2e::readBytes(kLog);
    // If the log still begins with the old bytes, what follows them is the appended part: 512
    // bytes before and 1024 now leave the last 512. If the old bytes were altered, the whole log
    // is compared instead, so a rewrite is not taken for an append.
    const std::string appended = log.compare(0, before.size(), before) == 0 ? log.substr(before.size()) : log;
    const std::string expected = e2e::newRecordsOf(before, records);
    // The label counts 256 bytes to a record: 768 expected bytes read as 3 records not held
    // before. With nothing new to record, the expected text is empty and the log must not have
    // grown.
    report.check(
        appended == expected,
        what + L", byte for byte (" + std::to_wstring(expected.size() / 256) + L" of " +
            std::to_wstring(records.size()) + L" not held before)",
        L"appended " + std::to_wstring(appended.size()) + L" bytes, expected " + std::to_wstring(expected.size()));
}

// For each component this runs the text plan, the JSON plan and then the real install with the
// same values. The plan is held against the install tables and the install against both, so a
// mistake that the plan and the install share still shows.
int scenarioSilent() {
    Report report;
    const bool english = GetSystemDefaultLangID() != 2052;
    CoInitialize(nullptr);
    for (const Spelling& spelling : kSpellings) {
        const std::wstring c = spelling.component;
        const std::wstring dir = kWork + L"silent " + c;
        const std::wstring name = L"Name " + c;
        const std::wstring log = kWork + L"silent-" + c + L".log";
        // A log left by an earlier run would otherwise be read back as this run's if the install
        // wrote none.
        DeleteFileW(log.c_str());
        // The quotes enclose the whole switch, because the directory and the name contain spaces.
        // For the first row this gives /COMPONENT=dvr "/DIR=C:\qlx-cmdline\silent dvr" "/NAME=Name
        // dvr".
        const std::wstring values = std::wstring(spelling.componentSwitch) + L" \"" + spelling.dir + dir + L"\" \"" +
                                    spelling.name + name + L"\"";
        const e2e::ExpectedInstall expected =
            e2e::expectedInstall(*e2e::componentOf(c), e2e::placesFor(dir, name, english));

        // Taken before the plan runs and used twice: the plan must leave the log and the
        // uninstaller as they are, and the log's growth after the install is measured from these
        // same bytes.
        const std::string logBytes = e2e::readBytes(kLog);
        const long long logBefore = fileSize(kLog);
        const std::string uninstallerBefore = e2e::readBytes(kUninstaller);
        // The parentheses make a std::wstring first; without them the expression would begin by
        // adding two character pointers, which does not compile.
        const SetupRun planned = runSetup(kDist, spelling.plan + (L" " + values));
        report.equal(planned.exitCode, 0, c + L": " + spelling.plan + L" exits 0");
        checkQuiet(report, planned, c + L": /PLAN");
        // The install directory must not exist at this point, so the scenario needs a work folder
        // in which it has not installed before.
        report.check(
            fileSize(kLog) == logBefore && e2e::readBytes(kUninstaller) == uninstallerBefore && !e2e::fileExists(dir),
            c + L": /PLAN changes nothing (log, uninstaller, install directory)");
        const e2e::TextPlan plan = e2e::parsePlan(planned.output);
        report.check(plan.records == expected.records, c + L": /PLAN lists the records of the install tables",
                     L"listed:" + joinLines(plan.records) + L"\n      expected:" + joinLines(expected.records));
        // Path, target, working directory and description are joined into one string per shortcut,
        // so a single comparison covers the fields, the number of shortcuts and their order. An
        // expected shortcut without a working directory is spelled "(none)", and the parsed plan
        // must hold the same word there.
        std::vector<std::wstring> plannedLinks, expectedLinks;
        for (const PlannedShortcut& s : plan.shortcuts)
            plannedLinks.push_back(s.path + L" -> " + s.target + L" in " + s.workingDirectory + L", " + s.description);
        for (const e2e::ExpectedShortcut& s : expected.shortcuts)
            expectedLinks.push_back(s.linkPath + L" -> " + s.target + L" in " + s.workingDirectory.value_or(L"(none)") +
                                    L", " + s.description);
        report.check(plannedLinks == expectedLinks, c + L": /PLAN lists the shortcuts of the install tables",
                     L"listed:" + joinLines(plannedLinks) + L"\n      expected:" + joinLines(expectedLinks));
        const SetupRun json = runSetup(kDist, spelling.json + (L" " + values));
        // The document must begin with the schema line exactly, indentation and line break
        // included, so a changed layout fails here as well as a changed schema number.
        report.check(json.exitCode == 0 && json.output.starts_with(L"{\n  \"schema\": \"qlx-install-plan/2\"") &&
                         json.output.find(L"\"component\": \"" + c + L"\"") != std::wstring::npos,
                     c + L": " + spelling.json + L" prints the schema's document", json.output.substr(0, 200));
        size_t jsonSteps = 0;
        // Counts the objects that open with a "step" member. The search resumes one character past
        // each match, or it would find the same one forever.
        for (size_t at = 0; (at = json.output.find(L"{\"step\": ", at)) != std::wstring::npos; ++at) ++jsonSteps;
        report.equal(static_cast<long long>(jsonSteps), static_cast<long long>(plan.steps.size()),
                     c + L": the JSON plan has the text plan's steps");

        // Engines add /NORESTART: the same install, step for step.
        const SetupRun run =
            runSetup(kDist, spelling.silent + (L" /NoRestart " + values) + L" \"" + spelling.log + log + L"\"");
        report.equal(run.exitCode, 0, c + L": " + spelling.silent + L" exits 0");
        checkQuiet(report, run, c + L": /S");
        const std::vector<std::wstring> logged = linesOf(fromUtf8(e2e::readBytes(log)));
        // Collects the step lines without their first word, which is the outcome, so that the rest
        // can be compared with the plan's steps. "FAILED" lines are kept too: this list shows
        // which steps were reached and in what order, while the exit code and the log's last line
        // tell whether they succeeded.
        std::vector<std::wstring> done;
        for (const std::wstring& line : logged)
            if (line.starts_with(L"ok ") || line.starts_with(L"FAILED ") || line.starts_with(L"absent ") ||
                line.starts_with(L"present "))
                done.push_back(line.substr(line.find(L' ') + 1));
        report.check(done == plan.steps, c + L": /S did the steps /PLAN listed, in order, and logged them in " + log,
                     L"logged " + std::to_wstring(done.size()) + L", planned " + std::to_wstring(plan.steps.size()));
        // The emptiness test comes first here and in the detail, since back() on an empty list is
        // undefined.
        report.check(!logged.empty() && logged.back() == L"installed, every step done (exit code 0)",
                     c + L": the log ends with the result", logged.empty() ? L"" : e2e::escaped(logged.back()));

        // On disk: the component's folders whole, the uninstaller, the records, every shortcut's fields.
        for (const std::wstring& folder : expected.folders) {
            // The listings are compared by number of files and then by the bytes of each source
            // file under the same name in the copy, so the order in which they were listed does
            // not matter. An empty source counts as a failure; otherwise a folder missing from the
            // distribution would match a copy that was not made.
            std::vector<std::wstring> source, copied;
            listFiles(kDist + folder, L"", source);
            listFiles(dir + L"\\" + folder, L"", copied);
            bool same = !source.empty() && source.size() == copied.size();
            for (const std::wstring& file : source)
                same = same && e2e::readBytes(kDist + folder + file) == e2e::readBytes(dir + L"\\" + folder + file);
            report.check(same, c + L": " + folder + L" copied whole (" + std::to_wstring(source.size()) + L" files)");
        }
        // The uninstaller's source is the distribution's server folder for each of the components,
        // whichever one is being installed.
        report.check(e2e::readBytes(kUninstaller) == e2e::readBytes(kDist + L"server\\uninstall.exe"),
                     c + L": the uninstaller at the drive root");
        checkLogGrewBy(report, logBytes, expected.records, c + L": the log grew by the records of the install tables");
        e2e::checkShortcuts(report, expected);
    }
    CoUninitialize();
    return report.exitCode();
}

// The names and last write times of what a folder holds (other scenarios leave shortcuts there).
std::map<std::wstring, unsigned long long> folderState(const std::wstring& folder) {
    // Maps each name to its last write time, so a file rewritten under the same name shows up as
    // well as one added or removed. A folder that does not exist gives an empty map: absent before
    // and after is equal, created in between is not.
    std::map<std::wstring, unsigned long long> state;
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return state;
    do
        state[entry.cFileName] = static_cast<unsigned long long>(entry.ftLastWriteTime.dwHighDateTime) << 32 |
                                 entry.ftLastWriteTime.dwLowDateTime;
    while (FindNextFileW(find, &entry));
    FindClose(find);
    return state;
}

// --- allusers: /ALLUSERS puts the shortcuts into all users' folders, and the log records them there ---------

int scenarioAllUsers() {
    // Follows the silent scenario with /ALLUSERS added, and looks at both sides: the shortcuts and
    // records must name the common folders, and the user's own folders must stay as they were.
    Report report;
    const bool english = GetSystemDefaultLangID() != 2052;
    CoInitialize(nullptr);
    // In the Start menu the program has a subfolder of its own, while on the desktop its shortcuts
    // lie among others. That is why both folders are compared by state later on, not by whether
    // they exist.
    const std::wstring commonMenu = e2e::specialFolder(CSIDL_COMMON_PROGRAMS) + L"\\qlx";
    const std::wstring commonDesktop = e2e::specialFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
    const std::wstring ownMenu = e2e::specialFolder(CSIDL_PROGRAMS) + L"\\qlx",
                       ownDesktop = e2e::specialFolder(CSIDL_DESKTOPDIRECTORY);
    say(L"all users' Start menu folder " + commonMenu + L", desktop " + commonDesktop);
    report.require(e2e::specialFolder(CSIDL_COMMON_PROGRAMS).size() > 3 && commonDesktop.size() > 3 &&
                       commonDesktop != ownDesktop && commonMenu != ownMenu,
                   L"the platform gives all users' folders apart from the user's own");
    for (const e2e::ComponentTexts& component : e2e::kComponents) {
        const std::wstring c = component.name;
        const std::wstring dir = kWork + L"all users " + c;
        const std::wstring name = L"All " + c;
        const std::wstring log = kWork + L"allusers-" + c + L".log";
        DeleteFileW(log.c_str());
        // The places are spelled out here instead of coming from placesFor, because the menu and
        // desktop must be the common ones. The braces follow the order of the places' fields.
        const e2e::ExpectedInstall expected =
            e2e::expectedInstall(component, {dir, name, commonMenu, commonDesktop, e2e::systemDriveLetter(), english});
        // The switch is part of the shared values, so the text plan, the JSON plan and the install
        // are asked for the same thing.
        const std::wstring values = e2e::installArguments(c, dir, name) + L" /ALLUSERS";

        const SetupRun planned = runSetup(kDist, L"/PLAN " + values);
        report.equal(planned.exitCode, 0, c + L": /PLAN /ALLUSERS exits 0");
        const e2e::TextPlan plan = e2e::parsePlan(planned.output);
        report.check(plan.records == expected.records, c + L": /PLAN lists the records of all users' paths",
                     L"listed:" + joinLines(plan.records) + L"\n      expected:" + joinLines(expected.records));
        std::vector<std::wstring> plannedLinks, expectedLinks;
        for (const PlannedShortcut& s : plan.shortcuts) plannedLinks.push_back(s.path);
        for (const e2e::ExpectedShortcut& s : expected.shortcuts) expectedLinks.push_back(s.linkPath);
        report.check(plannedLinks == expectedLinks, c + L": /PLAN lists the shortcuts in all users' folders",
                     planned.output.substr(0, 600));
        const SetupRun json = runSetup(kDist, L"/PLAN=json " + values);
        // The line breaks and the comma are part of the search, so the member must stand on a line
        // of its own at the document's first level of indentation.
        report.check(json.output.find(L"\n  \"shortcutFolders\": \"all-users\",\n") != std::wstring::npos,
                     c + L": /PLAN=json says all users", json.output.substr(0, 300));

        const std::string logBytes = e2e::readBytes(kLog);
        // Taken after the two plans and just before the install, so a difference found later comes
        // from the install. The deletion below is in the common folders and does not disturb this
        // state.
        const auto ownMenuBefore = folderState(ownMenu), ownDesktopBefore = folderState(ownDesktop);
        // An earlier run in this prefix left its shortcuts there: these must be this run's.
        for (const e2e::ExpectedShortcut& s : expected.shortcuts) DeleteFileW(s.linkPath.c_str());
        const SetupRun run = runSetup(kDist, L"/S " + values + L" \"/LOG=" + log + L"\"");
        report.equal(run.exitCode, 0, c + L": /S /ALLUSERS exits 0");
        checkQuiet(report, run, c + L": /S /ALLUSERS");
        const std::vector<std::wstring> logged = linesOf(fromUtf8(e2e::readBytes(log)));
        // The notice is expected as the log's third line. The size test guards the index, and the
        // ending differs by language: the Chinese text closes with a full-width stop.
        report.check(logged.size() > 3 && logged[2].ends_with(english ? L"(/ALLUSERS)." : L"(/ALLUSERS)。"),
                     c + L": the log says the shortcuts are for all users",
                     logged.size() > 2 ? e2e::escaped(logged[2]) : L"no such line");
        report.check(!logged.empty() && logged.back() == L"installed, every step done (exit code 0)",
                     c + L": the log ends with the result");

        // The records name all users' paths, so the uninstaller removes what was made.
        checkLogGrewBy(report, logBytes, expected.records, c + L": the log grew by the records of all users' paths");
        e2e::checkShortcuts(report, expected);
        report.check(folderState(ownMenu) == ownMenuBefore && folderState(ownDesktop) == ownDesktopBefore,
                     c + L": the user's own Start-menu folder and desktop untouched");
    }
    CoUninitialize();
    return report.exitCode();
}

// --- faults: a refused directory and a missing component folder --------------------------------------------

int scenarioFaults() {
    // Exit code 2 is expected of each run in this scenario: a directory or name that the checks
    // refuse, or a component folder that is not in the current folder.
    Report report;
    {
        const long long logBefore = fileSize(kLog);
        const std::string uninstallerBefore = e2e::readBytes(kUninstaller);
        const SetupRun run = runSetup(kDist, L"/S /COMPONENT=dvr /DIR=relative\\dir");
        report.equal(run.exitCode, 2, L"a relative directory: exit code 2");
        checkQuiet(report, run, L"refused");
        // The wording of either language is accepted here; the later cases pick the one that fits
        // the system's language.
        report.check(
            run.output.find(L"full path") != std::wstring::npos || run.output.find(L"完整路径") != std::wstring::npos,
            L"the refusal says why", e2e::escaped(run.output));
        // A relative directory would be resolved against the current folder, which is the
        // distribution, so that is where a stray "relative" folder would appear.
        report.check(fileSize(kLog) == logBefore && e2e::readBytes(kUninstaller) == uninstallerBefore &&
                         !e2e::fileExists(kDist + L"relative"),
                     L"a refused install changes nothing");
    }
    // Directories the checks refuse: exit 2 from /S and /PLAN, the reason given, nothing made anywhere.
    struct RefusedDir {
        // The reasons are fragments that must occur somewhere in the output, not whole messages.
        // They name the offending part: for dots\..\landed it is the ".." folder, and for
        // CONOUT$.d\x it is "CONOUT$.d", a name that stays reserved with an extension.
        std::wstring dir, englishReason, chineseReason;
    } const refusedDirs[] = {
        {kWork + L"fs/deep/x", L"cannot contain any of these characters: /", L"不能包含下列字符: /"},
        {kWork + L"dots\\..\\landed", L"cannot contain a \".\" or \"..\" folder: \"..\"", L"文件夹: \"..\""},
        {kWork + L".\\here", L"cannot contain a \".\" or \"..\" folder: \".\"", L"文件夹: \".\""},
        {L"\\\\.\\" + kWork + L"device", L"cannot begin with \\\\.\\ or \\\\?\\", L"不能以 \\\\.\\ 或"},
        {kWork + L"COM0", L"\"COM0\" is a name that Windows reserves", L"\"COM0\" 是 Windows 保留"},
        {kWork + L"LPT\u00B2", L"\"LPT\u00B2\" is a name that Windows reserves", L"\"LPT\u00B2\" 是 Windows 保留"},
        {kWork + L"CONOUT$.d\\x", L"\"CONOUT$.d\" is a name that Windows reserves", L"\"CONOUT$.d\" 是 Windows 保留"},
    };
    // Language 2052 gets the Chinese texts, and every other system language the English ones.
    const bool english = GetSystemDefaultLangID() != 2052;
    for (const RefusedDir& r : refusedDirs) {
        const long long logBefore = fileSize(kLog);
        const std::string uninstallerBefore = e2e::readBytes(kUninstaller);
        // The names in the work folder are compared as a whole, because a directory refused for
        // its dots would land under another name: dots\..\landed would become "landed".
        const std::vector<std::wstring> workBefore = namesIn(kWork);
        const std::wstring reason = english ? r.englishReason : r.chineseReason;
        // The plan has to refuse what the install refuses; a plan that exits 0 for such a
        // directory would promise an install that cannot follow.
        for (const wchar_t* mode : {L"/S", L"/PLAN"}) {
            const SetupRun run = runSetup(kDist, std::wstring(mode) + L" /COMPONENT=cms \"/DIR=" + r.dir + L"\"");
            report.equal(run.exitCode, 2, std::wstring(mode) + L" " + r.dir + L": exit code 2");
            checkQuiet(report, run, std::wstring(mode) + L" " + r.dir);
            report.check(run.output.find(reason) != std::wstring::npos,
                         std::wstring(mode) + L" " + r.dir + L": says why", e2e::escaped(run.output.substr(0, 200)));
        }
        // Every one of them would land in the work folder; a device name has no attributes to ask for.
        report.check(fileSize(kLog) == logBefore && e2e::readBytes(kUninstaller) == uninstallerBefore &&
                         namesIn(kWork) == workBefore,
                     r.dir + L": refused, nothing changed (log, uninstaller, " + kWork + L")");
    }
    // A lone surrogate names no file: refused, as the other bad directories and names.
    for (const std::wstring& value : {L"\"/DIR=" + kWork + L"lone\xD800\"", std::wstring(L"\"/NAME=cam\xDC00\"")}) {
        // The same check is asked of an install, a JSON plan and a repair, with the surrogate once
        // in the directory and once in the name.
        for (const wchar_t* mode : {L"/S", L"/PLAN=json", L"/REPAIR"}) {
            const SetupRun run = runSetup(kDist, std::wstring(mode) + L" /COMPONENT=player " + value);
            // The value is escaped for the label, since a lone surrogate has no valid UTF-8 form
            // in which to print it.
            const std::wstring what = std::wstring(mode) + L" " + e2e::escaped(value);
            report.equal(run.exitCode, 2, what + L": exit code 2");
            checkQuiet(report, run, what);
            report.check(
                run.output.find(english ? L"lone UTF-16 surrogate" : L"单独的 UTF-16 代理项") != std::wstring::npos,
                what + L": says why", e2e::escaped(run.output.substr(0, 200)));
        }
    }
    // A distribution without a component's folder, or the program started from another folder: refused
    // before anything changes, naming the folder, in every mode that would install.
    const std::wstring missing =
        english
            ? L"The distribution's folder .\\PLAY is not in the current folder. Start the setup program from the root"
            : L"当前文件夹中没有安装源的文件夹 .\\PLAY。请从安装源的根目录";
    std::wstring missingInJson;
    // JSON doubles each backslash, so .\PLAY in the message is .\\PLAY in the document. Both
    // branches build a std::wstring to give the conditional one type.
    for (const wchar_t c : missing) missingInJson += c == L'\\' ? std::wstring(L"\\\\") : std::wstring(1, c);
    struct Partial {
        // `program` is the folder of the executable and `cwd` the folder it is started in. The
        // first pair is a distribution without PLAY started from its own root; the second is the
        // whole distribution started from the work folder. Both must be refused alike, since the
        // component folders are looked for in the current folder.
        std::wstring program, cwd;
    } const partials[] = {{kBroken, kBroken}, {kDist, kWork}};
    for (const Partial& p : partials) {
        const std::wstring dir = kWork + L"broken";
        const std::wstring log = kWork + L"broken.log";
        const long long logBefore = fileSize(kLog);
        const std::string uninstallerBefore = e2e::readBytes(kUninstaller);
        const std::wstring from = L" (" + p.program + kExe + L" in " + p.cwd + L")";
        for (const wchar_t* mode : {L"/S", L"/REPAIR", L"/PLAN=json"}) {
            // The modes share one log name, so the log of the mode before could otherwise satisfy
            // this mode's search.
            DeleteFileW(log.c_str());
            // The JSON plan is run without /LOG, and its refusal is looked for in the document it
            // prints. The other two modes must give it in the log and in the output.
            const bool logs = std::wstring(mode) != L"/PLAN=json";
            // From another folder the program is named by a relative path. substr(3) drops the
            // drive and its backslash, so from C:\qlx-cmdline the command is ..\QLX
            // Setup\QLX_DVR_SETUP.exe. This works because the work folder lies directly below the
            // drive root.
            const SetupRun run = e2e::runSetup(p.cwd, p.cwd == p.program ? kExe : L"..\\" + p.program.substr(3) + kExe,
                                               std::wstring(mode) + L" /COMPONENT=player \"/DIR=" + dir + L"\"" +
                                                   (logs ? L" \"/LOG=" + log + L"\"" : L""),
                                               kWork);
            const std::wstring what = std::wstring(mode) + L", PLAY missing" + from;
            report.equal(run.exitCode, 2, what + L": exit code 2");
            checkQuiet(report, run, what);
            const std::wstring said = logs ? fromUtf8(e2e::readBytes(log)) : run.output;
            report.check(said.find(logs ? L"refused (exit code 2): " + missing : L"\"refused\": \"" + missingInJson) !=
                             std::wstring::npos,
                         what + (logs ? L": the log names the folder" : L": the JSON's refused names the folder"),
                         e2e::escaped(said.substr(0, 400)));
            if (logs)
                report.check(run.output.find(missing) != std::wstring::npos, what + L": so does the output",
                             e2e::escaped(run.output.substr(0, 200)));
        }
        report.check(
            fileSize(kLog) == logBefore && e2e::readBytes(kUninstaller) == uninstallerBefore && !e2e::fileExists(dir),
            L"PLAY missing" + from + L": nothing changed (log, uninstaller, install directory)");
    }
    return report.exitCode();
}

// --- usage: on the output it was given, in a message box without one, never a window with /S -----------------

int scenarioUsage() {
    // Goes through the three places where the usage text can go: an output that was given, a
    // message box, and the console of the program that started it. The unattended command lines in
    // between must show nothing.
    Report report;
    const bool english = GetSystemDefaultLangID() != 2052;
    // Two landmarks in the system's language: a heading from the usage text, which proves that the
    // text itself was shown, and the start of the line that names a bad argument.
    const std::wstring exitCodes = english ? L"Exit codes" : L"退出代码";
    const std::wstring unknown = english ? L"Unknown or malformed argument: " : L"无法识别或格式错误的参数: ";
    const SetupRun help = runSetup(kDist, L"/?");
    report.equal(help.exitCode, 0, L"/? exits 0");
    report.check(help.output.find(L"/COMPONENT=dvr|cms|player") != std::wstring::npos &&
                     help.output.find(exitCodes) != std::wstring::npos,
                 L"/? prints the usage text on the output it was given", e2e::escaped(help.output.substr(0, 120)));
    checkQuiet(report, help, L"/? with an output");
    const SetupRun bad = runSetup(kDist, L"/COMPONENT=dvr /bogus");
    report.equal(bad.exitCode, 1, L"an unknown argument exits 1");
    // Pins the exact order: the message with the argument, a blank line, then the usage text from
    // its first words.
    report.check(bad.output.starts_with(unknown + L"/bogus\r\n\r\nQLX_DVR_SETUP.exe [/S"),
                 L"it says which argument, then the usage", e2e::escaped(bad.output.substr(0, 80)));

    // Without an output, only a line typed without any unattended mode gets the usage box; every unattended
    // run answers with its exit code alone, since a box would wait for a click nobody makes.
    std::wstring boxText;
    // /DIR without a value is malformed, and no mode is given, so a box is due. It is answered
    // with OK, as the run would otherwise wait for a click, and its text is kept for the check
    // below.
    const SetupRun boxed = runSetup(kDist, L"/COMPONENT=dvr /DIR", Stdout::None, true, &boxText);
    report.equal(boxed.exitCode, 1, L"without an output: exit code 1");
    report.check(boxText.starts_with(unknown + L"/DIR") && boxText.find(exitCodes) != std::wstring::npos,
                 L"without an output the usage text of a line typed without a mode comes in a message box",
                 e2e::escaped(boxText.substr(0, 80)) + L"; windows seen: " + std::to_wstring(boxed.shown.size()) +
                     (boxed.shown.empty() ? L"" : L" " + boxed.shown.front()));
    // The rows cover the distinct outcomes: 1 for a malformed line, 0 for a plan that works, 2 for
    // a refused directory and 4 for verifying a component that is not installed.
    struct Unseen {
        const wchar_t* arguments;
        DWORD exitCode;
    } const unseen[] = {
        {L"/S /bogus", 1},
        {L"/PLAN /COMPONENT=dvr /DIR", 1},
        {L"/verify=xml /COMPONENT=dvr", 1},
        {L"/PLAN /COMPONENT=dvr", 0},
        {L"/PLAN /NORESTART /COMPONENT=dvr", 0},
        {L"/PLAN=json /COMPONENT=cms /DIR=relative", 2},
        {L"/VERIFY /COMPONENT=player \"/DIR=C:\\qlx-cmdline\\never installed\"", 4},
    };
    for (const Unseen& u : unseen) {
        // Boxes are answered here as well, so that a run which wrongly shows one ends instead of
        // hanging; checkQuiet then reports the window.
        const SetupRun run = runSetup(kDist, u.arguments, Stdout::None, true);
        report.equal(run.exitCode, u.exitCode, std::wstring(u.arguments) + L" with no output: its exit code");
        checkQuiet(report, run, std::wstring(u.arguments) + L" with no output");
    }

    // Started from a console program without a redirected output: the text goes to that console.
    const HANDLE ours = GetStdHandle(STD_OUTPUT_HANDLE);
    // A process can have one console at a time, and AllocConsole fails while it is still attached
    // to another.
    FreeConsole();
    const bool console = AllocConsole() != FALSE;
    std::wstring screen;
    SetupRun onConsole;
    if (console) {
        onConsole = runSetup(kDist, L"/?", Stdout::None);
        // CONOUT$ opens the console's own screen buffer even when the driver's standard output is
        // redirected. Read access is needed to get the cells back.
        const HANDLE buffer = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, 0, nullptr);
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (buffer != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(buffer, &info)) {
            // Reads the whole buffer from its top left corner, not just the visible window: 80 by
            // 25 would be 2000 cells. The rows follow one another without line breaks, so a word
            // wrapped at the end of a row stays in one piece for the search.
            std::wstring cells(static_cast<size_t>(info.dwSize.X) * info.dwSize.Y, L' ');
            DWORD read = 0;
            ReadConsoleOutputCharacterW(buffer, cells.data(), static_cast<DWORD>(cells.size()), COORD{0, 0}, &read);
            // Cut to the cells really read. If the read fails, the count stays 0 and the checks
            // below see an empty screen.
            screen = cells.substr(0, read);
        }
        if (buffer != INVALID_HANDLE_VALUE) CloseHandle(buffer);
        // The buffer had to be read before this, since the console and its contents go away once
        // no process is attached to it.
        FreeConsole();
    }
    SetStdHandle(STD_OUTPUT_HANDLE, ours);
    // A platform without a console is reported as skipped, not failed: nothing was run, so
    // onConsole holds no result to check.
    if (!console) {
        report.skip(L"the usage text on the parent's console", L"this platform gave the driver no console");
    } else {
        report.equal(onConsole.exitCode, 0, L"/? from a console program exits 0");
        report.check(screen.find(L"/COMPONENT=dvr|cms|player") != std::wstring::npos &&
                         screen.find(exitCodes) != std::wstring::npos,
                     L"/? writes the usage text on the console of the program that started it",
                     L"console holds " + std::to_wstring(screen.size()) + L" cells");
        checkQuiet(report, onConsole, L"/? on a console");
    }
    return report.exitCode();
}

// --- batch: a deployment script run by the system's cmd.exe, acting on %ERRORLEVEL% ------------------------

int scenarioBatch() {
    // Checks the exit codes as a script sees them, through `start /wait` and ERRORLEVEL, with one
    // install that succeeds and one that is refused for its relative directory.
    Report report;
    const std::wstring script = kWork + L"deploy.bat", results = kWork + L"deploy.txt";
    // The script appends its results, so lines from an earlier run would come before the new ones
    // and fail the comparison.
    DeleteFileW(results.c_str());
    // `start` takes its first quoted argument as a window title, hence the empty pair before
    // /wait. `if errorlevel 1` is true for 1 and above, while the second test wants exactly 2.
    // "installed" and "refused" stand directly against the redirection, because echo would write a
    // space in between into the file.
    const std::string body =
        "@echo off\r\n"
        "cd /d \"C:\\QLX Setup\"\r\n"
        "start \"\" /wait QLX_DVR_SETUP.exe /S /COMPONENT=cms /DIR=C:\\qlx-cmdline\\deployed\r\n"
        "if errorlevel 1 (echo install failed %ERRORLEVEL%>> C:\\qlx-cmdline\\deploy.txt) else (echo installed>> "
        "C:\\qlx-cmdline\\deploy.txt)\r\n"
        "start \"\" /wait QLX_DVR_SETUP.exe /S /COMPONENT=cms /DIR=deployed\r\n"
        "if %ERRORLEVEL% EQU 2 (echo refused>> C:\\qlx-cmdline\\deploy.txt) else (echo not refused %ERRORLEVEL%>> "
        "C:\\qlx-cmdline\\deploy.txt)\r\n";
    HANDLE file = CreateFileW(script.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    report.require(file != INVALID_HANDLE_VALUE &&
                       WriteFile(file, body.data(), static_cast<DWORD>(body.size()), &written, nullptr),
                   L"write the deployment script");
    // Must be closed before cmd.exe starts: the file was opened without sharing, so the script
    // could not be read while this handle is open.
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    e2e::Process cmd;
    e2e::forgetInstalledComponents();  // the script installs where earlier scenarios installed elsewhere
    // With /c the command processor ends after the script, which the wait below depends on.
    report.require(cmd.start(std::wstring(system) + L"\\cmd.exe", kWork, L" /c \"" + script + L"\""),
                   L"run it with cmd.exe");
    // One minute for the two setup runs together; the time is in milliseconds.
    report.check(cmd.waitForEnd(60000), L"the script ends");
    const std::vector<std::wstring> lines = linesOf(fromUtf8(e2e::readBytes(results)));
    // The lists must match whole, so a missing, extra or swapped line fails as well as a wrong
    // word.
    report.check(lines == std::vector<std::wstring>{L"installed", L"refused"},
                 L"the script saw 0 for the install and 2 for the refusal",
                 lines.empty() ? L"no results"
                               : e2e::escaped(lines[0]) + (lines.size() > 1 ? L" " + e2e::escaped(lines[1]) : L""));
    report.check(e2e::fileExists(kWork + L"deployed\\cms\\cms_qlx.exe"), L"the script's install landed");
    return report.exitCode();
}

// --- log <file trace>: /LOG takes only a plain file with one name on a disk, opened once for the run ---------

int scenarioLog(const std::wstring& tracePath) {
    // Two parts: logs that must be refused before anything is installed, then a plain log whose
    // openings are counted in wine's file trace. `tracePath` is the Linux path of the file that
    // receives that trace.
    Report report;
    const bool english = GetSystemDefaultLangID() != 2052;
    const std::wstring notAFile =
        english ? L"The log must be a file of its own on a disk" : L"日志必须是磁盘上独立的文件";
    const std::wstring firstName = kWork + L"first-name.log", secondName = kWork + L"second-name.log";
    // CreateHardLinkW fails when the new name already exists, so the one left by an earlier run
    // goes first.
    DeleteFileW(secondName.c_str());
    const std::string before = "lines of another program\r\n";
    report.require(
        e2e::writeBytes(firstName, before) && CreateHardLinkW(secondName.c_str(), firstName.c_str(), nullptr),
        L"a file with a second name");
    // Inbound: the setup program would write, nobody reads.
    const HANDLE pipe =
        CreateNamedPipeW(L"\\\\.\\pipe\\qlx-log", PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE, 1, 65536, 65536, 0, nullptr);
    // The pipe really exists and accepts a writer, so a refusal comes from what it is and not from
    // a name that cannot be found. It stays open until the cases are done.
    report.require(pipe != INVALID_HANDLE_VALUE, L"a named pipe");
    // With the folder in place, logs\aux.txt can be refused for its device name and not for a
    // missing folder.
    CreateDirectoryW((kWork + L"logs").c_str(), nullptr);
    const std::wstring linkOnTheWay =
        english ? L"A folder on the way to the log is a link (a junction or a symbolic link) or no folder: "
                : L"日志路径中的文件夹是链接 (联接或符号链接) 或不是文件夹: ";
    const std::wstring notWritable = english ? L"The log file cannot be written: " : L"无法写入日志文件: ";
    // Held for writing by another program, as a user could hold it to slip lines in between.
    const std::wstring held = kWork + L"held.log";
    // This handle shares reading and writing, so an open that tolerates other writers would
    // succeed. The refusal expected below therefore shows that the setup program does not tolerate
    // them.
    const HANDLE writer = CreateFileW(held.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_ALWAYS, 0, nullptr);
    report.require(writer != INVALID_HANDLE_VALUE, L"a log held open for writing");
    struct Case {
        // `log` goes to /LOG, `what` labels the checks, and `reason` is how the output must begin.
        // The folder-link reasons end in a line break and so fix the whole line, up to the link's
        // own path; for the others the log's name is looked for separately. In the
        // linked-logs\deeper case, the link further up is the one to be named.
        std::wstring log, what, reason;
    } const refused[] = {
        {L"NUL", L"the null device", notAFile},
        {L"COM1", L"a serial port", notAFile},
        {kWork + L"logs\\aux.txt", L"a device's name in a folder", notAFile},
        {secondName, L"a file with a second name", notAFile},
        {L"\\\\.\\pipe\\qlx-log", L"a named pipe", notAFile},
        {kWork + L"linked-logs\\x.log", L"a folder link on the way", linkOnTheWay + kWork + L"linked-logs\r\n"},
        {kWork + L"linked-logs\\deeper\\x.log", L"a folder link further up", linkOnTheWay + kWork + L"linked-logs\r\n"},
        {held, L"a log another program holds open for writing", notWritable + held},
    };
    const std::wstring dir = kWork + L"log-refused";
    for (const Case& c : refused) {
        const SetupRun run = runSetup(kDist, L"/S /COMPONENT=player \"/DIR=" + dir + L"\" \"/LOG=" + c.log + L"\"");
        report.equal(run.exitCode, 1, c.what + L" as the log: exit code 1");
        checkQuiet(report, run, c.what);
        // The output names the log, or the folder link on its way.
        report.check(run.output.starts_with(c.reason) &&
                         (c.reason.ends_with(L"\r\n") || run.output.find(c.log) != std::wstring::npos),
                     c.what + L": the output says why", e2e::escaped(run.output));
        // The cases share one install directory, so the first case that installs something makes
        // the later ones fail here too.
        report.check(!e2e::fileExists(dir), c.what + L": nothing was installed");
    }
    CloseHandle(writer);
    // These are the places where the two linked-logs cases would have written had the link been
    // followed, which the output alone would not show.
    report.check(!e2e::fileExists(kWork + L"real-logs\\x.log") && !e2e::fileExists(kWork + L"real-logs\\deeper\\x.log"),
                 L"nothing was written through the link");
    report.check(e2e::readBytes(firstName) == before, L"the file with a second name was not written");
    CloseHandle(pipe);

    // Opened once: a log reopened for every line could be swapped for a link between two of them.
    const std::wstring once = kWork + L"once.log";
    DeleteFileW(once.c_str());
    // Z: is wine's drive for the Linux root, so the Linux path follows it directly. The bytes
    // present now are cut off after the run, which leaves this run's part of the trace; the file
    // must not be shortened in between, or substr would throw.
    const std::string traceBefore = e2e::readBytes(L"Z:" + tracePath);
    // Set in the driver's environment for the setup program to inherit. Wine reads it when a
    // process starts, so the driver's own calls are not traced by it, and it is removed right
    // after the run.
    SetEnvironmentVariableW(L"WINEDEBUG", L"+file");
    const SetupRun run =
        runSetup(kDist, L"/S /COMPONENT=player \"/DIR=" + kWork + L"log-once\" \"/LOG=" + once + L"\"");
    SetEnvironmentVariableW(L"WINEDEBUG", nullptr);
    report.equal(run.exitCode, 0, L"a plain log: exit code 0");
    const std::string trace = e2e::readBytes(L"Z:" + tracePath).substr(traceBefore.size());
    // The trace prints paths with doubled backslashes, and the C++ literal doubles them again:
    // four here are two in the trace.
    const std::string opening = "trace:file:CreateFileW L\"C:\\\\qlx-cmdline\\\\once.log\"";
    size_t opens = 0;
    for (size_t at = 0; (at = trace.find(opening, at)) != std::string::npos; at += opening.size()) ++opens;
    // Tells a trace that did not arrive apart from a log that was not opened, since both would
    // leave the count at 0.
    report.check(trace.find("trace:file:") != std::string::npos, L"wine traced the run's file calls",
                 std::to_wstring(trace.size()) + L" bytes of trace");
    report.equal(static_cast<long long>(opens), 1, L"the log was opened once for the whole run (wine's file trace)");
    const std::vector<std::wstring> lines = linesOf(fromUtf8(e2e::readBytes(once)));
    // The size test comes first and keeps front() and back() off an empty list. The first and last
    // lines must both be there, so the one opening counted above served from the heading to the
    // result.
    report.check(lines.size() > 10 && lines.front().starts_with(L"QLX_DVR_SETUP ") &&
                     lines.back() == L"installed, every step done (exit code 0)",
                 L"every line went through that one opening", std::to_wstring(lines.size()) + L" lines");
    return report.exitCode();
}

}  // namespace

// Runs one scenario per process and returns its result. The work folder is made first because the
// scenarios put their files there; that it may already exist does not matter, so the call's result
// is not looked at.
int wmain(int argc, wchar_t** argv) {
    CreateDirectoryW(kWork.c_str(), nullptr);
    const std::wstring scenario = argc > 1 ? argv[1] : L"";
    say(L"scenario " + scenario + L", system default language " + std::to_wstring(GetSystemDefaultLangID()));
    if (scenario == L"silent") return scenarioSilent();
    if (scenario == L"faults") return scenarioFaults();
    if (scenario == L"usage") return scenarioUsage();
    if (scenario == L"batch") return scenarioBatch();
    // Without its trace path this scenario is not run, and control falls through to the usage line
    // at the end, as for an unknown name.
    if (scenario == L"log" && argc > 2) return scenarioLog(argv[2]);
    if (scenario == L"allusers") return scenarioAllUsers();
    if (scenario == L"verify") return e2e::scenarioVerify();
    if (scenario == L"examples") return e2e::scenarioExamples();
    if (scenario == L"lock") return e2e::scenarioLock();
    if (scenario == L"uninstall") return e2e::scenarioUninstall();
    if (scenario == L"uninstall-boxes") return e2e::scenarioUninstallBoxes();
    if (scenario == L"entry") return e2e::scenarioEntry();
    // Needs both installers and the last word. Exactly "batch" in lower case turns that option on,
    // and anything else leaves it off.
    if (scenario == L"driver" && argc > 4)
        return e2e::scenarioDriver(argv[2], argv[3], std::wstring(argv[4]) == L"batch");
    say(L"usage: qlx_cmdline_driver "
        L"silent|faults|usage|batch|allusers|verify|examples|lock|uninstall|uninstall-boxes|entry|log <file "
        L"trace, Linux path>|driver <PCI installer> <USB installer> <batch|no-batch>");
    return 2;
}
