#include "tests/cmdline/lock_scenario.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "tests/e2e/driver/files.h"
#include "tests/e2e/driver/report.h"
#include "tests/e2e/driver/session.h"
#include "tests/e2e/driver/setup_run.h"

namespace e2e {

namespace {

const std::wstring kDist = L"C:\\QLX Setup\\";
const std::wstring kExe = L"QLX_DVR_SETUP.exe";
const std::wstring kCmdWork = L"C:\\qlx-cmdline\\";
const std::wstring kUninstallLog = L"C:\\qlxunistall.config";
const std::wstring kUninstaller = L"C:\\uninstall.exe";
const std::wstring kTrace = L"C:\\qlx_trace.log";
const std::wstring kInstalled = L"installed, every step done (exit code 0)";
// Without the lock two or three of eight pairs fail here: both replace the uninstaller or write a shortcut at once.
constexpr int kRounds = 8;

bool english() { return GetSystemDefaultLangID() != 2052; }

SetupRun run(const std::wstring& arguments, const SetupRunOptions& options = {}) {
    return runSetup(kDist, kExe, arguments, kCmdWork, options);
}

std::vector<std::wstring> logLines(const std::wstring& path) { return linesOf(fromUtf8(readBytes(path))); }

bool has(const std::vector<std::wstring>& lines, const std::wstring& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::wstring shown(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const std::wstring& line : lines) text += L"\n        " + escaped(line);
    return text.empty() ? L" (none)" : text;
}

// Every 256-byte record of the uninstall log holds one whole path: code units, then only zeros.
bool wholeRecords(const std::string& log, std::vector<std::wstring>& paths, std::wstring& fault) {
    if (log.size() % 256 != 0) return fault = L"size " + std::to_wstring(log.size()), false;
    for (size_t at = 0; at < log.size(); at += 256) {
        std::wstring path;
        size_t unit = 0;
        for (; unit < 128; ++unit) {
            const wchar_t c = static_cast<wchar_t>(static_cast<unsigned char>(log[at + 2 * unit]) |
                                                   static_cast<unsigned char>(log[at + 2 * unit + 1]) << 8);
            if (c == 0) break;
            path += c;
        }
        const bool zerosBehind = std::all_of(log.begin() + static_cast<long>(at + 2 * unit),
                                             log.begin() + static_cast<long>(at + 256), [](char b) { return b == 0; });
        if (path.size() < 3 || path.substr(1, 2) != L":\\" || !zerosBehind)
            return fault = L"record " + std::to_wstring(at / 256) + L": " + escaped(path), false;
        paths.push_back(path);
    }
    return true;
}

// Another install, or a squatter, holding the lock through the stand-in in tests/standins.
class Holder {
public:
    Holder(Report& report, const std::wstring& mode) : m_mode(mode) {
        m_ready = kCmdWork + L"holder-" + mode + L".ready";
        m_release = kCmdWork + L"holder-" + mode + L".release";
        DeleteFileW(m_ready.c_str());
        DeleteFileW(m_release.c_str());
        const std::wstring exe = moduleFolder() + L"..\\standins\\qlx_lock_holder.exe";
        m_ok = report.require(
                   m_process.start(exe, kCmdWork, L" " + mode + L" \"" + m_ready + L"\" \"" + m_release + L"\""),
                   L"start the lock holder (" + mode + L")") &&
               report.require(
                   pollUntil([&] { return fileExists(m_ready) || !m_process.running(); }) && fileExists(m_ready),
                   L"the lock holder (" + mode + L") is in place");
    }
    ~Holder() { release(); }
    bool ok() const { return m_ok; }
    void release() {
        if (m_released) return;
        m_released = true;
        writeBytes(m_release, "");
        m_process.waitForEnd();
    }

private:
    std::wstring m_mode, m_ready, m_release;
    Process m_process;
    bool m_ok = false, m_released = false;
};

}  // namespace

int scenarioLock() {
    Report report;
    if (GetProcAddress(GetModuleHandleW(L"kernel32"), "CreatePrivateNamespaceW")) {
        report.skip(L"the install lock", L"the holder stands in for the lock of systems without private namespaces");
        return report.exitCode();
    }
    const std::wstring busyText = english() ? L"Another install is running on this computer; nothing was changed."
                                            : L"另一个安装程序正在运行，未做任何更改。";
    const std::wstring foreignText = english() ? L"made by an account other than SYSTEM or Administrators"
                                               : L"安装锁由 SYSTEM 和 Administrators 以外的帐户创建";

    // Side by side: the second waits for the first, and neither finds the uninstaller held by the other.
    std::vector<std::wstring> dirs;
    int waited = 0;
    for (int round = 0; round < kRounds; ++round) {
        const std::wstring tag = L"pair-" + std::to_wstring(round);
        // Two components: the second of one component would find the first installed elsewhere, and both
        // share the uninstaller and its shortcut, where they meet.
        forgetInstalledComponents();
        std::wstring logs[2];
        PROCESS_INFORMATION processes[2] = {};
        // Both made suspended and let go together, so that their steps meet.
        for (int i = 0; i < 2; ++i) {
            const std::wstring dir = kCmdWork + tag + (i ? L"-b" : L"-a");
            logs[i] = dir + L".log";
            DeleteFileW(logs[i].c_str());
            dirs.push_back(dir);
            const std::wstring exe = kDist + kExe;
            std::wstring commandLine = L"\"" + exe + L"\" /S /COMPONENT=" + (i ? L"cms" : L"dvr") + L" \"/DIR=" + dir +
                                       L"\" \"/LOG=" + logs[i] + L"\"";
            STARTUPINFOW startup{};
            startup.cb = sizeof startup;
            report.require(CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                                          nullptr, kDist.c_str(), &startup, &processes[i]) != FALSE,
                           tag + L": start /S");
        }
        for (const PROCESS_INFORMATION& p : processes)
            if (p.hThread) ResumeThread(p.hThread);
        for (int i = 0; i < 2; ++i) {
            DWORD code = 0xFFFFFFFF;
            const HANDLE process = processes[i].hProcess;
            report.check(process && WaitForSingleObject(process, 180000) == WAIT_OBJECT_0,
                         tag + L": /S " + std::to_wstring(i + 1) + L" ends");
            if (process) GetExitCodeProcess(process, &code);
            if (process && code == STILL_ACTIVE) TerminateProcess(process, 99);
            const std::vector<std::wstring> lines = logLines(logs[i]);
            report.check(code == 0 && !lines.empty() && lines.back() == kInstalled,
                         tag + L": /S " + std::to_wstring(i + 1) + L" exits 0, every step done",
                         L"exit code " + std::to_wstring(code) + L", log:" + shown(lines));
            waited += std::any_of(lines.begin(), lines.end(), [](const std::wstring& l) {
                return l.starts_with(L"another install is running: waiting");
            });
        }
        for (const PROCESS_INFORMATION& p : processes) {
            if (p.hThread) CloseHandle(p.hThread);
            if (p.hProcess) CloseHandle(p.hProcess);
        }
    }
    say(L"   " + std::to_wstring(waited) + L" of " + std::to_wstring(kRounds) +
        L" pairs had one install wait for the other");
    std::vector<std::wstring> records;
    std::wstring fault;
    report.check(wholeRecords(readBytes(kUninstallLog), records, fault), L"every record of the uninstall log is whole",
                 fault);
    for (const std::wstring& dir : dirs)
        report.check(
            std::any_of(records.begin(), records.end(), [&](const std::wstring& r) { return r.starts_with(dir); }),
            dir + L": recorded in the uninstall log");

