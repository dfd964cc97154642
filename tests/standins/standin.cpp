// Stands in for every program of a sample distribution: appends one line saying
// which program ran, from where and with what command line, then ends, with the exit code in
// QLX_STANDIN_EXIT when it is set (an installer that fails), else 0.
#include <windows.h>

#include <string>

namespace {
void appendUtf8(HANDLE file, const std::wstring& text) {
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}
}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    static wchar_t self[32768];  // stand-ins may lie deeper than MAX_PATH
    GetModuleFileNameW(nullptr, self, 32768);
    wchar_t cwd[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, cwd);
    wchar_t trace[MAX_PATH] = L"C:\\qlx_trace.log";
    GetEnvironmentVariableW(L"QLX_TRACE", trace, MAX_PATH);

    HANDLE file = CreateFileW(trace, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    appendUtf8(file, std::wstring(self) + L"\t" + cwd + L"\t" + GetCommandLineW() + L"\r\n");
    CloseHandle(file);
    wchar_t code[16] = {};
    return GetEnvironmentVariableW(L"QLX_STANDIN_EXIT", code, 16) ? _wtoi(code) : 0;
}
