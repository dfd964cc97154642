// What the launcher shows, written down independently of the product's own text tables.
#pragma once

#include <optional>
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
     L"The installation of digital surveillance systems, \r\n the system fully functional, \n user-friendly, easy to "
     L"use "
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
inline constexpr const wchar_t* kWarning64English =
    L"you is 64 bit os should restart after install and then install drivers";
// The preparation batch refused for a % in its path.
inline constexpr const wchar_t* kBatchRefusedEnglish =
    L"The driver preparation cannot run: the path of the distribution's folder holds a % sign. No driver was "
    L"installed.\r\nMove the distribution to a folder without % in its path and try again.";
inline constexpr const wchar_t* kBatchRefusedChinese =
    L"安装包所在文件夹的路径中含有 % 符号, 无法运行驱动准备程序, 未安装任何驱动。\r\n请将安装包移到路径中不含 % "
    L"的文件夹后重试。";

// --- The install dialog (template 130) ------------------------------------------------------------------

// Labels and buttons; English null: the template's text stays in both languages.
inline const std::vector<ControlText> kInstallTexts = {
    {1012, L"请选择将被安装到的文件夹:", L" Please select the installation directory"},
    {1013, L"请指定将创建的快捷方式:", L" Please enter the shortcut name"},
    {1014, L"安装进度:", L" Installation Progress"},
    {1000, L"更改文件夹", L" Select Directory"},
    {1001, L"安装", L"SET UP"},
    {1003, L"退出", L" EXIT"},
};

// One component as its install dialog presents it; [0] Chinese UI, [1] English UI.
struct ComponentTexts {
    const wchar_t* name;  // as the driver's arguments spell it
    int button;           // on the main menu
    int periodMs;         // of the progress timer
    const wchar_t* shortcutName[2];
    const wchar_t* description[2];
};

inline const ComponentTexts kComponents[] = {
    {L"dvr",
     1001,
     40,
     {L"数字监控系统", L"Digital Surveillance System"},
     {L"安装数字监控系统,\r\n本系统功能完善,\n界面友好，易于使用易于维护.",
      L"Installation of digital surveillance systems, \r\n the system fully functional, \r\n  user-friendly, easy to "
      L"use "
      L"and easy to maintain."}},
    {L"cms",
     1002,
     10,
     {L"网络集成管理客户端", L"Integrated network management clients "},
     {L"安装数字分控系统,\r\n用于配合主控实现网络远程监控.",
      L"Number of sub-control system installed, \r\n  for remote monitoring network with the master."}},
    {L"player",
     1004,
     10,
     {L"播放器 ", L"Player "},
     {L"安装播放器,\r\n该播放器能实现远程和本地回放和网络监控.",
      L"Install the player, \r\n  The player can playback and remote and local network monitoring."}},
};

inline const ComponentTexts* componentOf(const std::wstring& name) {
    for (const ComponentTexts& component : kComponents)
        if (name == component.name) return &component;
    return nullptr;
}

// --- What an install creates, from the components' shortcut and record tables ---------------------------------

struct ExpectedShortcut {
    std::wstring linkPath, target;
    std::optional<std::wstring> workingDirectory;
    std::wstring description;
};

struct Places {
    std::wstring dir, name, menu, desktop, drive;
    bool english = true;
};

struct ExpectedInstall {
    std::vector<std::wstring> folders;  // copied from the current directory into the dir, in this order
    std::vector<ExpectedShortcut> shortcuts;
    std::vector<std::wstring> records;  // appended to the uninstall log, in this order
    std::vector<std::wstring> notOnDesktop;
};

