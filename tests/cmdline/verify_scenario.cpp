// verify: install each component, damage the machine, and check that /VERIFY names exactly the damage
// and changes nothing, that /REPAIR mends exactly it and appends only the records taken out, and that
// /VERIFY then finds the machine as planned. What is expected comes from the component tables.
#include "tests/cmdline/verify_scenario.h"

#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <map>
#include <set>

#include "tests/e2e/driver/expected.h"
#include "tests/e2e/driver/files.h"
#include "tests/e2e/driver/session.h"
#include "tests/e2e/driver/setup_run.h"
#include "tests/win32/temp_folder.h"

namespace e2e {
namespace {

const std::wstring kVerifySetup = L"C:\\Verify Setup\\";  // the sample distribution with bigger folders (stage.sh)
const std::wstring kExe = L"QLX_DVR_SETUP.exe";
// Ends in a backslash like kVerifySetup, because folder and file names are appended to both
// without a separator.
const std::wstring kOut = L"C:\\qlx-cmdline\\";
const std::wstring kLog = L"C:\\qlxunistall.config";
const std::wstring kUninstaller = L"C:\\uninstall.exe";
constexpr size_t kChanged = 150000;  // the changed byte of verify-b.dll lies beyond the first 64 KB read

// Fixes the distribution, the program and the output folder for the ordinary runs. The runs away
// from the distribution call runSetup themselves, with another folder.
SetupRun run(const std::wstring& arguments) { return runSetup(kVerifySetup, kExe, arguments, kOut); }

// The parameter is unsigned so that a byte of 0x80 or more is not sign-extended in the call: 0xDA
// gives "0xDA", always two digits, which fits the buffer with its terminator.
std::wstring hex2(unsigned char value) {
    wchar_t text[8];
    swprintf(text, 8, L"0x%02X", value);
    return text;
}

// The steps an output or log names as not ok ("missing <step>", "differs <step>", numbers left out), each
// with the set of finding lines below it.
using Verdicts = std::map<std::wstring, std::set<std::wstring>>;

// Reduces an output to what can be compared with the planned damage. "missing 4. record X" has its
// first space at 7 and ". " at 9, so the key is "missing" plus the text from 11 on: "missing
// record X". With a lead such as "found ", lines without it are ignored and it is cut off first,
// so the finding lines below a step must carry it too.
Verdicts notOkIn(const std::wstring& text, const std::wstring& lead = L"") {
    Verdicts verdicts;
    std::wstring current;
    for (std::wstring line : linesOf(text)) {
        if (!line.starts_with(lead)) continue;
        line = line.substr(lead.size());
        // Four blanks mark a finding of the step above. Below a step that is not listed as missing
        // or differing, current is empty and the finding is dropped.
        if (line.starts_with(L"    ")) {
            if (!current.empty()) verdicts[current].insert(line.substr(4));
            continue;
        }
        // Cleared on each line that is not a finding, so that findings below an ok step are not
        // added to the last step that was not ok.
        current.clear();
        const size_t dot = line.find(L". ");
        // Indexing the map enters the step with an empty set, so a step named without any finding
        // still counts as not ok and still breaks a comparison with the expected verdicts.
        if ((line.starts_with(L"missing ") || line.starts_with(L"differs ")) && dot != std::wstring::npos)
            verdicts[current = line.substr(0, line.find(L' ')) + L" " + line.substr(dot + 2)];
    }
    return verdicts;
}

// Lays the verdicts out for a failed check's message. An empty map gives " (none)", so the message
// never ends in a blank where the steps should be.
std::wstring shown(const Verdicts& verdicts) {
    std::wstring text;
    for (const auto& [step, findings] : verdicts) {
        text += L"\n        " + escaped(step);
        for (const std::wstring& f : findings) text += L"\n            " + escaped(f);
    }
    return text.empty() ? L" (none)" : text;
}

// Each comparison adds 0 or 1, so this counts lines that begin with the text, not occurrences
// inside a line.
size_t linesStarting(const std::wstring& text, const std::wstring& start) {
    size_t n = 0;
    for (const std::wstring& line : linesOf(text)) n += line.starts_with(start);
    return n;
}

// Everything the install made, byte for byte: the copied folders, the link files, the uninstaller, the log.
std::map<std::wstring, std::string> machine(const std::wstring& dir, const ExpectedInstall& expected) {
    std::map<std::wstring, std::string> state;
    for (const std::wstring& folder : expected.folders) {
        std::vector<std::wstring> files;
        listFiles(dir + L"\\" + folder, L"", files);
        for (const std::wstring& f : files) state[dir + L"\\" + folder + f] = readBytes(dir + L"\\" + folder + f);
    }
    // An absent link or uninstaller gets an entry of its own, so a snapshot taken after the damage
    // also shows when a later run creates one of them.
    for (const ExpectedShortcut& s : expected.shortcuts)
        state[s.linkPath] = fileExists(s.linkPath) ? readBytes(s.linkPath) : "(none)";
    state[kUninstaller] = fileExists(kUninstaller) ? readBytes(kUninstaller) : "(none)";
    state[kLog] = readBytes(kLog);
    return state;
}

// Points an existing link elsewhere. The link is loaded before its target is set, so its
// description, working directory and other fields stay, and the target is the one finding expected
// for it. COM must already be initialized on this thread; scenarioVerify does that.
bool setLinkTarget(const std::wstring& link, const std::wstring& target) {
    IShellLinkW* shell = nullptr;
    IPersistFile* file = nullptr;
    bool saved = SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                            reinterpret_cast<void**>(&shell))) &&
                 SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
                 SUCCEEDED(file->Load(link.c_str(), STGM_READWRITE)) && SUCCEEDED(shell->SetPath(target.c_str())) &&
                 SUCCEEDED(file->Save(link.c_str(), TRUE));
    // The chain above stops at the first failure, which can leave either pointer null; whatever
    // was obtained is released in both cases.
    if (file) file->Release();
    if (shell) shell->Release();
    return saved;
}

