// entry: /S writes the component's entry with every value, read back here from the registry as any tool reads
// it; a second /S leaves one entry and the log as it was; /REPAIR writes a deleted entry again; /VERIFY without
// /DIR and /NAME checks what was installed; another folder is refused while the component is installed; and
// the copy of the setup program, started in the install directory, does not take that folder for a distribution.
#include "tests/cmdline/entry_scenario.h"

#include <windows.h>

#include <vector>

#include "tests/e2e/driver/files.h"
#include "tests/e2e/driver/session.h"
#include "tests/e2e/driver/setup_run.h"
#include "tests/win32/temp_folder.h"

namespace e2e {
namespace {

const std::wstring kDist = L"C:\\QLX Setup\\";
const std::wstring kExe = L"QLX_DVR_SETUP.exe";
const std::wstring kOut = L"C:\\qlx-cmdline\\";
const std::wstring kLog = L"C:\\qlxunistall.config";
const std::wstring& kList = kUninstallList;
const wchar_t* const kKeys[] = {L"QLX_DVR_SETUP.dvr", L"QLX_DVR_SETUP.cms", L"QLX_DVR_SETUP.player"};

// Each run finds what the runs before it installed.
SetupRun run(const std::wstring& folder, const std::wstring& arguments) {
    SetupRunOptions options;
    options.keepInstalled = true;
    return runSetup(folder, kExe, arguments, kOut, options);
}

// The keys of the list, in the 32-bit view, that are ours.
std::vector<std::wstring> ourKeys() {
    std::vector<std::wstring> keys;
    HKEY list = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kList.c_str(), 0, KEY_READ | kView32, &list) != ERROR_SUCCESS) return keys;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD size = 256;
        if (RegEnumKeyExW(list, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        if (std::wstring(name).find(L"QLX") != std::wstring::npos) keys.push_back(name);
    }
    RegCloseKey(list);
    return keys;
}

bool isWow64() {
    BOOL wow = FALSE;
    using Fn = BOOL(WINAPI*)(HANDLE, PBOOL);
    const auto fn =
        reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "IsWow64Process")));
    return fn && fn(GetCurrentProcess(), &wow) && wow;
}

unsigned long long folderBytes(const std::wstring& folder) {
    std::vector<std::wstring> files;
    listFiles(folder, L"", files);
    unsigned long long bytes = 0;
    for (const std::wstring& f : files) bytes += fileSize(folder + f);
    return bytes;
}

std::wstring today() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    wchar_t text[16];
    swprintf(text, 16, L"%04u%02u%02u", now.wYear, now.wMonth, now.wDay);
    return text;
}

// Every value of the dvr entry of an install into dir.
void checkEntry(Report& report, const std::wstring& dir, bool english, const std::wstring& what) {
    RegistryReads values;
    if (!report.check(readUninstallKey(kKeys[0], kView32, values), what + L": the entry is in the list's 32-bit view"))
        return;
    if (isWow64()) {
        RegistryReads native;
        report.check(!readUninstallKey(kKeys[0], kView64, native), what + L": and not in the 64-bit one");
    }
    const auto text = [&](const wchar_t* name) -> std::wstring {
        for (const auto& [n, v] : values)
            if (n == name) return v.type == REG_SZ ? v.text : L"(not a string)";
        return L"(none)";
    };
    const auto number = [&](const wchar_t* name) -> long long {
        for (const auto& [n, v] : values)
            if (n == name) return v.type == REG_DWORD ? v.number : -2;
        return -1;
    };
    const std::wstring setup = L"\"" + dir + L"\\QLX_DVR_SETUP.exe\" /UNINSTALL /COMPONENT=dvr";
    report.equal(text(L"DisplayName"), english ? L"Digital Surveillance System" : L"数字监控系统",
                 what + L": DisplayName in the UI language");
    // The sample's server program has no version resource: the setup program's own.
    report.equal(text(L"DisplayVersion"), L"1.0.0.1", what + L": DisplayVersion");
    report.equal(text(L"Publisher"), L"QLX", what + L": Publisher");
    report.equal(text(L"InstallLocation"), dir, what + L": InstallLocation");
    report.equal(text(L"InstallDate"), today(), what + L": InstallDate");
    const unsigned long long bytes = folderBytes(kDist + L"server") + folderBytes(kDist + L"driver") +
                                     folderBytes(kDist + (english ? L"document_english" : L"document_说明文档"));
    report.equal(number(L"EstimatedSize"), static_cast<long long>((bytes + 1023) / 1024),
                 what + L": EstimatedSize, KB of the copied folders");
    report.equal(text(L"DisplayIcon"), dir + L"\\server\\qlxserver.exe", what + L": DisplayIcon");
    report.equal(text(L"UninstallString"), setup, what + L": UninstallString");
    report.equal(text(L"QuietUninstallString"), setup + L" /S", what + L": QuietUninstallString");
    report.equal(number(L"NoModify"), 1, what + L": NoModify");
    report.equal(number(L"NoRepair"), 1, what + L": NoRepair");
}

}  // namespace

