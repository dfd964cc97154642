// qlx_faults_driver <case> faulted|recovered, killed, repeat, hostile, unix-path <programs>:
// runs QLX_DVR_SETUP.exe under faults made below wine by fault.sh (or here, for the ones a Windows
// program can make), through /S and through its dialogs, and checks that the failure is reported,
// that the uninstall log stays whole and that a later install succeeds.
#include <windows.h>
#include <aclapi.h>
#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/driver/files.h"
#include "tests/e2e/driver/report.h"
#include "tests/e2e/driver/session.h"
#include "tests/e2e/driver/setup_run.h"
#include "tests/win32/temp_folder.h"

namespace {

using e2e::foldersOf;
using e2e::fromUtf8;
using e2e::installArguments;
using e2e::linesOf;
using e2e::listFiles;
using e2e::recordsOf;
using e2e::Report;
using e2e::say;
using e2e::SetupRun;
using e2e::specialFolder;
using e2e::TextPlan;
using e2e::writeBytes;
using qlx::test::removeTree;

const std::wstring kExe = L"QLX_DVR_SETUP.exe";
const std::wstring kDist = L"C:\\QLX Setup\\";
const std::wstring kPartial = L"C:\\Partial Setup\\";  // no driver\, no cms\, no server\uninstall.exe
const std::wstring kBig = L"C:\\Big Setup\\";          // big PLAY\ and driver\ (fault.sh's drives overflow)
const std::wstring kReadOnlyDist = L"R:\\";            // C:\QLX Setup\ on a read-only mount (fault.sh)
const std::wstring kWork = L"C:\\qlx-faults\\";
// This log stays at the drive root from one run to the next, so the tests never expect it to be
// empty or of a fixed size. They read it before an action and compare what was added afterwards.
const std::wstring kLog = L"C:\\qlxunistall.config";
const std::wstring kUninstaller = L"C:\\uninstall.exe";
// Bytes in one record of the uninstall log. A log of 1024 bytes is four whole records; a remainder
// after dividing by 256 means that a record was cut short or that something else was written.
constexpr size_t kRecord = 256;

// The expected messages, folder lists and shortcut names follow the system default language, not
// the user's. Language 2052 selects the Chinese texts and any other value the English ones.
bool english() { return GetSystemDefaultLangID() != 2052; }

// Every file of `source` is under `copy` with the same bytes; says the first that is not.
bool sameTree(const std::wstring& source, const std::wstring& copy, std::wstring& why) {
    std::vector<std::wstring> files;
    // The names come back relative to `source` and with a leading backslash, such as \keep.txt.
    // That is why both folders are passed without a trailing backslash and no separator is added
    // below.
    listFiles(source, L"", files);
    // An empty source counts as a failure. Without this, a missing or misspelled source folder
    // would match any copy, since the loop would have nothing to compare.
    if (files.empty()) {
        why = L"nothing in " + source;
        return false;
    }
    // The comparison goes one way: files that exist in the copy alone are not noticed. This lets
    // an install be checked on top of what an interrupted or failed run left behind.
    for (const std::wstring& file : files)
        if (!e2e::fileExists(copy + file) || e2e::readBytes(source + file) != e2e::readBytes(copy + file)) {
            why = copy + file + L" differs from the distribution's (" +
                  std::to_wstring(e2e::readBytes(copy + file).size()) + L" of " +
                  std::to_wstring(e2e::readBytes(source + file).size()) + L" bytes)";
            return false;
        }
    why = std::to_wstring(files.size()) + L" files";
    return true;
}

// --- the setup program run with a command line ---------------------------------------------------------------

// Starts the setup program from `dist` (its current directory) and watches it until it ends.
// `stopWhen`, polled meanwhile, ends it with TerminateProcess when it answers true.
SetupRun runSetup(const std::wstring& dist, const std::wstring& arguments,
                  const std::function<bool()>& stopWhen = nullptr) {
    // The options are filled by position: output captured, boxes not answered, no box text, then
    // `stopWhen`. A field inserted before `stopWhen` in SetupRunOptions would shift these values.
    // The remaining fields keep their defaults, so keepInstalled is false and components installed
    // elsewhere are forgotten before the run.
    return e2e::runSetup(dist, kExe, arguments, kWork, {true, false, nullptr, stopWhen});
}

// What an install of `component` into `dir` creates, from the install tables; the setup program's /PLAN
// (run from `dist`) must list the same records.
struct Planned {
    // Read from what the setup program printed, while `expected` is computed by the test code from
    // the install tables. As the two come from different sources, comparing them can show a
    // difference.
    TextPlan plan;
    e2e::ExpectedInstall expected;
};
// Runs /PLAN, parses its output and computes the expected install for the same component,
// directory and name. Callers use the expected records afterwards to work out how far the
// uninstall log should grow, so the same three values must be given to the install that follows.
Planned readPlan(Report& report, const std::wstring& dist, const std::wstring& component, const std::wstring& dir,
                 const std::wstring& name) {
    const std::wstring arguments = installArguments(component, dir, name);
    const SetupRun run = runSetup(dist, L"/PLAN " + arguments);
    // The result of componentOf is dereferenced directly, so `component` has to be a name it
    // knows; the scenarios use dvr, cms and player.
    Planned planned{e2e::parsePlan(run.output),
                    e2e::expectedInstall(*e2e::componentOf(component), e2e::placesFor(dir, name, english()))};
    // A plan of eight steps or fewer is treated as unreadable output, not as a short plan. The
    // first 300 characters are enough to show what was printed instead.
    report.require(run.exitCode == 0 && planned.plan.steps.size() > 8, L"/PLAN " + arguments + L" lists the steps",
                   e2e::escaped(run.output.substr(0, 300)));
    // Vector equality demands the same records in the same order. The order matters later too: the
    // killed scenario expects a cut log to hold the first records of this sequence.
    report.check(
        planned.plan.records == planned.expected.records,
        L"/PLAN lists the records of the install tables (" + std::to_wstring(planned.expected.records.size()) + L")",
        std::to_wstring(planned.plan.records.size()) + L" listed");
    return planned;
}

// The log is whole records, begins with `before` unchanged, and holds `appended` after it.
void checkUninstallLog(Report& report, const std::wstring& what, const std::string& before,
                       const std::string& appended) {
    // compare() limits its range to the bytes that exist, so a log that became shorter than
    // `before` compares as different and fails here without an out-of-range access.
    const std::string now = e2e::readBytes(kLog);
    report.check(now.size() % kRecord == 0 && now.compare(0, before.size(), before) == 0,
                 what + L": the uninstall log is whole records, the earlier " +
                     std::to_wstring(before.size() / kRecord) + L" unchanged",
                 std::to_wstring(now.size()) + L" bytes");
    // The size test must come first, because substr throws when its start lies past the end. With
    // 1024 bytes before and 512 appended, the log must now have 1536 bytes and its last 512 must
    // match. The growth is reported as a signed number, so a log that shrank from 1024 to 768
    // shows as -256.
    report.check(now.size() >= before.size() && now.substr(before.size()) == appended,
                 what + L": the uninstall log grew by " + std::to_wstring(appended.size() / kRecord) +
                     L" records, byte for byte",
                 L"grew by " +
                     std::to_wstring(static_cast<long long>(now.size()) - static_cast<long long>(before.size())) +
                     L" bytes");
}

// What /S wrote to its /LOG, by outcome.
struct Logged {
    // `ok` also takes the steps logged as "present", which were already as planned when the run
    // reached them. Code that counts finished steps therefore counts both kinds.
    std::vector<std::wstring> lines, ok, failed;  // steps without their number
    std::wstring result;                          // the last line
};

// Splits each line at its first ". ", the end of the step number: "ok 2. copy-folder .\PLAY into
// E:\qlxdvr" is stored as "copy-folder .\PLAY into E:\qlxdvr". Without the number, a step can be
// matched by prefix wherever it stands in the plan.
Logged readLogged(const std::wstring& path) {
    Logged logged;
    logged.lines = linesOf(fromUtf8(e2e::readBytes(path)));
    for (const std::wstring& line : logged.lines) {
        const size_t dot = line.find(L". ");
        if (dot == std::wstring::npos) continue;
        // The outcome word is tested as well as the dot, because a refusal sentence can contain ".
        // " too. Such a line goes into neither list and is seen through `lines` and `result`.
        if (line.starts_with(L"ok ") || line.starts_with(L"present ")) logged.ok.push_back(line.substr(dot + 2));
        if (line.starts_with(L"FAILED ")) logged.failed.push_back(line.substr(dot + 2));
    }
    // An empty log leaves `result` empty, which matches none of the final lines that the scenarios
    // expect.
    if (!logged.lines.empty()) logged.result = logged.lines.back();
    return logged;
}

// --- the same install through the windows: main menu, install dialog, completion message -------------------

int componentButton(const std::wstring& component) {
    // Button ids on the main menu. Any name other than dvr or cms gets the player's button, so a
    // new component needs its own case here. The install dialog uses 1001 as well, for a different
    // button; ids are looked up within one window.
    return component == L"dvr" ? 1001 : component == L"cms" ? 1002 : 1004;
}

// Installs `component` as a user would; the completion message's text, or why there was none.
std::wstring installThroughDialog(Report& report, const std::wstring& dist, const std::wstring& component,
                                  const std::wstring& dir, const std::wstring& name) {
    using e2e::sendMessage;
    e2e::Process process;
    e2e::forgetInstalledComponents();  // installed elsewhere by an earlier test: refused
    if (!report.require(process.start(dist + kExe, dist), L"dialog: start the setup program in " + dist)) return L"";
    // Both windows are recognised by a control that they contain and not by their captions, so the
    // same code works in either language. Control 1005 marks the main menu and is also the exit
    // button clicked at the end.
    HWND launcher = process.waitForDialog([](HWND w) { return GetDlgItem(w, 1005) != nullptr; });
    if (!report.require(launcher != nullptr, L"dialog: the main menu appears")) return L"";
    // WM_NULL asks nothing of the window, so this exchange changes no state in the menu before the
    // button is clicked.
    sendMessage(launcher, WM_NULL);
    e2e::click(GetDlgItem(launcher, componentButton(component)));
    HWND dialog = process.waitForDialog([](HWND w) { return GetDlgItem(w, 1010) != nullptr; });
    if (!report.require(dialog != nullptr, L"dialog: the install dialog of " + component + L" appears")) return L"";
    // Directory and name replace whatever the dialog proposed, and both must be in place before
    // button 1001 starts the install. WM_SETTEXT is among the messages whose text Windows carries
    // across processes, so a pointer into this process can be passed.
    sendMessage(GetDlgItem(dialog, 1008), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(dir.c_str()));
    sendMessage(GetDlgItem(dialog, 1009), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    e2e::click(GetDlgItem(dialog, 1001));
    // Success, failed steps, a needed restart and a refusal all arrive as a message box, so one
    // wait covers every outcome and the caller judges the text. The limit has to cover the whole
    // install, as the box comes at its end.
    const HWND box = e2e::findMessageBox(process, 90000);
    if (!report.require(box != nullptr, L"dialog: a message ends the install")) return L"";
    // The text has to be read before OK is clicked, since the box is destroyed by the answer.
    const std::wstring text = e2e::messageBoxText(box);
    e2e::click(GetDlgItem(box, IDOK));
    report.check(e2e::pollUntil([&] { return !IsWindow(box); }), L"dialog: OK dismisses the message");
    // The windows are closed from the inside out: message, install dialog, main menu. Each step
    // waits for its window to go before the next click, and the last one waits for the process, so
    // the program has ended before the caller reads the log and the copied files.
    e2e::click(GetDlgItem(dialog, 1003));
    report.check(e2e::pollUntil([&] { return !IsWindow(dialog); }), L"dialog: Exit closes the install dialog");
    e2e::click(GetDlgItem(launcher, 1005));
    report.check(process.waitForEnd(), L"dialog: the main menu's exit ends the program");
    return text;
}

// The dialog's message is compared with this for equality, so it has to match the program's text
// character for character, spacing and punctuation included.
const wchar_t* successText() { return english() ? L"install ok,!thank your for used" : L"安装完毕! 感谢你的使用"; }

// The paths by which a report names a step: "copy-folder .\PLAY into E:\qlxdvr" gives .\PLAY and E:\qlxdvr.
std::vector<std::wstring> pathsOfStep(const std::wstring& step) {
    // Drops the step's verb. If a step had no space, find would give npos, and npos + 1 wraps to
    // 0, so the whole step would be kept as the body.
    const std::wstring body = step.substr(step.find(L' ') + 1);
    if (step.starts_with(L"copy-folder ")) {
        // For the body ".\PLAY into E:\qlxdvr", " into " is found at 6. The first 6 characters
        // give .\PLAY, and the text from 6 + 6 = 12 on gives E:\qlxdvr.
        const size_t into = body.find(L" into ");
        return {body.substr(0, into), body.substr(into + 6)};
    }
    if (step.starts_with(L"copy-file ") || step.starts_with(L"copy-setup ")) {
        std::wstring target = body.substr(body.find(L" to ") + 4);
        for (const wchar_t* how : {L" unless it exists", L" overwriting"})
            if (target.ends_with(how)) target.resize(target.size() - wcslen(how));
        return {target};
    }
    // For other steps, such as make-dir, shortcut or write-manifest, everything after the verb is
    // taken as one path, spaces included.
    return {body};
}

// The dialog's message names the failures that /S logged under the same fault, and counts them all.
// `manifestMayFail`: the manifest, written last, fits or not in what the failed copy left free, in either run.
void checkFailureMessage(Report& report, const std::wstring& text, const std::vector<std::wstring>& failed,
                         bool manifestMayFail) {
    // The header is the first line of the message; the lines after it name one failed step each,
    // and a closing line may count those left out.
    const std::wstring header =
        english() ? L"The installation is not complete. These steps failed:" : L"安装未完成，以下步骤失败:";
    const std::vector<std::wstring> lines = linesOf(text);
    report.check(!lines.empty() && lines[0] == header && text != successText(),
                 L"dialog: the message says the install is not complete", e2e::escaped(text));
    // The start moves past the header only if there is a line at all, since advancing the iterator
    // of an empty vector is not allowed.
    std::vector<std::wstring> named(lines.begin() + (lines.empty() ? 0 : 1), lines.end());
    size_t more = 0;
    const std::wstring moreLead = english() ? L"... and " : L"……另有 ";
    // The closing line carries the number of failures not listed. It is parsed and then removed,
    // so that it is not compared with a step below. With 10 named lines and a closing "... and 3",
    // the total is 13. wcstoul stops at the first character that is not a digit, so words after
    // the number do no harm.
    if (!named.empty() && named.back().starts_with(moreLead)) {
        more = wcstoul(named.back().c_str() + moreLead.size(), nullptr, 10);
        named.pop_back();
    }
    // The dialog names a step by its path and the log by its verb, so the manifest is recognised
    // by its file ending in one and by "write-manifest " in the other.
    const bool manifestNamed =
        std::any_of(named.begin(), named.end(), [](const std::wstring& n) { return n.ends_with(L".manifest"); });
    const bool manifestLogged = std::any_of(failed.begin(), failed.end(),
                                            [](const std::wstring& f) { return f.starts_with(L"write-manifest "); });
    // The two runs meet the fault separately, so the manifest may fit on the drive in one and not
    // in the other. If /S logged 2 failures without the manifest and the dialog names 3 with it,
    // the extra 1 makes the counts agree. Faults that don't allow for this get 0.
    const size_t extra = manifestMayFail && manifestNamed && !manifestLogged ? 1 : 0;
    report.check(named.size() + more == failed.size() + extra,
                 L"dialog: the message counts the failed steps that /S logged",
                 std::to_wstring(named.size() + more) + L" in " + e2e::escaped(text) + L", " +
                     std::to_wstring(failed.size()) + L" logged");
    // Names and logged failures are paired by position, which relies on both following the order
    // of the plan. The loop ends with the shorter list, so failures that are merely counted in the
    // closing line are not compared by path.
    for (size_t i = 0; i < named.size() && i < failed.size(); ++i) {
        bool all = true;
        for (const std::wstring& path : pathsOfStep(failed[i])) all = all && named[i].find(path) != std::wstring::npos;
        report.check(all, L"dialog: the message names " + failed[i], e2e::escaped(named[i]));
    }
}

// --- the faults ----------------------------------------------------------------------------------------------

struct Fault {
    Fault(const wchar_t* name, const wchar_t* what, std::wstring component, std::wstring dist, std::wstring dir,
          std::vector<std::wstring> mustFail, std::wstring mayFail)
        : name(name),
          what(what),
          component(std::move(component)),
          dist(std::move(dist)),
          dir(std::move(dir)),
          mustFail(std::move(mustFail)),
          mayFail(std::move(mayFail)) {}
    // `name` serves four purposes: the scenario word on the command line, the folder under kWork,
    // part of the name of the install, and the key that findFault compares. It and `what` are kept
    // as bare pointers, so they must point to string literals or other text that outlives the
    // Fault.
    const wchar_t* name;
    const wchar_t* what;
    // `dist` ends in a backslash and `dir` does not. Both are put straight into paths and command
    // lines.
    std::wstring component, dist, dir;
    // Steps that must fail (prefixes of the plan's step lines); any other failure must begin with `mayFail`.
    std::vector<std::wstring> mustFail;
    // Empty means that no further step may fail. The checks test for empty before they compare,
    // because every string starts with the empty string and an unguarded comparison would allow
    // any failure.
    std::wstring mayFail;
    // When set, the expected growth of the log is nothing at all, and a repair must leave it byte
    // for byte the same.
    bool logFrozen = false;            // the uninstall log itself is under the fault
    // Changes the expected exit code from 0 to 3010 and the expected texts with it. It has effect
    // when `mustFail` is empty; with required failures the expected code is 3.
    bool restart = false;              // complete but for a file in use, which the next start replaces
    std::wstring mayFailToo;           // a second prefix of steps that may fail
    std::wstring mayFailThree;         // and a third
    // When set, faulted() hands the case to refused() after `arrange`, and the lists of failing
    // steps are not looked at.
    std::wstring refusedFolder;        // a component folder the distribution lacks: refused before anything
    std::wstring recoverDist = kDist;  // where the later clean install comes from
    // Made and undone here when a Windows program can make it; fault.sh makes the others.
    std::function<bool(Report&)> arrange;
    // Called at the end of the faulted phase and again at the start of the recovered one, which is
    // another run of this driver. It must therefore cope with finding nothing left to undo.
    std::function<void()> undo;
    // Runs before `undo`, so it sees the machine while the fault is still in force. In the refused
    // case it is given an empty Logged.
    std::function<void(Report&, const Logged&)> afterwards;  // what the fault must not have lost
};

// The old uninstaller, held by us as a virus scanner or a running copy would: no one may delete it or write it.
HANDLE gHeld = INVALID_HANDLE_VALUE;
// The content is plain text and serves as a mark: reading the file back and comparing it tells
// whether the uninstaller was replaced, truncated or left alone.
const std::string kOldUninstaller = "the old uninstaller, kept open by another program";

// Builds the table of faults that can be named on the command line. Each entry says which install
// to try, which steps have to fail and which may. Any failure outside those lists is reported, so
// a step added to the installer may need a place here.
std::vector<Fault> faults() {
    // Asked from the system at run time, since the folder depends on the user and the language.
    // The shortcut prefix ends in a backslash so that it covers each shortcut inside the qlx
    // folder.
    const std::wstring menu = specialFolder(CSIDL_PROGRAMS) + L"\\qlx";
    const std::wstring menuSteps[] = {L"make-dir " + menu, L"shortcut " + menu + L"\\"};
    std::vector<Fault> all;
    {
        Fault f{L"drive-full",  L"the install drive Q: fills up during the copy of .\\PLAY",
                L"player",      kBig,
                L"Q:\\qlxdvr",  {L"copy-folder .\\PLAY into Q:\\qlxdvr"},
                L"copy-folder "};
        // recovered() both installs from this distribution and compares the copied folders with
        // it, so the two stay in step.
        f.recoverDist = kBig;
        // The manifest, written last, fits or not in what the failed copy left free.
        f.mayFailToo = L"write-manifest ";
        // So does the setup program's copy, which comes after the copies.
        f.mayFailThree = L"copy-setup ";
        all.push_back(f);
    }
    // The copies, the setup program's copy and the manifest all go into the directory that cannot
    // be written. Records and shortcuts are not listed and must succeed, so the uninstall log is
    // still expected to gain its full set of records in this case.
    all.push_back(Fault{L"dir-readonly",
                        L"the install directory cannot be written",
                        L"dvr",
                        kDist,
                        kWork + L"dir-readonly\\frozen",
                        {L"copy-folder .\\server", L"copy-folder .\\driver", L"copy-folder .\\document_",
                         L"copy-setup ", L"write-manifest "},
                        L""});
    {
        // The prefix "record " covers each record step. As nothing else may fail, the copies and
        // the shortcuts have to be done even though the log takes no entry.
        Fault f{L"log-readonly",
                L"the uninstall log cannot be written",
                L"cms",
                kDist,
                kWork + L"log-readonly\\dir",
                {L"record "},
                L""};
        f.logFrozen = true;
        all.push_back(f);
    }
    {
        // `mustFail` stays empty: the held file is not a failed step but one that is put off, so
        // the run should end with 3010 and not with 3.
        Fault f{L"uninstaller-held",
                L"the old C:\\uninstall.exe is held open by another program",
                L"cms",
                kDist,
                kWork + L"uninstaller-held\\dir",
                {},
                L""};
        f.restart = true;
        f.arrange = [](Report& report) {
            // A read-only attribute left by an earlier install would keep the file from being
            // overwritten, so it is cleared first.
            SetFileAttributesW(kUninstaller.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (!report.require(writeBytes(kUninstaller, kOldUninstaller), L"put an old uninstaller in place"))
                return false;
            // Sharing read access alone makes later attempts to write or delete the file fail with
            // a sharing violation, while it can still be read. The check in `afterwards` depends
            // on that, because it reads the file while this handle is open.
            gHeld =
                CreateFileW(kUninstaller.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            return report.require(gHeld != INVALID_HANDLE_VALUE, L"hold it open without delete or write sharing");
        };
        f.afterwards = [](Report& report, const Logged& logged) {
            report.check(e2e::readBytes(kUninstaller) == kOldUninstaller,
                         L"the old uninstaller is still there, unchanged");
            // Step lines have the form "ok 5. delete ...". Searching with the dot and spaces finds
            // the verb of a step and not the word delete inside a path.
            const bool deleted = std::any_of(logged.lines.begin(), logged.lines.end(), [](const std::wstring& l) {
                return l.find(L". delete ") != std::wstring::npos;
            });
            report.check(!deleted, L"no step deletes the uninstaller: the new one takes its place in one move");
        };
        // Resetting the handle makes a second call do nothing. In the recovered phase it is
        // already invalid, because that phase runs in a new process.
        f.undo = [] {
            if (gHeld != INVALID_HANDLE_VALUE) CloseHandle(gHeld);
            gHeld = INVALID_HANDLE_VALUE;
        };
        all.push_back(f);
    }
    all.push_back(Fault{L"menu-readonly",
                        L"the Start menu's Programs folder cannot be written, so qlx cannot be made",
                        L"player",
                        kDist,
                        kWork + L"menu-readonly\\dir",
                        {menuSteps[0], menuSteps[1]},
                        L""});
    {
        Fault f{L"menu-blocked",
                L"a file named qlx stands where the Start-menu folder belongs",
                L"cms",
                kDist,
                kWork + L"menu-blocked\\dir",
                {menuSteps[0], menuSteps[1]},
                L""};
        // `menu` is captured by copy, since the function object is called after faults() has
        // returned. The folder of an earlier install is removed first; a file cannot be created
        // under a name that a folder holds.
        f.arrange = [menu](Report& report) {
            removeTree(menu);
            return report.require(writeBytes(menu, "in the way"), L"put a file at " + menu);
        };
        // DeleteFileW removes files and not folders, so if a later install has already made the
        // real menu folder, this call leaves it alone.
        f.undo = [menu] { DeleteFileW(menu.c_str()); };
        all.push_back(f);
    }
    // The old uninstaller stays wherever no new one comes.
    const auto keepOldUninstaller = [](Fault& f) {
        // Puts the marked file in place and later expects the same bytes. There is no `undo`: the
        // recovered phase installs over it and then checks that the distribution's own uninstaller
        // took its place.
        f.arrange = [](Report& report) {
            return report.require(writeBytes(kUninstaller, kOldUninstaller), L"put an old uninstaller in place");
        };
        f.afterwards = [](Report& report, const Logged&) {
            report.check(e2e::readBytes(kUninstaller) == kOldUninstaller,
                         L"the old uninstaller is kept when no new one is copied",
                         L"PRODUCT: C:\\uninstall.exe was deleted or replaced");
        };
    };
    {
        Fault f{L"dist-partial",
                L"the distribution lacks driver\\ and server\\uninstall.exe",
                L"dvr",
                kPartial,
                kWork + L"dist-partial\\dir",
                {},
                L""};
        // The refusal text quotes the folder in this form, with the leading .\, so it must be
        // spelled as the program prints it.
        f.refusedFolder = L".\\driver";
        keepOldUninstaller(f);
        all.push_back(f);
    }
    {
        Fault f{
            L"dist-no-cms", L"the distribution lacks cms\\", L"cms", kPartial, kWork + L"dist-no-cms\\dir", {}, L""};
        f.refusedFolder = L".\\cms";
        all.push_back(f);
    }
    {
        // Here the component folder exists, so the install is not refused. It runs, the copy-file
        // step finds no source, and the rest has to be completed, which is why exit code 3 is
        // expected and not 2.
        Fault f{L"dist-no-uninstaller",
                L"the distribution lacks server\\uninstall.exe (the player's PLAY\\ is there)",
                L"player",
                kPartial,
                kWork + L"dist-no-uninstaller\\dir",
                {L"copy-file "},
                L""};
        keepOldUninstaller(f);
        all.push_back(f);
    }
    // No step may fail: an install has to read from the distribution without writing to it.
    all.push_back(Fault{L"dist-readonly",
                        L"the distribution is on a read-only drive R:",
                        L"dvr",
                        kReadOnlyDist,
                        kWork + L"dist-readonly\\dir",
                        {},
                        L""});
    return all;
}

// The pointer leads into the caller's vector and stays valid as long as that vector is neither
// changed nor destroyed. An unknown name gives nullptr, which wmain answers with the usage line.
const Fault* findFault(const std::vector<Fault>& all, const std::wstring& name) {
    for (const Fault& f : all)
        if (name == f.name) return &f;
    return nullptr;
}

// Which failures /S logged against what the fault must and may fail.
void checkFailures(Report& report, const Fault& f, const Logged& logged) {
    // Each required prefix must match at least one failed step, and one prefix may stand for
    // several: "record " covers all the record steps of a run.
    for (const std::wstring& must : f.mustFail)
        report.check(std::any_of(logged.failed.begin(), logged.failed.end(),
                                 [&](const std::wstring& s) { return s.starts_with(must); }),
                     L"/S: the /LOG names the failed step " + must + L"...");
    std::wstring unexpected;
    // A failure is accepted if it starts with one of the three optional prefixes or with a
    // required one. For drive-full, "write-manifest ..." is accepted through mayFailToo, while
    // "record ..." would be listed as unexpected. The offenders are collected so that one check
    // shows them all.
    for (const std::wstring& failed : logged.failed) {
        const auto isMust = [&](const std::wstring& m) { return failed.starts_with(m); };
        if (!(!f.mayFail.empty() && failed.starts_with(f.mayFail)) &&
            !(!f.mayFailToo.empty() && failed.starts_with(f.mayFailToo)) &&
            !(!f.mayFailThree.empty() && failed.starts_with(f.mayFailThree)) &&
            std::none_of(f.mustFail.begin(), f.mustFail.end(), isMust))
            unexpected += L"\n      also failed: " + failed;
    }
    report.check(unexpected.empty(), L"/S: no other step fails", unexpected);
}

// A copy the /LOG calls done is there whole: "ok" is what a deployment tool goes by.
void checkCopiesLogged(Report& report, const std::wstring& dist, const Logged& logged) {
    // Works on whatever the log calls ok, in runs that failed elsewhere too, so a copy that was
    // cut short but reported as done is caught.
    for (const std::wstring& step : logged.ok) {
        if (!step.starts_with(L"copy-folder .\\")) continue;
        const std::vector<std::wstring> paths = pathsOfStep(step);
        const std::wstring folder = paths[0].substr(2);
        std::wstring why;
        const bool same = sameTree(dist + folder, paths[1] + L"\\" + folder, why);
        report.check(same, L"/S: " + step + L", logged ok, is there whole", why);
    }
}

// /REPAIR under the same fault: it does again what is not as planned, and what the fault still stops is
// named, in the output and in the /LOG; the uninstall log stays whole and gains only records it lacked.
void checkRepair(Report& report, const Fault& f, const std::wstring& arguments, const std::wstring& work,
                 const std::vector<std::wstring>& planned) {
    const std::string before = e2e::readBytes(kLog);
    const std::wstring logPath = work + L"repair.log";
    // Removing the file of an earlier run keeps old text from being judged as the result of this
    // one if the program writes no log.
    DeleteFileW(logPath.c_str());
    const SetupRun run = runSetup(f.dist, L"/REPAIR " + arguments + L" \"/LOG=" + logPath + L"\"");
    const bool complete = f.mustFail.empty();
    // Three outcomes: 3 when steps must fail, 3010 when a restart is still due, and otherwise 0. A
    // repair that has nothing to do also ends with 0.
    report.equal(run.exitCode, !complete ? 3 : f.restart ? 3010 : 0, L"/REPAIR: exit code");
    e2e::checkQuiet(report, run, L"/REPAIR under the fault");
    std::vector<std::wstring> still;  // the steps still not ok, without outcome and number
    const std::vector<std::wstring> lines = linesOf(fromUtf8(e2e::readBytes(logPath)));
    // Lines such as "still missing 7. shortcut ..." are cut after the number, giving the same form
    // as the prefixes in the Fault. Repaired steps are not collected.
    for (const std::wstring& line : lines) {
        const size_t dot = line.find(L". ");
        if ((line.starts_with(L"still missing ") || line.starts_with(L"still differs ")) && dot != std::wstring::npos)
            still.push_back(line.substr(dot + 2));
    }
    const std::wstring result = lines.empty() ? L"" : lines.back();
    // The number in the expected sentence comes from the lines just collected, so this also checks
    // that the program's own count agrees with the steps it lists.
    report.equal(result,
                 !complete   ? L"not repaired: " + std::to_wstring(still.size()) + L" steps still not ok (exit code 3)"
                 : f.restart ? std::wstring(L"repaired; a restart completes it (exit code 3010)")
                             : std::wstring(L"nothing to repair, every step as planned (exit code 0)"),
                 L"/REPAIR: the /LOG's last line");
    report.check(run.output.find(result) != std::wstring::npos, L"/REPAIR: the output says the same");
    for (const std::wstring& must : f.mustFail)
        report.check(
            std::any_of(still.begin(), still.end(), [&](const std::wstring& s) { return s.starts_with(must); }),
            L"/REPAIR: still names " + must + L"...");
    std::wstring unexpected;
    for (const std::wstring& step : still)
        if (!(!f.mayFail.empty() && step.starts_with(f.mayFail)) &&
            !(!f.mayFailToo.empty() && step.starts_with(f.mayFailToo)) &&
            !(!f.mayFailThree.empty() && step.starts_with(f.mayFailThree)) &&
            std::none_of(f.mustFail.begin(), f.mustFail.end(),
                         [&](const std::wstring& m) { return step.starts_with(m); }))
            unexpected += L"\n      also still not ok: " + step;
    report.check(unexpected.empty(), L"/REPAIR: nothing else is still not ok", unexpected);

    const std::string now = e2e::readBytes(kLog);
    report.check(now.size() % kRecord == 0 && now.compare(0, before.size(), before) == 0,
                 L"/REPAIR: the uninstall log is whole records, the earlier ones unchanged",
                 std::to_wstring(now.size()) + L" bytes");
    std::wstring extra;
    std::vector<std::string> seen;
    // Steps through the appended part one record at a time: with 512 bytes before and 1024 now, it
    // looks at offsets 512 and 768. An incomplete record at the end is not visited, but the size
    // check above has already reported it.
    for (size_t at = before.size(); at + kRecord <= now.size(); at += kRecord) {
        const std::string record = now.substr(at, kRecord);
        // The planned paths are turned into record bytes one by one, so the comparison is made on
        // the exact 256 bytes written and not on the text alone.
        const bool wanted = std::any_of(planned.begin(), planned.end(),
                                        [&](const std::wstring& p) { return recordsOf({p}) == record; });
        // `seen` catches a record that this repair wrote twice, and the loop below one that the
        // log already held. Either makes the new record superfluous, even if it is a planned one.
        bool had = std::find(seen.begin(), seen.end(), record) != seen.end();
        for (size_t old = 0; old + kRecord <= before.size() && !had; old += kRecord)
            had = before.compare(old, kRecord, record) == 0;
        if (!wanted || had) extra += L"\n      appended at byte " + std::to_wstring(at);
        seen.push_back(record);
    }
    report.check(extra.empty() && (!f.logFrozen || now == before),
                 L"/REPAIR: it appended only planned records that the log lacked, each once", extra);
}

// A component folder missing: /PLAN, /S, /REPAIR and the dialog refuse with the same text, and nothing
// changes (the uninstall log, the uninstaller, the install directory).
int refused(Report& report, const Fault& f, const std::wstring& work) {
    // The whole sentence is built once and expected from each way of starting the program, so a
    // change of wording in just one of them would show.
    const std::wstring text =
        english() ? L"The distribution's folder " + f.refusedFolder +
                        L" is not in the current folder. Start the setup program from the root of the distribution, "
                        L"the folder that holds it and its component folders."
                  : L"当前文件夹中没有安装源的文件夹 " + f.refusedFolder +
                        L"。请从安装源的根目录 (安装程序及各组件文件夹所在的文件夹) 启动安装程序。";
    const std::string log0 = e2e::readBytes(kLog), uninstaller0 = e2e::readBytes(kUninstaller);
    const std::wstring name = L"Faults " + std::wstring(f.name);
    const std::wstring arguments = installArguments(f.component, f.dir, name);
    // /PLAN is tried before the modes that could write, but the state saved above covers all four
    // runs: it is compared once, after the dialog has been closed.
    const SetupRun plan = runSetup(f.dist, L"/PLAN " + arguments);
    report.equal(plan.exitCode, 2, L"/PLAN: exit code");
    report.check(plan.output.find(L"Refused: " + text) != std::wstring::npos, L"/PLAN: the refusal",
                 e2e::escaped(plan.output.substr(0, 400)));
    for (const wchar_t* mode : {L"/S", L"/REPAIR"}) {
        const std::wstring logPath = work + L"refused.log";
        DeleteFileW(logPath.c_str());
        const SetupRun run = runSetup(f.dist, std::wstring(mode) + L" " + arguments + L" \"/LOG=" + logPath + L"\"");
        report.equal(run.exitCode, 2, std::wstring(mode) + L": exit code");
        e2e::checkQuiet(report, run, std::wstring(mode) + L" under the fault");
        const Logged logged = readLogged(logPath);
        // The refusal has to be the last line of the log, and the check after it demands that no
        // step line was written, whether ok or failed.
        report.equal(logged.result, L"refused (exit code 2): " + text, std::wstring(mode) + L": the /LOG's last line");
        report.check(logged.ok.empty() && logged.failed.empty(), std::wstring(mode) + L": no step done",
                     std::to_wstring(logged.ok.size()) + L" ok, " + std::to_wstring(logged.failed.size()) + L" failed");
    }
    report.equal(installThroughDialog(report, f.dist, f.component, f.dir, name), text, L"dialog: the refusal");
    report.check(
        e2e::readBytes(kLog) == log0 && e2e::readBytes(kUninstaller) == uninstaller0 && !e2e::fileExists(f.dir),
        L"nothing changed: the uninstall log and the uninstaller byte for byte, no install directory");
    if (f.afterwards) f.afterwards(report, {});
    if (f.undo) f.undo();
    return report.exitCode();
}

// Takes one fault through its first phase: arrange it, read the plan, install with /S, install
// through the dialog, then repair. The order counts, since each run starts from the log and the
// files the previous one left, and the dialog's message is compared with the failures that /S
// logged.
int faulted(const Fault& f) {
    Report report;
    say(std::wstring(L"fault: ") + f.what);
    const std::wstring work = kWork + f.name + L"\\";
    // Has to exist before anything is written to it, as the saved log, the /LOG files and most of
    // the install directories lie inside it.
    CreateDirectoryW(work.c_str(), nullptr);
    if (f.arrange && !f.arrange(report)) return report.exitCode();
    if (!f.refusedFolder.empty()) return refused(report, f, work);
    const std::string log0 = e2e::readBytes(kLog);
    // The recovered phase runs in a new process and reads this copy to prove that no earlier
    // record was lost, so it must be saved before the first install.
    report.require(writeBytes(work + L"log0.bin", log0), L"keep the uninstall log as it was before the fault");
    const std::wstring name = L"Faults " + std::wstring(f.name);
    const std::wstring arguments = installArguments(f.component, f.dir, name);
    const auto [plan, expected] = readPlan(report, f.dist, f.component, f.dir, name);
    report.check(e2e::readBytes(kLog) == log0, L"/PLAN leaves the uninstall log alone");
    const bool complete = f.mustFail.empty();

    const std::wstring logPath = work + L"silent.log";
    DeleteFileW(logPath.c_str());
    const SetupRun run = runSetup(f.dist, L"/S " + arguments + L" \"/LOG=" + logPath + L"\"");
    report.equal(run.exitCode, !complete ? 3 : f.restart ? 3010 : 0, L"/S: exit code");
    e2e::checkQuiet(report, run, L"/S under the fault");
    const Logged logged = readLogged(logPath);
    // At least one failure is assumed, so a log that names none cannot pass by announcing "0
    // failed steps" when steps were bound to fail.
    const size_t failures = std::max<size_t>(logged.failed.size(), 1);
    report.equal(logged.result,
                 !complete   ? L"installed with " + std::to_wstring(failures) + L" failed steps (exit code 3)"
                 : f.restart ? std::wstring(L"installed; a restart completes it (exit code 3010)")
                             : std::wstring(L"installed, every step done (exit code 0)"),
                 L"/S: the /LOG's last line");
    checkFailures(report, f, logged);
    checkCopiesLogged(report, f.dist, logged);
    // What should be appended depends on what the log held before, so the expected bytes are
    // worked out from log0 here and from log1 after the dialog. Taking log0 both times would
    // expect records again that the first run had already written.
    checkUninstallLog(report, L"/S", log0, f.logFrozen ? std::string() : e2e::newRecordsOf(log0, expected.records));

    const std::string log1 = e2e::readBytes(kLog);
    const std::wstring text = installThroughDialog(report, f.dist, f.component, f.dir, name);
    // Just the beginning is compared for a restart, which leaves room for further text in the
    // message. The plain success message is compared whole.
    if (f.restart)
        report.check(text.starts_with(english() ? L"The installation is complete once the computer restarts"
                                                : L"重新启动计算机后安装完毕"),
                     L"dialog: the message says a restart completes the install", e2e::escaped(text));
    else if (complete)
        report.equal(text, successText(), L"dialog: the completion message");
    else
        checkFailureMessage(report, text, logged.failed, f.mayFailToo == L"write-manifest ");
    checkUninstallLog(report, L"dialog", log1, f.logFrozen ? std::string() : e2e::newRecordsOf(log1, expected.records));
    checkRepair(report, f, arguments, work, expected.records);
    // Must come before `undo`: the case of the held uninstaller checks the file while it is still
    // locked.
    if (f.afterwards) f.afterwards(report, logged);
    if (f.undo) f.undo();
    return report.exitCode();
}

// The fault is gone: the same install is complete, on top of what the faulted runs left.
int recovered(const Fault& f) {
    Report report;
    say(std::wstring(L"after the fault: ") + f.what);
    // Covers a faulted phase that ended early, before it reached its own call of `undo`.
    if (f.undo) f.undo();
    const std::wstring work = kWork + f.name + L"\\";
    const std::string log0 = e2e::readBytes(work + L"log0.bin");
    const std::string before = e2e::readBytes(kLog);
    // The log from before the fault has to be the beginning of the present one. Together with the
    // check after the install below, this follows the records from before the fault through to the
    // finished install.
    report.check(before.size() % kRecord == 0 && before.compare(0, log0.size(), log0) == 0,
                 L"the uninstall log kept every record it had before the fault");
    const std::wstring arguments = installArguments(f.component, f.dir, L"Faults " + std::wstring(f.name));
    const auto [plan, expected] =
        readPlan(report, f.recoverDist, f.component, f.dir, L"Faults " + std::wstring(f.name));
    const std::wstring logPath = work + L"recovered.log";
    DeleteFileW(logPath.c_str());
    const SetupRun run = runSetup(f.recoverDist, L"/S " + arguments + L" \"/LOG=" + logPath + L"\"");
    report.equal(run.exitCode, 0, L"a clean install: exit code");
    const Logged logged = readLogged(logPath);
    // One planned step may be absent from the ok list: with 20 planned steps, 19 logged ones pass
    // and 18 do not. A failed step is never tolerated.
    report.check(logged.failed.empty() && logged.ok.size() + 1 >= plan.steps.size(),
                 L"a clean install: every step done",
                 logged.failed.empty() ? logged.result : L"failed: " + logged.failed.front());
    checkUninstallLog(report, L"a clean install", before, e2e::newRecordsOf(before, expected.records));
    // The files are compared by content and not merely looked for, because the faulted runs may
    // have left truncated files under the right names.
    for (const std::wstring& folder : foldersOf(f.component, english())) {
        std::wstring why;
        const bool same = sameTree(f.recoverDist + folder, f.dir + L"\\" + folder, why);
        report.check(same, L"a clean install: " + folder + L" copied whole over what the fault left", why);
    }
    report.check(e2e::readBytes(kUninstaller) == e2e::readBytes(f.recoverDist + L"server\\uninstall.exe"),
                 L"a clean install: the distribution's uninstaller at the drive root");
    // A second opinion from the program itself: /VERIFY with the same arguments has to agree with
    // the comparisons made here.
    const SetupRun verify = runSetup(f.recoverDist, L"/VERIFY " + arguments);
    report.check(verify.exitCode == 0, L"a clean install: /VERIFY finds it as planned",
                 L"exit code " + std::to_wstring(verify.exitCode));
    return report.exitCode();
}

// --- killed: TerminateProcess in the middle of /S --------------------------------------------------------------

int scenarioKilled() {
    Report report;
    const std::wstring work = kWork + L"killed\\", dir = work + L"dir";
    CreateDirectoryW(work.c_str(), nullptr);
    // The first kill is judged by how few files have arrived in this directory. Files of an
    // earlier run would make an interrupted copy look complete.
    removeTree(dir);
    const std::wstring arguments = installArguments(L"dvr", dir, L"Faults killed");
    const std::vector<std::wstring> records = readPlan(report, kBig, L"dvr", dir, L"Faults killed").expected.records;

    // After the /LOG shows the first copy (the big .\driver is then being copied), and after it shows
    // the first record (shortcuts and records are then being written).
    struct KillPoint {
        const wchar_t* what;
        const wchar_t* logged;
        // Also selects the extra check for a kill inside the copy, which is made when this is 0.
        size_t leastRecords;  // appended by the time of the kill
    };
    // A record the log held before the run is logged "present", not appended: the kill waits for one appended.
    const KillPoint points[] = {{L"during the copy of .\\driver", L"\r\nok 2. ", 0},
                                {L"among the records", L". record ", 1}};
    // The directory is not cleared between the two kills, so the second run starts on top of what
    // the first one left, and the closing install on top of both.
    for (const KillPoint& point : points) {
        const std::wstring logPath = work + L"killed.log";
        DeleteFileW(logPath.c_str());
        const std::string before = e2e::readBytes(kLog);
        bool seen = false;
        const SetupRun run = runSetup(kBig, L"/S " + arguments + L" \"/LOG=" + logPath + L"\"", [&] {
            // Each line is wrapped in a line break and a space before the search. A pattern that
            // begins with a line break, like the one for step 2, then matches at the start of a
            // line alone, while ". record " may match further in. Lines logged as "present" are
            // skipped by the test for "ok ".
            for (const std::wstring& line : linesOf(L"\r\n" + fromUtf8(e2e::readBytes(logPath))))
                if (line.starts_with(L"ok ") && (L"\r\n" + line + L" ").find(point.logged) != std::wstring::npos)
                    return seen = true;
            return false;
        });
        const Logged logged = readLogged(logPath);
        const std::wstring what = std::wstring(L"killed ") + point.what;
        // All three are needed: the exit code of a run that was ended, the awaited line actually
        // seen, and no closing "installed" line. A run that finished too quickly to be caught
        // therefore fails instead of passing as a kill.
        report.check(
            run.exitCode == 99 && seen && !logged.result.starts_with(L"installed"),
            what + L": the setup program was ended before it finished",
            L"exit code " + std::to_wstring(run.exitCode) + L", last /LOG line " + e2e::escaped(logged.result));
        const std::string now = e2e::readBytes(kLog);
        // The guard avoids substr throwing if the log shrank; the check below then reports the
        // damage.
        const std::string appended = now.size() >= before.size() ? now.substr(before.size()) : std::string();
        const std::string planned = e2e::newRecordsOf(before, records);
        report.check(now.size() % kRecord == 0 && now.compare(0, before.size(), before) == 0,
                     what + L": the uninstall log is whole records, the earlier ones unchanged",
                     std::to_wstring(now.size()) + L" bytes");
        // Step 2 as the last logged line means that the next copy had begun and not ended. Fewer
        // files in the target than in the source confirms it from the disk.
        if (point.leastRecords == 0) {
            std::vector<std::wstring> arrived, all;
            listFiles(dir + L"\\driver\\bulk", L"", arrived);
            listFiles(kBig + L"driver\\bulk", L"", all);
            report.check(logged.result.starts_with(L"ok 2. ") && arrived.size() < all.size(),
                         what + L": the kill came inside the copy (" + std::to_wstring(arrived.size()) + L" of " +
                             std::to_wstring(all.size()) + L" files of driver\\bulk had arrived)",
                         L"last /LOG line " + e2e::escaped(logged.result));
        }
        // Records are appended in planned order, so a kill may leave any beginning of the sequence
        // and nothing else. If 1280 bytes were planned and 512 written, those 512 must equal the
        // first two planned records.
        report.check(appended.size() >= point.leastRecords * kRecord && appended.size() <= planned.size() &&
                         planned.compare(0, appended.size(), appended) == 0,
                     what + L": it holds the first " + std::to_wstring(appended.size() / kRecord) +
                         L" planned records, nothing else");
    }

    // Nothing is cleaned up before this install. It has to complete the cut copy and append just
    // the records that the killed runs did not get to.
    const std::string before = e2e::readBytes(kLog);
    const SetupRun run = runSetup(kBig, L"/S " + arguments);
    report.equal(run.exitCode, 0, L"the next install: exit code");
    checkUninstallLog(report, L"the next install", before, e2e::newRecordsOf(before, records));
    for (const std::wstring& folder : foldersOf(L"dvr", english())) {
        std::wstring why;
        report.check(sameTree(kBig + folder, dir + L"\\" + folder, why),
                     L"the next install: " + folder + L" copied whole over the cut copy", why);
    }
    return report.exitCode();
}

// --- repeat: every component again and again, through /S and the dialog -----------------------------------------

int scenarioRepeat() {
    Report report;
    CoInitialize(nullptr);
    // All components share one directory, so each install also meets the files and the manifest of
    // the ones before it.
    const std::wstring dir = kWork + L"repeat";
    struct Install {
        const wchar_t* component;
        bool dialog;
    };
    // Each component comes twice, once through /S and once through the dialog. The player starts
    // with the dialog and the other two with /S, so both ways are tried as the first install and
    // as the repeat.
    const Install sequence[] = {{L"dvr", false}, {L"player", true}, {L"cms", false},
                                {L"dvr", true},  {L"cms", true},    {L"player", false}};
    int n = 0;
    for (const Install& install : sequence) {
        const std::wstring what =
            std::to_wstring(++n) + L". " + install.component + (install.dialog ? L" (dialog)" : L" (/S)");
        const std::wstring name = L"Repeat " + std::wstring(install.component);
        const e2e::ExpectedInstall expected = readPlan(report, kDist, install.component, dir, name).expected;
        // Read anew for each round. On the second install of a component the records may already
        // be there, and the expected growth then shrinks accordingly.
        const std::string before = e2e::readBytes(kLog);
        if (install.dialog) {
            report.equal(installThroughDialog(report, kDist, install.component, dir, name), successText(),
                         what + L": the completion message");
        } else {
            report.equal(runSetup(kDist, L"/S " + installArguments(install.component, dir, name)).exitCode, 0,
                         what + L": exit code");
        }
        checkUninstallLog(report, what, before, e2e::newRecordsOf(before, expected.records));
        e2e::checkShortcuts(report, expected);
        // The DVR's configuration as the site set it after the first install: no later one, through the dialog
        // or /S, puts the distribution's sample back.
        const std::wstring settings = dir + L"\\server\\data\\qlx.ini";
        // Written once, after the first install, which is the dvr and so has created the folder.
        // From the second round on the file must still hold these bytes, also after the dvr is
        // installed again in the fourth.
        const std::string edited = "camera 4, the site's own settings\r\n";
        if (n == 1) report.require(writeBytes(settings, edited), L"the site edits " + settings);
        if (n > 1) report.check(e2e::readBytes(settings) == edited, what + L": the site's configuration kept");
    }
    CoUninitialize();
    return report.exitCode();
}

// --- hostile: what a standard user can put at the drive root before the administrator installs ---------------

// A run of /S that the fault must fail or refuse; its /LOG read back.
struct Hostile {
    SetupRun run;
    Logged logged;
};

Hostile runHostile(const std::wstring& dist, const std::wstring& component, const std::wstring& dir,
                   const std::wstring& what) {
    // `what` becomes part of a file name, so it has to be free of characters that a path does not
    // allow. The three planted logs share one name, which is why the file is deleted before each
    // run.
    const std::wstring logPath = kWork + L"hostile\\" + what + L".log";
    DeleteFileW(logPath.c_str());
    Hostile h;
    h.run = runSetup(dist, L"/S " + installArguments(component, dir, L"Hostile") + L" \"/LOG=" + logPath + L"\"");
    h.logged = readLogged(logPath);
    return h;
}

// Names left at the drive root by a replacement of the uninstaller that did not finish.
std::vector<std::wstring> stagedUninstallers() {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW(L"C:\\uninstall.exe.new*", &entry);
    // No match is reported as an invalid handle, and the empty list is then the good outcome. That
    // handle must not be passed to FindClose.
    if (find == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileW has already filled in the first entry, so it is taken before the next one is
    // asked for.
    do names.push_back(entry.cFileName);
    while (FindNextFileW(find, &entry));
    FindClose(find);
    return names;
}

// Wine keeps no security descriptor of its own, but it maps the DACL given at creation onto the Unix
// permissions and reads those back (measured, wine 8.0): what is created with the install's rights has no
// entry for Everyone, what is created without them (inheriting) has one.
bool everyoneMayAccess(const std::wstring& path) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // `dacl` will point into the memory of `descriptor`, so it may be used until the descriptor is
    // freed and is not freed by itself. If the rights cannot be read the answer is yes, so a check
    // that Everyone is left out cannot pass on a failed call.
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                              &descriptor) != ERROR_SUCCESS)
        return true;
    // A missing list and an empty one mean opposite things: without a DACL access is open to
    // everyone, while a DACL with no entries grants nothing and leaves this false.
    bool everyone = dacl == nullptr;  // no DACL: everyone may do anything
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyoneSid = nullptr;
    AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyoneSid);
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        // The SID lies inside the entry, starting at SidStart, so the address of that member is
        // what EqualSid needs. Just entries that allow access are looked at, and any right they
        // grant counts, reading included.
        if (GetAce(dacl, i, &ace) && static_cast<ACE_HEADER*>(ace)->AceType == ACCESS_ALLOWED_ACE_TYPE &&
            EqualSid(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart, everyoneSid))
            everyone = true;
    }
    FreeSid(everyoneSid);
    LocalFree(descriptor);
    return everyone;
}

