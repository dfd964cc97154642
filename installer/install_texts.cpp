/*
 * Builds the texts the installer shows, in Chinese or English as the englishUi flag asks. A text
 * of one piece goes through uiText; one that carries a path, name or number lists its parts in a
 * single joined call, with inUiLanguage choosing the language of each fixed part and the caller's
 * values put between them. Texts that depend on the component pick their pair by InstallType first
 * and the language second. Nothing here checks a path or a length: the callers decide that a text
 * applies and pass in what it names.
 */
#include "installer/install_texts.h"

#include "services/strings.h"

namespace qlx {

namespace {

// Returns one of its own arguments by reference, so the pairs passed in must outlive the use of
// the result; the constants below do. A type that is neither the client nor the player gets the
// dvr pair.
const TextPair& byType(InstallType type, const TextPair& dvr, const TextPair& cms, const TextPair& player) {
    return type == InstallCmsClient ? cms : type == InstallPlayer ? player : dvr;
}

// The blank at the end of some names belongs to the shortcut name. uninstallEntryValues strips it
// for the entry's DisplayName, so neither side should be tidied alone.
constexpr TextPair kDvrName{L"数字监控系统", L"Digital Surveillance System"};
constexpr TextPair kCmsName{L"网络集成管理客户端", L"Integrated network management clients "};
constexpr TextPair kPlayerName{L"播放器 ", L"Player "};

// The English ASCII, kept one byte a character and widened when asked for.
using Description = NarrowTextPair;

constexpr Description kDvrDescription{
    L"安装数字监控系统,\r\n本系统功能完善,\n界面友好，易于使用易于维护.",
    "Installation of digital surveillance systems, \r\n the system fully functional, \r\n  user-friendly, easy to use "
    "and easy to maintain."};
constexpr Description kCmsDescription{
    L"安装数字分控系统,\r\n用于配合主控实现网络远程监控.",
    "Number of sub-control system installed, \r\n  for remote monitoring network with the master."};
constexpr Description kPlayerDescription{
    L"安装播放器,\r\n该播放器能实现远程和本地回放和网络监控.",
    "Install the player, \r\n  The player can playback and remote and local network monitoring."};

}  // namespace

// A join of a single part, which widens the narrow English or copies the Chinese into the returned
// string.
std::wstring uiText(bool englishUi, const char* english, const wchar_t* chinese) {
    return joined({inUiLanguage(englishUi, english, chinese)});
}

const wchar_t* defaultShortcutName(InstallType type, bool englishUi) {
    return pick(byType(type, kDvrName, kCmsName, kPlayerName), englishUi);
}

// Chooses the component itself because byType takes TextPair and these descriptions are narrow
// pairs. Only the English needs toWide; the Chinese is wide already.
std::wstring componentDescription(InstallType type, bool englishUi) {
    const Description& d = type == InstallCmsClient ? kCmsDescription
                           : type == InstallPlayer  ? kPlayerDescription
                                                    : kDvrDescription;
    return englishUi ? toWide(d.english) : std::wstring(d.chinese);
}

std::wstring installCompleteText(bool englishUi) {
    return uiText(englishUi, "install ok,!thank your for used", L"安装完毕! 感谢你的使用");
}

// Ends in a colon because the steps concerned are listed after it; failedStepsHeader does the
// same.
std::wstring restartPendingHeader(bool englishUi) {
    return uiText(englishUi,
                  "The installation is complete once the computer restarts: files in use are replaced then by "
                  "these steps:",
                  L"重新启动计算机后安装完毕: 以下步骤中正在使用的文件届时替换:");
}
std::wstring emptyDirectoryText(bool englishUi) {
    return uiText(englishUi, "Please enter the installation directory.", L"请输入安装目录。");
}

// The example stands between the two fixed parts and the full stop is a part of its own, since
// Chinese closes with a different character. With C:\QLX the English ends in "such as C:\QLX."
std::wstring relativeDirectoryText(bool englishUi, const std::wstring& example) {
    return joined({inUiLanguage(englishUi, "The installation directory must be a full path such as ",
                                L"安装目录必须是完整路径，例如 "),
                   example, inUiLanguage(englishUi, ".", L"。")});
}

// The characters are spelled out in both literals, so a change to the set has to be made twice.
std::wstring badDirectoryCharacterText(bool englishUi) {
    return uiText(englishUi,
                  "The installation directory cannot contain any of these characters: / * ? \" < > | or a : "
                  "after the drive letter.",
                  L"安装目录不能包含下列字符: / * ? \" < > |，盘符之后也不能有 :。");
}

// The folder is put in quotes, which makes a blank at its end visible to the user.
std::wstring folderEndsBadlyText(bool englishUi, const std::wstring& folder) {
    return joined(
        {inUiLanguage(englishUi, "A folder name in the installation directory cannot end in a blank or a dot: \"",
                      L"安装目录中的文件夹名称不能以空格或句点结尾: \""),
         folder, "\""});
}

std::wstring dotFolderText(bool englishUi, const std::wstring& folder) {
    return joined({inUiLanguage(englishUi, "The installation directory cannot contain a \".\" or \"..\" folder: \"",
                                L"安装目录不能包含 \".\" 或 \"..\" 文件夹: \""),
                   folder,
                   inUiLanguage(englishUi, "\". Type the full path without it.", L"\"。请输入不含它的完整路径。")});
}

std::wstring devicePathText(bool englishUi) {
    return uiText(englishUi, "The installation directory cannot begin with \\\\.\\ or \\\\?\\.",
                  L"安装目录不能以 \\\\.\\ 或 \\\\?\\ 开头。");
}

std::wstring reservedNameText(bool englishUi, const std::wstring& name) {
    return joined({"\"", name,
                   inUiLanguage(englishUi, "\" is a name that Windows reserves for a device; choose another.",
                                L"\" 是 Windows 保留的设备名称，请另选一个。")});
}

std::wstring emptyNameText(bool englishUi) {
    return uiText(englishUi, "Please enter the shortcut name.", L"请输入快捷方式名称。");
}
std::wstring badNameCharacterText(bool englishUi) {
    return uiText(englishUi, "A shortcut name cannot contain any of these characters: \\ / : * ? \" < > |",
                  L"快捷方式名称不能包含下列字符: \\ / : * ? \" < > |");
}

// Only reports the two numbers and compares nothing. A length of 270 and a limit of 259 read
// "would be 270 characters long; at most 259 fit."
std::wstring pathTooLongText(bool englishUi, const std::wstring& path, std::size_t length, std::size_t limit) {
    const std::wstring n = decimalText(length), most = decimalText(limit);
    return joined({inUiLanguage(englishUi, "The path ", L"路径 "), path,
                   inUiLanguage(englishUi, " would be ", L" 将有 "), n,
                   inUiLanguage(englishUi, " characters long; at most ", L" 个字符，最多只能有 "), most,
                   inUiLanguage(englishUi, " fit. Choose a shorter installation directory or shortcut name.",
                                L" 个。请选择较短的安装目录或快捷方式名称。")});
}

std::wstring threadNotStartedText(bool englishUi) {
    return uiText(englishUi, "The installation could not be started. Please try again.", L"无法开始安装，请重试。");
}
std::wstring failedStepsHeader(bool englishUi) {
    return uiText(englishUi, "The installation is not complete. These steps failed:", L"安装未完成，以下步骤失败:");
}

// A count of 3 gives "... and 3 more". Zero is not treated apart and would read "... and 0 more",
// so the caller asks for this line only when steps are left over.
std::wstring moreFailedStepsText(bool englishUi, std::size_t count) {
    return joined({inUiLanguage(englishUi, "... and ", L"……另有 "), decimalText(count),
                   inUiLanguage(englishUi, " more", L" 项")});
}

// A fault other than ReparsePoint and NotADirectory gets the text about the owner, PathFault::None
// included, so callers must rule out None first, as installTargetFault does. The path is the level
// or link at fault, which need not be the install directory itself.
std::wstring unsafeFolderText(bool englishUi, const std::wstring& path, PathFault why) {
    // One join in either language: path, why, what to do.
    return joined(
        {path,
         why == PathFault::ReparsePoint
             ? inUiLanguage(englishUi,
                            " is a link (a junction or a symbolic link) to another place, and the installation does "
                            "not write through links.",
                            L" 是指向其他位置的链接（联接或符号链接），安装程序不通过链接写入。")
         : why == PathFault::NotADirectory
             ? inUiLanguage(englishUi, " exists but is not a folder.", L" 已存在，但不是文件夹。")
             : inUiLanguage(englishUi,
                            " belongs to an account other than Administrators, SYSTEM or yours, so another user could "
                            "change what is installed there.",
                            L" 的所有者不是 Administrators、SYSTEM 或您的帐户，其他用户可能更改安装在其中的内容。"),
         inUiLanguage(englishUi, " Remove it or choose another installation directory.", L"请删除它或另选安装目录。")});
}

}  // namespace qlx
