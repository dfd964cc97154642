/*
 * Checks the path handling behind a folder copy: the zero-terminated lists from folderCopyLists
 * with their length limit, and the place where copiedFolderPath says a copied folder lands.
 */
#include <gtest/gtest.h>

#include "services/folder.h"

namespace qlx {
namespace {

TEST(FolderCopy, ListsHoldOnePathAndTwoZeros) {
    const auto lists = folderCopyLists(L".\\server", L"C:\\qlxdvr");
    ASSERT_TRUE(lists);
    EXPECT_EQ(lists->from, std::wstring(L".\\server\0\0", 10));
    EXPECT_EQ(lists->to, std::wstring(L"C:\\qlxdvr\0\0", 11));
}

TEST(FolderCopy, PathsOf260CharactersAreRefused) {
    // 3 + 256 = 259 characters still fit, and the two closing zeros make the list 261 long.
    const std::wstring fits = L"C:\\" + std::wstring(256, L'a');
    const std::wstring over = fits + L"a";
    ASSERT_EQ(fits.size(), 259u);
    const auto handed = folderCopyLists(fits, fits);
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->to.size(), 261u);
    EXPECT_FALSE(folderCopyLists(over, L"C:\\qlxdvr"));
    EXPECT_FALSE(folderCopyLists(L".\\server", over));
}

TEST(FolderCopy, WhereACopiedFolderLands) {
    struct Case {
        const wchar_t *source, *destination, *landed;
    } const cases[] = {
        {L".\\server", L"C:\\qlxdvr", L"C:\\qlxdvr\\server"},
        {L".\\PLAY", L"D:\\Apps\\", L"D:\\Apps\\PLAY"},
        {L".\\cms\\", L"C:\\", L"C:\\cms"},
        {L"document_english", L"\\\\nas\\share\\\\", L"\\\\nas\\share\\document_english"},
        {L"C:\\dist/PLAY", L"E:\\x", L"E:\\x\\PLAY"},
    };
    for (const Case& c : cases) EXPECT_EQ(copiedFolderPath(c.source, c.destination), c.landed) << c.landed;
    EXPECT_EQ(copiedFolderName(L".\\document_说明文档"), L"document_说明文档");
}

}  // namespace
}  // namespace qlx
