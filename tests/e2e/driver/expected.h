// What the launcher shows, written down independently of the product's own text tables.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct ControlText {
    int id;
    const wchar_t* chinese;
    const wchar_t* english;
};

inline const std::vector<ControlText> kLauncherTexts = {
    {1015, L"欢迎使用数字高清清监控系统集成安装环境",
     L"Welcome to the installation of digital surveillance systems integration environment"},
    {1000, L"卸载_安装板卡驱动", L"Driver Set Up"},
    {1001, L"安装数字监控系统", L"Digital Surveillance System"},
    {1002, L"安装网络集中管理系统", L"CMS Net Client"},
    {1003, L"安装监控IE控件", L"Set IE Control"},
    {1004, L"安装播放器", L"PLAY Set "},
    {1005, L"退出", L"Exit"},
    {1016, L"详细说明", L"Details"},
    {1017, L"卸载应用程序", L"Uninstall"},
};

struct LanguageTexts {
    const wchar_t* caption;
    const wchar_t* usbItem;
    const wchar_t* pciItem;
    const wchar_t* initialDescription;
    // Descriptions by hover index 0..4 (driver, DVR system, CMS client, player, IE control).
    const wchar_t* descriptions[5];
};

inline const LanguageTexts kChinese = {
    L"免驱动 H264硬压D1卡，可自由组合成1，2，3，4路  欢迎使用 ",
    L"USB 采集卡",
    L"PCI 采集卡",
    L"安装板卡和USB 驱动,\r\n安装完成建议重新启动计算机.或重新拔插USB设备",
    {L"安装板卡驱动,\r\n安装完成建议重新启动计算机.",
     L"安装数字监控系统,\r\n本系统功能完善,且支持D1录像和960*576高清录像，网络双码流,\n界面友好，易于使用易于维护.",
     L"安装数字分控系统,\r\n用于配合主控实现网络远程监控.", L"安装播放器,\r\n该播放器能实现远程和本地回放和网络监控.",
     L"安装 卸载\tIE 控件，请先关闭IE浏览器."},
};

inline const LanguageTexts kEnglish = {
    L"NO DRIVER H264 USB D1 ，CAN INSERT TO 2 ,3 4, WINDOW IMAGE  . ",
    L"USB DVR",
    L" PCI_CARD",
    L"Board driver installation, recommended the installation is complete restart the computer.",
    {L"Board driver installation, \r\n recommended the installation is complete restart the computer.",
     L"The installation of digital surveillance systems, \r\n the system fully functional, \n user-friendly, easy to use "
     L"and easy to maintain.",
     L"The installation of digital sub-control system, \r\n for remote monitoring network with the master.",
     L"Install the player, \r\n The player can playback and remote and local network monitoring.",
     L"Install uninstall IE control, turn off the IE browser."},
};

// The About box and its window-menu item are Chinese in both languages.
inline constexpr const wchar_t* kAboutMenuText = L"关于 QLX_DVR_SETUP(&A)...";
inline constexpr const wchar_t* kAboutCaption = L"关于 QLX_DVR_SETUP";
inline constexpr const wchar_t* kAboutVersionLine = L"QLX_DVR_SETUP，1.0 版";
inline constexpr const wchar_t* kAboutOk = L"确定";
inline constexpr int kAboutCommand = 16;

// The 64-bit warning of the driver command.
inline constexpr const wchar_t* kWarning64Chinese = L"你的是高级别的64位的系统。请安装后第一次后重启安装第2次方可成功";
inline constexpr const wchar_t* kWarning64English = L"you is 64 bit os should restart after install and then install drivers";

}  // namespace e2e
