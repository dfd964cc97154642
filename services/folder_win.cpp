#include <windows.h>
#include <shellapi.h>

#include "services/folder.h"

namespace qlx {

namespace {

// Every file below `source` is below `copy` with the same size. The shell's copy reports success on
// some systems (wine among them) when files inside the folder could not be written, a full or
// read-only drive for one, so the result is checked on what landed.
bool arrivedWhole(const std::wstring& source, const std::wstring& copy, int depth) {
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW((source + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    bool whole = true;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring from = source + L"\\" + name, to = copy + L"\\" + name;
        WIN32_FILE_ATTRIBUTE_DATA landed{};
        if (!GetFileAttributesExW(to.c_str(), GetFileExInfoStandard, &landed)) {
            whole = false;
        } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            whole = (landed.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                    ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || depth > 64 ||
                     arrivedWhole(from, to, depth + 1));
        } else {
            whole = !(landed.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                    landed.nFileSizeLow == entry.nFileSizeLow && landed.nFileSizeHigh == entry.nFileSizeHigh;
        }
    } while (whole && FindNextFileW(find, &entry));
    FindClose(find);
    return whole;
}

}  // namespace

bool folderArrivedWhole(const std::wstring& source, const std::wstring& copy) { return arrivedWhole(source, copy, 0); }

int CFolder::CopyFolder(const std::wstring& source, const std::wstring& destination) {
    const auto lists = folderCopyLists(source, destination);
    if (!lists) return 0;
    SHFILEOPSTRUCTW request = {};
    request.hwnd = nullptr;
    request.wFunc = FO_COPY;
    request.pFrom = lists->from.c_str();
    request.pTo = lists->to.c_str();
    request.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;  // 0x414: nothing asks or shows
    if (SHFileOperationW(&request) != 0 || request.fAnyOperationsAborted) return 0;
    return arrivedWhole(source, copiedFolderPath(source, destination), 0) ? 1 : 0;
}

}  // namespace qlx
