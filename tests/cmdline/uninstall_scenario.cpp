// uninstall: two components in one directory; the quiet uninstall of one, started from the setup program's
// copy in the install directory, removes exactly what its install brought and follows no link planted there;
// the other's uninstall then takes what they share. What is expected comes from the component tables.
#include "tests/cmdline/uninstall_scenario.h"

#include <objbase.h>

#include <algorithm>
#include <map>

#include "tests/e2e/driver/expected.h"
#include "tests/e2e/driver/files.h"
#include "tests/e2e/driver/session.h"
#include "tests/e2e/driver/setup_run.h"
#include "tests/win32/temp_folder.h"
#include "tests/win32/unix_link.h"

namespace e2e {
namespace {

const std::wstring kSetup = L"C:\\Verify Setup\\";  // components with sub-folders (stage.sh)
const std::wstring kExe = L"QLX_DVR_SETUP.exe";
const std::wstring kOut = L"C:\\qlx-cmdline\\";
const std::wstring kLog = L"C:\\qlxunistall.config";
const std::wstring kUninstaller = L"C:\\uninstall.exe";

std::map<std::wstring, std::string> filesBelow(const std::wstring& folder) {
    std::vector<std::wstring> files;
    listFiles(folder, L"", files);
    std::map<std::wstring, std::string> bytes;
    for (const std::wstring& f : files) bytes[f] = readBytes(folder + f);
    return bytes;
}

// The files the system is to remove at its next start whose names `match`.
template <typename Match>
size_t pendingRemovals(Match match) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0, KEY_QUERY_VALUE,
                      &key) != ERROR_SUCCESS)
        return 0;
    DWORD size = 0;
    std::wstring moves;
    if (RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
        moves.resize(size / 2 + 1);
        RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr, reinterpret_cast<BYTE*>(moves.data()),
                         &size);
    }
    RegCloseKey(key);
    size_t n = 0;
    for (size_t at = 0; at < moves.size();) {
        const size_t end = std::min(moves.find(L'\0', at), moves.size());
        const std::wstring name = moves.substr(at, end - at);
        n += match(name);
        at = end + 1;
    }
    return n;
}

size_t pendingTemporaryFiles() {
    return pendingRemovals(
        [](const std::wstring& name) { return name.find(L"\\qlx") != std::wstring::npos && name.ends_with(L".tmp"); });
}

bool contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

// A text value of a component's entry in the list of installed programs (the 32-bit view); empty when it is not there.
std::wstring entryValue(const std::wstring& component, const wchar_t* name) {
    RegistryReads values;
    readUninstallKey(L"QLX_DVR_SETUP." + component, kView32, values);
    for (const auto& [valueName, value] : values)
        if (valueName == name) return value.text;
    return {};
}

// A command line of an entry, "<program>" <arguments>, run as the list of installed programs runs it: without a
// console or standard handles, from the program's folder.
SetupRun runEntry(const std::wstring& command, SetupRunOptions options) {
    const size_t close = command.find(L'"', 1);
    if (command.empty() || command[0] != L'"' || close == std::wstring::npos) return {};
    const std::wstring program = command.substr(1, close - 1);
    const size_t slash = program.rfind(L'\\');
    options.captureOutput = false;
    options.noConsole = true;
    options.keepInstalled = true;
    options.watchChildren = true;
    return runSetup(program.substr(0, slash + 1), program.substr(slash + 1), command.substr(close + 2), kOut, options);
}

}  // namespace

