// Times programs from CreateProcessW to their first visible dialog window (#32770), from inside
// wine, then closes each with the exit button's command and waits for it to end.
//   qlx_bench_startup.exe <rounds> <program.exe>...
// The programs take turns, round after round, so that a noisy machine slows them alike; one line
// per start: "<index> <milliseconds>", or "<index> fail <reason>".
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "launcher/launcher_ids.h"

namespace {

struct Search {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK findVisibleDialog(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != search->pid || !IsWindowVisible(window)) return TRUE;
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (std::wcscmp(name, L"#32770") != 0) return TRUE;
    search->found = window;
    return FALSE;
}

// The folder of a program path, which becomes its current directory as in a distribution.
void folderOf(const wchar_t* path, wchar_t* folder, size_t size) {
    std::wcsncpy(folder, path, size - 1);
    folder[size - 1] = L'\0';
    if (wchar_t* slash = std::wcsrchr(folder, L'\\')) *slash = L'\0';
}

// Milliseconds to the first visible dialog, or a negative value when it did not come.
double timeOne(const wchar_t* program, const char*& failure) {
    wchar_t commandLine[MAX_PATH + 3];
    std::swprintf(commandLine, MAX_PATH + 3, L"\"%ls\"", program);
    wchar_t folder[MAX_PATH];
    folderOf(program, folder, MAX_PATH);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(program, commandLine, nullptr, nullptr, FALSE, 0, nullptr, folder, &startup, &process)) {
        failure = "CreateProcessW failed";
        return -1;
    }
    Search search{process.dwProcessId, nullptr};
    double elapsed = -1;
    for (;;) {
        EnumWindows(&findVisibleDialog, reinterpret_cast<LPARAM>(&search));
        QueryPerformanceCounter(&now);
        const double ms =
            1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
        if (search.found) {
            elapsed = ms;
            break;
        }
        if (ms > 30000) {
            failure = "no visible dialog within 30 s";
            break;
        }
        if (WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0) {
            failure = "ended before showing a dialog";
            break;
        }
    }
    if (search.found) {
        PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(IDC_EXIT_BUTTON, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(search.found, IDC_EXIT_BUTTON)));
    }
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 5000);
        if (elapsed >= 0) {
            failure = "did not close on its exit button";
            elapsed = -1;
        }
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return elapsed;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fputs("usage: qlx_bench_startup.exe <rounds> <program.exe>...\n", stderr);
        return 1;
    }
    const int rounds = _wtoi(argv[1]);
    for (int round = 0; round < rounds; ++round) {
        for (int i = 2; i < argc; ++i) {
            const char* failure = "";
            const double ms = timeOne(argv[i], failure);
            if (ms >= 0)
                std::printf("%d %.1f\n", i - 2, ms);
            else
                std::printf("%d fail %s\n", i - 2, failure);
            std::fflush(stdout);
            Sleep(200);  // let the ended process's windows and wineserver state settle
        }
    }
    return 0;
}