    // Held by another install: waits (the log says so), then 1618 with nothing changed.
    SetEnvironmentVariableW(L"QLX_INSTALL_LOCK_WAIT_MS", L"1500");
    {
        Holder holder(report, L"hold");
        if (holder.ok()) {
            for (const wchar_t* mode : {L"/S", L"/REPAIR"}) {
                const std::wstring dir = kCmdWork + L"locked", log = kCmdWork + L"locked.log";
                DeleteFileW(log.c_str());
                const std::uint64_t logBefore = fileSize(kUninstallLog);
                const std::string uninstallerBefore = readBytes(kUninstaller);
                const SetupRun r =
                    run(std::wstring(mode) + L" /COMPONENT=cms \"/DIR=" + dir + L"\" \"/LOG=" + log + L"\"");
                const std::wstring m = mode;
                report.equal(r.exitCode, 1618, m + L" with the lock held: exit code 1618");
                checkQuiet(report, r, m + L" with the lock held");
                report.check(r.output.find(busyText) != std::wstring::npos, m + L": the output says why",
                             escaped(r.output));
                const std::vector<std::wstring> lines = logLines(log);
                report.check(has(lines, L"another install is running: waiting for its end, up to 2 s") &&
                                 !lines.empty() &&
                                 lines.back() == L"another install still running: nothing done (exit code 1618)",
                             m + L": the log says it waited, then gave up", L"log:" + shown(lines));
                report.check(!fileExists(dir) && fileSize(kUninstallLog) == logBefore &&
                                 readBytes(kUninstaller) == uninstallerBefore,
                             m + L": nothing changed (install directory, uninstall log, uninstaller)");
            }
        }
    }
    SetEnvironmentVariableW(L"QLX_INSTALL_LOCK_WAIT_MS", nullptr);
    {
        // The holder ends while the install waits for it, at whatever moment: the install goes on.
        Holder holder(report, L"hold");
        const std::wstring log = kCmdWork + L"waited.log";
        DeleteFileW(log.c_str());
        if (holder.ok()) {
            SetupRunOptions options;
            options.stopWhen = [&] {
                const std::vector<std::wstring> lines = logLines(log);
                if (std::any_of(lines.begin(), lines.end(), [](const std::wstring& l) {
                        return l.starts_with(L"another install is running: waiting");
                    }))
                    holder.release();
                return false;
            };
            const SetupRun r =
                run(L"/S /COMPONENT=cms \"/DIR=" + kCmdWork + L"waited\" \"/LOG=" + log + L"\"", options);
            const std::vector<std::wstring> lines = logLines(log);
            report.equal(r.exitCode, 0, L"the holder ended during the wait: exit code 0");
            report.check(has(lines, L"the other install has ended") && !lines.empty() && lines.back() == kInstalled,
                         L"the log says it waited, then installed", L"log:" + shown(lines));
        }
    }
    {
        // A standard user's object of the lock's name: refused with its own message.
        Holder holder(report, L"foreign");
        if (holder.ok()) {
            const std::wstring log = kCmdWork + L"foreign.log";
            DeleteFileW(log.c_str());
            const SetupRun r = run(L"/S /COMPONENT=cms \"/DIR=" + kCmdWork + L"foreign\" \"/LOG=" + log + L"\"");
            report.equal(r.exitCode, 1618, L"a lock of another owner: exit code 1618");
            report.check(
                r.output.find(foreignText) != std::wstring::npos && r.output.find(busyText) == std::wstring::npos,
                L"a lock of another owner: its own message", escaped(r.output));
            const std::vector<std::wstring> lines = logLines(log);
            report.check(
                !lines.empty() && lines.back().starts_with(L"install lock owned by neither SYSTEM nor Administrators"),
                L"a lock of another owner: the log says so", L"log:" + shown(lines));
            report.check(!fileExists(kCmdWork + L"foreign"), L"a lock of another owner: nothing installed");
        }
    }
    {
        // Left behind by a holder whose thread ended: taken, and logged.
        Holder holder(report, L"abandon");
        if (holder.ok()) {
            const std::wstring log = kCmdWork + L"abandoned.log";
            DeleteFileW(log.c_str());
            const SetupRun r = run(L"/S /COMPONENT=cms \"/DIR=" + kCmdWork + L"abandoned\" \"/LOG=" + log + L"\"");
            const std::vector<std::wstring> lines = logLines(log);
            report.equal(r.exitCode, 0, L"an abandoned lock: exit code 0");
            report.check(has(lines, L"install lock left by a program that ended during its install: taken over") &&
                             !lines.empty() && lines.back() == kInstalled,
                         L"an abandoned lock: taken over, logged, installed", L"log:" + shown(lines));
        }
    }
    return report.exitCode();
}

