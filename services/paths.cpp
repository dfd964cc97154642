/*
 * Derives folders, names and fixed locations from a program path or a drive letter by string work
 * alone. The module path comes through an interface, so the growing read does not depend on the
 * platform call.
 */
#include "services/paths.h"

#include "services/distribution.h"

namespace qlx {

std::wstring folderOfProgram(const std::wstring& programPath) {
    // Without a zero, find gives npos and substr takes the whole string.
    std::wstring path = programPath.substr(0, programPath.find(L'\0'));
    const auto slash = path.rfind(L'\\');
    // "C:\a\setup.exe" has its last backslash at 4 and keeps 5 characters, "C:\a\".
    if (slash != std::wstring::npos) path.resize(slash + 1);
    return path;
}

std::wstring wholeModulePath(ModulePathSource& source) {
    std::wstring buffer;
    // Doubles from 260 to 16640, then is capped at 32768, room for the longest path and its zero.
    for (std::uint32_t size = 260;; size = size * 2 > kLongestPath + 1 ? kLongestPath + 1 : size * 2) {
        buffer.assign(size, L'\0');
        const std::uint32_t n = source.read(buffer.data(), size);
        if (n == 0) return {};
        // A count equal to size means the path was cut, so only a smaller one is accepted.
        if (n < size) return buffer.substr(0, n);
        if (size == kLongestPath + 1) return {};
    }
}

std::wstring programNameOf(const std::wstring& programPath) {
    std::wstring name = programPath.substr(0, programPath.find(L'\0'));
    const auto slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) name.erase(0, slash + 1);
    // The folder is already gone, so a dot in it cannot match; "setup.v2.exe" gives "setup.v2".
    const auto dot = name.rfind(L'.');
    if (dot != std::wstring::npos) name.resize(dot);
    return name;
}

std::wstring driveLetterOf(const std::wstring& systemDirectory) {
    if (systemDirectory.empty() || systemDirectory[0] == L'\0') return {};
    return systemDirectory.substr(0, 1);
}

std::wstring defaultInstallDirectory(const std::wstring& letter) { return letter + dist::kDefaultInstallDir; }
std::wstring uninstallLogPath(const std::wstring& letter) { return letter + dist::kUninstallLog; }
std::wstring uninstallerCopyPath(const std::wstring& letter) { return letter + dist::kUninstallerCopy; }
std::wstring driveRoot(const std::wstring& letter) { return letter + dist::kRoot; }

std::wstring ieSetupPath(const std::wstring& folder) { return folder + dist::kIeSetup; }
std::wstring distributionUninstallerPath(const std::wstring& folder) { return folder + dist::kUninstaller; }

}  // namespace qlx
