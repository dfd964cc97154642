#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "services/uninstall_log.h"
#include "services/uninstall_log_win.h"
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

    EXPECT_FALSE(appendUninstallRecordTo(root.path() + L"\\missing\\qlxunistall.config", L"C:\\qlxdvr"));
    EXPECT_FALSE(test::exists(root.path() + L"\\missing"));
}

// Read-only: refused on Windows. Wine running as root writes into a read-only file all the same; there the
// log is made unwritable below wine instead (uninstall_log.frozen).
TEST(RealUninstallLog, ReadOnlyLogIsRefused) {
    test::TempFolder root(L"log-readonly");
    const std::wstring log = root.path() + L"\\qlxunistall.config";
    ASSERT_TRUE(appendUninstallRecordTo(log, L"C:\\qlxdvr"));
    const std::string before = test::readFile(log);
    ASSERT_TRUE(SetFileAttributesW(log.c_str(), FILE_ATTRIBUTE_READONLY));
    const HANDLE probe = CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        SetFileAttributesW(log.c_str(), FILE_ATTRIBUTE_NORMAL);
        GTEST_SKIP() << "the read-only attribute does not hold here (wine running as root writes past it); "
                        "uninstall_log.frozen checks a log made unwritable below wine";
    }
    EXPECT_FALSE(appendUninstallRecordTo(log, L"C:\\qlxdvr\\driver\\"));
    EXPECT_EQ(test::readFile(log), before);
    SetFileAttributesW(log.c_str(), FILE_ATTRIBUTE_NORMAL);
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

// Two setup programs appending at once, each a process of its own started on one signal: every record of
// both lands whole, none over another. Without the append lock both find the same end now and then and one
// record overwrites the other.
TEST(RealUninstallLog, AppendsAtOnceKeepEveryRecord) {
    test::TempFolder root(L"log-race");
    const std::wstring log = root.path() + L"\\qlxunistall.config";
    constexpr int kEach = 1500;
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring appender = self;
    appender = appender.substr(0, appender.rfind(L'\\') + 1) + L"qlx_log_appender.exe";
    ASSERT_TRUE(test::exists(appender)) << "built beside the test program";
    const std::wstring eventName = L"qlx-log-race-" + std::to_wstring(GetCurrentProcessId());
    const HANDLE start = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
    ASSERT_NE(start, nullptr);
    std::vector<PROCESS_INFORMATION> programs;
    for (const wchar_t* letter : {L"A", L"B"}) {
        std::wstring line =
            L"\"" + appender + L"\" \"" + log + L"\" " + letter + L" " + std::to_wstring(kEach) + L" " + eventName;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        ASSERT_TRUE(CreateProcessW(appender.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &started));
        CloseHandle(started.hThread);
        programs.push_back(started);
    }
    SetEvent(start);
    for (const PROCESS_INFORMATION& program : programs) {
        EXPECT_EQ(WaitForSingleObject(program.hProcess, 100000), WAIT_OBJECT_0);
        DWORD failed = 0;
        GetExitCodeProcess(program.hProcess, &failed);
        EXPECT_EQ(failed, 0u) << "appends refused";
        CloseHandle(program.hProcess);
    }
    CloseHandle(start);
    const std::string bytes = test::readFile(log);
    EXPECT_EQ(bytes.size(), 2u * kEach * 256) << "a record written over another is lost";
    std::set<std::string> seen;
    for (size_t at = 0; at + 256 <= bytes.size(); at += 256) seen.insert(bytes.substr(at, 256));
    int lost = 0;
    for (const wchar_t* letter : {L"A", L"B"})
        for (int i = 0; i < kEach; ++i)
            lost += seen.count(bytesOf(std::wstring(letter) + L":\\" + std::to_wstring(i))) == 0;
    EXPECT_EQ(lost, 0) << "records of " << 2 * kEach << " missing from the log";
}

// The append of one setup program waits while another one holds the log open for its own.
TEST(RealUninstallLog, AnAppendWaitsForTheOneInProgress) {
    test::TempFolder root(L"log-lock");
    const std::wstring log = root.path() + L"\\qlxunistall.config";
    auto first = openUninstallLog(log);
    ASSERT_TRUE(first);
    std::atomic<bool> secondDone{false};
    std::thread second([&] {
        appendUninstallRecordTo(log, L"C:\\second");
        secondDone = true;
    });
    // A lower bound only: a slow machine cannot make this fail while the lock works.
    Sleep(300);
    EXPECT_FALSE(secondDone) << "the second append went ahead while the first held the log";
    const auto record = makeUninstallRecord(L"C:\\first");
    EXPECT_TRUE(appendRecord(*first, *record));
    first.reset();
    second.join();
    EXPECT_EQ(test::readFile(log), bytesOf(L"C:\\first") + bytesOf(L"C:\\second"));
}