inline ExpectedInstall expectedInstall(const ComponentTexts& component, const Places& p) {
    ExpectedInstall plan;
    plan.records.push_back(p.menu);
    // Each shortcut of a component goes into the Start-menu folder and onto the desktop; the desktop one is recorded.
    const auto both = [&](const std::wstring& file, const std::wstring& target,
                          const std::optional<std::wstring>& workingDirectory, const std::wstring& description) {
        plan.shortcuts.push_back({p.menu + L"\\" + file, target, workingDirectory, description});
        plan.shortcuts.push_back({p.desktop + L"\\" + file, target, workingDirectory, description});
        plan.records.push_back(p.desktop + L"\\" + file);
    };
    const std::wstring component_ = component.name;
    if (component_ == L"dvr") {
        const std::wstring documents = p.english ? L"document_english" : L"document_说明文档";
        plan.folders = {L"server", L"driver", documents};
        const std::wstring server = p.dir + L"\\server\\";
        plan.records.push_back(server);
        both(p.name + L".lnk", server + L"qlxserver.exe", server, L"qlx dvr");
        plan.records.push_back(server);
        both(L"dvr_init.lnk", server + L"dvr_init.exe", server, L"dvr_init");
        plan.records.push_back(p.dir + L"\\" + documents + L"\\");
        both(p.name + (p.english ? L"_help.lnk" : L"_说明文档.lnk"), p.dir + L"\\" + documents + L"\\", std::nullopt,
             L"HELP");
    } else if (component_ == L"cms") {
        plan.folders = {L"cms"};
        const std::wstring cms = p.dir + L"\\CMS\\";
        plan.records.push_back(cms);
        both(p.name + L".lnk", cms + L"cms_qlx.exe", cms, L"qlx dvr");
    } else {
        plan.folders = {L"PLAY"};
        const std::wstring play = p.dir + L"\\PLAY\\";
        plan.records.push_back(play);
        both(p.name + (p.english ? L"36chanel.lnk" : L"36通道.lnk"), play + L"qlx_play_36.exe", play, L"qlx 36 play");
        both(p.name + (p.english ? L"one chanel.lnk" : L"单通道.lnk"), play + L"QLX_ONECHANEL_PLAY.exe", play,
             L"qlx_1_dvr");
    }
    const std::wstring uninstallLink = p.english ? L"uninstall.lnk" : L"卸载.lnk";
    plan.shortcuts.push_back(
        {p.menu + L"\\" + uninstallLink, p.drive + L":\\uninstall.exe", p.drive + L":\\", L"qlx UNINSTALL"});
    plan.notOnDesktop.push_back(p.desktop + L"\\" + uninstallLink);
    return plan;
}

inline constexpr const wchar_t* kInstallDone[2] = {L"安装完毕! 感谢你的使用", L"install ok,!thank your for used"};

// The report of an install in which steps failed: a heading, one line per step (at most five), the rest counted.
struct FailureTexts {
    const wchar_t* heading;
    const wchar_t* createFolder;  // + path
    const wchar_t* copy;          // + source + into + dir
    const wchar_t* into;
    const wchar_t* copyUninstaller;  // + target
    const wchar_t* writeShortcut;    // + link path
    const wchar_t* record;           // + path + recordEnd
    const wchar_t* recordEnd;
    const wchar_t* more;  // + count + moreEnd
    const wchar_t* moreEnd;
};
inline const FailureTexts kFailureTexts[2] = {
    {L"安装未完成，以下步骤失败:", L"创建文件夹 ", L"复制 ", L" 到 ", L"复制卸载程序到 ", L"创建快捷方式 ",
     L"写入卸载记录 ", L"", L"……另有 ", L" 项"},
    {L"The installation is not complete. These steps failed:", L"create the folder ", L"copy ", L" into ",
     L"copy the uninstaller to ", L"write the shortcut ", L"record ", L" in the uninstall log", L"... and ", L" more"},
};

// Inputs refused at Install.
struct RefusalTexts {
    const wchar_t* noDirectory;
    const wchar_t* relativeDirectory;
    const wchar_t* noName;
    const wchar_t* badName;
    const wchar_t* tooLongStart;  // the message goes on with the path
    const wchar_t* badDirectoryCharacter;
    const wchar_t* dotFolderStart;                         // the message goes on with the folder
    const wchar_t *missingFolderStart, *missingFolderEnd;  // around the folder (".\\cms")
    const wchar_t *loneSurrogateDirectory, *loneSurrogateName;
};
inline const RefusalTexts kRefusalTexts[2] = {
    {L"请输入安装目录。", L"安装目录必须是完整路径，例如 C:\\qlxdvr。", L"请输入快捷方式名称。",
     L"快捷方式名称不能包含下列字符: \\ / : * ? \" < > |", L"路径 ",
     L"安装目录不能包含下列字符: / * ? \" < > |，盘符之后也不能有 :。", L"安装目录不能包含 \".\" 或 \"..\" 文件夹: ",
     L"当前文件夹中没有安装源的文件夹 ", L"。请从安装源的根目录 (安装程序及各组件文件夹所在的文件夹) 启动安装程序。",
     L"安装目录包含不完整的字符 (单独的 UTF-16 代理项)，无法作为文件名。",
     L"快捷方式名称包含不完整的字符 (单独的 UTF-16 代理项)，无法作为文件名。"},
    {L"Please enter the installation directory.", L"The installation directory must be a full path such as C:\\qlxdvr.",
     L"Please enter the shortcut name.", L"A shortcut name cannot contain any of these characters: \\ / : * ? \" < > |",
     L"The path ",
     L"The installation directory cannot contain any of these characters: / * ? \" < > | or a : after the drive "
     L"letter.",
     L"The installation directory cannot contain a \".\" or \"..\" folder: ", L"The distribution's folder ",
     L" is not in the current folder. Start the setup program from the root of the distribution, the folder that "
     L"holds it and its component folders.",
     L"The installation directory contains an incomplete character (a lone UTF-16 surrogate); it names no file.",
     L"The shortcut name contains an incomplete character (a lone UTF-16 surrogate); it names no file."},
};

}  // namespace e2e
