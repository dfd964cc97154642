#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "services/uninstall_log.h"
#include "tests/win32/temp_folder.h"

namespace qlx {
namespace {

std::string bytesOf(const std::wstring& path) {
    const auto record = makeUninstallRecord(path);
    return record ? std::string(record->begin(), record->end()) : std::string();
}

TEST(RealUninstallLog, FirstRecordCreatesTheFileAndLaterOnesAppend) {
    test::TempFolder root(L"log");
    const std::wstring log = root.path() + L"\\qlxunistall.config";
    EXPECT_TRUE(appendUninstallRecordTo(log, L"C:\\qlxdvr\\server\\"));
    EXPECT_EQ(test::readFile(log), bytesOf(L"C:\\qlxdvr\\server\\"));

    EXPECT_TRUE(appendUninstallRecordTo(log, L"C:\\上\\数字监控系统.lnk"));
    EXPECT_TRUE(appendUninstallRecordTo(log, L"C:\\qlxdvr\\server\\"));
    EXPECT_EQ(test::readFile(log), bytesOf(L"C:\\qlxdvr\\server\\") + bytesOf(L"C:\\上\\数字监控系统.lnk") +
                                       bytesOf(L"C:\\qlxdvr\\server\\"));
}

TEST(RealUninstallLog, RefusedRecordsLeaveTheFileUnchanged) {
    test::TempFolder root(L"log-refused");
    const std::wstring log = root.path() + L"\\qlxunistall.config";
    ASSERT_TRUE(appendUninstallRecordTo(log, L"C:\\qlxdvr"));
    const std::string before = test::readFile(log);

    EXPECT_FALSE(appendUninstallRecordTo(log, L"C:\\" + std::wstring(126, L'a'))) << "129 code units";
    EXPECT_EQ(test::readFile(log), before);

    // Another program holds the log and lets no one write.
    const HANDLE locked = CreateFileW(log.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(appendUninstallRecordTo(log, L"C:\\qlxdvr\\driver\\"));
    CloseHandle(locked);
    EXPECT_EQ(test::readFile(log), before);

    // Read-only: refused on Windows. Wine running as root writes into a read-only file all the same,
    // so this part is checked only where the attribute holds.
    ASSERT_TRUE(SetFileAttributesW(log.c_str(), FILE_ATTRIBUTE_READONLY));
    const HANDLE probe = CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        EXPECT_FALSE(appendUninstallRecordTo(log, L"C:\\qlxdvr\\driver\\"));
        EXPECT_EQ(test::readFile(log), before);
    } else {
        CloseHandle(probe);
        std::printf("read-only attribute not enforced here; read-only case not run\n");
    }
    SetFileAttributesW(log.c_str(), FILE_ATTRIBUTE_NORMAL);

    EXPECT_FALSE(appendUninstallRecordTo(root.path() + L"\\missing\\qlxunistall.config", L"C:\\qlxdvr"));
    EXPECT_FALSE(test::exists(root.path() + L"\\missing"));
}

TEST(RealUninstallLog, OpenDeniesNoOneAndCutsBack) {
    test::TempFolder root(L"log-share");
    const std::wstring log = root.path() + L"\\qlxunistall.config";
    // A reader that lets others write is already there.
    const HANDLE reader = CreateFileW(log.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(appendUninstallRecordTo(log, L"C:\\qlxdvr"));

    const auto file = openUninstallLog(log);
    ASSERT_TRUE(file);
    // Another writer may open it while it is open for the append.
    const HANDLE other =
        CreateFileW(log.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(other, INVALID_HANDLE_VALUE);
    if (other != INVALID_HANDLE_VALUE) CloseHandle(other);

    // The undo of a short write on the real file: back to where the record began.
    const std::uint8_t half[100] = {1, 2, 3};
    EXPECT_EQ(file->size(), 256u);
    EXPECT_EQ(file->append(half, sizeof half), sizeof half);
    EXPECT_EQ(file->size(), 356u);
    EXPECT_TRUE(file->truncate(256));
    EXPECT_EQ(file->size(), 256u);
    EXPECT_EQ(file->append(half, sizeof half), sizeof half);
    EXPECT_EQ(file->size(), 356u) << "appends go to the new end";
    EXPECT_TRUE(file->truncate(256));
    CloseHandle(reader);
    EXPECT_EQ(test::readFile(log), bytesOf(L"C:\\qlxdvr"));
}

}  // namespace
}  // namespace qlx
