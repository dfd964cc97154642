#include <windows.h>

#include "services/environment.h"
#include "cmdline/command_line_win.h"
#include "cmdline/log_file_win.h"
#include "installer/install_host_win.h"
#include "cmdline/unattended.h"
#include "cmdline/unattended_driver.h"
#include "cmdline/unattended_lock.h"
#include "cmdline/uninstall.h"
#include "cmdline/uninstall_win.h"
#include "launcher/program_starter.h"
#include "services/install_lock_win.h"
#include "services/paths.h"
#include "services/strings.h"
#include "ui/handles.h"
#include "ui/message_box.h"

namespace qlx {

namespace {

// The standard output the program was started with (a file or a pipe), else the console of the
// program that started it; none for a program started from the desktop.
class Output {
public:
    Output() {
        const HANDLE given = GetStdHandle(STD_OUTPUT_HANDLE);
        // Null means the program has no standard output, INVALID_HANDLE_VALUE a failed call, and
        // an unknown type a handle of no use for writing. All three fall through to the parent's
        // console.
        if (given && given != INVALID_HANDLE_VALUE && GetFileType(given) != FILE_TYPE_UNKNOWN) {
            m_handle = given;
        } else if (attachParentConsole()) {
            // CONOUT$ reaches the attached console even when the standard handle is unset. Read
            // access is asked for as well, since GetConsoleMode below needs it.
            const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
            if (console != INVALID_HANDLE_VALUE) m_owned.reset(console);
            m_handle = m_owned.get();
        }
        DWORD mode = 0;
        // GetConsoleMode succeeds for a console alone, so its result tells a console from a file
        // or a pipe; the mode itself is not used.
        m_console = m_handle && GetConsoleMode(m_handle, &mode);
    }

    bool available() const { return m_handle != nullptr; }

    // A console takes the UTF-16 text as it is, whatever its code page; a file or a pipe gets
    // UTF-8 bytes, the encoding the log has too.
    void write(const std::wstring& text) const {
        DWORD written = 0;
        if (m_console) {
            WriteConsoleW(m_handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
            return;
        }
        const std::string bytes = utf8(text);
        WriteFile(m_handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }

private:
    static bool attachParentConsole() {
        using AttachFn = BOOL(WINAPI*)(DWORD);
        HMODULE kernel = GetModuleHandleW(L"kernel32");
        auto attach = kernel
                          ? reinterpret_cast<AttachFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "AttachConsole")))
                          : nullptr;
        if (!attach) return false;
        if (attach(static_cast<DWORD>(-1)) != FALSE) return true;  // ATTACH_PARENT_PROCESS
        // Denied: this process has a console already (wine hands its parent's on).
        return GetLastError() == ERROR_ACCESS_DENIED;
    }

    // Borrowed, either from the process or from m_owned, so this class must not close it through
    // this field.
    HANDLE m_handle = nullptr;
    ui::unique_handle m_owned;
    bool m_console = false;
};

// A window station a person sees: WinSta0 of a logged-on session, not a service's or a scheduled
// task's non-interactive one.
bool seenDesktop() {
    USEROBJECTFLAGS flags{};
    const HWINSTA station = GetProcessWindowStation();
    return station && GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) &&
           (flags.dwFlags & WSF_VISIBLE) != 0;
}

}  // namespace