int scenarioUninstall() {
    Report report;
    const bool english = GetSystemDefaultLangID() != 2052;
    CoInitialize(nullptr);
    const std::wstring dir = kOut + L"uninstall here", copy = dir + L"\\" + kExe;
    qlx::test::removeTree(dir);
    const ExpectedInstall cms = expectedInstall(*componentOf(L"cms"), placesFor(dir, L"U cms", english));
    const ExpectedInstall player = expectedInstall(*componentOf(L"player"), placesFor(dir, L"U player", english));
    if (!report.require(
            runSetup(kSetup, kExe, L"/S " + installArguments(L"cms", dir, L"U cms"), kOut).exitCode == 0 &&
                runSetup(kSetup, kExe, L"/S " + installArguments(L"player", dir, L"U player"), kOut).exitCode == 0,
            L"cms and player installed into one directory with /S"))
        return report.exitCode();
    // The installs' copy of the setup program, where the uninstall entries start it.
    if (!fileExists(copy)) report.require(CopyFileW((kSetup + kExe).c_str(), copy.c_str(), TRUE), L"setup copy placed");

    // What a standard user leaves: a recording in a folder of the component, a link and a second name in
    // place of installed files, each leading to a file of someone else's.
    const std::wstring cmsFolder = dir + L"\\cms";
    const std::wstring recording = cmsFolder + L"\\sub\\rec-0001.dat", victimA = kOut + L"victim-a.txt",
                       victimB = kOut + L"victim-b.txt", settings = cmsFolder + L"\\sub\\site.ini";
    // The site's own settings, edited after the install: the site's now.
    const std::string edited = readBytes(settings) + "camera=2\r\n";
    if (!report.require(writeBytes(recording, "recorded") && writeBytes(settings, edited) &&
                            writeBytes(victimA, "not yours A") && writeBytes(victimB, "not yours B") &&
                            DeleteFileW((cmsFolder + L"\\verify-a.bin").c_str()) &&
                            DeleteFileW((cmsFolder + L"\\verify-b.dll").c_str()) &&
                            CreateHardLinkW((cmsFolder + L"\\verify-b.dll").c_str(), victimB.c_str(), nullptr),
                        L"a recording and a second name planted"))
        return report.exitCode();
    if (!report.require(qlx::test::makeUnixLink(victimA, cmsFolder + L"\\verify-a.bin"), L"a link planted"))
        return report.exitCode();

    // Listed, not performed.
    const SetupRun plan = runSetup(kSetup, kExe, L"/PLAN /UNINSTALL /COMPONENT=cms \"/DIR=" + dir + L"\"", kOut);
    report.equal(plan.exitCode, 0, L"/PLAN /UNINSTALL exits 0");
    report.check(contains(plan.output, L"remove-file " + dir + L"\\cms\\cms_qlx.exe") &&
                     contains(plan.output, L"remove-manifest ") && contains(plan.output, L"remove-shortcut ") &&
                     contains(plan.output, L"drop-records ") && !contains(plan.output, kUninstaller),
                 L"/PLAN /UNINSTALL lists the removal, the shared uninstaller left out", escaped(plan.output));
    report.check(fileExists(dir + L"\\qlx-cms.manifest") && fileExists(dir + L"\\cms\\cms_qlx.exe"),
                 L"/PLAN /UNINSTALL changes nothing");

    const std::string logBefore = readBytes(kLog);
    const auto playerFiles = filesBelow(dir + L"\\PLAY");
    const size_t pendingBefore = pendingTemporaryFiles();
    // A file of the component in use (held without delete sharing, as a running program holds its own).
    const std::wstring held = cmsFolder + L"\\sub\\verify-c.exe";
    const HANDLE inUse = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    const auto isHeld = [&](const std::wstring& name) {
        return name.size() >= held.size() &&
               lstrcmpiW(name.substr(name.size() - held.size()).c_str(), held.c_str()) == 0;
    };
    const size_t heldBefore = pendingRemovals(isHeld);
    // As an engine runs the entry's quiet uninstall command: the copy in the install directory.
    SetupRunOptions withCopy;
    withCopy.watchChildren = true;  // the temporary copy's windows too
    const SetupRun first = runSetup(dir + L"\\", kExe, L"/UNINSTALL /COMPONENT=cms /S", kOut, withCopy);
    CloseHandle(inUse);
    report.check(inUse != INVALID_HANDLE_VALUE && first.exitCode == 3010,
                 L"the quiet uninstall of cms exits 3010: a file in use goes at the next start", escaped(first.output));
    report.equal(static_cast<long long>(pendingRemovals(isHeld)), static_cast<long long>(heldBefore + 1),
                 L"the file in use is left for the next start");
    checkQuiet(report, first, L"the quiet uninstall");
    for (const wchar_t* gone : {L"\\cms_qlx.exe", L"\\verify-a.bin", L"\\verify-b.dll"})
        report.check(GetFileAttributesW((cmsFolder + gone).c_str()) == INVALID_FILE_ATTRIBUTES,
                     std::wstring(L"cms removed: ") + gone);
    report.check(readBytes(victimA) == "not yours A" && readBytes(victimB) == "not yours B",
                 L"what the planted link and second name lead to is untouched");
    report.check(readBytes(recording) == "recorded", L"the recording, which the install did not bring, stays");
    report.check(readBytes(settings) == edited, L"the settings the site edited stay as edited");
    report.check(contains(first.output, L"kept " + settings + L": changed on this machine since its install"),
                 L"and the output says why", escaped(first.output));
    for (const ExpectedShortcut& s : cms.shortcuts) {
        const bool shared = s.target == kUninstaller;
        report.check(fileExists(s.linkPath) == shared,
                     (shared ? L"the shared uninstall shortcut stays: " : L"shortcut removed: ") + s.linkPath);
    }
    report.check(!fileExists(dir + L"\\qlx-cms.manifest"), L"the cms manifest removed");
    std::vector<std::wstring> cmsOwn(cms.records.begin() + 1, cms.records.end());  // the menu's is shared
    report.check(readBytes(kLog) == withoutRecords(logBefore, cmsOwn),
                 L"the log without cms's records, the Start-menu folder's kept for the player");
    report.check(filesBelow(dir + L"\\PLAY") == playerFiles && fileExists(dir + L"\\qlx-player.manifest"),
                 L"the player, installed in the same directory, untouched");
    for (const ExpectedShortcut& s : player.shortcuts) report.check(fileExists(s.linkPath), L"stays: " + s.linkPath);
    report.check(fileExists(kUninstaller) && fileExists(copy),
                 L"the drive-root uninstaller and the setup copy stay while the player does");
    report.equal(static_cast<long long>(pendingTemporaryFiles()), static_cast<long long>(pendingBefore + 1),
                 L"it ran from a temporary copy, left for the next start");

    // A folder of the player swapped for a link to someone else's folder holding files of the same names: nothing
    // is removed through it, and what a second uninstall needs stays.
    const std::string logMiddle = readBytes(kLog);
    const std::wstring sub = dir + L"\\PLAY\\sub", victims = kOut + L"victim-dir";
    qlx::test::removeTree(victims);
    if (!report.require(DeleteFileW((sub + L"\\site.ini").c_str()) && DeleteFileW((sub + L"\\verify-c.exe").c_str()) &&
                            RemoveDirectoryW(sub.c_str()) && CreateDirectoryW(victims.c_str(), nullptr) &&
                            writeBytes(victims + L"\\site.ini", "theirs") &&
                            writeBytes(victims + L"\\verify-c.exe", "theirs too") &&
                            qlx::test::makeUnixLink(victims, sub),
                        L"a folder link planted in the player's folder"))
        return report.exitCode();
    const SetupRun linked = runSetup(dir + L"\\", kExe, L"/UNINSTALL /COMPONENT=player /S", kOut);
    report.check(linked.exitCode == 3, L"exit 3: files beyond a link are not removed", escaped(linked.output));
    report.check(
        readBytes(victims + L"\\site.ini") == "theirs" && readBytes(victims + L"\\verify-c.exe") == "theirs too",
        L"nothing removed through the folder link");
    report.check(contains(linked.output, L"nothing removed through the link " + sub), L"the link is named",
                 escaped(linked.output));
    report.check(fileExists(copy) && fileExists(dir + L"\\qlx-player.manifest"),
                 L"the manifest and the setup copy stay for a second uninstall");
    // Wine cannot remove a Linux link to a folder through Win32 without reaching the folder (it opens the folder
    // and refuses a move over it): the site takes it away, as it would a junction it finds named.
    report.require(qlx::test::removeUnixLink(sub), L"the planted folder link taken away");
    qlx::test::removeTree(victims);

    // The second one finishes: the last component takes what they share, the setup copy it was started from
    // included.
    const SetupRun last = runSetup(dir + L"\\", kExe, L"/UNINSTALL /COMPONENT=player /S", kOut);
    report.check(last.exitCode == 0, L"the quiet uninstall of the player exits 0", escaped(last.output));
    report.check(!fileExists(copy) && !fileExists(kUninstaller) && !fileExists(dir + L"\\qlx-player.manifest"),
                 L"the setup copy, the drive-root uninstaller and the manifest go with the last component");
    report.check(GetFileAttributesW((dir + L"\\PLAY").c_str()) == INVALID_FILE_ATTRIBUTES,
                 L"the player's folder removed", escaped(last.output));
    for (const ExpectedShortcut& s : player.shortcuts) report.check(!fileExists(s.linkPath), L"removed: " + s.linkPath);
    report.check(readBytes(kLog) == withoutRecords(logMiddle, player.records), L"the log without the player's records");
    report.check(readBytes(recording) == "recorded", L"the directory and the folders holding the recording stay");

    // Nothing left to remove; an older setup's install without a manifest.
    const SetupRun again = runSetup(kSetup, kExe, L"/UNINSTALL /COMPONENT=cms /S \"/DIR=" + dir + L"\"", kOut);
    report.check(again.exitCode == 0, L"a component not installed: exit 0", escaped(again.output));
    report.check(contains(again.output, english ? L"not installed: nothing to remove" : L"未安装: 无需删除"),
                 L"said on a line", escaped(again.output));
    const std::wstring old = kOut + L"uninstall old";
    qlx::test::removeTree(old);
    if (!report.require(CreateDirectoryW(old.c_str(), nullptr) && CreateDirectoryW((old + L"\\CMS").c_str(), nullptr) &&
                            writeBytes(old + L"\\CMS\\cms_qlx.exe", "old"),
                        L"an older setup's install staged"))
        return report.exitCode();
    const SetupRun older = runSetup(kSetup, kExe, L"/UNINSTALL /COMPONENT=cms /S \"/DIR=" + old + L"\"", kOut);
    report.equal(older.exitCode, 3, L"no manifest: exit 3");
    report.check(contains(older.output, L"/REPAIR") && contains(older.output, old + L"\\CMS") &&
                     readBytes(old + L"\\CMS\\cms_qlx.exe") == "old",
                 L"names the folders found and the repair that writes the manifest; removes nothing",
                 escaped(older.output));
    qlx::test::removeTree(old);
    CoUninitialize();
    return report.exitCode();
}

