// Runs the two entry probes and checks how each ended: the plain one with wWinMain's 7, the one
// with a static constructor by abort() (exit code 3) before wWinMain could run.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {
DWORD exitCodeOf(const wchar_t* program) {
    std::wstring line = L"\"" + std::wstring(program) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return ~0u;
    WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = ~0u;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    const DWORD plain = exitCodeOf(argv[1]);
    const DWORD constructor = exitCodeOf(argv[2]);
    std::printf("%s: the entry passes wWinMain's result on (exit code %lu, want 7)\n", plain == 7 ? "ok" : "FAILED",
                plain);
    std::printf("%s: a static constructor ends the program before wWinMain (exit code %lu, want 3)\n",
                constructor == 3 ? "ok" : "FAILED", constructor);
    return plain == 7 && constructor == 3 ? 0 : 1;
}
