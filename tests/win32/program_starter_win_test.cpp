// The real program starter: the right program by full path, quoted, shown, waited for only when asked.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "launcher/launches.h"
#include "launcher/program_starter.h"
#include "services/paths.h"
#include "tests/win32/temp_folder.h"

namespace qlx {
namespace {

constexpr const wchar_t* kRecordVariable = L"QLX_STARTER_RECORD";
constexpr const wchar_t* kSleepVariable = L"QLX_STARTER_SLEEP_MS";

// A copy of this test program started by a test only records how it was started, then ends:
// "<own path>|<command line>|<show flags>,<show command>" as UTF-16, one line per start.
const bool kRanAsStandIn = [] {
    wchar_t record[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(kRecordVariable, record, MAX_PATH)) return false;
    wchar_t sleep[16] = {};
    if (GetEnvironmentVariableW(kSleepVariable, sleep, 16)) Sleep(static_cast<DWORD>(_wtoi(sleep)));
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    const std::wstring line = std::wstring(self) + L"|" + GetCommandLineW() + L"|" +
                              std::to_wstring(startup.dwFlags & STARTF_USESHOWWINDOW) + L"," +
                              std::to_wstring(startup.wShowWindow) + L"\n";
    HANDLE file = CreateFileW(record, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
    ExitProcess(0);
}();

std::wstring thisProgram() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return self;
}

class StarterTest : public ::testing::Test {
protected:
    test::TempFolder folder{L"starter"};
    std::wstring root = folder.path() + L"\\";
    std::wstring record = root + L"record.txt";

    void SetUp() override { SetEnvironmentVariableW(kRecordVariable, record.c_str()); }
    void TearDown() override {
        SetEnvironmentVariableW(kRecordVariable, nullptr);
        SetEnvironmentVariableW(kSleepVariable, nullptr);
    }

    // Puts a copy of this program at the path, making its folders.
    void standIn(const std::wstring& relative) {
        std::wstring path = root;
        for (size_t at = 0, slash; (slash = relative.find(L'\\', at)) != std::wstring::npos; at = slash + 1)
            CreateDirectoryW((root + relative.substr(0, slash)).c_str(), nullptr);
        path += relative;
        ASSERT_TRUE(CopyFileW(thisProgram().c_str(), path.c_str(), FALSE)) << GetLastError();
    }

    std::wstring recorded() const {
        const std::string bytes = test::readFile(record);
        return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    }

    std::wstring waitForRecord() const {
        for (int i = 0; i < 200 && recorded().empty(); ++i) Sleep(50);
        Sleep(300);  // a second start, if any, would have come by now
        return recorded();
    }
};

TEST_F(StarterTest, StartsTheNamedProgramNotOneCutAtABlank) {
    const struct {
        const wchar_t* relative;
    } cases[] = {{L"DVR Setup\\server\\uninstall.exe"}, {L"安装 \U0001F4BF\\server\\iesetup.exe"}};
    standIn(L"DVR.exe");  // planted where an unquoted command line would look first
    for (const auto& c : cases) {
        DeleteFileW(record.c_str());
        standIn(c.relative);
        const std::wstring program = root + c.relative;
        EXPECT_TRUE(win32ProgramStarter().startExternalProgram(programLaunch(program)));
        EXPECT_EQ(waitForRecord(), program + L"|\"" + program + L"\"|1,5\n");
    }
}

TEST_F(StarterTest, RunAndWaitReturnsOnlyWhenTheProgramHasEnded) {
    standIn(L"slow.exe");
    SetEnvironmentVariableW(kSleepVariable, L"1500");
    EXPECT_TRUE(win32ProgramStarter().runAndWait(programLaunch(root + L"slow.exe")));
    EXPECT_FALSE(recorded().empty()) << "returned before the program ended";
}

TEST_F(StarterTest, StartReturnsAtOnce) {
    standIn(L"slow.exe");
    SetEnvironmentVariableW(kSleepVariable, L"3000");
    const DWORD before = GetTickCount();
    EXPECT_TRUE(win32ProgramStarter().startExternalProgram(programLaunch(root + L"slow.exe")));
    EXPECT_LT(GetTickCount() - before, 2000u);
    EXPECT_TRUE(recorded().empty());
    EXPECT_FALSE(waitForRecord().empty());
}

TEST_F(StarterTest, BatchRunsThroughTheSystemInterpreterNotOneInTheCurrentFolder) {
    // A cmd.exe planted in the current folder would record itself if it were used, and so would the
    // programs where a command line split at the folder's first blank or & would lead.
    standIn(L"cmd.exe");
    standIn(L"R.exe");
    standIn(L"R&D.exe");
    const std::wstring setup = root + L"R&D Setup (1) ^x\\";
    CreateDirectoryW(setup.c_str(), nullptr);
    CreateDirectoryW((setup + L"driver").c_str(), nullptr);
    CreateDirectoryW((setup + L"driver\\x64").c_str(), nullptr);
    // Relative output: it lands in the folder the batch was given as its current directory.
    ASSERT_TRUE(test::writeFile(setup + L"driver\\x64\\QLX64.bat",
                                "@echo off\r\nping -n 2 127.0.0.1 >nul\r\necho ran> batch.txt\r\n"));
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(root.c_str()));
    const auto batch = batchLaunch(systemDirectory(), setup + L"driver\\x64\\QLX64.bat", setup);
    ASSERT_TRUE(batch.has_value());
    const bool ran = win32ProgramStarter().runAndWait(*batch);
    const bool output = test::exists(setup + L"batch.txt");
    SetCurrentDirectoryW(previous);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(output) << "the batch ran to its end in its own folder before runAndWait returned";
    EXPECT_FALSE(test::exists(root + L"batch.txt")) << "the batch ran in the starter's current folder";
    EXPECT_TRUE(recorded().empty()) << "a planted program ran";
}

TEST_F(StarterTest, MissingProgramIsReportedNotStarted) {
    EXPECT_FALSE(win32ProgramStarter().startExternalProgram(programLaunch(root + L"server\\missing.exe")));
    EXPECT_FALSE(win32ProgramStarter().runAndWait(programLaunch(root + L"server\\missing.exe")));
}

}  // namespace
}  // namespace qlx
