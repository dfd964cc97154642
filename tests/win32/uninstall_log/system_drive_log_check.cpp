// The log at the root of the system drive, in a prefix of its own: nothing else there writes it.
#include <windows.h>

#include <gtest/gtest.h>

#include "services/paths.h"
#include "services/uninstall_log.h"
#include "tests/win32/temp_folder.h"

namespace qlx {
namespace {

TEST(SystemDriveLog, FirstRecordCreatesIt256BytesLongAndLaterOnesAppend) {
    const std::wstring log = uninstallLogPath(systemDriveLetter());
    ASSERT_EQ(log, L"C:\\qlxunistall.config");
    SetFileAttributesW(log.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(log.c_str());  // left by an earlier run of this test
    ASSERT_FALSE(test::exists(log));

    const auto first = makeUninstallRecord(L"C:\\qlxdvr\\server\\");
    const auto second = makeUninstallRecord(L"C:\\Documents and Settings\\qlx\\上.lnk");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(appendUninstallRecord(L"C:\\qlxdvr\\server\\"));
    EXPECT_EQ(test::readFile(log), std::string(first->begin(), first->end()));

    // A second install of the same component appends the same records again.
    EXPECT_TRUE(appendUninstallRecord(L"C:\\Documents and Settings\\qlx\\上.lnk"));
    EXPECT_TRUE(appendUninstallRecord(L"C:\\qlxdvr\\server\\"));
    EXPECT_TRUE(appendUninstallRecord(L"C:\\Documents and Settings\\qlx\\上.lnk"));
    const std::string pair = std::string(first->begin(), first->end()) + std::string(second->begin(), second->end());
    EXPECT_EQ(test::readFile(log), pair + pair);

    EXPECT_FALSE(appendUninstallRecord(std::wstring(129, L'x')));
    EXPECT_EQ(test::readFile(log).size(), 4 * kUninstallRecordSize);
}

}  // namespace
}  // namespace qlx
