#include <windows.h>

#include <string>

#include "launcher/program_starter.h"
#include "ui/handles.h"

namespace qlx {

namespace {

// The exit code when waited for; 0 when not.
std::optional<std::uint32_t> launch(const ProgramLaunch& l, bool wait) {
    // CreateProcessW may write into the command line, so it gets a copy of its own: made from the
    // characters, never a second reference to the launch's buffer; its terminator is the string's.
    std::wstring commandLine(l.commandLine.data(), l.commandLine.size());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(l.application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        l.currentDirectory.empty() ? nullptr : l.currentDirectory.c_str(), &startup, &process))
        return std::nullopt;
    const ui::unique_handle thread(process.hThread), started(process.hProcess);
    DWORD code = 0;
    if (wait &&
        (WaitForSingleObject(started.get(), INFINITE) != WAIT_OBJECT_0 || !GetExitCodeProcess(started.get(), &code)))
        return std::nullopt;
    return code;
}

struct Win32ProgramStarter final : ProgramStarter {
    bool startExternalProgram(const ProgramLaunch& l) override { return launch(l, false).has_value(); }
    bool runAndWait(const ProgramLaunch& l) override { return launch(l, true).has_value(); }
    std::optional<std::uint32_t> runToEnd(const ProgramLaunch& l) override { return launch(l, true); }
};

// Stateless; a namespace-scope object needs no guarded first-use initialisation.
Win32ProgramStarter starter;

}  // namespace

ProgramStarter& win32ProgramStarter() { return starter; }

}  // namespace qlx
