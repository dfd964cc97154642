/*
 * Checks which directories createDirectoryTree tries to make for a path, and what it answers
 * afterwards, without touching a disk. The fake maker notes each attempted path and, unless told
 * to refuse, counts it as present from then on. Both lists stay with a maker that is used again,
 * so the cases that compare attempts start with a new one.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "services/dirtree.h"

namespace qlx {
namespace {

// Records every attempt; directories in `existing` count as present from the start.
struct RecordingMaker : DirectoryMaker {
    std::vector<std::wstring> attempts;
    std::set<std::wstring> existing;
    bool refuse = false;  // every creation fails, as on a missing drive
    void makeDirectory(const std::wstring& path) override {
        attempts.push_back(path);
        if (!refuse) existing.insert(path);
    }
    bool isDirectory(const std::wstring& path) override {
        std::wstring bare = path;
        if (bare.size() > 3 && bare.back() == L'\\') bare.pop_back();
        return existing.count(bare) > 0 || (bare.size() == 3 && bare.substr(1) == L":\\");
    }
};

TEST(DirectoryTree, PrefixesAreCreatedInIncreasingOrder) {
    const struct {
        std::wstring path;
        std::vector<std::wstring> attempts;
    } cases[] = {
        {L"C:\\qlxdvr", {L"C:\\qlxdvr"}},
        {L"D:\\a\\b\\c", {L"D:\\a", L"D:\\a\\b", L"D:\\a\\b\\c"}},
        {L"D:\\Program Files\\qlx\\dvr\\",
         {L"D:\\Program Files", L"D:\\Program Files\\qlx", L"D:\\Program Files\\qlx\\dvr"}},
        {L"C:\\", {}},
        {L"qlx\\dvr", {L"qlx\\dvr"}},  // no colon: only the whole path
        {L"\\\\server\\share\\dvr", {L"\\\\server\\share\\dvr"}},
        {L"\\\\server\\share\\dvr\\", {}},
        {L"", {}},
        {L":\\qlxdvr\\server", {L":\\qlxdvr\\server"}},  // no drive letter: a colon at index 0 is not looked at
        {L"D:\\数字监控\\上", {L"D:\\数字监控", L"D:\\数字监控\\上"}},
        {L"D:\\a\\\\b", {L"D:\\a", L"D:\\a\\", L"D:\\a\\\\b"}},
    };
    for (const auto& c : cases) {
        RecordingMaker maker;
        createDirectoryTree(c.path, maker);
        // The vectors are compared whole, so order and repeats count, not just which paths occur.
        EXPECT_EQ(maker.attempts, c.attempts) << testing::PrintToString(c.path);
    }
}

TEST(DirectoryTree, ResultSaysWhetherTheDirectoryExistsAfterwards) {
    RecordingMaker made;
    EXPECT_TRUE(createDirectoryTree(L"D:\\a\\b\\", made));
    EXPECT_TRUE(createDirectoryTree(L"C:\\", made)) << "the root exists without being created";

    RecordingMaker missingDrive;
    missingDrive.refuse = true;
    // Q:\a and Q:\a\b are both tried, but neither enters existing, so isDirectory finds neither.
    EXPECT_FALSE(createDirectoryTree(L"Q:\\a\\b", missingDrive));
    EXPECT_EQ(missingDrive.attempts.size(), 2u) << "a failed level does not stop the ones below it";

    RecordingMaker empty;
    EXPECT_FALSE(createDirectoryTree(L"", empty));
}

}  // namespace
}  // namespace qlx
