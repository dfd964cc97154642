// The real probe in a real prefix. QLX_EXPECT_PROBE holds "englishUi,osClass,wow64"
// as the prefix was configured by the test that runs this.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "services/environment.h"

namespace qlx {
namespace {

TEST(RealProbe, MatchesTheConfiguredMachine) {
    const char* expected = std::getenv("QLX_EXPECT_PROBE");
    ASSERT_NE(expected, nullptr) << "QLX_EXPECT_PROBE is not set";
    // The value -1 is none of the probe's answers for a flag, and sscanf must fill all three
    // before any is compared.
    int english = -1, os = -1, wow = -1;
    ASSERT_EQ(std::sscanf(expected, "%d,%d,%d", &english, &os, &wow), 3);

    // The probe fills the record that environmentInfo() hands out, so it has to run before the
    // values are read.
    probeEnvironment();
    const EnvironmentInfo& info = environmentInfo();
    EXPECT_EQ(info.englishUi, english) << "language id " << GetSystemDefaultLangID();
    EXPECT_EQ(info.osClass, os);
    EXPECT_EQ(info.wow64, wow);
}

// The marker is looked for in the current directory, as a file.
class RealMarker : public ::testing::Test {
protected:
    // The process id in the name keeps runs at the same time apart. cwd becomes the current
    // directory, and setup is a sibling that plays the program's folder.
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        root_ = std::wstring(temp) + L"qlx-marker-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(root_.c_str(), nullptr);
        CreateDirectoryW((root_ + L"\\cwd").c_str(), nullptr);
        CreateDirectoryW((root_ + L"\\setup").c_str(), nullptr);
        GetCurrentDirectoryW(MAX_PATH, old_);
        ASSERT_TRUE(SetCurrentDirectoryW((root_ + L"\\cwd").c_str()));
    }
    // The order matters: the current directory is left first because Windows will not remove it
    // while in use, and contents go before their folders because RemoveDirectoryW takes only empty
    // ones.
    void TearDown() override {
        SetCurrentDirectoryW(old_);
        DeleteFileW((root_ + L"\\cwd\\usbinstall").c_str());
        // The marker is a file in one test and a folder in the other, so both removals are tried
        // and the one that does not fit simply fails.
        RemoveDirectoryW((root_ + L"\\cwd\\usbinstall").c_str());
        DeleteFileW((root_ + L"\\setup\\usbinstall").c_str());
        RemoveDirectoryW((root_ + L"\\cwd").c_str());
        RemoveDirectoryW((root_ + L"\\setup").c_str());
        RemoveDirectoryW(root_.c_str());
    }
    // CREATE_ALWAYS with no write leaves a file of zero bytes. A failed ASSERT in here ends only
    // this helper, not the test that called it.
    static void touch(const std::wstring& path) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        CloseHandle(h);
    }
    std::wstring root_;
    wchar_t old_[MAX_PATH] = {};
};

TEST_F(RealMarker, EmptyFileInCurrentDirectoryCounts) {
    touch(root_ + L"\\cwd\\usbinstall");
    EXPECT_TRUE(win32EnvironmentQuery().markerFileOpens());
    probeEnvironment();
    EXPECT_EQ(environmentInfo().usbMarker, 1);
}

TEST_F(RealMarker, AbsentDirectoryOrBesideTheProgramDoesNotCount) {
    // Three states in turn must all give false: no marker, a marker file in the sibling folder
    // only, and a directory bearing the marker's name in the right place.
    EXPECT_FALSE(win32EnvironmentQuery().markerFileOpens());
    touch(root_ + L"\\setup\\usbinstall");
    EXPECT_FALSE(win32EnvironmentQuery().markerFileOpens());
    ASSERT_TRUE(CreateDirectoryW((root_ + L"\\cwd\\usbinstall").c_str(), nullptr));
    EXPECT_FALSE(win32EnvironmentQuery().markerFileOpens());
    // The whole probe runs while the directory still stands there, so the stored flag is checked
    // for the hardest of the three states.
    probeEnvironment();
    EXPECT_EQ(environmentInfo().usbMarker, 0);
}

}  // namespace
}  // namespace qlx