// Callers pass the English and the Chinese phrase together, so the check needs no case for the
// language. One match is enough.
bool saysOneOf(const std::wstring& text, std::initializer_list<const wchar_t*> phrases) {
    for (const wchar_t* phrase : phrases)
        if (text.find(phrase) != std::wstring::npos) return true;
    return false;
}

int scenarioHostile() {
    Report report;
    const std::wstring work = kWork + L"hostile\\";
    // Makes the scenario repeatable, and makes sure that the install directory does not exist yet.
    // The check of its rights further down depends on the setup program creating it.
    removeTree(work);
    CreateDirectoryW(work.c_str(), nullptr);
    const std::wstring dir = work + L"dir";
    const std::wstring link =
        specialFolder(CSIDL_PROGRAMS) + (english() ? L"\\qlx\\uninstall.lnk" : L"\\qlx\\卸载.lnk");

    {  // A file where the install directory belongs: refused before anything changes.
        const std::wstring file = work + L"a file";
        writeBytes(file, "the user's");
        // Both files are saved because the refusal must come before either is touched. The same
        // log bytes are used again after the attempt through the dialog.
        const std::string log0 = e2e::readBytes(kLog), uninstaller0 = e2e::readBytes(kUninstaller);
        const Hostile h = runHostile(kDist, L"player", file, L"file");
        report.equal(h.run.exitCode, 2, L"a file as the install directory: exit code 2");
        report.check(saysOneOf(h.run.output, {L"is not a folder", L"不是文件夹"}) &&
                         h.run.output.find(file) != std::wstring::npos,
                     L"the refusal names the file and why", e2e::escaped(h.run.output));
        report.check(e2e::readBytes(file) == "the user's" && e2e::readBytes(kLog) == log0 &&
                         e2e::readBytes(kUninstaller) == uninstaller0,
                     L"a refused install changes nothing");
        const std::wstring text = installThroughDialog(report, kDist, L"player", file, L"Hostile");
        report.check(saysOneOf(text, {L"is not a folder", L"不是文件夹"}), L"dialog: the same refusal",
                     e2e::escaped(text));
        report.check(e2e::readBytes(kLog) == log0, L"dialog: the refused install changes nothing");
    }
    {  // The uninstaller is never absent while it is replaced (before: deleted at the start, copied at the end).
        writeBytes(kUninstaller, "an earlier uninstaller");
        bool absent = false;
        // The polling function is used as an observer: it answers false each time, so the program
        // is never ended, and it remembers if the file was once missing. It sees the moments at
        // which it is polled, and the large distribution makes the run longer and the looks more
        // numerous.
        const SetupRun run = runSetup(kBig, L"/S " + installArguments(L"dvr", dir, L"Hostile"), [&] {
            absent = absent || GetFileAttributesW(kUninstaller.c_str()) == INVALID_FILE_ATTRIBUTES;
            return false;
        });
        report.equal(run.exitCode, 0, L"a reinstall over an earlier uninstaller: exit code 0");
        report.check(!absent, L"C:\\uninstall.exe was there at every look during the install",
                     L"it was missing at some moment");
        report.check(e2e::readBytes(kUninstaller) == e2e::readBytes(kBig + L"server\\uninstall.exe"),
                     L"the new uninstaller took the earlier one's place");
        report.check(stagedUninstallers().empty(), L"nothing left beside it");
        // The rights given at creation, as far as wine shows them.
        const std::wstring own = work + L"made here";
        CreateDirectoryW(own.c_str(), nullptr);
        // The counterpart that gives the next two checks their meaning. If an ordinary folder did
        // not show Everyone either, their absence elsewhere would prove nothing.
        report.require(everyoneMayAccess(own), L"a folder made without rights of its own lets Everyone in");
        report.check(!everyoneMayAccess(dir), L"the install directory was created with rights that leave Everyone out");
        report.check(!everyoneMayAccess(kUninstaller), L"so was the new uninstaller");
    }
    {  // A log the setup creates itself gets rights of its own as well.
        const std::wstring kept = work + L"log kept aside";
        // With the log moved away, the install has to create one, so its rights can be examined.
        MoveFileW(kLog.c_str(), kept.c_str());
        const Hostile h = runHostile(kDist, L"player", dir, L"new-log");
        report.equal(h.run.exitCode, 0, L"a new uninstall log: exit code 0");
        report.check(e2e::fileExists(kLog) && !everyoneMayAccess(kLog),
                     L"the new uninstall log was created with rights that leave Everyone out");
        // MoveFileW does not replace an existing file, so the new log has to go before the old one
        // can return. The blocks below continue with the earlier records.
        DeleteFileW(kLog.c_str());
        MoveFileW(kept.c_str(), kLog.c_str());
    }
    {  // A folder where the uninstaller belongs: the copy and the uninstall shortcut fail, the folder stays.
        // A folder cannot be created under a name that a file holds, so the uninstaller goes
        // first. The shortcut is deleted as well, since one left by an earlier install would spoil
        // the check that none was written.
        DeleteFileW(kUninstaller.c_str());
        DeleteFileW(link.c_str());
        CreateDirectoryW(kUninstaller.c_str(), nullptr);
        writeBytes(kUninstaller + L"\\inside.txt", "the user's");
        const Hostile h = runHostile(kDist, L"player", dir, L"uninstaller-folder");
        report.equal(h.run.exitCode, 3, L"a folder at C:\\uninstall.exe: exit code 3");
        std::vector<std::wstring> expected = {
            L"copy-file " + kDist + L"server\\uninstall.exe to C:\\uninstall.exe overwriting", L"shortcut " + link};
        // The whole list is compared, so these two have to fail in this order and no other step
        // may. The copies, the other shortcuts and the records go ahead.
        report.check(h.logged.failed == expected, L"the /LOG names the copy and the uninstall shortcut as failed",
                     h.logged.failed.empty() ? L"none failed" : L"failed: " + h.logged.failed.front());
        report.check(e2e::readBytes(kUninstaller + L"\\inside.txt") == "the user's", L"the folder is left as it was");
        report.check(!e2e::fileExists(link), L"no shortcut to it was written");
        report.check(stagedUninstallers().empty(), L"nothing left beside it");
        // Has to go before the planted logs are tried: with the folder still there, the copy and
        // the shortcut would fail again and break the rule that record steps alone may fail.
        removeTree(kUninstaller);
    }
    // The log: records of the run, which a planted log must not receive.
    const std::string saved = e2e::readBytes(kLog);
    struct Planted {
        const wchar_t* what;
        std::function<bool()> plant;
        // Looks at the object that was planted and not just at the log's path; for the hard link
        // that is the other file.
        std::function<bool()> unchanged;
    };
    const std::wstring victim = work + L"win.ini";
    // The first line has 9 bytes and 247 semicolons follow, which makes exactly 256. The size test
    // for whole records would accept this file, so the link itself has to be the reason for
    // refusing it.
    const std::string ini = "[fonts]\r\n" + std::string(256 - 9, ';');  // whole records: only the link keeps them out
    // Two bytes after whole records leave a remainder of 2 when the size is divided by 256.
    const std::string misaligned = saved + "ab";
    const Planted planted[] = {
        {L"a log that is not whole records", [&] { return writeBytes(kLog, misaligned); },
         [&] { return e2e::readBytes(kLog) == misaligned; }},
        {L"a log that is a second name of another file",
         [&] {
             return writeBytes(victim, ini) && DeleteFileW(kLog.c_str()) &&
                    CreateHardLinkW(kLog.c_str(), victim.c_str(), nullptr);
         },
         [&] { return e2e::readBytes(victim) == ini; }},
        {L"a folder in the log's place",
         [&] { return DeleteFileW(kLog.c_str()) && CreateDirectoryW(kLog.c_str(), nullptr); },
         [&] { return qlx::test::isDirectory(kLog); }},
    };
    for (const Planted& p : planted) {
        // A case that could not be set up says nothing about the installer, so the remaining ones
        // are not tried either.
        if (!report.require(p.plant(), std::wstring(L"plant ") + p.what)) break;
        const Hostile h = runHostile(kDist, L"player", dir, L"log");
        report.equal(h.run.exitCode, 3, std::wstring(p.what) + L": exit code 3");
        // all_of is true for an empty list, so the list is first required to hold something.
        // Otherwise a run without any failure would pass.
        const bool onlyRecords =
            !h.logged.failed.empty() && std::all_of(h.logged.failed.begin(), h.logged.failed.end(),
                                                    [](const std::wstring& s) { return s.starts_with(L"record "); });
        // `ok` includes steps logged as present, so a record that the program claims to have found
        // in the planted log counts against it too.
        const size_t ok = std::count_if(h.logged.ok.begin(), h.logged.ok.end(),
                                        [](const std::wstring& s) { return s.starts_with(L"record "); });
        report.check(onlyRecords && ok == 0, std::wstring(p.what) + L": every record step fails, nothing else",
                     std::to_wstring(h.logged.failed.size()) + L" failed, " + std::to_wstring(ok) + L" records ok");
        report.check(p.unchanged(), std::wstring(p.what) + L": left as it was");
        // One of the two calls fits what was planted and the other fails without effect. For the
        // hard link, deleting removes just the second name. Writing the saved bytes without that
        // would go through the link into the other file.
        RemoveDirectoryW(kLog.c_str());
        DeleteFileW(kLog.c_str());
        writeBytes(kLog, saved);
    }
    return report.exitCode();
}

