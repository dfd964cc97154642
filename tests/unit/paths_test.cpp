#include <gtest/gtest.h>

#include "services/paths.h"

namespace qlx {
namespace {

TEST(Paths, FolderOfProgram) {
    const struct {
        std::wstring path, folder;
    } cases[] = {
        {L"D:\\setup\\x.exe", L"D:\\setup\\"},
        {L"E:\\x.exe", L"E:\\"},
        {L"C:\\DVR Setup\\QLX_DVR_SETUP.exe", L"C:\\DVR Setup\\"},
        {L"x.exe", L"x.exe"},  // no backslash: stays whole
        {L"", L""},
        {std::wstring(L"D:\\a\\b.exe\0\\junk", 16), L"D:\\a\\"},  // reading stops at the zero
    };
    for (const auto& c : cases) EXPECT_EQ(folderOfProgram(c.path), c.folder);
}

TEST(Paths, ProgramNameIsTheFileWithoutExtension) {
    const struct {
        const wchar_t* path;
        const wchar_t* name;
    } cases[] = {
        {L"D:\\DVR Setup\\QLX_DVR_SETUP.exe", L"QLX_DVR_SETUP"},
        {L"C:\\a.b\\setup.v2.exe", L"setup.v2"},
        {L"C:\\a.b\\noextension", L"noextension"},
        {L"plain.exe", L"plain"},
        {L"E:\\安装\\程序.EXE", L"程序"},
    };
    for (const auto& c : cases) EXPECT_EQ(programNameOf(c.path), c.name);
}

TEST(Paths, RootPathsFollowTheSystemDrive) {
    const std::wstring c = driveLetterOf(L"C:\\Windows\\system32");
    EXPECT_EQ(c, L"C");
    EXPECT_EQ(uninstallLogPath(c), L"C:\\qlxunistall.config");
    EXPECT_EQ(defaultInstallDirectory(c), L"C:\\qlxdvr");
    EXPECT_EQ(uninstallerCopyPath(c), L"C:\\uninstall.exe");
    EXPECT_EQ(driveRoot(c), L"C:\\");

    const std::wstring d = driveLetterOf(L"D:\\WINNT\\system32");
    EXPECT_EQ(uninstallLogPath(d), L"D:\\qlxunistall.config");
    EXPECT_EQ(defaultInstallDirectory(d), L"D:\\qlxdvr");
    EXPECT_EQ(uninstallerCopyPath(d), L"D:\\uninstall.exe");
    EXPECT_EQ(driveRoot(d), L"D:\\");
    EXPECT_EQ(driveLetterOf(L"d:\\winnt"), L"d") << "used unchanged";
}

TEST(Paths, EmptySystemDirectoryGivesPathsBeginningWithTheColon) {
    const std::wstring none = driveLetterOf(L"");
    EXPECT_EQ(none, L"");
    EXPECT_EQ(uninstallLogPath(none), L":\\qlxunistall.config");
    EXPECT_EQ(defaultInstallDirectory(none), L":\\qlxdvr");
    EXPECT_EQ(uninstallerCopyPath(none), L":\\uninstall.exe");
}

TEST(Paths, JoiningIsPlainConcatenation) {
    EXPECT_EQ(ieSetupPath(L"D:\\setup\\"), L"D:\\setup\\server\\iesetup.exe");
    EXPECT_EQ(distributionUninstallerPath(L"D:\\setup\\"), L"D:\\setup\\server\\uninstall.exe");
    EXPECT_EQ(distributionUninstallerPath(L"D:\\setup\\\\"), L"D:\\setup\\\\server\\uninstall.exe")
        << "doubled backslashes are not merged";
    EXPECT_EQ(ieSetupPath(L""), L"server\\iesetup.exe") << "no folder: relative to the current directory";
}

}  // namespace
}  // namespace qlx
