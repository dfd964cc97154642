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

std::string withoutRecords(const std::string& log, const std::vector<std::wstring>& paths) {
    std::string kept;
    for (size_t at = 0; at + 256 <= log.size(); at += 256) {
        const std::string record = log.substr(at, 256);
        if (std::none_of(paths.begin(), paths.end(), [&](const std::wstring& p) { return recordsOf({p}) == record; }))
            kept += record;
    }
    return kept;
}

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
    const SetupRun first = runSetup(dir + L"\\", kExe, L"/UNINSTALL /COMPONENT=cms /S", kOut);
    CloseHandle(inUse);
    report.check(inUse != INVALID_HANDLE_VALUE && first.exitCode == 3010,
                 L"the quiet uninstall of cms exits 3010: a file in use goes at the next start", escaped(first.output));
    report.equal(static_cast<long long>(pendingRemovals(isHeld)), static_cast<long long>(heldBefore + 1),
                 L"the file in use is left for the next start");
    report.check(first.shown.empty(), L"no window under /S");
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

}  // namespace e2e
