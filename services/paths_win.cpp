#include <windows.h>

#include "services/paths.h"

namespace qlx {

std::wstring setupProgramFolder() {
    wchar_t buffer[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return folderOfProgram(std::wstring(buffer, n < MAX_PATH ? n : MAX_PATH));
}

std::wstring systemDirectory() {
    wchar_t buffer[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
}

std::wstring systemDriveLetter() { return driveLetterOf(systemDirectory()); }

}  // namespace qlx