// The parts build on each other's state: install, damage, repair, the site's edit, the program
// away from its distribution, the second name. Moving one changes what the next finds; the edited
// site.ini, for example, is still in place during the runs without the distribution.
void verifyComponent(Report& report, const ComponentTexts& component, bool english) {
    const std::wstring c = component.name;
    const std::wstring dir = kOut + L"verify " + c, name = L"Verify " + c;
    const ExpectedInstall expected = expectedInstall(component, placesFor(dir, name, english));
    const std::wstring arguments = installArguments(c, dir, name);
    // Only the component's folder is cleared. The uninstall log is shared by the components and is
    // not reset here, which is why later checks measure it against a copy read during this run
    // instead of against a fixed content.
    qlx::test::removeTree(dir);
    report.require(run(L"/S " + arguments).exitCode == 0, c + L": installed with /S");
    // The version of res/setup.rc's FILEVERSION, read from the setup program's own resource.
    report.check(readBytes(dir + L"\\qlx-" + c + L".manifest").find("\nsetup\t1.0.0.1\n") != std::string::npos,
                 c + L": the manifest names the setup program's version");
    const SetupRun clean = run(L"/VERIFY " + arguments);
    report.equal(clean.exitCode, 0, c + L": /VERIFY of the fresh install exits 0");
    // An empty output would also yield no verdicts, so the closing result line is required as
    // well.
    report.check(notOkIn(clean.output).empty() && clean.output.ends_with(L"\r\ninstalled as planned (exit code 0)\r\n"),
                 c + L": every step ok", shown(notOkIn(clean.output)));

    // The damage, and what each piece of it must be called.
    const std::wstring folder = expected.folders.front(), copy = dir + L"\\" + folder;
    const std::wstring source = kVerifySetup + folder;
    // expectedInstall adds shortcuts in pairs, Start menu first and desktop second, so these two
    // are the same shortcut in its two places: one gets a wrong target, the other is deleted.
    const ExpectedShortcut& menuLink = expected.shortcuts[0];
    const ExpectedShortcut& desktopLink = expected.shortcuts[1];
    // The first and the last record occur once each in every component's plan. Others may not:
    // dvr's plan holds its server folder twice.
    const std::wstring menuRecord = expected.records.front(), lastRecord = expected.records.back();
    const std::string changed = readBytes(copy + L"\\verify-b.dll");
    // Guards the damage below: the changed byte must exist at index kChanged, and cutting
    // verify-c.exe to 1000 bytes must really shorten it.
    report.require(changed.size() > kChanged && readBytes(copy + L"\\sub\\verify-c.exe").size() > 1000,
                   c + L": the component's folder holds the staged files");
    std::string bytes = changed;
    // XOR with a nonzero value always changes the byte and leaves the file's size alone, so only a
    // comparison of the content can find this damage.
    bytes[kChanged] = static_cast<char>(bytes[kChanged] ^ 0x5A);
    const std::string log = readBytes(kLog);
    // Hits six steps of the plan: the folder copy in three ways (a file gone, one cut short, one
    // altered), the uninstaller, two shortcuts and two records. The expected verdicts below must
    // be kept in step with this list.
    report.require(
        DeleteFileW((copy + L"\\verify-a.bin").c_str()) &&
            writeBytes(copy + L"\\sub\\verify-c.exe", readBytes(source + L"\\sub\\verify-c.exe").substr(0, 1000)) &&
            writeBytes(copy + L"\\verify-b.dll", bytes) && setLinkTarget(menuLink.linkPath, L"C:\\elsewhere.exe") &&
            DeleteFileW(desktopLink.linkPath.c_str()) && DeleteFileW(kUninstaller.c_str()) &&
            writeBytes(kLog, withoutRecords(log, {menuRecord, lastRecord})),
        c + L": damage the machine");
    // The base for the later log checks. A repair appends, so the mended log is this text plus the
    // two records at its end, not the original log with its original order.
    const std::string damagedLog = readBytes(kLog);
    // The step's text without its number, used both for the expected damage and for the expected
    // repair. The uninstaller comes from the server folder whichever component is installed.
    const std::wstring copyFile =
        L"copy-file " + kVerifySetup + L"server\\uninstall.exe to C:\\uninstall.exe overwriting";
    // A step counts as differs when something of it is there but wrong, and as missing when its
    // whole object is gone. The three faults of the folder copy therefore share one key, and being
    // a set they may be printed in any order.
    const Verdicts damage{
        {L"differs copy-folder .\\" + folder + L" into " + dir,
         {L"file missing: " + copy + L"\\verify-a.bin",
          copy + L"\\sub\\verify-c.exe: size 1000, planned " +
              std::to_wstring(readBytes(source + L"\\sub\\verify-c.exe").size()),
          copy + L"\\verify-b.dll: content " + hex2(static_cast<unsigned char>(bytes[kChanged])) + L" at byte " +
              std::to_wstring(kChanged) + L", planned " + hex2(static_cast<unsigned char>(changed[kChanged]))}},
        {L"missing " + copyFile, {L"file missing: C:\\uninstall.exe"}},
        {L"differs shortcut " + menuLink.linkPath,
         {menuLink.linkPath + L": target C:\\elsewhere.exe, planned " + menuLink.target}},
        {L"missing shortcut " + desktopLink.linkPath, {L"file missing: " + desktopLink.linkPath}},
        {L"missing record " + menuRecord, {L"record missing: " + menuRecord}},
        {L"missing record " + lastRecord, {L"record missing: " + lastRecord}},
    };
    // The directory, the copies, the Start-menu folder, the uninstaller, the records, the shortcuts, the setup
    // program's copy, the entry, the manifest.
    const size_t listed = 1 + expected.folders.size() + 2 + expected.records.size() + expected.shortcuts.size() + 3;

    // Taken after the damage, so that it shows whether the two /VERIFY runs below leave the
    // damaged state as it is.
    const auto before = machine(dir, expected);
    const SetupRun found = run(L"/VERIFY " + arguments);
    report.equal(found.exitCode, 4, c + L": /VERIFY of the damaged machine exits 4");
    checkQuiet(report, found, c + L": /VERIFY");
    const Verdicts named = notOkIn(found.output);
    // Equality works both ways: a damage left out fails the check, and so does a finding too many.
    report.check(named == damage, c + L": /VERIFY names exactly the damage, with what differs",
                 L"named:" + shown(named) + L"\n      expected:" + shown(damage));
    // For cms the plan lists 1 + 1 + 2 + 3 + 3 + 3 = 13 steps. Six are damaged, and the log adds
    // an ok line of its own, so 8 lines are expected; for dvr it is 23 - 6 + 1 = 18. A step added
    // to the product's plan must be added to listed too.
    report.equal(static_cast<long long>(linesStarting(found.output, L"ok ")),
                 static_cast<long long>(listed - damage.size() + 1), c + L": every other step ok, and the log");
    const SetupRun json = run(L"/VERIFY=json " + arguments);
    report.check(json.exitCode == 4 && json.output.starts_with(L"{\n  \"schema\": \"qlx-verify/2\"") &&
                     json.output.find(L"\"asPlanned\": false") != std::wstring::npos,
                 c + L": /VERIFY=json prints the schema's document", escaped(json.output.substr(0, 200)));
    // Compared only after the JSON run, so this one check covers both forms of /VERIFY.
    report.check(machine(dir, expected) == before, c + L": /VERIFY changed nothing on disk");

    const std::wstring logFile = kOut + L"repair-" + c + L".log";
    // A /LOG file is appended to, as scenarioExamples relies on, so one left by an earlier run
    // would mix its steps into the sets read below.
    DeleteFileW(logFile.c_str());
    const SetupRun repaired = run(L"/REPAIR " + arguments + L" \"/LOG=" + logFile + L"\"");
    report.equal(repaired.exitCode, 0, c + L": /REPAIR exits 0");
    checkQuiet(report, repaired, c + L": /REPAIR");
    const std::wstring logged = fromUtf8(readBytes(logFile));
    // Collects the steps the repair carried out. The log's "found " and "still " lines also hold
    // numbered steps but only report a state, so they are skipped. The first word is kept, so a
    // step logged with anything but ok makes the sets differ.
    std::set<std::wstring> redone;
    for (const std::wstring& line : linesOf(logged)) {
        const size_t dot = line.find(L". ");
        if (dot != std::wstring::npos && !line.starts_with(L"found ") && !line.starts_with(L"still "))
            redone.insert(line.substr(0, line.find(L' ')) + L" " + line.substr(dot + 2));
    }
    // The six damaged steps and one more: the manifest was not damaged, yet a repair that changed
    // something is expected to write it again.
    const std::set<std::wstring> expectedRedone{L"ok copy-folder .\\" + folder + L" into " + dir,
                                                L"ok " + copyFile,
                                                L"ok shortcut " + menuLink.linkPath,
                                                L"ok shortcut " + desktopLink.linkPath,
                                                L"ok record " + menuRecord,
                                                L"ok record " + lastRecord,
                                                L"ok write-manifest " + dir + L"\\qlx-" + c + L".manifest"};
    std::wstring redoneText;
    for (const std::wstring& line : redone) redoneText += L"\n        " + escaped(line);
    report.check(redone == expectedRedone, c + L": /REPAIR did exactly the steps that were not ok", redoneText);
    // Reads the same log again through its "found " lines, which must name what /VERIFY named
    // before the repair.
    report.check(notOkIn(logged, L"found ") == damage, c + L": its /LOG names what it found",
                 shown(notOkIn(logged, L"found ")));
    report.check(linesOf(logged).back() == L"repaired, every step as planned (exit code 0)",
                 c + L": its /LOG ends with the result", escaped(linesOf(logged).back()));
    report.check(repaired.output.find(L"repaired, every step as planned (exit code 0)") != std::wstring::npos,
                 c + L": its output says so");

    // Mended: the files the distribution's again, the links as planned, the records back once each.
    for (const wchar_t* file : {L"\\verify-a.bin", L"\\sub\\verify-c.exe", L"\\verify-b.dll"})
        report.check(fileExists(copy + file) && readBytes(copy + file) == readBytes(source + file),
                     c + L": " + folder + file + L" is the distribution's again");
    // All the fields are compared and not just the target, because the desktop link was deleted
    // and the repair had to build it from nothing.
    for (const ExpectedShortcut* s : {&menuLink, &desktopLink}) {
        const LinkFields link = readLink(s->linkPath);
        report.check(link.loaded && link.target == s->target &&
                         link.workingDirectory == s->workingDirectory.value_or(L"") &&
                         link.description == s->description && link.showCommand == 1 && link.hotkey == 0x027B,
                     c + L": " + s->linkPath + L" as planned again", escaped(link.target));
    }
    report.check(readBytes(kUninstaller) == readBytes(kVerifySetup + L"server\\uninstall.exe"),
                 c + L": the distribution's uninstaller is back");
    // The exact text is compared, so a record appended twice, a record that was never missing or
    // the two in another order would fail here.
    report.check(readBytes(kLog) == damagedLog + recordsOf({menuRecord, lastRecord}),
                 c + L": the log grew by the two records taken out, once each",
                 L"grew by " +
                     std::to_wstring(static_cast<long long>(readBytes(kLog).size()) -
                                     static_cast<long long>(damagedLog.size())) +
                     L" bytes");
    const SetupRun after = run(L"/VERIFY " + arguments);
    report.equal(after.exitCode, 0, c + L": /VERIFY after the repair exits 0");
    report.check(notOkIn(after.output).empty(), c + L": every step ok again", shown(notOkIn(after.output)));
    const SetupRun again = run(L"/REPAIR " + arguments);
    // The unchanged log matters as much as the exit code: a repair that appended its records on
    // every run would let the log grow each time a job runs it.
    report.check(again.exitCode == 0 && readBytes(kLog) == damagedLog + recordsOf({menuRecord, lastRecord}) &&
                     again.output.find(L"nothing to repair") != std::wstring::npos,
                 c + L": a second /REPAIR does nothing and appends nothing", escaped(again.output));

    // The site edits its configuration: installed as planned still, and neither a repair nor a reinstall
    // puts the distribution's sample back.
    const std::wstring settings = copy + L"\\sub\\site.ini";
    const std::string edited = "camera=4\r\npassword=site's own\r\n";
    // The file must first equal the distribution's, so that the edit is its only difference and
    // the following runs judge nothing else.
    report.require(readBytes(settings) == readBytes(source + L"\\sub\\site.ini") && writeBytes(settings, edited),
                   c + L": edit " + settings + L" on the machine");
    // The counterpart to verify-b.dll: there changed content was damage with exit code 4, here it
    // is listed as kept and the exit code stays 0.
    const SetupRun kept = run(L"/VERIFY " + arguments);
    report.equal(kept.exitCode, 0, c + L": /VERIFY with the site's configuration exits 0");
    report.check(
        kept.output.find(settings + L": kept, changed on this machine since its install") != std::wstring::npos,
        c + L": /VERIFY lists it as kept", escaped(kept.output.substr(0, 600)));
    // Each mode ends in a blank because the arguments are joined straight onto it; the messages
    // use that blank too.
    for (const wchar_t* mode : {L"/REPAIR ", L"/S "}) {
        const SetupRun done = run(mode + arguments);
        report.equal(done.exitCode, 0, c + L": " + mode + L"exits 0");
        report.check(readBytes(settings) == edited, c + L": " + mode + L"keeps the site's configuration");
    }

    // Detection where the distribution is out of reach: the same exe from a folder without it reads the manifest.
    const std::wstring away = kOut + L"away " + c + L"\\";
    // The result is not checked, since the folder may be left from an earlier run. If it could not
    // be made, the required copy below fails.
    CreateDirectoryW(away.c_str(), nullptr);
    report.require(CopyFileW((kVerifySetup + kExe).c_str(), (away + kExe).c_str(), FALSE) != FALSE,
                   c + L": the setup program alone in " + away);
    // Only the program's folder changes; the arguments still name the installed folder. The site's
    // edited configuration is still there, so exit code 0 also shows that it is accepted without
    // the distribution at hand.
    const SetupRun alone = runSetup(away, kExe, L"/VERIFY " + arguments, kOut);
    report.equal(alone.exitCode, 0, c + L": /VERIFY without the distribution exits 0");
    report.check(alone.output.find(copy + L": checked against the install manifest") != std::wstring::npos,
                 c + L": and says it checked against the install manifest", escaped(alone.output.substr(0, 600)));
    const std::wstring program = copy + L"\\verify-b.dll";
    const std::string installedProgram = readBytes(program);
    // Cut to 100 bytes. Without the distribution's file there are no planned bytes to compare
    // with, so the finding expected below names a sha256 and not a differing byte.
    report.require(writeBytes(program, installedProgram.substr(0, 100)), c + L": cut " + program);
    const SetupRun cut = runSetup(away, kExe, L"/VERIFY " + arguments, kOut);
    report.equal(cut.exitCode, 4, c + L": /VERIFY without the distribution finds the cut program");
    report.check(cut.output.find(program + L": sha256 ") != std::wstring::npos, c + L": and names it",
                 escaped(cut.output.substr(0, 600)));

    // A second name of another file where an installed file was: the repair replaces the name, never writes
    // through it.
    const std::wstring victim = kOut + L"victim " + c + L".txt";
    // After this both names lead to the same data. A repair that opened the installed path and
    // wrote into it would overwrite the victim too; one that replaces the name leaves the victim's
    // content alone. The two reads after the repair tell these cases apart.
    report.require(writeBytes(victim, "another file, not the install's") && DeleteFileW(program.c_str()) &&
                       CreateHardLinkW(program.c_str(), victim.c_str(), nullptr),
                   c + L": " + program + L" a second name of " + victim);
    report.equal(run(L"/REPAIR " + arguments).exitCode, 0, c + L": /REPAIR over the second name exits 0");
    report.check(readBytes(victim) == "another file, not the install's", c + L": the other file is untouched");
    report.check(readBytes(program) == readBytes(source + L"\\verify-b.dll"),
                 c + L": the program is the distribution's again, a file of its own");
}

