#include <gtest/gtest.h>

#include <set>
#include <string>

#include "launcher/hover.h"
#include "launcher/launcher_ids.h"
#include "launcher/texts.h"
#include "installer/install_check.h"
#include "installer/install_texts.h"
#include "installer/uninstall_entry.h"
#include "services/strings.h"

namespace qlx {
namespace {

TEST(LauncherTexts, CaptionAndInitialDescription) {
    EXPECT_STREQ(launcherCaption(false), L"免驱动 H264硬压D1卡，可自由组合成1，2，3，4路  欢迎使用 ");
    EXPECT_STREQ(launcherCaption(true), L"NO DRIVER H264 USB D1 \uFF0CCAN INSERT TO 2 ,3 4, WINDOW IMAGE  . ");
    EXPECT_EQ(initialDescription(false), L"安装板卡和USB 驱动,\r\n安装完成建议重新启动计算机.或重新拔插USB设备");
    EXPECT_EQ(initialDescription(true),
              L"Board driver installation, recommended the installation is complete restart the computer.");
}

TEST(LauncherTexts, DescriptionForEveryHoverIndex) {
    const struct {
        std::int32_t index;
        const wchar_t* chinese;
        const wchar_t* english;
    } cases[] = {
        {kHoverDriver, L"安装板卡驱动,\r\n安装完成建议重新启动计算机.",
         L"Board driver installation, \r\n recommended the installation is complete restart the computer."},
        {kHoverDvrSystem,
         L"安装数字监控系统,\r\n本系统功能完善,且支持D1录像和960*576高清录像，网络双码流,\n界面友好，易于使用易于维护.",
         L"The installation of digital surveillance systems, \r\n the system fully functional, \n user-friendly, easy "
         L"to "
         L"use and easy to maintain."},
        {kHoverCms, L"安装数字分控系统,\r\n用于配合主控实现网络远程监控.",
         L"The installation of digital sub-control system, \r\n for remote monitoring network with the master."},
        {kHoverPlayer, L"安装播放器,\r\n该播放器能实现远程和本地回放和网络监控.",
         L"Install the player, \r\n The player can playback and remote and local network monitoring."},
        {kHoverIeControl, L"安装 卸载\tIE 控件，请先关闭IE浏览器.",
         L"Install uninstall IE control, turn off the IE browser."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hoverDescription(c.index, false), c.chinese) << c.index;
        EXPECT_EQ(hoverDescription(c.index, true), c.english) << c.index;
    }
    // The line breaks are real control characters, as the static control needs them.
    EXPECT_NE(hoverDescription(kHoverDvrSystem, true).find(L", \r\n the"), std::wstring::npos);
    EXPECT_NE(hoverDescription(kHoverIeControl, false).find(L"卸载\tIE"), std::wstring::npos);
}

TEST(LauncherTexts, NoDescriptionOutsideTheFiveButtons) {
    for (std::int32_t index : {-1, 5, 6, 100, -100, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(hoverDescription(index, false), L"") << index;
        EXPECT_EQ(hoverDescription(index, true), L"") << index;
    }
}

TEST(LauncherTexts, CardTypeItemsInOrder) {
    const auto chinese = cardTypeItems(false);
    ASSERT_EQ(chinese.size(), 2u);
    EXPECT_STREQ(chinese[0], L"USB 采集卡");
    EXPECT_STREQ(chinese[1], L"PCI 采集卡");
    const auto english = cardTypeItems(true);
    ASSERT_EQ(english.size(), 2u);
    EXPECT_STREQ(english[0], L"USB DVR");
    EXPECT_STREQ(english[1], L" PCI_CARD");
}

TEST(LauncherTexts, X64Warning) {
    EXPECT_EQ(x64DriverWarning(true), L"you is 64 bit os should restart after install and then install drivers");
    EXPECT_EQ(x64DriverWarning(false), L"你的是高级别的64位的系统。请安装后第一次后重启安装第2次方可成功");
}

// Kept narrow in English and widened when asked for: each comes out word for word in both languages.
TEST(LauncherTexts, RefusalsAndComponentDescriptionsInBothLanguages) {
    const struct {
        std::wstring text;
        const wchar_t* expected;
    } cases[] = {
        {batchPathRefusedText(true),
         L"The driver preparation cannot run: the path of the distribution's folder holds a % sign. No driver was "
         L"installed.\r\nMove the distribution to a folder without % in its path and try again."},
        {batchPathRefusedText(false),
         L"安装包所在文件夹的路径中含有 % 符号, 无法运行驱动准备程序, 未安装任何驱动。\r\n请将安装包移到路径中不含 % "
         L"的文件夹后重试。"},
        {setupFolderUnknownText(true),
         L"The folder of the setup program cannot be read (its path is too long or unreadable). Nothing was "
         L"started.\r\nMove the distribution to a folder with a shorter path and try again."},
        {setupFolderUnknownText(false),
         L"无法读取安装程序所在的文件夹 (路径过长或无法读取), "
         L"未启动任何程序。\r\n请将安装包移到路径较短的文件夹后重试。"},
        {componentDescription(InstallDvrSystem, true),
         L"Installation of digital surveillance systems, \r\n the system fully functional, \r\n  user-friendly, easy "
         L"to use and easy to maintain."},
        {componentDescription(InstallCmsClient, true),
         L"Number of sub-control system installed, \r\n  for remote monitoring network with the master."},
        {componentDescription(InstallPlayer, true),
         L"Install the player, \r\n  The player can playback and remote and local network monitoring."},
        {componentDescription(InstallDvrSystem, false),
         L"安装数字监控系统,\r\n本系统功能完善,\n界面友好，易于使用易于维护."},
        {componentDescription(InstallCmsClient, false), L"安装数字分控系统,\r\n用于配合主控实现网络远程监控."},
        {componentDescription(InstallPlayer, false), L"安装播放器,\r\n该播放器能实现远程和本地回放和网络监控."},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(LauncherTexts, EnglishTextForEachTranslatedControlOnce) {
    const struct {
        int id;
        const wchar_t* text;
    } expected[] = {
        {IDC_WELCOME, L"Welcome to the installation of digital surveillance systems integration environment"},
        {IDC_DETAILS_GROUP, L"Details"},
        {IDC_DRIVER_BUTTON, L"Driver Set Up"},
        {IDC_DVR_SYSTEM_BUTTON, L"Digital Surveillance System"},
        {IDC_CMS_BUTTON, L"CMS Net Client"},
        {IDC_PLAYER_BUTTON, L"PLAY Set "},
        {IDC_IE_CONTROL_BUTTON, L"Set IE Control"},
        {IDC_EXIT_BUTTON, L"Exit"},
        {IDC_UNINSTALL_BUTTON, L"Uninstall"},
    };
    const auto texts = englishControlTexts();
    ASSERT_EQ(texts.size(), std::size(expected));
    std::set<int> ids;
    for (const auto& t : texts) ids.insert(t.id);
    EXPECT_EQ(ids.size(), texts.size()) << "no control twice";
    for (const auto& e : expected) {
        bool found = false;
        for (const auto& t : texts) {
            if (t.id != e.id) continue;
            found = true;
            EXPECT_EQ(toWide(t.text), e.text) << e.id;
        }
        EXPECT_TRUE(found) << e.id;
    }
    // The description box and the combo box are not in the list: they get their texts elsewhere.
    EXPECT_EQ(ids.count(IDC_DESCRIPTION), 0u);
    EXPECT_EQ(ids.count(IDC_CARD_TYPE), 0u);
}

}  // namespace
// The refusals whose parts come in the same order in both languages, each word for word in each.
TEST(InstallTexts, RefusalsWordForWordInBothLanguages) {
    const struct {
        std::wstring made;
        const wchar_t* expected;
    } cases[] = {
        {relativeDirectoryText(true, L"C:\\qlxdvr"),
         L"The installation directory must be a full path such as C:\\qlxdvr."},
        {relativeDirectoryText(false, L"C:\\qlxdvr"), L"安装目录必须是完整路径，例如 C:\\qlxdvr。"},
        {folderEndsBadlyText(true, L"a."),
         L"A folder name in the installation directory cannot end in a blank or a dot: \"a.\""},
        {folderEndsBadlyText(false, L"a."), L"安装目录中的文件夹名称不能以空格或句点结尾: \"a.\""},
        {dotFolderText(true, L".."),
         L"The installation directory cannot contain a \".\" or \"..\" folder: \"..\". Type the full path without it."},
        {dotFolderText(false, L".."), L"安装目录不能包含 \".\" 或 \"..\" 文件夹: \"..\"。请输入不含它的完整路径。"},
        {reservedNameText(true, L"COM1"), L"\"COM1\" is a name that Windows reserves for a device; choose another."},
        {reservedNameText(false, L"COM1"), L"\"COM1\" 是 Windows 保留的设备名称，请另选一个。"},
        {pathTooLongText(true, L"C:\\p", 300, 259),
         L"The path C:\\p would be 300 characters long; at most 259 fit. Choose a shorter installation directory or "
         L"shortcut name."},
        {pathTooLongText(false, L"C:\\p", 300, 259),
         L"路径 C:\\p 将有 300 个字符，最多只能有 259 个。请选择较短的安装目录或快捷方式名称。"},
        {installedElsewhereText(true, InstallPlayer, L"D:\\p"),
         L"Player  is installed already in D:\\p: uninstall it first (/UNINSTALL /COMPONENT=player) to install it into "
         L"another folder."},
        {installedElsewhereText(false, InstallPlayer, L"D:\\p"),
         L"播放器  已安装在 D:\\p: 要安装到其他文件夹, 请先卸载它 (/UNINSTALL /COMPONENT=player)。"},
        {sourceIsInstallDirectoryText(true, L"D:\\p"),
         L"The distribution folder (the current directory, or /SOURCE=) is the install directory itself, which is no "
         L"distribution: the installed folders would be copied onto themselves. Start the setup from the distribution "
         L"(the disc or the share): D:\\p"},
        {sourceIsInstallDirectoryText(false, L"D:\\p"),
         L"安装源文件夹 (当前文件夹或 /SOURCE=) 就是安装目录本身, 该目录不是安装源: "
         L"已安装的文件夹会被复制到自身。请从安装盘或共享文件夹启动安装程序: D:\\p"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.made, c.expected);
}

}  // namespace qlx
