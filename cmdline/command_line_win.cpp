#include <windows.h>

#include "services/environment.h"
#include "cmdline/command_line_win.h"
#include "installer/install_host_win.h"
#include "cmdline/unattended.h"
#include "ui/handles.h"
#include "ui/message_box.h"

namespace qlx {

namespace {

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
    return bytes;
}

// The standard output the program was started with (a file or a pipe), else the console of the
// program that started it; none for a program started from the desktop.
class Output {
public:
    Output() {
        const HANDLE given = GetStdHandle(STD_OUTPUT_HANDLE);
        if (given && given != INVALID_HANDLE_VALUE && GetFileType(given) != FILE_TYPE_UNKNOWN) {
            m_handle = given;
        } else if (attachParentConsole()) {
            const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
            if (console != INVALID_HANDLE_VALUE) m_owned.reset(console);
            m_handle = m_owned.get();
        }
        DWORD mode = 0;
        m_console = m_handle && GetConsoleMode(m_handle, &mode);
    }

    bool available() const { return m_handle != nullptr; }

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

    HANDLE m_handle = nullptr;
    ui::unique_handle m_owned;
    bool m_console = false;
};

// Each line is appended and the file closed again, so a killed run keeps the lines of what it did.
class FileLineSink final : public LineSink {
public:
    explicit FileLineSink(std::wstring path) : m_path(std::move(path)) {}
    bool writeLine(const std::wstring& line) override {
        const HANDLE file = CreateFileW(m_path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        const ui::unique_handle owned(file);
        const std::string bytes = utf8(line + L"\r\n");
        DWORD written = 0;
        return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
               written == bytes.size();
    }

private:
    std::wstring m_path;
};

}  // namespace

int runCommandLine(const CommandLineOptions& options) {
    const bool silent = options.silentAsked;
    // No system error box either (a drive without a disc, a file that cannot be opened).
    if (silent) SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX | SEM_NOGPFAULTERRORBOX);
    probeEnvironment();
    const bool english = environmentInfo().englishUi != 0;
    const Output out;
    const auto show = [&](const std::wstring& text, UINT type) {
        if (out.available())
            out.write(text);
        else if (!silent)
            ui::messageBox(nullptr, text, type);
    };

    if (options.mode == RunMode::Usage) {
        const UnattendedOutcome outcome = usageOutcome(options, english);
        show(outcome.output, outcome.exitCode == kExitInstalled ? MB_OK | MB_ICONINFORMATION : MB_OK | MB_ICONERROR);
        return outcome.exitCode;
    }

    const InstallEnvironment environment = win32InstallEnvironment(english);
    Win32DistributionProbe distribution;
    if (options.mode == RunMode::Plan) {
        const UnattendedOutcome outcome = printPlan(options, environment, distribution);
        show(outcome.output, MB_OK | MB_ICONINFORMATION);
        return outcome.exitCode;
    }

    std::optional<FileLineSink> log;
    if (options.logFile) {
        log.emplace(*options.logFile);
        if (!log->writeLine(L"QLX_DVR_SETUP " + std::wstring(GetCommandLineW()))) {
            show(logNotWritableText(english, *options.logFile) + L"\r\n", MB_OK | MB_ICONERROR);
            return kExitUsage;
        }
    }
    Win32InstallHost host;
    const UnattendedOutcome outcome = installSilently(options, environment, distribution, host, log ? &*log : nullptr);
    show(outcome.output, MB_OK);
    return outcome.exitCode;
}

}  // namespace qlx
