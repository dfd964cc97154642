// An uninstall log that cannot be written, made so below wine by frozen_log.sh (wine running as root writes
// past the read-only attribute): appends are refused and the file keeps every byte.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "services/uninstall_log.h"
#include "tests/win32/temp_folder.h"

namespace qlx {
namespace {

std::wstring frozenLog() {
    const wchar_t* path = _wgetenv(L"QLX_FROZEN_LOG");
    return path ? path : L"";
}

TEST(FrozenUninstallLog, AppendsAreRefusedAndTheFileKeepsEveryByte) {
    const std::wstring log = frozenLog();
    ASSERT_FALSE(log.empty()) << "QLX_FROZEN_LOG names the log frozen_log.sh made unwritable";
    const std::string before = test::readFile(log);
    ASSERT_EQ(before.size(), 512u) << "frozen_log.sh writes two records";
    // The fault is there: no one can open the file for writing.
    const HANDLE probe =
        CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) CloseHandle(probe);
    ASSERT_EQ(probe, INVALID_HANDLE_VALUE) << "the log was not made unwritable";

    EXPECT_FALSE(appendUninstallRecordTo(log, L"C:\\qlxdvr\\driver\\"));
    EXPECT_FALSE(appendUninstallRecordTo(log, L"C:\\qlxdvr"));
    EXPECT_EQ(test::readFile(log), before);
    EXPECT_FALSE(openUninstallLog(log)) << "nothing to append through";
}

}  // namespace
}  // namespace qlx
