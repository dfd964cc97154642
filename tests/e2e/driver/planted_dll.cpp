// A DLL planted beside the setup program under the names of system DLLs: when any process loads it,
// it appends "<this DLL's path>\t<the process's program>" to %QLX_TRACE% and then behaves as an empty DLL.
#include <windows.h>

namespace {
void appendUtf8(HANDLE file, const wchar_t* text) {
    char bytes[2048];
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr);
    DWORD written = 0;
    if (n > 1) WriteFile(file, bytes, static_cast<DWORD>(n - 1), &written, nullptr);
}
}  // namespace

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    wchar_t trace[MAX_PATH] = L"C:\\qlx_trace.log";
    GetEnvironmentVariableW(L"QLX_TRACE", trace, MAX_PATH);
    wchar_t dll[MAX_PATH] = {}, program[MAX_PATH] = {};
    GetModuleFileNameW(self, dll, MAX_PATH);
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    HANDLE file = CreateFileW(trace, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return TRUE;
    appendUtf8(file, dll);
    appendUtf8(file, L"\t");
    appendUtf8(file, program);
    appendUtf8(file, L"\t(planted DLL)\r\n");
    CloseHandle(file);
    return TRUE;
}