// --- links: junctions and symbolic links made by fault.sh below wine ---------------------------------------------

int scenarioLinks(const std::wstring& phase) {
    Report report;
    const std::wstring work = kWork + L"links\\";
    const std::wstring elsewhere = work + L"elsewhere", other = work + L"other";
    struct Linked {
        const wchar_t* what;
        // `dir` is what the installer is given and `link` is the path that its refusal must name.
        // They are the same in the first case; in the others the link lies further down.
        std::wstring dir, link;
    } const cases[] = {
        {L"the install directory is a link", work + L"dir", work + L"dir"},
        {L"the component folder is a link", work + L"comp", work + L"comp\\PLAY"},
        {L"a link inside the component folder", work + L"deep", work + L"deep\\PLAY\\skins"},
        {L"a link two levels inside the component folder", work + L"deeper", work + L"deeper\\PLAY\\skins\\blue"},
    };
    const auto filesIn = [](const std::wstring& folder) {
        std::vector<std::wstring> files;
        listFiles(folder, L"", files);
        return files;
    };
    if (phase == L"faulted") {
        // The later checks look for keep.txt alone, so the starting state has to be confirmed
        // before the first install.
        for (const std::wstring& target : {elsewhere, other})
            report.require(filesIn(target) == std::vector<std::wstring>{L"\\keep.txt"},
                           L"fault.sh left " + target + L" holding keep.txt alone");
        // Without this attribute the program would have no mark by which to recognise the links,
        // so it is checked before the refusals are judged.
        report.check((GetFileAttributesW((work + L"dir").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) != 0,
                     L"wine reports the linked folder as a reparse point");
        const std::string log0 = e2e::readBytes(kLog);
        for (const Linked& c : cases) {
            const SetupRun run = runSetup(kDist, L"/S " + installArguments(L"player", c.dir, L"Links"));
            report.equal(run.exitCode, 2, std::wstring(c.what) + L": exit code 2");
            // The output has to begin with the path of the link itself, followed by a space.
            // Naming the install directory instead, when the link lies below it, does not pass.
            report.check(saysOneOf(run.output, {L"is a link", L"链接"}) && run.output.starts_with(c.link + L" "),
                         std::wstring(c.what) + L": the refusal names the link and why", e2e::escaped(run.output));
        }
        // Looked at once after all four attempts, since no file may have been added by any of
        // them.
        report.check(filesIn(elsewhere) == std::vector<std::wstring>{L"\\keep.txt"} &&
                         filesIn(other) == std::vector<std::wstring>{L"\\keep.txt"},
                     L"nothing was written through a link");
        report.check(e2e::readBytes(kLog) == log0, L"the uninstall log is unchanged");
        const std::wstring text = installThroughDialog(report, kDist, L"player", cases[1].dir, L"Links");
        report.check(saysOneOf(text, {L"is a link", L"链接"}), L"dialog: the same refusal", e2e::escaped(text));
        report.check(filesIn(other) == std::vector<std::wstring>{L"\\keep.txt"}, L"dialog: nothing written through it");
        return report.exitCode();
    }
    // The links are gone: the same installs go ahead.
    for (const Linked& c : cases) {
        // Reached for any phase other than "faulted". The directories and names are the ones
        // refused before, so the links alone make the difference.
        const SetupRun run = runSetup(kDist, L"/S " + installArguments(L"player", c.dir, L"Links"));
        report.equal(run.exitCode, 0, std::wstring(c.what) + L", removed: exit code 0");
        std::wstring why;
        report.check(sameTree(kDist + L"PLAY", c.dir + L"\\PLAY", why), std::wstring(c.what) + L", removed: PLAY whole",
                     why);
    }
    return report.exitCode();
}

// The Unix path of a special folder, for fault.sh to act on below wine.
int printUnixPath(const std::wstring& which) {
    // The word "programs" stands for the Start menu's Programs folder; anything else is taken as a
    // Windows path and translated as it is.
    const std::wstring path = which == L"programs" ? specialFolder(CSIDL_PROGRAMS) : which;
    using UnixName = char*(CDECL*)(const wchar_t*);
    // This function is exported by Wine's kernel32 and not by the one in Windows, so it is looked
    // up at run time. Linking to it directly would keep the driver from starting on Windows. When
    // it is absent, the exit code is 1 and nothing is printed.
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    char* name = unixName ? unixName(path.c_str()) : nullptr;
    if (!name) return 1;
    DWORD written = 0;
    // The bytes are written as they are, with no line end and no change of encoding, so the
    // calling script gets exactly the path.
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), name, static_cast<DWORD>(strlen(name)), &written, nullptr);
    // Wine allocates the name on the process heap and leaves it to the caller to free.
    HeapFree(GetProcessHeap(), 0, name);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // The scenarios create folders one level below this one, and CreateDirectoryW makes a single
    // level at a time, so this has to come first. If the folder exists already, the call fails
    // without effect.
    CreateDirectoryW(kWork.c_str(), nullptr);
    const std::wstring scenario = argc > 1 ? argv[1] : L"", phase = argc > 2 ? argv[2] : L"";
    // Handled before the first line is printed, because its output is read by a script and may
    // contain nothing but the path.
    if (scenario == L"unix-path") return printUnixPath(phase);
    say(L"scenario " + scenario + L" " + phase + L", system default language " +
        std::to_wstring(GetSystemDefaultLangID()));
    if (scenario == L"killed") return scenarioKilled();
    if (scenario == L"repeat") return scenarioRepeat();
    if (scenario == L"hostile") return scenarioHostile();
    if (scenario == L"links") return scenarioLinks(phase);
    // Reached when no scenario name matched, so the first argument must be the name of a fault.
    const std::vector<Fault> all = faults();
    // A known fault with a phase other than the two falls through to the usage line and ends with
    // 2, just as an unknown name does.
    if (const Fault* f = findFault(all, scenario)) {
        if (phase == L"faulted") return faulted(*f);
        if (phase == L"recovered") return recovered(*f);
    }
    say(L"usage: qlx_faults_driver <fault> faulted|recovered | killed | repeat | hostile | unix-path programs");
    return 2;
}
