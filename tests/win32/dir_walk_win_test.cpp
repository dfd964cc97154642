// The one directory walk on real folders: what it lists, where it stops, and that it never enters a link.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/dir_walk.h"
#include "tests/win32/temp_folder.h"
#include "tests/win32/unix_link.h"

namespace qlx {
namespace {

// Builds a small tree with a separate folder beside it, walks the tree through walkFolder and
// checks which entries reach the callback. SetUp lays the folders afresh for each test; walkAll
// records every entry it is handed and answers Continue, Skip or Stop by the entry's relative
// path, and contains and indexOf then query that record. The two vectors are filled in step, so an
// index found in relative also picks the full record in entries.
struct Seen {
    std::vector<std::wstring> relative;
    std::vector<WalkEntry> entries;
};

// An entry is recorded before the answer is chosen, so a skipped or stopping entry still shows in
// the record. Stop is tested first and wins if both arguments name the same entry.
WalkResult walkAll(const std::wstring& folder, Seen& seen, const std::wstring& skip = L"",
                   const std::wstring& stopAt = L"") {
    return walkFolder(folder, [&](const WalkEntry& entry) {
        seen.relative.push_back(entry.relative);
        seen.entries.push_back(entry);
        if (entry.relative == stopAt) return WalkStep::Stop;
        return entry.relative == skip ? WalkStep::Skip : WalkStep::Continue;
    });
}

bool contains(const std::vector<std::wstring>& list, const std::wstring& item) {
    for (const auto& i : list)
        if (i == item) return true;
    return false;
}

// A missing item gives list.size(), one past the last index, so the result is an index only when
// the item is there.
std::size_t indexOf(const std::vector<std::wstring>& list, const std::wstring& item) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == item) return i;
    return list.size();
}

class DirWalk : public testing::Test {
protected:
    void SetUp() override {
        tree_ = root_.path() + L"\\tree";
        // Parents come before children, because CreateDirectoryW makes one level at a time.
        for (const wchar_t* folder : {L"", L"\\server", L"\\server\\data", L"\\empty"})
            ASSERT_TRUE(CreateDirectoryW((tree_ + folder).c_str(), nullptr));
        ASSERT_TRUE(test::writeFile(tree_ + L"\\server\\data\\qlx.ini", "configuration"));
        ASSERT_TRUE(test::writeFile(tree_ + L"\\top.txt", "12345"));
        elsewhere_ = root_.path() + L"\\elsewhere";
        ASSERT_TRUE(CreateDirectoryW(elsewhere_.c_str(), nullptr));
        ASSERT_TRUE(test::writeFile(elsewhere_ + L"\\victim.txt", "not ours"));
    }

    test::TempFolder root_{L"walk"};
    std::wstring tree_, elsewhere_;
};

TEST_F(DirWalk, ListsEveryEntryAFolderBeforeWhatItHolds) {
    Seen seen;
    const WalkResult result = walkAll(tree_, seen);
    EXPECT_TRUE(result.listed);
    EXPECT_FALSE(result.stopped);
    ASSERT_EQ(seen.relative.size(), 5u);
    for (const wchar_t* item : {L"server", L"server\\data", L"server\\data\\qlx.ini", L"empty", L"top.txt"})
        EXPECT_TRUE(contains(seen.relative, item)) << item;
    // Only parent before child is checked; the order of siblings is left open.
    EXPECT_LT(indexOf(seen.relative, L"server"), indexOf(seen.relative, L"server\\data"));
    EXPECT_LT(indexOf(seen.relative, L"server\\data"), indexOf(seen.relative, L"server\\data\\qlx.ini"));
    const WalkEntry& file = seen.entries[indexOf(seen.relative, L"server\\data\\qlx.ini")];
    EXPECT_EQ(file.name, L"qlx.ini");
    // The depth equals the number of separators in the relative path, and "configuration" is 13
    // bytes long.
    EXPECT_EQ(file.depth, 2);
    EXPECT_EQ(file.size, 13u);
    EXPECT_FALSE(file.directory);
    EXPECT_TRUE(seen.entries[indexOf(seen.relative, L"server")].directory);
}

TEST_F(DirWalk, SkipLeavesAFolderUnenteredAndStopEndsTheWalk) {
    Seen skipped;
    walkAll(tree_, skipped, L"server");
    EXPECT_TRUE(contains(skipped.relative, L"server"));
    EXPECT_FALSE(contains(skipped.relative, L"server\\data"));
    EXPECT_TRUE(contains(skipped.relative, L"top.txt"));

    Seen stopped;
    EXPECT_TRUE(walkAll(tree_, stopped, L"", L"server\\data").stopped);
    // The stopping entry being the last one recorded shows that no callback followed Stop.
    EXPECT_EQ(stopped.relative.back(), L"server\\data");
    EXPECT_FALSE(contains(stopped.relative, L"server\\data\\qlx.ini"));
}

TEST_F(DirWalk, ALinkedFolderIsListedButNeverEntered) {
    const test::PlantedLink link(elsewhere_, tree_ + L"\\server\\linked");
    ASSERT_TRUE(link.made());
    Seen seen;
    walkAll(tree_, seen);
    ASSERT_TRUE(contains(seen.relative, L"server\\linked"));
    EXPECT_TRUE(seen.entries[indexOf(seen.relative, L"server\\linked")].reparsePoint);
    EXPECT_FALSE(contains(seen.relative, L"server\\linked\\victim.txt")) << "the walk went through the link";
}

TEST_F(DirWalk, OneDepthLimit) {
    std::wstring deep = tree_ + L"\\empty";
    // The chain goes three levels further than the limit's own count. Comparing for equality below
    // catches a walk that ends early as well as one that goes too deep.
    for (int level = 1; level <= kMaxWalkDepth + 3; ++level) {
        deep += L"\\d";
        ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr)) << level;
    }
    Seen seen;
    walkAll(tree_, seen);
    int deepest = 0;
    for (const WalkEntry& entry : seen.entries) deepest = entry.depth > deepest ? entry.depth : deepest;
    EXPECT_EQ(deepest, kMaxWalkDepth);
}

TEST_F(DirWalk, AFolderThatIsNotThereListsNothing) {
    Seen seen;
    walkAll(root_.path() + L"\\none", seen);
    EXPECT_TRUE(seen.relative.empty());
}

}  // namespace
}  // namespace qlx
