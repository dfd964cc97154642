// The copies that an install's copying is measured against, each in a program of its own:
//   qlx_bench_copy.exe shell <destination> <folder>...  one shell copy request per folder, with the
//                                                       install's flags and relative sources
//   qlx_bench_copy.exe walk <destination> <folder>...   CreateDirectoryW and CopyFileW, file by file
// The folders are named relative to the current directory, as the install names them. No COM: neither
// copy needs it, so neither starts wine's desktop. Exit code 0 when every folder was copied.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

namespace {

bool shellCopy(const std::wstring& folder, const std::wstring& destination) {
    // Lists of one path, each ended by two zeros.
    const std::wstring from = L".\\" + folder + std::wstring(2, L'\0');
    const std::wstring to = destination + std::wstring(2, L'\0');
    SHFILEOPSTRUCTW request = {};
    request.wFunc = FO_COPY;
    request.pFrom = from.c_str();
    request.pTo = to.c_str();
    request.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    return SHFileOperationW(&request) == 0 && !request.fAnyOperationsAborted;
}

bool walkCopy(const std::wstring& source, const std::wstring& copy) {
    if (!CreateDirectoryW(copy.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW((source + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring from = source + L"\\" + name, to = copy + L"\\" + name;
        ok = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? walkCopy(from, to)
                                                                 : CopyFileW(from.c_str(), to.c_str(), FALSE) != FALSE;
    } while (ok && FindNextFileW(find, &entry));
    FindClose(find);
    return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    const bool shell = std::wcscmp(argv[1], L"shell") == 0;
    if (!shell && std::wcscmp(argv[1], L"walk") != 0) return 2;
    const std::wstring destination = argv[2];
    if (!CreateDirectoryW(destination.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return 1;
    for (int i = 3; i < argc; ++i) {
        const bool copied = shell ? shellCopy(argv[i], destination)
                                  : walkCopy(L".\\" + std::wstring(argv[i]), destination + L"\\" + argv[i]);
        if (!copied) return 1;
    }
    return 0;
}