// Every open the log's append asks of the system, passed on to it.
struct LogOpen {
    std::wstring path;
    DWORD flags;
};
std::vector<LogOpen> g_logOpens;
HANDLE WINAPI recordingOpen(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES rights, DWORD disposition,
                            DWORD flags, HANDLE model) {
    g_logOpens.push_back({path, flags});
    return CreateFileW(path, access, share, rights, disposition, flags, model);
}

// A link to a file at the log's place would take the records wherever it points: the open asks for the
// link itself, so that the check of the handle sees it. Wine follows a Linux link to a file whatever the
// flags, so what is asked is read at the open.
TEST(RealUninstallLog, TheLogIsOpenedWithoutFollowingALink) {
    test::TempFolder root(L"log-open");
    const std::wstring log = root.path() + L"\\qlxunistall.config";
    for (const bool exists : {false, true}) {
        g_logOpens.clear();
        auto file = openUninstallLogWith(log, recordingOpen);
        ASSERT_TRUE(file) << exists;
        EXPECT_TRUE(appendRecord(*file, *makeUninstallRecord(L"C:\\qlxdvr")));
        file.reset();
        ASSERT_EQ(g_logOpens.size(), 1u) << exists;
        EXPECT_EQ(g_logOpens[0].path, log);
        EXPECT_NE(g_logOpens[0].flags & FILE_FLAG_OPEN_REPARSE_POINT, 0u) << exists;
    }
    EXPECT_EQ(test::readFile(log), bytesOf(L"C:\\qlxdvr") + bytesOf(L"C:\\qlxdvr"));
}

// What a user may have put at the log's place beforehand is not written: a folder, a second name of
// another file (a hard link to a system file would take the records), a file that is not whole records.
TEST(RealUninstallLog, WhatAUserPutThereIsLeftAlone) {
    test::TempFolder root(L"log-planted");
    const std::wstring log = root.path() + L"\\qlxunistall.config";

    ASSERT_TRUE(CreateDirectoryW(log.c_str(), nullptr));
    EXPECT_FALSE(appendUninstallRecordTo(log, L"C:\\qlxdvr")) << "a folder";
    EXPECT_TRUE(test::isDirectory(log));
    ASSERT_TRUE(RemoveDirectoryW(log.c_str()));

    // Of a whole record's size, so that only its second name can keep the record out.
    const std::wstring system = root.path() + L"\\win.ini";
    const std::string ini = "[fonts]\r\n" + std::string(256 - 9, ';');
    ASSERT_TRUE(test::writeFile(system, ini));
    ASSERT_TRUE(CreateHardLinkW(log.c_str(), system.c_str(), nullptr));
    EXPECT_FALSE(appendUninstallRecordTo(log, L"C:\\qlxdvr")) << "a second name of another file";
    EXPECT_EQ(test::readFile(system), ini);
    // Read as it is appended: a verify takes no records from another file's second name either.
    EXPECT_EQ(readUninstallLogBytes(log), std::nullopt);
    ASSERT_TRUE(DeleteFileW(log.c_str()));

    for (const std::string& misaligned : {std::string("ab"), std::string(257, 'x'), bytesOf(L"C:\\a") + "z"}) {
        ASSERT_TRUE(test::writeFile(log, misaligned));
        EXPECT_FALSE(appendUninstallRecordTo(log, L"C:\\qlxdvr")) << misaligned.size() << " bytes";
        EXPECT_EQ(test::readFile(log), misaligned) << "left as it was";
    }
    ASSERT_TRUE(test::writeFile(log, bytesOf(L"C:\\a")));
    EXPECT_TRUE(appendUninstallRecordTo(log, L"C:\\qlxdvr")) << "whole records take the next one";
    EXPECT_EQ(test::readFile(log), bytesOf(L"C:\\a") + bytesOf(L"C:\\qlxdvr"));
    EXPECT_EQ(readUninstallLogBytes(log), bytesOf(L"C:\\a") + bytesOf(L"C:\\qlxdvr"));
}

}  // namespace
}  // namespace qlx
