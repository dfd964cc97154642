/*
 * Checks that folderCopyLists gives back a source list and a destination list, each closed by two
 * zero characters, and that it returns nothing when either path has 260 characters.
 */
#include <gtest/gtest.h>

#include "services/folder.h"

namespace qlx {
namespace {

TEST(FolderCopy, ListsHoldOnePathAndTwoZeros) {
    const auto lists = folderCopyLists(L".\\server", L"C:\\qlxdvr");
    ASSERT_TRUE(lists);
    // The length 10 counts both zeros: 8 + 2.
    EXPECT_EQ(lists->from, std::wstring(L".\\server\0\0", 10));
    EXPECT_EQ(lists->to, std::wstring(L"C:\\qlxdvr\0\0", 11));
}

TEST(FolderCopy, PathsOf260CharactersAreRefused) {
    const std::wstring fits = L"C:\\" + std::wstring(256, L'a');
    const std::wstring over = fits + L"a";
    ASSERT_EQ(fits.size(), 259u);
    const auto handed = folderCopyLists(fits, fits);
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->to.size(), 261u);
    EXPECT_FALSE(folderCopyLists(over, L"C:\\qlxdvr"));
    EXPECT_FALSE(folderCopyLists(L".\\server", over));
}

}  // namespace
}  // namespace qlx
