#include "launcher/texts.h"

#include <array>

#include "launcher/launcher_ids.h"
#include "services/strings.h"

namespace qlx {

namespace {

// The English text ASCII, kept one byte a character and widened when it is asked for.
using Description = NarrowTextPair;

std::wstring pickDescription(const Description& d, bool englishUi) {
    return englishUi ? toWide(d.english) : std::wstring(d.chinese);
}

// In every pair the Chinese text stands first and the English second; a pair written the other way
// round would still compile and show the wrong language.
constexpr TextPair kCaption{L"免驱动 H264硬压D1卡，可自由组合成1，2，3，4路  欢迎使用 ",
                            L"NO DRIVER H264 USB D1 ，CAN INSERT TO 2 ,3 4, WINDOW IMAGE  . "};

constexpr Description kInitialDescription{
    L"安装板卡和USB 驱动,\r\n安装完成建议重新启动计算机.或重新拔插USB设备",
    "Board driver installation, recommended the installation is complete restart the computer."};

// By hover index: driver, DVR system, CMS client, player, IE control.
constexpr std::array<Description, 5> kDescriptions{{
    {L"安装板卡驱动,\r\n安装完成建议重新启动计算机.",
     "Board driver installation, \r\n recommended the installation is complete restart the computer."},
    {L"安装数字监控系统,\r\n本系统功能完善,且支持D1录像和960*576高清录像，网络双码流,\n界面友好，易于使用易于维护.",
     "The installation of digital surveillance systems, \r\n the system fully functional, \n user-friendly, easy to "
     "use and easy to maintain."},
    {L"安装数字分控系统,\r\n用于配合主控实现网络远程监控.",
     "The installation of digital sub-control system, \r\n for remote monitoring network with the master."},
    {L"安装播放器,\r\n该播放器能实现远程和本地回放和网络监控.",
     "Install the player, \r\n The player can playback and remote and local network monitoring."},
    {L"安装 卸载\tIE 控件，请先关闭IE浏览器.", "Install uninstall IE control, turn off the IE browser."},
}};

// Both lists keep the same order, so a chosen index means the same card type in either language.
constexpr std::array<const wchar_t*, 2> kChineseCardItems{L"USB 采集卡", L"PCI 采集卡"};
constexpr std::array<const wchar_t*, 2> kEnglishCardItems{L"USB DVR", L" PCI_CARD"};

constexpr Description kX64Warning{L"你的是高级别的64位的系统。请安装后第一次后重启安装第2次方可成功",
                                  "you is 64 bit os should restart after install and then install drivers"};

constexpr Description kBatchPathRefused{
    L"安装包所在文件夹的路径中含有 % 符号, 无法运行驱动准备程序, 未安装任何驱动。\r\n请将安装包移到路径中不含 % "
    L"的文件夹后重试。",
    "The driver preparation cannot run: the path of the distribution's folder holds a % sign. No driver was "
    "installed.\r\nMove the distribution to a folder without % in its path and try again."};

constexpr Description kSetupFolderUnknown{
    L"无法读取安装程序所在的文件夹 (路径过长或无法读取), 未启动任何程序。\r\n请将安装包移到路径较短的文件夹后重试。",
    "The folder of the setup program cannot be read (its path is too long or unreadable). Nothing was "
    "started.\r\nMove the distribution to a folder with a shorter path and try again."};

constexpr std::array<ControlText, 9> kControlTexts{{
    {IDC_WELCOME, "Welcome to the installation of digital surveillance systems integration environment"},
    {IDC_DETAILS_GROUP, "Details"},
    {IDC_DRIVER_BUTTON, "Driver Set Up"},
    {IDC_DVR_SYSTEM_BUTTON, "Digital Surveillance System"},
    {IDC_CMS_BUTTON, "CMS Net Client"},
    {IDC_PLAYER_BUTTON, "PLAY Set "},
    {IDC_IE_CONTROL_BUTTON, "Set IE Control"},
    {IDC_EXIT_BUTTON, "Exit"},
    {IDC_UNINSTALL_BUTTON, "Uninstall"},
}};

}  // namespace

const wchar_t* launcherCaption(bool englishUi) { return pick(kCaption, englishUi); }

std::wstring initialDescription(bool englishUi) { return pickDescription(kInitialDescription, englishUi); }

std::wstring hoverDescription(std::int32_t hoverIndex, bool englishUi) {
    if (hoverIndex < 0 || hoverIndex >= static_cast<std::int32_t>(kDescriptions.size())) return {};
    return pickDescription(kDescriptions[static_cast<std::size_t>(hoverIndex)], englishUi);
}

std::span<const wchar_t* const> cardTypeItems(bool englishUi) {
    return englishUi ? std::span<const wchar_t* const>(kEnglishCardItems)
                     : std::span<const wchar_t* const>(kChineseCardItems);
}

std::wstring x64DriverWarning(bool englishUi) { return pickDescription(kX64Warning, englishUi); }
std::wstring batchPathRefusedText(bool englishUi) { return pickDescription(kBatchPathRefused, englishUi); }
std::wstring setupFolderUnknownText(bool englishUi) { return pickDescription(kSetupFolderUnknown, englishUi); }

std::span<const ControlText> englishControlTexts() { return kControlTexts; }

}  // namespace qlx
