#include <windows.h>

#include "services/paths.h"

namespace qlx {

namespace {
struct RunningProgram final : ModulePathSource {
    std::uint32_t read(wchar_t* buffer, std::uint32_t size) override {
        return GetModuleFileNameW(nullptr, buffer, size);
    }
};
}  // namespace

std::wstring setupProgramFolder() {
    RunningProgram program;
    const std::wstring path = wholeModulePath(program);
    return path.empty() ? std::wstring() : folderOfProgram(path);
}

std::wstring setupProgramPath() {
    RunningProgram program;
    return wholeModulePath(program);
}

std::wstring systemDirectory() {
    wchar_t buffer[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
    // When the buffer is too small, the call returns the size it needs, so a count of MAX_PATH or
    // more means no usable text.
    return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
}

std::wstring systemDriveLetter() { return driveLetterOf(systemDirectory()); }

}  // namespace qlx
