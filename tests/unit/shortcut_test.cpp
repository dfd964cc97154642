/*
 * Builds shortcut requests and compares their fields with fixed values. shortcutRequest joins
 * folder and file name into the link path and returns no value when the path is too long;
 * playShortcutRequest must give the same result with its own description filled in. An absent
 * optional text and an empty one are kept apart on the way into the request.
 */
#include <gtest/gtest.h>

#include "services/shortcut.h"

namespace qlx {
namespace {

// Goes field by field: a field left out here could differ between the two builders and the
// comparison of the play shortcut would still pass.
bool operator==(const ShortcutRequest& a, const ShortcutRequest& b) {
    return a.target == b.target && a.workingDirectory == b.workingDirectory && a.hotkey == b.hotkey &&
           a.description == b.description && a.showCommand == b.showCommand && a.linkPath == b.linkPath;
}

TEST(Shortcut, RequestCarriesTheFixedHotkeyAndShowCommand) {
    const auto request = shortcutRequest(L"C:\\qlxdvr\\server\\qlxserver.exe", L"C:\\Start\\qlx", L"数字监控系统.lnk",
                                         std::wstring(L"C:\\qlxdvr\\server\\"), std::nullopt);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->target, L"C:\\qlxdvr\\server\\qlxserver.exe");
    EXPECT_EQ(request->linkPath, L"C:\\Start\\qlx\\数字监控系统.lnk");
    EXPECT_EQ(request->workingDirectory, L"C:\\qlxdvr\\server\\");
    EXPECT_FALSE(request->description) << "absent stays unset";
    EXPECT_EQ(request->hotkey, 0x027B);
    EXPECT_EQ(request->showCommand, 1);

    const auto empty = shortcutRequest(L"C:\\x\\", L"C:\\f", L"a.lnk", std::wstring(), std::wstring());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->workingDirectory, L"") << "an empty string counts as given";
    EXPECT_EQ(empty->description, L"");
    EXPECT_EQ(empty->target, L"C:\\x\\") << "a folder target keeps its backslash";
}

TEST(Shortcut, PlayShortcutIsTheWriterWithTheFixedDescription) {
    const auto play = playShortcutRequest(L"C:\\qlxdvr\\PLAY\\qlx_play_36.exe", L"C:\\Desktop", L"play.lnk",
                                          std::wstring(L"C:\\qlxdvr\\PLAY\\"));
    const auto same = shortcutRequest(L"C:\\qlxdvr\\PLAY\\qlx_play_36.exe", L"C:\\Desktop", L"play.lnk",
                                      std::wstring(L"C:\\qlxdvr\\PLAY\\"), std::wstring(L"qlx 36 play"));
    // Both must hold a value, since dereferencing an empty optional below is undefined.
    ASSERT_TRUE(play && same);
    EXPECT_TRUE(*play == *same);
}

TEST(Shortcut, JoinedLinkPathMustFit259Characters) {
    const std::wstring folder = L"C:\\" + std::wstring(200, L'f');
    // The folder has 203 characters, so the name gets 259 - 203 - 1 - 4 = 51 letters plus the
    // extension: 203 + 1 + 55 = 259. One more n makes 260 and is refused.
    const std::wstring name = std::wstring(259 - folder.size() - 1 - 4, L'n') + L".lnk";
    const auto fits = shortcutRequest(L"C:\\t.exe", folder, name, std::nullopt, std::nullopt);
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->linkPath.size(), 259u);
    EXPECT_FALSE(shortcutRequest(L"C:\\t.exe", folder, L"n" + name, std::nullopt, std::nullopt));
    EXPECT_FALSE(playShortcutRequest(L"C:\\t.exe", folder, L"n" + name, std::nullopt));
}

}  // namespace
}  // namespace qlx
