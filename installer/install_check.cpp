#include "installer/install_check.h"
#include "installer/uninstall_entry.h"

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

// ASCII letters only, as drives have no others.
bool isLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// Windows strings are UTF-16: a high surrogate followed by a low one is one character; any other
// surrogate stands alone and names no file (a conversion turns it into U+FFFD, another path).
bool hasLoneSurrogate(const std::wstring& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<std::uint32_t>(text[i]);
        if (c < 0xD800 || c > 0xDFFF) continue;
        const auto next = i + 1 < text.size() ? static_cast<std::uint32_t>(text[i + 1]) : 0;
        if (c > 0xDBFF || next < 0xDC00 || next > 0xDFFF) return true;
        ++i;
    }
    return false;
}

std::wstring loneSurrogateText(bool englishUi, bool directory) {
    return joined(
        {directory ? inUiLanguage(englishUi, "The installation directory", L"安装目录")
                   : inUiLanguage(englishUi, "The shortcut name", L"快捷方式名称"),
         inUiLanguage(englishUi, " contains an incomplete character (a lone UTF-16 surrogate); it names no file.",
                      L"包含不完整的字符 (单独的 UTF-16 代理项)，无法作为文件名。")});
}

// Started from another folder, the copies would find nothing while the uninstaller and the shortcuts
// still went in: a partial install that helps nobody.
std::wstring missingComponentFolderText(bool englishUi, const std::wstring& folder) {
    // Below /SOURCE's folder: the current folder plays no part then. One join for both: their English
    // begins alike.
    const bool belowSource = !folder.starts_with(L".\\");
    return joined({inUiLanguage(englishUi, "The distribution's folder ",
                                belowSource ? L"缺少安装源的文件夹 " : L"当前文件夹中没有安装源的文件夹 "),
                   folder,
                   belowSource
                       ? inUiLanguage(englishUi, " is missing: /SOURCE must name the root of a whole distribution.",
                                      L"。/SOURCE 必须指定完整安装源的根目录。")
                       : inUiLanguage(englishUi,
                                      " is not in the current folder. Start the setup program from the root of the "
                                      "distribution, the folder that holds it and its component folders.",
                                      L"。请从安装源的根目录 (安装程序及各组件文件夹所在的文件夹) 启动安装程序。")});
}

}  // namespace

std::size_t pathUnits(const std::wstring& path) {
    std::size_t units = 0;
    return forEachUtf16Unit(path, [&units](char16_t) { ++units; }) ? units : path.size();
}

std::optional<std::wstring> directoryFault(const std::wstring& d, bool englishUi) {
    // \\.\ and \\?\ reach devices and skip the file system's own name rules.
    if (d.size() >= 4 && d[0] == L'\\' && d[1] == L'\\' && (d[2] == L'.' || d[2] == L'?') && d[3] == L'\\')
        return devicePathText(englishUi);
    for (std::size_t i = 0; i < d.size(); ++i) {
        const wchar_t c = d[i];
        // A slash would separate folders for Windows but not for the folder tree the install makes.
        if (static_cast<std::uint32_t>(c) < 0x20 || std::wstring_view(L"/*?\"<>|").find(c) != std::wstring_view::npos ||
            (c == L':' && i != 1))
            return badDirectoryCharacterText(englishUi);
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
    // "\\a\b" is the shortest share that passes: five characters, the backslash at 3 and a share
    // name starting at 4. "\\\b" fails because its server name is empty.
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
                                      const std::vector<InstallStep>& plan, DistributionProbe& distribution,
                                      DistributionNeeded needed) {
    const bool english = environment.englishUi != 0;
    if (hasLoneSurrogate(request.installDir)) return loneSurrogateText(english, true);
    if (hasLoneSurrogate(request.shortcutName)) return loneSurrogateText(english, false);
    if (request.installDir.empty()) return emptyDirectoryText(english);
    if (!isFullInstallDirectory(request.installDir))
        return relativeDirectoryText(english, defaultInstallDirectory(environment.driveLetter));
    if (const auto fault = directoryFault(request.installDir, english)) return fault;
    if (request.shortcutName.empty()) return emptyNameText(english);
    if (!isValidShortcutName(request.shortcutName)) return badNameCharacterText(english);
    if (isReservedDeviceName(request.shortcutName)) return reservedNameText(english, request.shortcutName);
    if (!environment.installedDir.empty() && !sameDirectory(environment.installedDir, request.installDir))
        return installedElsewhereText(english, request.type, environment.installedDir);
    // The copy in the install directory, started there, would copy the installed folders onto themselves.
    if (const auto source =
            distribution.identity(environment.sourceFolder.empty() ? kSourceFolder : environment.sourceFolder))
        if (source == distribution.identity(request.installDir))
            return sourceIsInstallDirectoryText(english, request.installDir);

    for (const InstallStep& s : plan) {
        if (s.folderUnknown) continue;  // not performed; reported as failed
        // Started from another folder, or from a distribution that lacks a part: a partial install.
        if (needed == DistributionNeeded::Whole && s.kind == StepKind::CopyFolder &&
            distribution.deepestEntry(s.path).empty())
            return missingComponentFolderText(english, s.path);
        if (auto refusal = workItem(s).check(s, distribution, english)) return refusal;
    }
    return installTargetFault(request, plan, distribution, english);
}

}  // namespace qlx
