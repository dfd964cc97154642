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

// Nobody else may write into the log while the run holds it, and a log someone holds open for writing is
// not taken: lines could be slipped in between the run's own.
TEST(RealLogFile, NobodyElseWritesIt) {
    test::TempFolder root(L"cmdline-log-shared");
    const std::wstring path = root.path() + L"\\setup.log";
    std::wstring fault;
    {
        const auto log = openLogFile(path, true, fault);
        ASSERT_TRUE(log);
        const HANDLE other = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(other, INVALID_HANDLE_VALUE) << "another program opened the held log for writing";
        if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
    }
    const HANDLE writer = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(openLogFile(path, true, fault)) << "taken while another program writes it";
    EXPECT_EQ(fault, L"The log file cannot be written: " + path);
    CloseHandle(writer);
}

// The fixture's folder link (log_links.sh): C:\qlx-log-links\linked -> real.
const std::wstring kLinks = L"C:\\qlx-log-links\\";

// What the handle's final path is said to be, for the seam below.
std::wstring gFinalPath;
unsigned long __stdcall saidFinalPath(void*, wchar_t* path, unsigned long size, unsigned long) {
    if (gFinalPath.size() >= size) return 0;
    gFinalPath.copy(path, gFinalPath.size());
    path[gFinalPath.size()] = L'\0';
    return static_cast<unsigned long>(gFinalPath.size());
}
unsigned long __stdcall noFinalPath(void*, wchar_t*, unsigned long, unsigned long) { return 0; }

// A link at any level of the path is refused, with the final path's check (Vista and later) and without it
// (XP, where the system has no GetFinalPathNameByHandleW): each level is opened and checked.
TEST(RealLogFile, RefusesALinkAtAnyLevel) {
    ASSERT_NE(GetFileAttributesW((kLinks + L"linked").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u)
        << "the fixture's link is no reparse point here";
    const std::wstring text =
        L"A folder on the way to the log is a link (a junction or a symbolic link) or no folder: " + kLinks + L"linked";
    ASSERT_TRUE(systemFinalPathOfHandle()) << "wine offers it whatever version it plays";
    for (const FinalPathOfHandle finalPath : {systemFinalPathOfHandle(), FinalPathOfHandle(nullptr)}) {
        for (const std::wstring& path : {kLinks + L"linked\\x.log", kLinks + L"linked\\deeper\\x.log"}) {
            std::wstring fault;
            EXPECT_FALSE(openLogFile(path, true, fault, finalPath)) << (finalPath ? "vista " : "xp ") << path.size();
            EXPECT_EQ(fault, text) << (finalPath ? "vista " : "xp ") << path.size();
        }
    }
    EXPECT_EQ(GetFileAttributesW((kLinks + L"real\\x.log").c_str()), INVALID_FILE_ATTRIBUTES)
        << "nothing was made through the link";
    EXPECT_EQ(GetFileAttributesW((kLinks + L"real\\deeper\\x.log").c_str()), INVALID_FILE_ATTRIBUTES);
    std::wstring fault;
    EXPECT_FALSE(openLogFile(kLinks + L"real\\..\\linked\\x.log", true, fault)) << "nor spelled around it";
    EXPECT_EQ(fault, text);
    EXPECT_TRUE(openLogFile(kLinks + L"real\\deeper\\plain.log", true, fault)) << "the real folder is plain";
}

// Vista and later: the file and the folder the handle's final path names must be the ones opened and
// checked, compared by volume and file index: another spelling of the same file is the same file.
TEST(RealLogFile, FinalPathComparedByIdentityNotText) {
    test::TempFolder root(L"cmdline-log-final");
    const std::wstring path = root.path() + L"\\setup.log", other = root.path() + L"\\other.log";
    ASSERT_TRUE(CreateDirectoryW((root.path() + L"\\sub").c_str(), nullptr));
    std::wstring fault;
    ASSERT_TRUE(openLogFile(other, true, fault));
    ASSERT_TRUE(openLogFile(root.path() + L"\\sub\\setup.log", true, fault));
    std::wstring upper = L"\\\\?\\" + path;
    for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
    struct Case {
        std::wstring said;
        bool accepted;
    } const cases[] = {
        {path, true},
        {upper, true},
        {other, false},                              // another file in the same folder
        {root.path() + L"\\sub\\setup.log", false},  // the same name in another folder
        {root.path() + L"\\missing.log", false},
        {L"setup.log", false},
    };
    for (const Case& c : cases) {
        gFinalPath = c.said;
        fault.clear();
        const bool opened = openLogFile(path, true, fault, saidFinalPath) != nullptr;
        EXPECT_EQ(opened, c.accepted) << std::string(c.said.begin(), c.said.end());
        if (!c.accepted) {
            EXPECT_EQ(fault,
                      L"The log file opened is not the one its path names (the path changed while it was "
                      L"opened): " +
                          path);
        }
    }
    EXPECT_FALSE(openLogFile(path, true, fault, noFinalPath)) << "a final path that cannot be read is no proof";
    EXPECT_TRUE(openLogFile(path, true, fault, nullptr)) << "XP: the levels alone";
}

}  // namespace
}  // namespace qlx
