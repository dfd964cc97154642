#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "services/folder.h"
#include "tests/win32/temp_folder.h"

namespace qlx {
namespace {

struct WindowWatch {
    std::vector<std::wstring> seen;  // class and caption of every visible window of this process
};

BOOL CALLBACK noteVisibleWindow(HWND window, LPARAM param) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
    wchar_t name[128] = {}, caption[256] = {};
    GetClassNameW(window, name, 128);
    GetWindowTextW(window, caption, 256);
    reinterpret_cast<WindowWatch*>(param)->seen.push_back(std::wstring(name) + L" \"" + caption + L"\"");
    PostMessageW(window, WM_CLOSE, 0, 0);  // so that a question or error box cannot hold the copy
    return TRUE;
}

// Runs the copy on a thread of its own while this thread looks for windows the shell shows.
int copyWatchingWindows(const std::wstring& source, const std::wstring& destination, WindowWatch& watch) {
    std::atomic<int> result{-1};
    std::thread worker([&] {
        CFolder folder;
        result = folder.CopyFolder(source, destination);
    });
    for (int i = 0; i < 600 && result == -1; ++i) {
        EnumWindows(noteVisibleWindow, reinterpret_cast<LPARAM>(&watch));
        Sleep(10);
    }
    worker.join();
    EnumWindows(noteVisibleWindow, reinterpret_cast<LPARAM>(&watch));
    return result;
}

class RealFolderCopy : public testing::Test {
protected:
    void SetUp() override {
        dist_ = root_.path() + L"\\dist";
        installDir_ = root_.path() + L"\\qlxdvr";
        CreateDirectoryW(dist_.c_str(), nullptr);
        CreateDirectoryW((dist_ + L"\\server").c_str(), nullptr);
        CreateDirectoryW((dist_ + L"\\server\\data").c_str(), nullptr);
        ASSERT_TRUE(test::writeFile(dist_ + L"\\server\\qlxserver.exe", "first"));
        ASSERT_TRUE(test::writeFile(dist_ + L"\\server\\data\\qlx.ini", "configuration"));
        CreateDirectoryW(installDir_.c_str(), nullptr);
        // Relative sources are resolved against the current directory, the distribution folder.
        GetCurrentDirectoryW(MAX_PATH, previous_);
        ASSERT_TRUE(SetCurrentDirectoryW(dist_.c_str()));
    }
    void TearDown() override { SetCurrentDirectoryW(previous_); }

