#include <windows.h>

#include "cmdline/command_line.h"
#include "cmdline/uninstall_win.h"
#include "services/paths.h"
#include "services/strings.h"
#include "ui/handles.h"

namespace qlx {

std::optional<int> runFromTemporaryCopy(const std::wstring& directory, bool directoryGiven) {
    const std::wstring self = setupProgramPath();
    if (self.empty()) return std::nullopt;
    wchar_t folder[MAX_PATH + 1];
    wchar_t temporary[MAX_PATH + 1];
    const DWORD folderLength = GetTempPathW(MAX_PATH + 1, folder);
    if (folderLength == 0 || folderLength > MAX_PATH || !GetTempFileNameW(folder, L"qlx", 0, temporary))
        return std::nullopt;
    // A running program may be renamed but not removed: the image moves out and a fresh copy takes its
    // place, which the temporary copy can remove. Across volumes it is only copied (and then goes at the next
    // start itself).
    if (MoveFileExW(self.c_str(), temporary, MOVEFILE_REPLACE_EXISTING)) {
        if (!CopyFileW(temporary, self.c_str(), TRUE)) {
            MoveFileExW(temporary, self.c_str(), 0);
            return std::nullopt;
        }
    } else if (!CopyFileW(self.c_str(), temporary, FALSE)) {
        DeleteFileW(temporary);
        return std::nullopt;
    }
    std::wstring command = joined({"\"", temporary, "\"", argumentsText(GetCommandLineW())});
    if (!directoryGiven) append(command, {" \"/DIR=", directory, "\""});
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    const bool ran = CreateProcessW(temporary, command.data(), nullptr, nullptr, TRUE, 0, nullptr, folder, &startup,
                                    &started) != FALSE;
    std::optional<int> code;
    if (ran) {
        const ui::unique_handle process(started.hProcess), thread(started.hThread);
        DWORD exit = 0;
        if (WaitForSingleObject(started.hProcess, INFINITE) == WAIT_OBJECT_0 &&
            GetExitCodeProcess(started.hProcess, &exit))
            code = static_cast<int>(exit);
    }
    // What is left for the next start: the temporary copy, and only that.
    if (!ran) DeleteFileW(temporary);
    MoveFileExW(temporary, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    return code;
}

}  // namespace qlx
