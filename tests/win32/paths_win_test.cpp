/*
 * Compares the setup folder with the path of the running program, and checks the system drive
 * letter and the uninstall log path built from it.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "services/paths.h"

namespace qlx {
namespace {

TEST(RealPaths, SetupFolderIsTheProgramsOwn) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring folder = setupProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), L'\\');
    // With a start position of 0, rfind can only match at the very beginning, so this is a prefix
    // test.
    EXPECT_EQ(std::wstring(self).rfind(folder, 0), 0u) << "a prefix of the program's path";
    EXPECT_EQ(std::wstring(self).find(L'\\', folder.size()), std::wstring::npos) << "cut at the last backslash";
}

TEST(RealPaths, DriveLetterOfTheSystemDirectory) {
    EXPECT_EQ(systemDriveLetter(), L"C");
    EXPECT_EQ(uninstallLogPath(systemDriveLetter()), L"C:\\qlxunistall.config");
}

}  // namespace
}  // namespace qlx