    test::TempFolder root_{L"copy"};
    std::wstring dist_, installDir_;
    wchar_t previous_[MAX_PATH] = {};
};

// Pads a path with "\." levels (and a trailing backslash where the parity needs it) to exactly
// `length` characters naming the same folder.
std::wstring paddedTo(std::wstring path, std::size_t length) {
    const bool odd = (length - path.size()) % 2 == 1;
    while (path.size() + (odd ? 1 : 0) < length) path += L"\\.";
    if (odd) path += L"\\";
    return path;
}

TEST_F(RealFolderCopy, FolderArrivesAsSubfolderAndASecondCopyOverwrites) {
    WindowWatch watch;
    EXPECT_EQ(copyWatchingWindows(L".\\server", installDir_, watch), 1);
    EXPECT_EQ(test::readFile(installDir_ + L"\\server\\qlxserver.exe"), "first");
    EXPECT_EQ(test::readFile(installDir_ + L"\\server\\data\\qlx.ini"), "configuration");

    ASSERT_TRUE(test::writeFile(dist_ + L"\\server\\qlxserver.exe", "second"));
    EXPECT_EQ(copyWatchingWindows(L".\\server", installDir_, watch), 1);
    EXPECT_EQ(test::readFile(installDir_ + L"\\server\\qlxserver.exe"), "second");
    EXPECT_FALSE(test::exists(installDir_ + L"\\server\\server")) << "not nested on the second copy";
    EXPECT_TRUE(watch.seen.empty()) << testing::PrintToString(watch.seen);
}

// A file of the folder that cannot be written (here a folder stands in its place) makes the copy
// fail, whatever the shell says of it.
TEST_F(RealFolderCopy, AFileThatDidNotArriveGivesZero) {
    ASSERT_TRUE(CreateDirectoryW((installDir_ + L"\\server").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((installDir_ + L"\\server\\qlxserver.exe").c_str(), nullptr));
    WindowWatch watch;
    EXPECT_EQ(copyWatchingWindows(L".\\server", installDir_, watch), 0);
    EXPECT_TRUE(watch.seen.empty()) << testing::PrintToString(watch.seen);
    RemoveDirectoryW((installDir_ + L"\\server\\qlxserver.exe").c_str());
    EXPECT_EQ(copyWatchingWindows(L".\\server", installDir_, watch), 1) << "once the way is free it arrives whole";
    EXPECT_EQ(test::readFile(installDir_ + L"\\server\\qlxserver.exe"), "first");
}

TEST_F(RealFolderCopy, MissingSourceGivesZeroAndShowsNothing) {
    WindowWatch watch;
    EXPECT_EQ(copyWatchingWindows(L".\\document_english", installDir_, watch), 0);
    EXPECT_FALSE(test::exists(installDir_ + L"\\document_english"));
    EXPECT_TRUE(watch.seen.empty()) << testing::PrintToString(watch.seen);
}

// The check on what landed, against copies spoiled one way at a time: a short file is not there whole, at any
// depth, even when the shell said it was done.
TEST(FolderArrivedWhole, EveryFileAtItsFullSizeEveryFolderAFolder) {
    test::TempFolder root{L"arrived"};
    const std::wstring source = root.path() + L"\\server", copy = root.path() + L"\\copy";
    const std::string big(70000, 'b');
    const auto lay = [&](const std::wstring& at) {
        CreateDirectoryW(at.c_str(), nullptr);
        CreateDirectoryW((at + L"\\data").c_str(), nullptr);
        CreateDirectoryW((at + L"\\data\\deeper").c_str(), nullptr);
        return test::writeFile(at + L"\\qlxserver.exe", "first") &&
               test::writeFile(at + L"\\data\\qlx.ini", "configuration") &&
               test::writeFile(at + L"\\data\\deeper\\big.bin", big);
    };
    ASSERT_TRUE(lay(source));
    struct Case {
        const char* what;
        std::function<bool()> spoil;  // applied to a whole copy
        bool whole;
    } const cases[] = {
        {"a whole copy", [] { return true; }, true},
        {"more files than the source", [&] { return test::writeFile(copy + L"\\extra.txt", "x"); }, true},
        {"a file one byte short", [&] { return test::writeFile(copy + L"\\qlxserver.exe", "firs"); }, false},
        {"a file one byte long", [&] { return test::writeFile(copy + L"\\qlxserver.exe", "first!"); }, false},
        {"an empty file one level down", [&] { return test::writeFile(copy + L"\\data\\qlx.ini", ""); }, false},
        {"a big file cut two levels down",
         [&] { return test::writeFile(copy + L"\\data\\deeper\\big.bin", big.substr(0, 65536)); }, false},
        {"a missing file", [&] { return DeleteFileW((copy + L"\\data\\qlx.ini").c_str()) != FALSE; }, false},
        {"a folder where a file was",
         [&] {
             return DeleteFileW((copy + L"\\qlxserver.exe").c_str()) &&
                    CreateDirectoryW((copy + L"\\qlxserver.exe").c_str(), nullptr);
         },
         false},
        {"a file where a folder was",
         [&] {
             test::removeTree(copy + L"\\data");
             return test::writeFile(copy + L"\\data", "not a folder");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::removeTree(copy);
        ASSERT_TRUE(lay(copy));
        ASSERT_TRUE(c.spoil());
        EXPECT_EQ(folderArrivedWhole(source, copy), c.whole);
    }
    test::removeTree(copy);
    EXPECT_FALSE(folderArrivedWhole(source, copy)) << "no copy at all";
}

// Every file and folder under a folder, with its size.
void listTree(const std::wstring& path, std::vector<std::wstring>& out) {
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        out.push_back(path + L"\\" + name + L" " + std::to_wstring(entry.nFileSizeLow));
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) listTree(path + L"\\" + name, out);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
}

// wine's shell works in MAX_PATH buffers and loses paths near 259 characters once it appends the
// folder's name, so the 259 boundary itself is shown by the request's unit test; here long forms
// that the shell can still follow (it joins a relative source to the current directory) arrive, and
// 260 characters never reach it.
TEST_F(RealFolderCopy, LongPathsReachTheShellAnd260AreRefused) {
    WindowWatch watch;
    const std::wstring longDestination = paddedTo(installDir_, 240);
    EXPECT_EQ(copyWatchingWindows(L".\\server", longDestination, watch), 1);
    EXPECT_EQ(test::readFile(installDir_ + L"\\server\\data\\qlx.ini"), "configuration");
    test::removeTree(installDir_ + L"\\server");

    std::wstring longSource;
    while (longSource.size() < 194) longSource += L".\\";
    longSource += L"server";
    EXPECT_EQ(copyWatchingWindows(longSource, installDir_, watch), 1);
    EXPECT_EQ(test::readFile(installDir_ + L"\\server\\data\\qlx.ini"), "configuration");
    test::removeTree(installDir_ + L"\\server");

    std::vector<std::wstring> before;
    listTree(root_.path(), before);
    const std::wstring destination260 = paddedTo(installDir_, 260);
    ASSERT_EQ(destination260.size(), 260u);
    EXPECT_EQ(copyWatchingWindows(L".\\server", destination260, watch), 0);
    while (longSource.size() < 260) longSource.insert(0, L".\\");
    ASSERT_EQ(longSource.size(), 260u);
    EXPECT_EQ(copyWatchingWindows(longSource, installDir_, watch), 0);
    std::vector<std::wstring> after;
    listTree(root_.path(), after);
    EXPECT_EQ(after, before) << "nothing copied anywhere";
    EXPECT_TRUE(watch.seen.empty()) << testing::PrintToString(watch.seen);
}

}  // namespace
}  // namespace qlx
