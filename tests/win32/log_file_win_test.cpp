// The /LOG file on the real Win32 layer: one opening for the run, held against being swapped.
#include <windows.h>

#include <gtest/gtest.h>

#include "cmdline/log_file_win.h"
#include "tests/win32/temp_folder.h"

namespace qlx {
namespace {

TEST(RealLogFile, HeldForTheWholeRunAgainstRenameAndDelete) {
    test::TempFolder root(L"cmdline-log");
    const std::wstring path = root.path() + L"\\setup.log", moved = root.path() + L"\\moved.log";
    std::wstring fault;
    {
        // The inner block sets how long the log lives: its end destroys the object and with it the
        // hold on the file, which the last move of the test depends on.
        const auto log = openLogFile(path, true, fault);
        ASSERT_TRUE(log) << std::string(fault.begin(), fault.end());
        EXPECT_TRUE(log->writeLine(L"first"));
        // The file is read while the log is still open, so the opening has to share reading even
        // though it refuses renaming and deleting.
        EXPECT_EQ(test::readFile(path), "first\r\n") << "a line is in the file once written: a killed run keeps it";
        // Between two lines nobody may put another file (or a link) in its place.
        EXPECT_FALSE(MoveFileW(path.c_str(), moved.c_str()));
        EXPECT_FALSE(DeleteFileW(path.c_str()));
        EXPECT_TRUE(log->writeLine(L"数字 second"));
    }
    // Text is stored as UTF-8 without a byte order mark: the two Chinese characters take three
    // bytes each, and the file starts directly with the first line.
    EXPECT_EQ(test::readFile(path), "first\r\n\xE6\x95\xB0\xE5\xAD\x97 second\r\n");
    EXPECT_TRUE(MoveFileW(path.c_str(), moved.c_str())) << "let go once the run is over";
}

TEST(RealLogFile, AppendsToWhatTheFileHeld) {
    test::TempFolder root(L"cmdline-log-append");
    const std::wstring path = root.path() + L"\\setup.log";
    std::wstring fault;
    // Opening alone adds nothing to the file, as the final content shows.
    ASSERT_TRUE(openLogFile(path, true, fault));
    // The log is a temporary that ends with its statement, so the file is free again before the
    // next line opens it.
    ASSERT_TRUE(openLogFile(path, true, fault)->writeLine(L"one"));
    ASSERT_TRUE(openLogFile(path, true, fault)->writeLine(L"two"));
    EXPECT_EQ(test::readFile(path), "one\r\ntwo\r\n");
}

TEST(RealLogFile, RefusesWhatIsNoPlainFileWithOneName) {
    test::TempFolder root(L"cmdline-log-refused");
    const std::wstring first = root.path() + L"\\first.log", second = root.path() + L"\\second.log";
    std::wstring fault;
    ASSERT_TRUE(openLogFile(first, true, fault)->writeLine(L"kept"));
    ASSERT_TRUE(CreateHardLinkW(second.c_str(), first.c_str(), nullptr));
    // Both names of the linked file are refused, the original too, because the link count belongs
    // to the file and not to a name. NUL is a device, and aux.txt counts as one in spite of its
    // folder and extension.
    for (const std::wstring& path : {second, first, std::wstring(L"NUL"), root.path() + L"\\aux.txt"}) {
        // Without this, the message of the previous round could stand in for one that was never
        // set.
        fault.clear();
        EXPECT_FALSE(openLogFile(path, true, fault));
        EXPECT_EQ(fault,
                  L"The log must be a file of its own on a disk, not a device, a link or a file with more than "
                  L"one name: " +
                      path);
    }
    EXPECT_EQ(test::readFile(first), "kept\r\n");
    fault.clear();
    EXPECT_FALSE(openLogFile(root.path(), true, fault)) << "a directory";
    // A directory gets the general message, not the one about devices and links, so the two
    // refusals must stay distinct.
    EXPECT_EQ(fault, L"The log file cannot be written: " + root.path());
}

}  // namespace
}  // namespace qlx
