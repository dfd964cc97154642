#include <gtest/gtest.h>

#include <set>
#include <string>

#include "launcher/hover.h"
#include "launcher/launcher_ids.h"
#include "launcher/texts.h"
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
    EXPECT_STREQ(x64DriverWarning(true), L"you is 64 bit os should restart after install and then install drivers");
    EXPECT_STREQ(x64DriverWarning(false), L"你的是高级别的64位的系统。请安装后第一次后重启安装第2次方可成功");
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
}  // namespace qlx