// Without /S a person confirms, then reads the result, in the UI language: cms installed with /S, its uninstall
// answered No (nothing changes), then Yes through the entry's command (the copy in the install directory, which
// runs from a temporary copy), Yes with a step that fails (exit 3) and with a program in use (3010), and its quiet
// command, which shows nothing. The texts are written here as the program is to say them.
int scenarioUninstallBoxes() {
    Report report;
    const bool english = GetSystemDefaultLangID() != 2052;
    CoInitialize(nullptr);
    const ComponentTexts& component = *componentOf(L"cms");
    const std::wstring dir = kOut + L"boxes here", log = kOut + L"boxes.log";
    std::wstring name = component.shortcutName[english ? 1 : 0];
    while (name.ends_with(L' '))
        name.pop_back();  // the English shortcut name's trailing blank is no part of a sentence
    const std::wstring question =
        english ? L"Remove " + name + L" from " + dir +
                      L"?\r\nFiles the install did not bring (recordings, settings you added) stay."
                : L"确定要从 " + dir + L" 卸载 " + name + L" 吗?\r\n不是安装带来的文件 (录像、您添加的设置) 将保留。";
    const std::wstring result = english ? name + L" removed from " + dir + L" (exit code 0)."
                                        : L"已从 " + dir + L" 卸载 " + name + L" (退出代码 0)。";
    const ExpectedInstall cms = expectedInstall(component, placesFor(dir, L"B cms", english));
    const auto install = [&] {
        qlx::test::removeTree(dir);
        return report.require(
            runSetup(kSetup, kExe, L"/S " + installArguments(L"cms", dir, L"B cms"), kOut).exitCode == 0 &&
                !entryValue(L"cms", L"UninstallString").empty() && fileExists(dir + L"\\qlx-cms.manifest"),
            L"cms installed with /S: its entry and manifest written");
    };
    if (!install()) return report.exitCode();

    // The boxes as they were seen: the first answered with `answer`, a later one with OK (its button clicked).
    struct Box {
        std::wstring caption, text;
        bool yes, no, ok;
    };
    std::vector<Box> boxes;
    const auto answering = [&](int answer) {
        SetupRunOptions options;
        options.onBox = [&boxes, answer](HWND box, const std::wstring& text) {
            boxes.push_back({windowText(box), text, GetDlgItem(box, IDYES) != nullptr, GetDlgItem(box, IDNO) != nullptr,
                             GetDlgItem(box, IDOK) != nullptr});
            const HWND button = GetDlgItem(box, boxes.size() == 1 ? answer : IDOK);
            if (button)
                click(button);
            else
                PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
        };
        return options;
    };
    const auto boxesSeen = [&] {
        std::wstring seen;
        for (const Box& b : boxes) seen += L"\n        " + escaped(b.caption) + L": " + escaped(b.text);
        return boxes.empty() ? L"no box" : seen;
    };

    // Titled with the program's name, as its other boxes are.
    const auto checkCaptions = [&](const std::wstring& what) {
        for (const Box& b : boxes) report.equal(b.caption, L"QLX_DVR_SETUP", what + L": the box's title");
    };

    // No: nothing changes.
    const auto filesBefore = filesBelow(dir);
    const std::string logBefore = readBytes(kLog);
    const std::wstring entry = entryValue(L"cms", L"UninstallString");
    DeleteFileW(log.c_str());
    SetupRunOptions no = answering(IDNO);
    no.captureOutput = false;
    no.noConsole = true;
    no.keepInstalled = true;
    const auto unshown = [&] {
        const std::vector<std::wstring> lines = linesOf(fromUtf8(readBytes(log)));
        return boxes.empty() && !lines.empty() && lines.back().starts_with(L"the confirmation could not be shown");
    };
    const auto refuse = [&] {
        return runSetup(kSetup, kExe, L"/UNINSTALL /COMPONENT=cms \"/DIR=" + dir + L"\" \"/LOG=" + log + L"\"", kOut,
                        no);
    };
    SetupRun refused = refuse();
    // Many windows made at once on a loaded display: wine has been seen failing to create a box. Once more, said in
    // the report; a box it cannot show twice fails.
    if (unshown()) {
        say(L"      the system could not show the confirmation: started once more");
        DeleteFileW(log.c_str());
        refused = refuse();
    }
    report.check(boxes.size() == 1 && boxes[0].text == question,
                 L"without /S a confirmation comes first, in the UI language", boxesSeen());
    report.check(!boxes.empty() && boxes[0].yes && boxes[0].no && !boxes[0].ok, L"the confirmation asks Yes or No");
    checkCaptions(L"started from the distribution");
    report.equal(refused.exitCode, 2, L"answered No: exit code 2");
    report.check(filesBelow(dir) == filesBefore, L"answered No: every file stays, manifest and setup copy included",
                 std::to_wstring(filesBelow(dir).size()) + L" files of " + std::to_wstring(filesBefore.size()));
    report.check(entryValue(L"cms", L"UninstallString") == entry, L"answered No: the entry stays");
    report.check(readBytes(kLog) == logBefore, L"answered No: the uninstall log unchanged");
    for (const ExpectedShortcut& s : cms.shortcuts)
        report.check(fileExists(s.linkPath), L"answered No, stays: " + s.linkPath);
    const std::vector<std::wstring> logged = linesOf(fromUtf8(readBytes(log)));
    report.check(!logged.empty() && logged.back() == L"not confirmed: nothing removed (exit code 2)",
                 L"answered No: the log says nothing was removed", logged.empty() ? L"no log" : escaped(logged.back()));

    // Answered Yes through `run`; once more when no box came and nothing was removed, as above.
    const auto confirmed = [&](const auto& run) {
        boxes.clear();
        SetupRun r = run();
        if (r.exitCode == 2 && boxes.empty() && fileExists(dir + L"\\qlx-cms.manifest")) {
            say(L"      no box and nothing removed (the system could not show the confirmation?): started once more");
            boxes.clear();
            r = run();
        }
        return r;
    };

    // Yes, through the entry's command as the list of installed programs runs it: the result, then everything gone.
    const SetupRun removed = confirmed([&] { return runEntry(entry, answering(IDYES)); });
    report.check(boxes.size() == 2 && boxes[0].text == question && boxes[0].yes && boxes[0].no,
                 L"the entry's uninstall asks first", boxesSeen());
    report.check(boxes.size() == 2 && boxes[1].text == result && boxes[1].ok && !boxes[1].no,
                 L"answered Yes: the result in a message box, in the UI language", boxesSeen());
    checkCaptions(L"the entry's uninstall, from a temporary copy");
    report.equal(removed.exitCode, 0, L"answered Yes, then OK: exit code 0");
    std::vector<std::wstring> left;
    for (const auto& [file, bytes] : filesBefore)
        if (fileExists(dir + L"\\" + file)) left.push_back(file);
    report.check(left.empty(), L"answered Yes: every file of cms removed, manifest and setup copy included",
                 left.empty() ? L"" : std::to_wstring(left.size()) + L" left, the first " + left[0]);
    report.check(entryValue(L"cms", L"UninstallString").empty(), L"answered Yes: the entry removed");
    for (const ExpectedShortcut& s : cms.shortcuts)
        if (s.target != kUninstaller) report.check(!fileExists(s.linkPath), L"answered Yes, removed: " + s.linkPath);

    // A step that fails: the uninstall log held open with no sharing at all, as any user who may read it can hold
    // it. Its records go by reading the whole log and putting the rest back in one move, which cannot wait for the
    // next start as a file in use does: the step fails, and what a second uninstall needs stays.
    if (!install()) return report.exitCode();
    std::vector<std::wstring> records;
    for (const std::wstring& r : cms.records)
        if (std::find(records.begin(), records.end(), r) == records.end()) records.push_back(r);
    const std::wstring key = L"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QLX_DVR_SETUP.cms",
                       manifest = dir + L"\\qlx-cms.manifest", setupCopy = dir + L"\\" + kExe,
                       count = std::to_wstring(records.size());
    const std::wstring failed =
        english ? L"The uninstall is not complete. These steps failed:\r\nremove " + count +
                      L" records from the uninstall log\r\nremove from the list of installed programs: " + key +
                      L"\r\nremove the install manifest " + manifest + L"\r\nremove the file " + setupCopy +
                      L"\r\nremove the folder " + dir + L" once empty"
                : L"卸载未完成。以下步骤失败:\r\n从卸载日志删除 " + count + L" 条记录\r\n从已安装程序列表中删除: " +
                      key + L"\r\n删除安装清单 " + manifest + L"\r\n删除文件 " + setupCopy + L"\r\n删除空文件夹 " + dir;
    const std::string logHeld = readBytes(kLog);
    const std::wstring entryHeld = entryValue(L"cms", L"UninstallString");
    DeleteFileW(log.c_str());
    const HANDLE holder = CreateFileW(kLog.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    const SetupRun incomplete = confirmed([&] {
        DeleteFileW(log.c_str());
        SetupRunOptions yes = answering(IDYES);
        yes.captureOutput = false;
        yes.noConsole = true;
        yes.keepInstalled = true;
        return runSetup(kSetup, kExe, L"/UNINSTALL /COMPONENT=cms \"/DIR=" + dir + L"\" \"/LOG=" + log + L"\"", kOut,
                        yes);
    });
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
    report.require(holder != INVALID_HANDLE_VALUE, L"the uninstall log held open");
    report.check(boxes.size() == 2 && boxes[0].text == question && boxes[1].text == failed && boxes[1].ok,
                 L"a step failed: the result box says the uninstall is not complete and names the steps, in the UI "
                 L"language",
                 boxesSeen());
    checkCaptions(L"the uninstall with a step failed");
    report.equal(incomplete.exitCode, 3, L"a step failed: exit code 3");
    report.check(contains(fromUtf8(readBytes(log)), failed), L"a step failed: the log says what failed",
                 escaped(fromUtf8(readBytes(log))));
    std::vector<std::wstring> stayed;
    for (const auto& [file, bytes] : filesBelow(dir)) stayed.push_back(file);
    report.check(stayed == std::vector<std::wstring>{L"\\" + kExe, L"\\qlx-cms.manifest"},
                 L"a step failed: cms's files removed, its manifest and the setup copy kept for a second uninstall",
                 std::to_wstring(stayed.size()) + L" files: " + (stayed.empty() ? L"" : stayed[0]));
    report.check(entryValue(L"cms", L"UninstallString") == entryHeld && readBytes(kLog) == logHeld,
                 L"a step failed: the entry and the records in the uninstall log stay");
    for (const ExpectedShortcut& s : cms.shortcuts)
        if (s.target != kUninstaller) report.check(!fileExists(s.linkPath), L"a step failed, removed: " + s.linkPath);
    // The log free again: a second uninstall finishes.
    const SetupRun second = runSetup(kSetup, kExe, L"/UNINSTALL /COMPONENT=cms /S \"/DIR=" + dir + L"\"", kOut);
    report.equal(second.exitCode, 0, L"the log free again, a second uninstall: exit code 0");
    report.check(!fileExists(manifest) && entryValue(L"cms", L"UninstallString").empty() &&
                     readBytes(kLog) == withoutRecords(logHeld, records),
                 L"the second uninstall removed the manifest, the entry and cms's records", escaped(second.output));

    // A program of cms in use (held without delete sharing, as a running program holds its own image): it goes at
    // the next start, and the result says so.
    if (!install()) return report.exitCode();
    const std::wstring program = dir + L"\\cms\\cms_qlx.exe";
    const auto isProgram = [&](const std::wstring& path) {
        return path.size() >= program.size() &&
               lstrcmpiW(path.substr(path.size() - program.size()).c_str(), program.c_str()) == 0;
    };
    const size_t programPending = pendingRemovals(isProgram);
    const HANDLE running =
        CreateFileW(program.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    const std::wstring restart = english ? name + L" removed; files in use go at the next start (exit code 3010)."
                                         : L"已卸载 " + name + L"; 正在使用的文件将在下次启动时删除 (退出代码 3010)。";
    const SetupRun inUse =
        confirmed([&] { return runEntry(entryValue(L"cms", L"UninstallString"), answering(IDYES)); });
    if (running != INVALID_HANDLE_VALUE) CloseHandle(running);
    report.require(running != INVALID_HANDLE_VALUE, L"a program of cms held open");
    report.check(boxes.size() == 2 && boxes[0].text == question && boxes[1].text == restart && boxes[1].ok,
                 L"a file in use: the result box says it goes at the next start, in the UI language", boxesSeen());
    checkCaptions(L"the uninstall with a file in use");
    report.equal(inUse.exitCode, 3010, L"a file in use: exit code 3010");
    report.equal(static_cast<long long>(pendingRemovals(isProgram)), static_cast<long long>(programPending + 1),
                 L"a file in use: left for the next start");
    report.check(!fileExists(manifest) && entryValue(L"cms", L"UninstallString").empty(),
                 L"a file in use: the manifest and the entry removed all the same");

    // /S: no window of it or of the temporary copy, and the same removal.
    if (!install()) return report.exitCode();
    boxes.clear();
    const SetupRun quiet = runEntry(entryValue(L"cms", L"QuietUninstallString"), answering(IDNO));
    checkQuiet(report, quiet, L"the entry's quiet uninstall");
    report.equal(quiet.exitCode, 0, L"the entry's quiet uninstall: exit code 0");
    report.check(!fileExists(dir + L"\\qlx-cms.manifest") && !fileExists(dir + L"\\cms\\cms_qlx.exe") &&
                     entryValue(L"cms", L"UninstallString").empty(),
                 L"the quiet uninstall removed cms, its manifest and its entry");
    CoUninitialize();
    return report.exitCode();
}

}  // namespace e2e
