/*
 * Checks how facts about the system become decisions: UI language, OS class, wow64 flag, USB
 * marker, system account and DLL-search defence. Most tests fill a fake with chosen answers and
 * compare what is derived from them; the marker-file tests use real files in a temporary
 * directory. One test goes through probeEnvironment, which fills a record shared by the whole
 * process.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/dll_search.h"
#include "services/environment.h"
#include "tests/unit/fake_account.h"

namespace qlx {
namespace {

struct FakeQuery : EnvironmentQuery {
    std::uint16_t lang = 1033;
    VersionReport ver{2, 6, 1};
    // Unset stands for a system without IsWow64Process, as distinct from one where it answers 0.
    std::optional<std::int32_t> wow;
    bool marker = false;
    std::uint16_t systemDefaultLangId() override { return lang; }
    VersionReport version() override { return ver; }
    std::optional<std::int32_t> isWow64Process() override { return wow; }
    bool markerFileOpens() override { return marker; }
};

// 2052 is 0x0804. The cases after 1033, such as 0x0404, 0x0C04 and 0x8804, share its low ten bits
// (4), so a comparison of those bits alone would accept them; the whole 16-bit value has to match.
TEST(Probe, EnglishUnlessSystemLanguageIsChinesePrc) {
    const struct {
        std::uint16_t lang;
        std::int32_t english;
    } cases[] = {{2052, 0}, {1033, 1}, {1028, 1}, {3076, 1}, {4100, 1}, {5124, 1}, {0x0004, 1}, {0x8804, 1}};
    for (const auto& c : cases) {
        FakeQuery q;
        q.lang = c.lang;
        EXPECT_EQ(gatherEnvironment(q).englishUi, c.english) << c.lang;
    }
}

// A class needs platform, major and minor to match exactly: 6.3 and 10.0 give OsClassOther rather
// than the class of the nearest known version, and so does {1, 5, 1}, although 5.1 on platform 2
// is XP.
TEST(Probe, VersionTable) {
    const struct {
        VersionReport v;
        std::int32_t cls;
    } cases[] = {
        {{2, 5, 0}, OsClassOther},
        {{2, 5, 1}, OsClassXp},
        {{2, 5, 2}, OsClass2003},
        {{2, 5, 3}, OsClassOther},
        {{2, 6, 0}, OsClassVista},
        {{2, 6, 1}, OsClass7},
        {{2, 6, 2}, OsClassOther},
        {{2, 6, 3}, OsClassOther},
        {{2, 10, 0}, OsClassOther},
        {{2, 4, 0}, OsClassOther},
        {{2, 7, 1}, OsClassOther},
        // Not of the NT family: the numbers do not matter.
        {{1, 5, 1}, OsClassOther},
        {{1, 6, 1}, OsClassOther},
        {{0, 5, 2}, OsClassOther},
        {{3, 6, 0}, OsClassOther},
    };
    for (const auto& c : cases) {
        FakeQuery q;
        q.ver = c.v;
        EXPECT_EQ(classifyOs(q), c.cls) << c.v.platformId << " " << c.v.major << "." << c.v.minor;
        EXPECT_EQ(gatherEnvironment(q).osClass, c.cls);
    }
}

TEST(Probe, Wow64) {
    FakeQuery q;
    EXPECT_EQ(detectWow64(q), 0) << "no IsWow64Process";
    q.wow = 0;
    EXPECT_EQ(detectWow64(q), 0);
    q.wow = 1;
    EXPECT_EQ(detectWow64(q), 1);
    EXPECT_EQ(gatherEnvironment(q).wow64, 1);
}

// The zero checks hold only while nothing in this process has called probeEnvironment before. With
// language 2052 englishUi is 0 before and after, so the change shows in osClass, wow64 and
// usbMarker.
TEST(Probe, MarkerAndProcessWideRecord) {
    FakeQuery q;
    q.lang = 2052;
    q.ver = {2, 6, 1};
    q.wow = 1;
    q.marker = true;
    EXPECT_EQ(environmentInfo().englishUi, 0) << "all zero before the probe";
    EXPECT_EQ(environmentInfo().osClass, 0);
    probeEnvironment(q);
    const auto& info = environmentInfo();
    EXPECT_EQ(info.englishUi, 0);
    EXPECT_EQ(info.osClass, OsClass7);
    EXPECT_EQ(info.wow64, 1);
    EXPECT_EQ(info.usbMarker, 1);
}

// The marker is looked for in the current directory only.
class MarkerFile : public ::testing::Test {
protected:
    // The process id and test name keep parallel runs apart, and remove_all clears what an aborted
    // run may have left under the same name. The old current directory is read before it is
    // changed, so that TearDown can return to it.
    void SetUp() override {
        root_ =
            std::filesystem::temp_directory_path() / ("qlx-marker-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "cwd");
        std::filesystem::create_directories(root_ / "setup");
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(root_ / "cwd");
    }
    void TearDown() override {
        // The current directory is left before it is deleted; otherwise the process would stay in
        // a directory that no longer exists.
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(root_);
    }
    static void touch(const std::filesystem::path& p) { std::fclose(std::fopen(p.c_str(), "w")); }
    std::filesystem::path root_, old_;
};

TEST_F(MarkerFile, EmptyFileCounts) {
    touch(root_ / "cwd" / kUsbMarkerFile);
    EXPECT_TRUE(fileOpensForReading(kUsbMarkerFile));
}

TEST_F(MarkerFile, AbsentOrDirectoryOrElsewhereDoesNot) {
    EXPECT_FALSE(fileOpensForReading(kUsbMarkerFile));
    touch(root_ / "setup" / kUsbMarkerFile);  // beside the setup program, not here
    EXPECT_FALSE(fileOpensForReading(kUsbMarkerFile));
    // On Linux a plain open for reading succeeds on a directory too, so this case asks for more
    // than a successful open.
    std::filesystem::create_directory(root_ / "cwd" / kUsbMarkerFile);
    EXPECT_FALSE(fileOpensForReading(kUsbMarkerFile));
}

// SidParts holds revision, authority, count of sub-authorities and their values. A count of 0
// leaves the 18 outside the SID, and 0x500000000 is 5 shifted up by 32 bits, so the authority has
// to be compared at full width.
TEST(Account, OnlyLocalSystemIsTheSystemAccount) {
    const struct {
        const char* sid;
        SidParts parts;
        bool system;
    } cases[] = {
        {"S-1-5-18", test::kSystemSid, true},
        {"S-1-5-21-...-1000", test::kUserSid, false},
        {"S-1-5-21-...-500 (Administrator)", {1, 5, 5, {21, 1004336348, 1177238915, 682003330, 500}}, false},
        {"S-1-5-19 (local service)", {1, 5, 1, {19}}, false},
        {"S-1-5-20 (network service)", {1, 5, 1, {20}}, false},
        {"S-1-5-32-544 (Administrators)", {1, 5, 2, {32, 544}}, false},
        {"S-1-5-18-0", {1, 5, 2, {18, 0}}, false},
        {"S-1-5-21-18", {1, 5, 2, {21, 18}}, false},
        {"S-1-5, an 18 behind its count", {1, 5, 0, {18}}, false},
        {"S-1-1-18", {1, 1, 1, {18}}, false},
        {"S-1-0x500000000-18", {1, 0x500000000ull, 1, {18}}, false},
        {"S-2-5-18", {2, 5, 1, {18}}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(isSystemAccount(c.parts), c.system) << c.sid;

    test::FakeAccount account;
    EXPECT_FALSE(runsAsSystemAccount(account));
    account.user = test::kSystemSid;
    EXPECT_TRUE(runsAsSystemAccount(account));
    account.user.reset();
    EXPECT_FALSE(runsAsSystemAccount(account)) << "a token that cannot be read is no system account";
}

// The choice takes its facts as arguments, so no system is called. Version 6.2 gets the same
// answer as 6.1, which makes 6.0 the exception: there SetDefaultDllDirectories is passed over even
// when present, and without SetDllDirectory the result is None.
TEST(DllSearch, SystemDirectoryOnlyExceptOnVista) {
    using D = DllSearchDefence;
    const struct {
        VersionReport v;
        bool hasDefault, hasDir;
        D expected;
    } cases[] = {
        {{2, 6, 1}, true, true, D::SystemDirectoryOnly},
        {{2, 6, 2}, true, true, D::SystemDirectoryOnly},
        {{2, 6, 0}, true, true, D::EmptyDllDirectory},
        {{2, 5, 1}, false, true, D::EmptyDllDirectory},
        {{2, 5, 1}, false, false, D::None},
        {{2, 6, 0}, true, false, D::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseDllSearchDefence(c.v, c.hasDefault, c.hasDir), c.expected)
            << c.v.major << "." << c.v.minor << " " << c.hasDefault << c.hasDir;
}

}  // namespace
}  // namespace qlx