int scenarioEntry() {
    Report report;
    const bool english = GetSystemDefaultLangID() != 2052;
    const std::wstring dir = kOut + L"entry dvr", other = kOut + L"entry other";
    const std::wstring arguments = L"/COMPONENT=dvr \"/DIR=" + dir + L"\" /NAME=Entry";
    forgetInstalledComponents();
    qlx::test::removeTree(dir);
    qlx::test::removeTree(other);

    if (!report.require(run(kDist, L"/S " + arguments).exitCode == 0, L"dvr installed with /S"))
        return report.exitCode();
    checkEntry(report, dir, english, L"/S");
    report.check(readBytes(dir + L"\\QLX_DVR_SETUP.exe") == readBytes(kDist + kExe),
                 L"the setup program's copy in the install directory");
    report.check(ourKeys() == std::vector<std::wstring>{kKeys[0]}, L"one entry, the dvr's");

    const std::string log = readBytes(kLog);
    report.equal(run(kDist, L"/S " + arguments).exitCode, 0, L"a second /S exits 0");
    report.check(ourKeys() == std::vector<std::wstring>{kKeys[0]}, L"a second /S leaves one entry");
    report.check(readBytes(kLog) == log, L"a second /S leaves the uninstall log as it was");

    // Deleted, as a cleaner might: found missing, and written again by a repair.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, (kList + L"\\" + kKeys[0]).c_str());
    const SetupRun verify = run(kDist, L"/VERIFY " + arguments);
    report.equal(verify.exitCode, 4, L"/VERIFY finds the entry deleted");
    report.check(verify.output.find(L". uninstall-entry HKLM\\" + kList + L"\\" + kKeys[0]) != std::wstring::npos &&
                     verify.output.find(L"    entry missing: HKLM\\") != std::wstring::npos,
                 L"/VERIFY names the missing entry", escaped(verify.output.substr(0, 3000)));
    report.equal(run(kDist, L"/REPAIR " + arguments).exitCode, 0, L"/REPAIR exits 0");
    checkEntry(report, dir, english, L"/REPAIR");

    // A detection job gives neither folder nor name, from a folder without the distribution.
    const std::wstring bare = kOut + L"entry detect\\";
    CreateDirectoryW(bare.c_str(), nullptr);
    CopyFileW((kDist + kExe).c_str(), (bare + kExe).c_str(), FALSE);
    const SetupRun detect = run(bare, L"/VERIFY /COMPONENT=dvr");
    report.equal(detect.exitCode, 0, L"/VERIFY without /DIR and /NAME finds the installed component as planned");
    report.check(detect.output.starts_with(L"Verify dvr into \"" + dir + L"\", shortcut name \"Entry\""),
                 L"and says it checked the installed folder and name", escaped(detect.output.substr(0, 200)));

    const SetupRun elsewhere = run(kDist, L"/S /COMPONENT=dvr \"/DIR=" + other + L"\" /NAME=Entry");
    report.equal(elsewhere.exitCode, 2, L"/S into another folder is refused while the component is installed");
    report.check(elsewhere.output.find(dir) != std::wstring::npos && !fileExists(other),
                 L"naming where it is, and nothing made there", escaped(elsewhere.output));

    // The copy, started in the install directory: that folder is no distribution, whatever it holds.
    const std::string copiedIni = readBytes(dir + L"\\server\\uninstall.exe");
    for (const wchar_t* mode : {L"/S", L"/REPAIR", L"/PLAN"}) {
        const SetupRun self = run(dir + L"\\", std::wstring(mode) + L" " + arguments);
        report.equal(self.exitCode, 2, std::wstring(L"the copy refuses ") + mode + L" in the install directory");
        report.check(
            self.output.find(english ? L"is the install directory itself" : L"就是安装目录本身") != std::wstring::npos,
            L"and says why", escaped(self.output));
    }
    // The same folder given as the source, spelled otherwise.
    std::wstring spelled = dir;
    CharUpperW(spelled.data());
    const SetupRun given = run(kDist, L"/S " + arguments + L" \"/SOURCE=" + spelled + L"\"");
    report.check(given.exitCode == 2 && given.output.find(english ? L"is the install directory itself"
                                                                  : L"就是安装目录本身") != std::wstring::npos,
                 L"/SOURCE= naming the install directory, spelled otherwise, is refused",
                 std::to_wstring(given.exitCode) + L": " + escaped(given.output));
    report.check(readBytes(kLog) == log && readBytes(dir + L"\\server\\uninstall.exe") == copiedIni &&
                     !fileExists(dir + L"\\server\\server"),
                 L"nothing changed by the refused runs");

    forgetInstalledComponents();
    qlx::test::removeTree(dir);
    qlx::test::removeTree(bare);
    return report.exitCode();
}

}  // namespace e2e
