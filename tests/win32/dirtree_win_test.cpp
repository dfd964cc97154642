/*
 * Runs createDirectoryTree on real folders below a temporary root and reads the result back from
 * the disk, so the return value and the levels left behind are both checked. The cases cover a
 * fresh tree, a tree that starts below an existing folder, and paths that have to fail.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "services/dirtree.h"
#include "tests/win32/temp_folder.h"

namespace qlx {
namespace {

TEST(RealDirectoryTree, EveryLevelIsCreated) {
    test::TempFolder root(L"dirtree");
    const std::wstring deepest = root.path() + L"\\a\\数字监控\\c";
    EXPECT_TRUE(createDirectoryTree(deepest));
    EXPECT_TRUE(test::isDirectory(root.path() + L"\\a"));
    EXPECT_TRUE(test::isDirectory(root.path() + L"\\a\\数字监控"));
    EXPECT_TRUE(test::isDirectory(deepest));

    // Trailing backslash: the same directory, by its last prefix.
    EXPECT_TRUE(createDirectoryTree(root.path() + L"\\x\\y\\"));
    EXPECT_TRUE(test::isDirectory(root.path() + L"\\x\\y"));
}

TEST(RealDirectoryTree, ExistingLevelIsLeftAlone) {
    test::TempFolder root(L"dirtree-existing");
    const std::wstring existing = root.path() + L"\\Program Files";
    ASSERT_TRUE(CreateDirectoryW(existing.c_str(), nullptr));
    ASSERT_TRUE(test::writeFile(existing + L"\\keep.txt", "kept"));
    // The hidden attribute and keep.txt mark this very folder: deleting and remaking the level
    // would lose both.
    ASSERT_TRUE(SetFileAttributesW(existing.c_str(), FILE_ATTRIBUTE_HIDDEN));

    EXPECT_TRUE(createDirectoryTree(existing + L"\\qlx\\dvr\\"));
    EXPECT_TRUE(test::isDirectory(existing + L"\\qlx\\dvr"));
    EXPECT_EQ(test::readFile(existing + L"\\keep.txt"), "kept");
    EXPECT_EQ(GetFileAttributesW(existing.c_str()), DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY});
}

TEST(RealDirectoryTree, FailureIsReported) {
    test::TempFolder root(L"dirtree-fail");
    // A file stands where a level should be.
    ASSERT_TRUE(test::writeFile(root.path() + L"\\blocked", "x"));
    EXPECT_FALSE(createDirectoryTree(root.path() + L"\\blocked\\dvr"));
    // Windows allows no bar in a file name, so this fails at the last level itself, unlike the
    // case above, where the parent is at fault.
    EXPECT_FALSE(createDirectoryTree(root.path() + L"\\bad|name"));
    EXPECT_FALSE(createDirectoryTree(L""));
}

}  // namespace
}  // namespace qlx