int scenarioDriver(const std::wstring& pci, const std::wstring& usb, bool batch) {
    Report report;
    const std::wstring batchLine = L"driver\\x64\\QLX64.bat";
    const auto started = [&] {
        std::vector<std::wstring> exes;
        for (const TraceLine& t : readTrace(kTrace)) exes.push_back(t.exe);
        return exes;
    };
    DeleteFileW(kTrace.c_str());
    const SetupRun plan = run(L"/PLAN /DRIVER");
    report.equal(plan.exitCode, 0, L"/PLAN /DRIVER: exit code 0");
    checkQuiet(report, plan, L"/PLAN /DRIVER");
    const std::vector<std::wstring> planned = linesOf(plan.output);
    report.check(!planned.empty() && planned.back().ends_with(L"run-installer " + kDist + pci) &&
                     batch == std::any_of(planned.begin(), planned.end(),
                                          [&](const std::wstring& l) { return l.starts_with(L"run-batch "); }),
                 L"/PLAN /DRIVER names " + pci + (batch ? L" after the batch" : L", no batch"),
                 L"output:" + shown(planned));
    report.check(!fileExists(kTrace), L"/PLAN /DRIVER starts nothing");

    struct Case {
        std::wstring what, arguments, exitVariable;
        bool marker;
        int exitCode;
        std::wstring installer;
        bool batch;
    } const cases[] = {
        {L"/DRIVER /S", L"/DRIVER /S", L"", false, 0, pci, batch},
        {L"an installer ending with 1603", L"/DRIVER /S", L"1603", false, 3, pci, batch},
        {L"the USB box's marker", L"/S /DRIVER", L"", true, 0, usb, false},
    };
    for (const Case& c : cases) {
        const std::wstring log = kCmdWork + L"driver.log", marker = kDist + L"usbinstall";
        DeleteFileW(log.c_str());
        DeleteFileW(kTrace.c_str());
        if (c.marker) writeBytes(marker, "");
        SetEnvironmentVariableW(L"QLX_STANDIN_EXIT", c.exitVariable.empty() ? nullptr : c.exitVariable.c_str());
        const SetupRun r = run(c.arguments + L" \"/LOG=" + log + L"\"");
        SetEnvironmentVariableW(L"QLX_STANDIN_EXIT", nullptr);
        DeleteFileW(marker.c_str());
        report.equal(r.exitCode, c.exitCode, c.what + L": exit code " + std::to_wstring(c.exitCode));
        checkQuiet(report, r, c.what);
        std::vector<std::wstring> expected;
        if (c.batch) expected.push_back(batchLine);
        expected.push_back(kDist + c.installer);
        report.check(started() == expected,
                     c.what + L": started " + (c.batch ? L"the batch, then " : L"") + c.installer,
                     L"started:" + shown(started()));
        const std::wstring code = c.exitVariable.empty() ? L"0" : c.exitVariable;
        const std::wstring installerLine = L"run-installer " + kDist + c.installer + L": exit code " + code;
        const std::vector<std::wstring> lines = logLines(log);
        report.check(has(lines, installerLine) && r.output.find(installerLine) != std::wstring::npos,
                     c.what + L": the installer's own code in the output and the log", L"log:" + shown(lines));
        report.check(!lines.empty() && lines.back().ends_with(L"(exit code " + std::to_wstring(c.exitCode) + L")"),
                     c.what + L": the log ends with the result", L"log:" + shown(lines));
    }
    const SetupRun bad = run(L"/DRIVER /S /COMPONENT=dvr");
    report.equal(bad.exitCode, 1, L"/DRIVER with /COMPONENT: exit code 1");

    // Started by a person: the menu's warning in a box before the batch.
    std::wstring boxText;
    DeleteFileW(kTrace.c_str());
    SetupRunOptions boxes;
    boxes.answerBoxes = true;
    boxes.boxText = &boxText;
    const SetupRun person = run(L"/DRIVER", boxes);
    report.equal(person.exitCode, 0, L"/DRIVER without /S: exit code 0");
    const std::wstring warning = english() ? L"you is 64 bit os should restart after install and then install drivers"
                                           : L"你的是高级别的64位的系统。请安装后第一次后重启安装第2次方可成功";
    if (batch)
        report.equal(boxText, warning, L"/DRIVER without /S: the 64-bit warning in a box");
    else
        checkQuiet(report, person, L"/DRIVER without /S, no warning on this system");
    return report.exitCode();
}

}  // namespace e2e