int runCommandLine(const CommandLineOptions& options) {
    const bool silent = options.silentAsked;
    // No system error box either (a drive without a disc, a file that cannot be opened).
    if (silent) SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX | SEM_NOGPFAULTERRORBOX);
    probeEnvironment();
    const bool english = environmentInfo().englishUi != 0;
    const Output out;
    const auto show = [&](const std::wstring& text, UINT type) {
        switch (whereReportGoes(options, out.available(), seenDesktop())) {
            case ReportGoes::Output:
                out.write(text);
                break;
            case ReportGoes::Box:
                ui::messageBox(nullptr, text, type);
                break;
            case ReportGoes::Nowhere:
                break;
        }
    };

    if (options.mode == RunMode::Usage) {
        const UnattendedOutcome outcome = usageOutcome(options, english);
        show(outcome.output, outcome.exitCode == kExitInstalled ? MB_OK | MB_ICONINFORMATION : MB_OK | MB_ICONERROR);
        return outcome.exitCode;
    }

    InstallEnvironment environment = win32InstallEnvironment(english, options.allUsers);
    const InstallType component = options.component.value_or(InstallDvrSystem);
    readInstalledComponent(environment, component);
    environment.sourceFolder = options.sourceFolder.value_or(L"");
    // Holds nothing but the apartment of a shortcut plan: one for whichever mode runs.
    Win32InstallHost host;
    std::wstring uninstallDir;
    if (options.uninstall) {
        const std::wstring own = withoutTrailingBackslashes(setupProgramFolder());
        uninstallDir = uninstallDirectory(
            options, own,
            GetFileAttributesW(manifestPath(own, manifestComponentOf(component)).c_str()) != INVALID_FILE_ATTRIBUTES,
            environment.driveLetter);
        if (options.mode == RunMode::Plan) {
            const UnattendedOutcome outcome =
                uninstallComponent(component, uninstallDir, {environment.driveLetter}, english, host, host, true,
                                   options.planFormat, nullptr);
            show(outcome.output, MB_OK | MB_ICONINFORMATION);
            return outcome.exitCode;
        }
        // Reads no distribution, and a current directory inside the install directory would keep it.
        SetCurrentDirectoryW(systemDirectory().c_str());
        if (equalNoCase(own, uninstallDir))
            if (const std::optional<int> code = runFromTemporaryCopy(uninstallDir, options.installDir.has_value()))
                return *code;
    }
    Win32DistributionProbe distribution;
    if (options.mode == RunMode::Plan || options.mode == RunMode::Verify) {
        const UnattendedOutcome outcome = options.mode == RunMode::Plan
                                              ? printPlan(options, environment, distribution, host.readUninstallLog())
                                              : verifyInstalled(options, environment, distribution, host);
        show(outcome.output, MB_OK | MB_ICONINFORMATION);
        return outcome.exitCode;
    }

    std::unique_ptr<LineSink> log;
    if (options.logFile) {
        std::wstring fault;
        log = openLogFile(*options.logFile, english, fault);
        if (log && !log->writeLine(joined({"QLX_DVR_SETUP ", GetCommandLineW()})))
            fault = logNotWritableText(english, *options.logFile);
        if (!fault.empty()) {
            show(joined({fault, "\r\n"}), MB_OK | MB_ICONERROR);
            return kExitUsage;
        }
    }
    if (options.mode == RunMode::Driver) {
        struct BoxPrompter final : Prompter {
            void warn(const std::wstring& text) override { ui::messageBox(nullptr, text, MB_OK | MB_ICONEXCLAMATION); }
        } box;
        const UnattendedOutcome outcome =
            runDriverUnattended(driverLaunches(preselectedCard(environmentInfo()), environmentInfo(), systemDirectory(),
                                               setupProgramFolder()),
                                options.driverPlanOnly ? nullptr : &win32ProgramStarter(),
                                silent || options.driverPlanOnly || !seenDesktop() ? nullptr : &box, log.get());
        show(outcome.output, MB_OK);
        return outcome.exitCode;
    }
    // A person at the desktop confirms and reads the result; never the system account, never under /S.
    const bool person =
        options.mode == RunMode::Uninstall && !silent && seenDesktop() && !runsAsSystemAccount(win32AccountQuery());
    // Titled with the program the entry names: the temporary copy's own file name means nothing to a person.
    const std::wstring caption = programNameOf(kSetupCopyName);
    const auto ask = [&](const std::wstring& text, UINT type) {
        return MessageBoxW(nullptr, text.c_str(), caption.c_str(), type);
    };
    if (person) {
        const int answer = ask(uninstallQuestion(component, uninstallDir, english), MB_YESNO | MB_ICONQUESTION);
        if (answer != IDYES) {
            // A box the system could not show is no answer: said so, and nothing removed all the same.
            if (log)
                log->writeLine(toWide(answer ? "not confirmed: nothing removed (exit code 2)"
                                             : "the confirmation could not be shown: nothing removed (exit code 2)"));
            return kExitRefused;
        }
    }
    // Held until the run ends: one install at a time on the machine.
    const std::unique_ptr<InstallLock> lock = win32InstallLock();
    // Windows Installer runs one package at a time already: under it the lock waits for as long as it takes.
    if (const auto refused = lockForRun(*lock, options.underPackage ? kInstallLockNoLimit : win32InstallLockWait(),
                                        english, log.get())) {
        show(refused->output, MB_OK | MB_ICONERROR);
        return refused->exitCode;
    }
    // Read again under the lock: an install that held it meanwhile may have installed the component elsewhere.
    environment.installedDir.clear();
    environment.installedName.clear();
    readInstalledComponent(environment, component);
    if (options.mode == RunMode::Uninstall) {
        // The result, not every step: a failed run's names the steps on lines of their own.
        std::wstring result;
        const UnattendedOutcome outcome =
            uninstallComponent(component, uninstallDir, {environment.driveLetter}, english, host, host, false,
                               options.planFormat, log.get(), &result);
        if (person)
            ask(result, MB_OK | (outcome.exitCode == kExitStepsFailed ? MB_ICONERROR : MB_ICONINFORMATION));
        else
            show(outcome.output, MB_OK);
        return outcome.exitCode;
    }
    const UnattendedOutcome outcome = options.mode == RunMode::Repair
                                          ? repairSilently(options, environment, distribution, host, host, log.get())
                                          : installSilently(options, environment, distribution, host, log.get());
    show(outcome.output, MB_OK);
    return packageExitCode(options, outcome.exitCode, log.get());
}

}  // namespace qlx
