#include "installer/install_check.h"

#include <string_view>

#include "installer/install_target.h"
#include "installer/install_texts.h"
#include "installer/work_items.h"
#include "services/folder.h"
#include "services/paths.h"
#include "services/shortcut.h"
#include "services/uninstall_log.h"

namespace qlx {

namespace {

bool isLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

}  // namespace

std::size_t pathUnits(const std::wstring& path) {
    const auto utf16 = toUtf16(path);
    return utf16 ? utf16->size() : path.size();
}

std::optional<std::wstring> directoryFault(const std::wstring& d, bool englishUi) {
    // \\.\ and \\?\ reach devices and skip the file system's own name rules.
    if (d.size() >= 4 && d[0] == L'\\' && d[1] == L'\\' && (d[2] == L'.' || d[2] == L'?') && d[3] == L'\\')
        return std::wstring(devicePathText(englishUi));
    for (std::size_t i = 0; i < d.size(); ++i) {
        const wchar_t c = d[i];
        // A slash would separate folders for Windows but not for the folder tree the install makes.
        if (static_cast<std::uint32_t>(c) < 0x20 || std::wstring_view(L"/*?\"<>|").find(c) != std::wstring_view::npos ||
            (c == L':' && i != 1))
            return std::wstring(badDirectoryCharacterText(englishUi));
    }
    const std::size_t firstFolder = firstFolderAt(d);
    // Server and share names included: Windows folds "." and ".." away, so the install would land elsewhere.
    for (std::size_t begin = d.size() > 1 && d[1] == L':' ? 3 : 2; begin < d.size();) {
        const auto end = std::min(d.find(L'\\', begin), d.size());
        const std::wstring folder = d.substr(begin, end - begin);
        if (folder == L"." || folder == L"..") return dotFolderText(englishUi, folder);
        if (begin >= firstFolder) {
            if (!folder.empty() && (folder.back() == L' ' || folder.back() == L'.'))
                return folderEndsBadlyText(englishUi, folder);
            if (isReservedDeviceName(folder)) return reservedNameText(englishUi, folder);
        }
        begin = end + 1;
    }
    return std::nullopt;
}

bool isFullInstallDirectory(const std::wstring& d) {
    if (d.size() >= 3 && isLetter(d[0]) && d[1] == L':' && d[2] == L'\\') return true;
    // \\server\share: both names present.
    if (d.size() < 5 || d[0] != L'\\' || d[1] != L'\\') return false;
    const auto shareAt = d.find(L'\\', 2);
    return shareAt != std::wstring::npos && shareAt > 2 && shareAt + 1 < d.size() && d[shareAt + 1] != L'\\';
}

bool isValidShortcutName(const std::wstring& name) {
    if (name.empty()) return false;
    for (const wchar_t c : name) {
        if (static_cast<std::uint32_t>(c) < 0x20) return false;
        if (std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos) return false;
    }
    return true;
}

std::optional<std::wstring> refusalOf(const InstallRequest& request, const InstallEnvironment& environment,
                                      const std::vector<InstallStep>& plan, DistributionProbe& distribution) {
    const bool english = environment.englishUi != 0;
    if (request.installDir.empty()) return std::wstring(emptyDirectoryText(english));
    if (!isFullInstallDirectory(request.installDir))
        return relativeDirectoryText(english, defaultInstallDirectory(environment.driveLetter));
    if (const auto fault = directoryFault(request.installDir, english)) return fault;
    if (request.shortcutName.empty()) return std::wstring(emptyNameText(english));
    if (!isValidShortcutName(request.shortcutName)) return std::wstring(badNameCharacterText(english));
    if (isReservedDeviceName(request.shortcutName)) return reservedNameText(english, request.shortcutName);

    for (const InstallStep& s : plan) {
        if (s.folderUnknown) continue;  // not performed; reported as failed
        if (auto refusal = workItem(s).check(s, distribution, english)) return refusal;
    }
    return installTargetFault(request, plan, distribution, english);
}

}  // namespace qlx
