#include <windows.h>

#include <vector>

#include "launcher/program_starter.h"
#include "ui/handles.h"

namespace qlx {

namespace {

bool launch(const ProgramLaunch& l, bool wait) {
    // CreateProcessW may write into the command line, so it gets a copy of its own.
    std::vector<wchar_t> commandLine(l.commandLine.begin(), l.commandLine.end());
    commandLine.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(l.application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        l.currentDirectory.empty() ? nullptr : l.currentDirectory.c_str(), &startup, &process))
        return false;
    const ui::unique_handle thread(process.hThread), started(process.hProcess);
    if (wait) WaitForSingleObject(started.get(), INFINITE);
    return true;
}

struct Win32ProgramStarter final : ProgramStarter {
    bool startExternalProgram(const ProgramLaunch& l) override { return launch(l, false); }
    bool runAndWait(const ProgramLaunch& l) override { return launch(l, true); }
};

// Stateless; a namespace-scope object needs no guarded first-use initialisation.
Win32ProgramStarter starter;

}  // namespace

ProgramStarter& win32ProgramStarter() { return starter; }

}  // namespace qlx
