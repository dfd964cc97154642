// The install plan's Windows host on real files: what the runner relies on it for.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include "installer/file_rules.h"
#include "installer/install_host_win.h"
#include "tests/win32/temp_folder.h"

namespace qlx {
namespace {

// Runs the probe, the copying host and the environment query against real folders on disk. The
// fixture builds a small distribution tree under a temporary root and makes it the current
// directory, so tests can name sources relatively, as in .\PLAY, while targets are absolute paths
// under the root.
class InstallHostWin : public testing::Test {
protected:
    void SetUp() override {
        dist_ = root_.path() + L"\\dist";
        // Parents come before children because CreateDirectoryW makes one level at a time; the
        // empty entry makes dist_ itself.
        for (const wchar_t* folder : {L"", L"\\PLAY", L"\\PLAY\\skins", L"\\PLAY\\skins\\dark", L"\\cms"})
            CreateDirectoryW((dist_ + folder).c_str(), nullptr);
        ASSERT_TRUE(test::writeFile(dist_ + L"\\PLAY\\qlx_play_36.exe", "player"));
        ASSERT_TRUE(test::writeFile(dist_ + L"\\PLAY\\skins\\dark\\panel.bmp", "picture"));
        ASSERT_TRUE(test::writeFile(dist_ + L"\\PLAY\\skins\\a_much_longer_file_name.txt", "text"));
        GetCurrentDirectoryW(MAX_PATH, previous_);
        ASSERT_TRUE(SetCurrentDirectoryW(dist_.c_str()));
    }
    // Windows will not remove a process's current directory, so it is restored here, before root_
    // is destroyed.
    void TearDown() override { SetCurrentDirectoryW(previous_); }

    test::TempFolder root_{L"install-host"};
    std::wstring dist_;
    wchar_t previous_[MAX_PATH] = {};
};

TEST_F(InstallHostWin, DeepestEntryOfADistributionFolder) {
    Win32DistributionProbe probe;
    EXPECT_EQ(probe.deepestEntry(L".\\PLAY"), L"PLAY\\skins\\a_much_longer_file_name.txt");
    EXPECT_EQ(probe.deepestEntry(L".\\cms"), L"cms") << "an empty folder is its name alone";
    EXPECT_EQ(probe.deepestEntry(L".\\server"), L"") << "no such folder";
}

TEST_F(InstallHostWin, CopiesAndTheUninstallerFlag) {
    Win32InstallHost host;
    const std::wstring dir = root_.path() + L"\\install dir";
    // Neither level exists yet, and the trailing backslash must not matter.
    EXPECT_TRUE(host.makeDirectoryTree(dir + L"\\deeper\\"));
    EXPECT_TRUE(test::isDirectory(dir + L"\\deeper"));
    RuleCopyDecider decider(nullptr, false);
    // The folder arrives under its own name, so files land in dir\PLAY rather than in dir.
    EXPECT_TRUE(host.copyFolder(L".\\PLAY", dir, decider).whole);
    EXPECT_EQ(test::readFile(dir + L"\\PLAY\\skins\\dark\\panel.bmp"), "picture");
    EXPECT_FALSE(host.copyFolder(L".\\server", dir, decider).whole) << "a missing folder is a failed copy";

    const std::wstring source = dist_ + L"\\PLAY\\qlx_play_36.exe", target = root_.path() + L"\\uninstall.exe";
    // An existing target is what makes the third argument count: true fails and leaves "old",
    // false replaces it with "player".
    ASSERT_TRUE(test::writeFile(target, "old"));
    EXPECT_EQ(host.copyFile(source, target, true), Placement::Failed);
    EXPECT_EQ(test::readFile(target), "old") << "fail-if-exists keeps what is there";
    EXPECT_EQ(host.copyFile(source, target, false), Placement::Placed);
    EXPECT_EQ(test::readFile(target), "player");
    EXPECT_TRUE(host.isTrustedProgram(target)) << "what this host put there passes as a program";
    EXPECT_FALSE(host.isTrustedProgram(dist_)) << "a folder is no program";
    EXPECT_FALSE(host.isTrustedProgram(root_.path() + L"\\none.exe"));
    // The same target passed a moment ago; only its link count has changed, from one to two.
    ASSERT_TRUE(CreateHardLinkW((root_.path() + L"\\second name.exe").c_str(), target.c_str(), nullptr));
    EXPECT_FALSE(host.isTrustedProgram(target)) << "a file with a second name elsewhere";
}

TEST_F(InstallHostWin, ShortcutsInsideAPlanBracket) {
    Win32InstallHost host;
    ShortcutEntry shortcut{
        root_.path(), L"36.lnk", dist_ + L"\\PLAY\\qlx_play_36.exe", dist_ + L"\\PLAY\\", std::wstring(L"qlx 36 play"),
        true};
    host.beginShortcutPlan();
    EXPECT_TRUE(host.writeShortcut(shortcut));
    shortcut.fileName = L"plain.lnk";
    shortcut.playWriter = false;
    shortcut.description = std::nullopt;
    EXPECT_TRUE(host.writeShortcut(shortcut));
    // Only the folder changes from the entry just written, so the failure can come from nothing
    // else.
    shortcut.folder = root_.path() + L"\\missing";
    EXPECT_FALSE(host.writeShortcut(shortcut)) << "the writer never makes a folder";
    host.endShortcutPlan();
    EXPECT_TRUE(test::exists(root_.path() + L"\\36.lnk"));
    EXPECT_TRUE(test::exists(root_.path() + L"\\plain.lnk"));
    // The bracket is closed: COM can be initialised afresh in another mode on this thread.
    const HRESULT again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // CoInitializeEx fails with RPC_E_CHANGED_MODE while the thread is still in a single-threaded
    // apartment, so success shows none was left behind. Each success needs its own CoUninitialize.
    EXPECT_TRUE(SUCCEEDED(again));
    if (SUCCEEDED(again)) CoUninitialize();
}

TEST(InstallEnvironmentWin, SpecialFoldersAndRoots) {
    const InstallEnvironment env = win32InstallEnvironment(true);
    EXPECT_EQ(env.englishUi, 1);
    EXPECT_EQ(env.driveLetter, L"C");
    EXPECT_TRUE(test::isDirectory(env.programsFolder)) << "Programs folder";
    EXPECT_TRUE(test::isDirectory(env.desktopFolder)) << "desktop folder";
    // The setup folder ends in a backslash, so a file name can be appended directly.
    EXPECT_EQ(env.setupFolder.back(), L'\\');
}

}  // namespace
}  // namespace qlx
