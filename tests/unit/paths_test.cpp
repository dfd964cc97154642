#include <gtest/gtest.h>

#include <vector>

#include "services/paths.h"

namespace qlx {
namespace {

TEST(Paths, FolderOfProgram) {
    const struct {
        // Strings with a length, not pointers, because the last row has a zero inside: ten units
        // of path, the zero and five more make 16. Without the stop at the zero, the backslash
        // before junk would be taken as the last one.
        std::wstring path, folder;
    } cases[] = {
        {L"D:\\setup\\x.exe", L"D:\\setup\\"},
        {L"E:\\x.exe", L"E:\\"},
        {L"C:\\DVR Setup\\QLX_DVR_SETUP.exe", L"C:\\DVR Setup\\"},
        {L"x.exe", L"x.exe"},  // no backslash: stays whole
        {L"", L""},
        {std::wstring(L"D:\\a\\b.exe\0\\junk", 16), L"D:\\a\\"},  // reading stops at the zero
    };
    for (const auto& c : cases) EXPECT_EQ(folderOfProgram(c.path), c.folder);
}

// GetModuleFileNameW as XP gives it (the buffer filled, no ending zero) and as later Windows do (cut to
// size - 1 with a zero); both return the buffer's size when the path did not fit.
struct FakeModulePath : ModulePathSource {
    std::wstring path;
    bool xp = false;
    bool fails = false;
    // The buffer size of each call in order: the count shows retries, the last entry how far the
    // buffer grew.
    std::vector<std::uint32_t> sizes;
    std::uint32_t read(wchar_t* buffer, std::uint32_t size) override {
        sizes.push_back(size);
        if (fails) return 0;
        // The ending zero needs a unit too: a path of 259 fits a buffer of 260, a path of 260 does
        // not.
        if (path.size() < size) {
            path.copy(buffer, path.size());
            buffer[path.size()] = L'\0';
            return static_cast<std::uint32_t>(path.size());
        }
        const std::uint32_t kept = xp ? size : size - 1;
        path.copy(buffer, kept);
        if (!xp) buffer[kept] = L'\0';
        return size;
    }
};

// A path of `length` units: C:\ then 50-unit folders, then the program.
std::wstring pathOfLength(std::size_t length) {
    std::wstring path = L"C:\\";
    while (path.size() + 51 + 17 < length) path += std::wstring(50, L'd') + L"\\";
    // Fills up to the exact length. For 260 the loop stops at 207 units, after four folders, and
    // 49 x with .exe make the other 53. A length below 7 would make the subtraction wrap around.
    path += std::wstring(length - path.size() - 4, L'x') + L".exe";
    return path;
}

TEST(Paths, ModulePathIsReadWholeOrNotAtAll) {
    for (const bool xp : {false, true}) {
        for (const std::size_t length : {std::size_t{20}, std::size_t{259}, std::size_t{260}, std::size_t{261},
                                         std::size_t{337}, std::size_t{4000}, std::size_t{32767}}) {
            FakeModulePath program;
            program.xp = xp;
            program.path = pathOfLength(length);
            ASSERT_EQ(program.path.size(), length);
            EXPECT_EQ(wholeModulePath(program), program.path) << length << (xp ? " XP" : "");
            EXPECT_EQ(folderOfProgram(wholeModulePath(program)), program.path.substr(0, program.path.rfind(L'\\') + 1))
                << "the program's own folder, not a parent; " << length;
            // The buffer may exceed the longest path by the one unit for the ending zero: 32767
            // units need 32768.
            EXPECT_LE(program.sizes.back(), kLongestPath + 1);
        }
        FakeModulePath tooLong;
        tooLong.xp = xp;
        tooLong.path = pathOfLength(32768);
        EXPECT_EQ(wholeModulePath(tooLong), L"") << "beyond the longest path: refused, never cut";
        EXPECT_EQ(tooLong.sizes.back(), kLongestPath + 1);
    }
    FakeModulePath failing;
    failing.fails = true;
    failing.path = L"C:\\a.exe";
    EXPECT_EQ(wholeModulePath(failing), L"");
    // A result of 0 is a failure, not a buffer that is too small, so there is no second try.
    EXPECT_EQ(failing.sizes.size(), 1u);
}

TEST(Paths, ProgramNameIsTheFileWithoutExtension) {
    const struct {
        const wchar_t* path;
        const wchar_t* name;
    } cases[] = {
        {L"D:\\DVR Setup\\QLX_DVR_SETUP.exe", L"QLX_DVR_SETUP"},
        {L"C:\\a.b\\setup.v2.exe", L"setup.v2"},
        {L"C:\\a.b\\noextension", L"noextension"},
        {L"plain.exe", L"plain"},
        {L"E:\\安装\\程序.EXE", L"程序"},
    };
    // The last dot counts, and only behind the last backslash: setup.v2.exe keeps .v2, and the dot
    // in C:\a.b cuts nothing.
    for (const auto& c : cases) EXPECT_EQ(programNameOf(c.path), c.name);
}

TEST(Paths, RootPathsFollowTheSystemDrive) {
    const std::wstring c = driveLetterOf(L"C:\\Windows\\system32");
    EXPECT_EQ(c, L"C");
    EXPECT_EQ(uninstallLogPath(c), L"C:\\qlxunistall.config");
    EXPECT_EQ(defaultInstallDirectory(c), L"C:\\qlxdvr");
    EXPECT_EQ(uninstallerCopyPath(c), L"C:\\uninstall.exe");
    EXPECT_EQ(driveRoot(c), L"C:\\");

    const std::wstring d = driveLetterOf(L"D:\\WINNT\\system32");
    EXPECT_EQ(uninstallLogPath(d), L"D:\\qlxunistall.config");
    EXPECT_EQ(defaultInstallDirectory(d), L"D:\\qlxdvr");
    EXPECT_EQ(uninstallerCopyPath(d), L"D:\\uninstall.exe");
    EXPECT_EQ(driveRoot(d), L"D:\\");
    EXPECT_EQ(driveLetterOf(L"d:\\winnt"), L"d") << "used unchanged";
}

TEST(Paths, EmptySystemDirectoryGivesPathsBeginningWithTheColon) {
    // No default drive is put in: the empty letter passes through, and the paths start with the
    // colon the functions add.
    const std::wstring none = driveLetterOf(L"");
    EXPECT_EQ(none, L"");
    EXPECT_EQ(uninstallLogPath(none), L":\\qlxunistall.config");
    EXPECT_EQ(defaultInstallDirectory(none), L":\\qlxdvr");
    EXPECT_EQ(uninstallerCopyPath(none), L":\\uninstall.exe");
}

TEST(Paths, JoiningIsPlainConcatenation) {
    EXPECT_EQ(ieSetupPath(L"D:\\setup\\"), L"D:\\setup\\server\\iesetup.exe");
    EXPECT_EQ(distributionUninstallerPath(L"D:\\setup\\"), L"D:\\setup\\server\\uninstall.exe");
    EXPECT_EQ(distributionUninstallerPath(L"D:\\setup\\\\"), L"D:\\setup\\\\server\\uninstall.exe")
        << "doubled backslashes are not merged";
    // The commands refuse an empty setup folder themselves, so that such a relative path is not
    // started.
    EXPECT_EQ(ieSetupPath(L""), L"server\\iesetup.exe") << "no folder: relative to the current directory";
}

TEST(Paths, ReservedDeviceNames) {
    for (const wchar_t* name : {L"CON",        L"con",    L"Prn",       L"AUX",        L"NUL",         L"nul.txt",
                                L"COM1",       L"com9",   L"LPT1",      L"lpt5.a.b",   L"CON ",        L"NUL  .x",
                                L"COM0",       L"lpt0",   L"COM\u00B9", L"com\u00B2",  L"LPT\u00B3",   L"lpt\u00B9.x",
                                L"COM\u00B3 ", L"CONIN$", L"conout$",   L"CONIN$.log", L"ConOut$ .txt"})
        EXPECT_TRUE(isReservedDeviceName(name)) << std::wstring(name).size();
    for (const wchar_t* name :
         {L"", L"CONS", L"xCON", L"COM", L"COM10", L"LPT", L"NULL", L"A.CON", L" CON", L"COM\u2074", L"LPT\u2070",
          L"COM\u00B9\u00B9", L"CONIN", L"CONOUT", L"CONIN$$", L"CON$", L"xCONIN$"})
        EXPECT_FALSE(isReservedDeviceName(name)) << std::wstring(name).size();
}

}  // namespace
}  // namespace qlx
