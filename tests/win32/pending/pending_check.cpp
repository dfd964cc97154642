// A program file in use during the copy waits beside it and replaces it at the next start. Run twice in a
// prefix of its own by pending.sh: before (QLX_PENDING=before) and after `wineboot -r` (QLX_PENDING=after).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "services/held_copy.h"
#include "tests/win32/temp_folder.h"

namespace qlx {
namespace {

const std::wstring kRoot = L"C:\\qlx-pending";
const std::wstring kDist = kRoot + L"\\dist\\server", kDir = kRoot + L"\\qlxdvr";
const std::wstring kRunning = kDir + L"\\server\\qlxserver.exe";

struct WriteAll : CopyDecider {
    FileAction decide(const std::wstring&, const FileFacts&, const std::optional<FileFacts>&) override {
        return FileAction::Write;
    }
};

std::string phase() {
    const char* value = std::getenv("QLX_PENDING");
    return value ? value : "";
}

TEST(PendingRestart, ReplacedAtTheNextStart) {
    if (phase() == "before") {
        test::removeTree(kRoot);
        for (const std::wstring& folder : {kRoot, kRoot + L"\\dist", kDist, kDir})
            ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        ASSERT_TRUE(test::writeFile(kDist + L"\\qlxserver.exe", "old server"));
        WriteAll decider;
        ASSERT_TRUE(copyFolderHeld(kDist, kDir, decider).whole);
        ASSERT_TRUE(test::writeFile(kDist + L"\\qlxserver.exe", "new server"));
        // The running server: its file open without delete sharing.
        const HANDLE held =
            CreateFileW(kRunning.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        const HeldCopyResult result = copyFolderHeld(kDist, kDir, decider);
        CloseHandle(held);
        ASSERT_TRUE(result.whole) << result.failure;
        ASSERT_EQ(result.files.size(), 1u);
        EXPECT_EQ(result.files[0].outcome, CopiedFile::Outcome::PendingRestart);
        EXPECT_EQ(test::readFile(kRunning), "old server");
    } else {
        ASSERT_EQ(phase(), "after");
        EXPECT_EQ(test::readFile(kRunning), "new server") << "not replaced at the restart";
        WIN32_FIND_DATAW entry;
        const HANDLE find = FindFirstFileW((kDir + L"\\server\\*").c_str(), &entry);
        ASSERT_NE(find, INVALID_HANDLE_VALUE);
        int names = 0;
        do names += entry.cFileName[0] != L'.';
        while (FindNextFileW(find, &entry));
        FindClose(find);
        EXPECT_EQ(names, 1) << "the file that waited is gone: it became the program";
        test::removeTree(kRoot);
    }
}

}  // namespace
}  // namespace qlx