// A batch of C:\qlx-cmdline\ run by the system's cmd.exe without a console, as a task or a service runs
// it, its output captured, and every window of a setup program it starts noted (wine's start.exe, a
// console program of its own there, opens a console window for itself). Each run's output file is a new one,
// in case a program the batch started still holds the last one while wine ends it.
SetupRun runBatch(const std::wstring& name) {
    static int runs = 0;
    const std::wstring work = kOut + L"batch-" + std::to_wstring(++runs) + L"\\";
    CreateDirectoryW(work.c_str(), nullptr);
    wchar_t system[MAX_PATH] = {};
    // The system directory comes without a closing backslash, so one is added when it is handed
    // over as the program's folder.
    GetSystemDirectoryW(system, MAX_PATH);
    SetupRunOptions options;
    options.noConsole = options.watchSetups = true;
    return runSetup(std::wstring(system) + L"\\", L"cmd.exe", L"/c \"" + kOut + name + L"\"", work, options);
}

// Strips line ends and blanks from the end only, so that a batch's printed line can be compared
// exactly and an output of nothing but line ends counts as empty.
std::wstring trimmed(std::wstring text) {
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
    return text;
}

}  // namespace

// The README's batches: the remediation job remediates only when its detection says so, and the
// configuration manager's detection prints "installed" only when /VERIFY exits 0.
int scenarioExamples() {
    // The checks follow one machine through its states: nothing installed, installed by the
    // remediation, one program deleted, mended, and at last without a distribution. The counts of
    // remediations and logged repairs run on through all of them, so the order of the calls
    // matters.
    Report report;
    const std::wstring dir = L"C:\\qlxdvr";
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring repairLog = std::wstring(windows) + L"\\Logs\\qlx-repair.log";
    // repairsLogged counts over the whole file, so repairs of an earlier run have to go first.
    DeleteFileW(repairLog.c_str());
    qlx::test::removeTree(dir);
    SetEnvironmentVariableW(L"QLX_DIST", L"C:\\QLX Setup");
    size_t remediations = 0;
    // Run as the README shows them, without a console: no program they start may show a window.
    const auto batch = [&](const std::wstring& name, const std::wstring& when) {
        const SetupRun run = runBatch(name);
        checkQuiet(report, run, when + L": " + name);
        return run;
    };
    // The job: the detection, and the remediation only when the detection exits 1.
    const auto job = [&](const std::wstring& when, DWORD detected) {
        // What follows depends on the exit code the detection really gave, not on the expected
        // one. Exit 0 ends the job without a remediation; anything else counts one, runs it and
        // expects the next detection to exit 0.
        const SetupRun detection = batch(L"qlx-detect.cmd", when);
        report.equal(detection.exitCode, detected, when + L": qlx-detect.cmd exits " + std::to_wstring(detected));
        if (detection.exitCode == 0) return;
        ++remediations;
        report.equal(batch(L"qlx-remediate.cmd", when).exitCode, 0, when + L": qlx-remediate.cmd exits 0");
        report.equal(batch(L"qlx-detect.cmd", when + L", then").exitCode, 0, when + L": then qlx-detect.cmd exits 0");
    };
    const auto repairsLogged = [&] {
        size_t n = 0;
        for (const std::wstring& line : linesOf(fromUtf8(readBytes(repairLog)))) n += line.starts_with(L"repair dvr ");
        return n;
    };
    const auto installedScript = [&](const std::wstring& when, const std::wstring& output) {
        const SetupRun run = batch(L"qlx-installed.cmd", when);
        report.equal(run.exitCode, 0, when + L": qlx-installed.cmd exits 0");
        // The exit code is 0 in both cases, so the answer lies in the output alone: "installed",
        // or nothing at all.
        if (!report.equal(
                trimmed(run.output), output,
                when + L": qlx-installed.cmd prints " + (output.empty() ? L"nothing" : L"\"" + output + L"\""))) {
            // Reached only after a mismatch. These two runs check nothing; they print what /VERIFY
            // and a second try of the batch say, to help explain the failure.
            const SetupRun verify = runSetup(L"C:\\QLX Setup\\", kExe, L"/VERIFY /COMPONENT=dvr", kOut);
            say(L"      /VERIFY now exits " + std::to_wstring(verify.exitCode) + shown(notOkIn(verify.output)));
            const SetupRun again = runBatch(L"qlx-installed.cmd");
            say(L"      the batch again: " + std::to_wstring(again.exitCode) + L" " + escaped(again.output));
        }
    };

    installedScript(L"nothing installed", L"");
    job(L"nothing installed", 1);
    report.check(fileExists(dir + L"\\server\\qlxserver.exe") && fileExists(kUninstaller),
                 L"the remediation installed the DVR system");
    installedScript(L"after the remediation", L"installed");
    // The detection is expected to exit 0, so the job stops there, and the counts below must still
    // be one.
    job(L"installed", 0);
    report.equal(static_cast<long long>(remediations), 1, L"one remediation so far");
    report.equal(static_cast<long long>(repairsLogged()), 1, L"its /LOG holds the one repair");

    report.require(DeleteFileW((dir + L"\\server\\dvr_init.exe").c_str()), L"delete an installed program");
    installedScript(L"a program missing", L"");
    job(L"a program missing", 1);
    report.check(readBytes(dir + L"\\server\\dvr_init.exe") == readBytes(L"C:\\QLX Setup\\server\\dvr_init.exe"),
                 L"the remediation put it back");
    installedScript(L"after the second remediation", L"installed");
    report.equal(static_cast<long long>(repairsLogged()), 2, L"the /LOG holds two repairs, one per remediation");

    SetEnvironmentVariableW(L"QLX_DIST", L"C:\\no such distribution");
    const SetupRun lost = batch(L"qlx-installed.cmd", L"without the distribution");
    // Exit 0 with no output would read as "not installed". A distribution that cannot be reached
    // must therefore show as a failure through the exit code.
    report.check(lost.exitCode != 0, L"without the distribution qlx-installed.cmd fails (an error, not an answer)",
                 L"exit code " + std::to_wstring(lost.exitCode));
    // A null value removes the variable, so the path that does not exist is not passed on to
    // whatever runs later in this process.
    SetEnvironmentVariableW(L"QLX_DIST", nullptr);
    return report.exitCode();
}

int scenarioVerify() {
    Report report;
    // Decides which names expectedInstall plans: with 2052 the Chinese folder and link names, with
    // any other language the English ones.
    const bool english = GetSystemDefaultLangID() != 2052;
    // setLinkTarget creates its shell link through COM on this thread, so COM stays initialized
    // until the last component is done.
    CoInitialize(nullptr);
    for (const ComponentTexts& component : kComponents) verifyComponent(report, component, english);
    CoUninitialize();
    return report.exitCode();
}

}  // namespace e2e
