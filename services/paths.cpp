#include "services/paths.h"

#include "services/distribution.h"
#include "services/strings.h"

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

std::wstring childPath(const std::wstring& folder, const std::wstring& name) { return joined({folder, "\\", name}); }

std::wstring driveLetterOf(const std::wstring& systemDirectory) {
    if (systemDirectory.empty() || systemDirectory[0] == L'\0') return {};
    return systemDirectory.substr(0, 1);
}

namespace {

wchar_t upper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

}  // namespace

bool isReservedDeviceName(std::wstring_view name) {
    // Windows takes the part before the first dot, trailing blanks dropped: "nul.txt" and "COM1 " too.
    std::wstring base(name.substr(0, name.find(L'.')));
    while (!base.empty() && base.back() == L' ') base.pop_back();
    for (wchar_t& c : base) c = upper(c);
    for (const wchar_t* reserved : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (base == reserved) return true;
    // The port number may also be 0 or a superscript one, two or three.
    const auto portDigit = [](wchar_t c) { return (c >= L'0' && c <= L'9') || c == 0xB9 || c == 0xB2 || c == 0xB3; };
    return base.size() == 4 && (base.starts_with(L"COM") || base.starts_with(L"LPT")) && portDigit(base[3]);
}

std::size_t firstFolderAt(const std::wstring& d) {
    if (d.size() >= 3 && d[1] == L':') return 3;
    const auto share = d.find(L'\\', 2);
    const auto afterShare = share == std::wstring::npos ? std::wstring::npos : d.find(L'\\', share + 1);
    return afterShare == std::wstring::npos ? d.size() : afterShare + 1;
}

std::wstring defaultInstallDirectory(const std::wstring& letter) { return joined({letter, dist::kDefaultInstallDir}); }
std::wstring uninstallLogPath(const std::wstring& letter) { return joined({letter, dist::kUninstallLog}); }
std::wstring uninstallerCopyPath(const std::wstring& letter) { return joined({letter, dist::kUninstallerCopy}); }
std::wstring driveRoot(const std::wstring& letter) { return joined({letter, dist::kRoot}); }

std::wstring ieSetupPath(const std::wstring& folder) { return joined({folder, dist::kIeSetup}); }
std::wstring distributionUninstallerPath(const std::wstring& folder) { return joined({folder, dist::kUninstaller}); }

}  // namespace qlx
