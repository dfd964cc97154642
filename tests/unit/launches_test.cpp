#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/launches.h"
#include "launcher/texts.h"

namespace qlx {
namespace {

// Records every call in order; any single start can be made to fail.
struct Recorder : ProgramStarter, Prompter {
    std::vector<std::wstring> calls;
    bool batchFails = false;
    bool startExternalProgram(const ProgramLaunch& l) override {
        calls.push_back(L"start " + l.application + L" | " + l.commandLine);
        return true;
    }
    bool runAndWait(const ProgramLaunch& l) override {
        calls.push_back(L"wait " + l.application + L" | " + l.commandLine + L" in " + l.currentDirectory);
        return !batchFails;
    }
    std::optional<std::uint32_t> runToEnd(const ProgramLaunch& l) override {
        calls.push_back(L"run " + l.application + L" | " + l.commandLine);
        return std::nullopt;
    }
    void warn(const std::wstring& text) override { calls.push_back(L"warn " + text); }
};

// All three parameters have the same type, so swapping two of them at a call compiles and silently
// tests another case.
EnvironmentInfo environment(std::int32_t englishUi, std::int32_t osClass, std::int32_t wow64) {
    EnvironmentInfo e;
    e.englishUi = englishUi;
    e.osClass = osClass;
    e.wow64 = wow64;
    return e;
}

const std::wstring kSystem = L"C:\\windows\\system32";
// The setup folder ends in a backslash and the system directory does not: relative paths are
// appended directly to the first, while a backslash is put between the second and cmd.exe.
const std::wstring kSetup = L"D:\\DVR Setup\\";

TEST(DriverCommand, PciOn64BitVistaOrSevenWarnsRunsTheBatchThenTheInstaller) {
    const struct {
        std::int32_t english;
        std::int32_t osClass;
        const wchar_t* warning;
    } cases[] = {
        {1, OsClassVista, L"warn you is 64 bit os should restart after install and then install drivers"},
        {0, OsClass7, L"warn 你的是高级别的64位的系统。请安装后第一次后重启安装第2次方可成功"},
    };
    for (const auto& c : cases) {
        // Card -1 has to give the same three calls as card 1.
        for (std::int32_t card : {1, -1}) {
            Recorder r;
            // The recorder is passed twice, as starter and as prompter. Two separate objects would
            // lose the order between the warning and the starts.
            runDriverCommand(card, environment(c.english, c.osClass, 1), kSystem, kSetup, r, r);
            const std::vector<std::wstring> expected = {
                c.warning,
                L"wait C:\\windows\\system32\\cmd.exe | cmd.exe /D /S /C \"\"D:\\DVR Setup\\driver\\x64\\QLX64.bat\"\" "
                L"in "
                L"D:\\DVR Setup\\",
                L"start D:\\DVR Setup\\driver\\x64\\qlx_Install.exe | \"D:\\DVR Setup\\driver\\x64\\qlx_Install.exe\"",
            };
            EXPECT_EQ(r.calls, expected) << c.english << " " << card;
        }
    }
}

// The system picks the folder and the card picks the program. Vista without the wow64 flag uses
// driver\win7 and class 7 with it uses driver\x64, while classes 2003 and other keep win2003 and
// xp even with the flag set. Card 0 adds usb\drvInstall.exe, card 1 qlx_Install.exe. The second
// row shows that a USB card skips the batch even on 64-bit 7.
TEST(DriverCommand, NoWarningOrBatchElsewhere) {
    const struct {
        std::int32_t card, osClass, wow64;
        const wchar_t* start;
    } cases[] = {
        {1, OsClassVista, 0,
         L"start D:\\DVR Setup\\driver\\win7\\qlx_Install.exe | \"D:\\DVR Setup\\driver\\win7\\qlx_Install.exe\""},
        {0, OsClass7, 1,
         L"start D:\\DVR Setup\\driver\\x64\\usb\\drvInstall.exe | \"D:\\DVR "
         L"Setup\\driver\\x64\\usb\\drvInstall.exe\""},
        {1, OsClass2003, 1,
         L"start D:\\DVR Setup\\driver\\win2003\\qlx_Install.exe | \"D:\\DVR "
         L"Setup\\driver\\win2003\\qlx_Install.exe\""},
        {0, OsClassOther, 1,
         L"start D:\\DVR Setup\\driver\\xp\\usb\\drvInstall.exe | \"D:\\DVR Setup\\driver\\xp\\usb\\drvInstall.exe\""},
        {1, OsClassOther, 0,
         L"start D:\\DVR Setup\\driver\\xp\\qlx_Install.exe | \"D:\\DVR Setup\\driver\\xp\\qlx_Install.exe\""},
    };
    for (const auto& c : cases) {
        Recorder r;
        runDriverCommand(c.card, environment(1, c.osClass, c.wow64), kSystem, kSetup, r, r);
        // Comparing with a list of one entry also rules out a warning before the start.
        EXPECT_EQ(r.calls, std::vector<std::wstring>{c.start}) << c.card << " " << c.osClass << " " << c.wow64;
    }
}

TEST(DriverCommand, InstallerStartsWhenTheBatchFailsOrCannotRun) {
    Recorder failing;
    failing.batchFails = true;
    runDriverCommand(1, environment(1, OsClass7, 1), kSystem, kSetup, failing, failing);
    // The batch's result does not stop the command: the failed wait is entry 1 and the installer
    // still follows as entry 2. The assertion guards the indexing below.
    ASSERT_EQ(failing.calls.size(), 3u);
    EXPECT_EQ(failing.calls[2],
              L"start D:\\DVR Setup\\driver\\x64\\qlx_Install.exe | \"D:\\DVR Setup\\driver\\x64\\qlx_Install.exe\"");

    // Without the system directory no interpreter is looked for elsewhere; the installer still starts.
    Recorder unknown;
    runDriverCommand(1, environment(1, OsClass7, 1), L"", kSetup, unknown, unknown);
    ASSERT_EQ(unknown.calls.size(), 2u);
    // With a start position of 0, rfind can match at the very beginning only, which makes this a
    // test for the prefix.
    EXPECT_EQ(unknown.calls[0].rfind(L"warn ", 0), 0u);
    EXPECT_EQ(unknown.calls[1],
              L"start D:\\DVR Setup\\driver\\x64\\qlx_Install.exe | \"D:\\DVR Setup\\driver\\x64\\qlx_Install.exe\"");
}

TEST(ExternalLaunches, ProgramsOfTheSetupFolderAreStartedByFullPathAndQuoted) {
    const struct {
        const wchar_t* folder;
        const wchar_t* ie;
        const wchar_t* uninstall;
    } cases[] = {
        {L"D:\\setup\\", L"start D:\\setup\\server\\iesetup.exe | \"D:\\setup\\server\\iesetup.exe\"",
         L"start D:\\setup\\server\\uninstall.exe | \"D:\\setup\\server\\uninstall.exe\""},
        // A blank in the folder stays inside the quotes, so D:\DVR.exe is never a candidate.
        {L"D:\\DVR Setup\\", L"start D:\\DVR Setup\\server\\iesetup.exe | \"D:\\DVR Setup\\server\\iesetup.exe\"",
         L"start D:\\DVR Setup\\server\\uninstall.exe | \"D:\\DVR Setup\\server\\uninstall.exe\""},
        // A folder no ANSI code page spells, with a character outside the BMP: passed on unchanged.
        {L"E:\\安装 \U0001F4BF\\",
         L"start E:\\安装 \U0001F4BF\\server\\iesetup.exe | \"E:\\安装 \U0001F4BF\\server\\iesetup.exe\"",
         L"start E:\\安装 \U0001F4BF\\server\\uninstall.exe | \"E:\\安装 \U0001F4BF\\server\\uninstall.exe\""},
    };
    for (const auto& c : cases) {
        Recorder ie;
        runIeControlCommand(c.folder, true, ie, ie);
        EXPECT_EQ(ie.calls, std::vector<std::wstring>{c.ie});
        Recorder uninstall;
        runUninstallCommand(c.folder, true, uninstall, uninstall);
        EXPECT_EQ(uninstall.calls, std::vector<std::wstring>{c.uninstall});
    }
}

TEST(ExternalLaunches, BatchGoesThroughTheSystemInterpreter) {
    const auto batch = batchLaunch(L"C:\\WINDOWS\\system32", L"driver\\x64\\QLX64.bat", L"D:\\setup\\");
    ASSERT_TRUE(batch.has_value());
    EXPECT_EQ(batch->application, L"C:\\WINDOWS\\system32\\cmd.exe");
    // With /S, cmd removes the first and the last quote after /C and keeps the rest, so the
    // doubled quotes leave "driver\x64\QLX64.bat" still quoted. With a single pair the path would
    // lose its quotes and break at a blank. /D skips the AutoRun commands of the registry.
    EXPECT_EQ(batch->commandLine, L"cmd.exe /D /S /C \"\"driver\\x64\\QLX64.bat\"\"");
    EXPECT_EQ(batch->currentDirectory, L"D:\\setup\\");
    // An empty system directory gives no launch at all, not one with a bare cmd.exe that would
    // have to be searched for.
    EXPECT_FALSE(batchLaunch(L"", L"driver\\x64\\QLX64.bat", L"D:\\setup\\").has_value());
}

// Folder names a browser or a user gives a download: cmd's own characters stay inside the quotes, so
// no first word of them (D:\dl\QLX, D:\dl\R, D:\dl\AB) is ever run.
TEST(DriverCommand, BatchPathWithTheInterpretersCharactersStaysWhole) {
    // The last folder holds < > and |, which Windows does not allow in file names; it exercises
    // the building of the text alone.
    for (const wchar_t* folder : {L"D:\\dl\\QLX Setup (1)\\", L"D:\\dl\\R&D Setup\\", L"D:\\dl\\A^B Setup\\",
                                  L"D:\\dl\\a;b,c=d @x !y <z> |w\\"}) {
        Recorder r;
        runDriverCommand(1, environment(1, OsClass7, 1), kSystem, folder, r, r);
        const std::wstring batch = std::wstring(folder) + L"driver\\x64\\QLX64.bat";
        const std::wstring installer = std::wstring(folder) + L"driver\\x64\\qlx_Install.exe";
        const std::vector<std::wstring> expected = {
            L"warn you is 64 bit os should restart after install and then install drivers",
            L"wait C:\\windows\\system32\\cmd.exe | cmd.exe /D /S /C \"\"" + batch + L"\"\" in " + folder,
            L"start " + installer + L" | \"" + installer + L"\"",
        };
        EXPECT_EQ(r.calls, expected);
    }
}

// cmd expands %NAME% inside quotes too: such a folder gets a message and nothing is started.
TEST(DriverCommand, BatchPathHoldingAPercentSignIsRefused) {
    const struct {
        std::int32_t english;
        const wchar_t* refusal;
    } languages[] = {
        {1,
         L"warn The driver preparation cannot run: the path of the distribution's folder holds a % sign. No "
         L"driver was installed.\r\nMove the distribution to a folder without % in its path and try again."},
        {0,
         L"warn 安装包所在文件夹的路径中含有 % 符号, 无法运行驱动准备程序, 未安装任何驱动。\r\n"
         L"请将安装包移到路径中不含 % 的文件夹后重试。"},
    };
    for (const auto& language : languages) {
        // A lone sign, a pair around a variable's name and a folder that is nothing but the sign:
        // one % anywhere is enough for the refusal, whether or not cmd would find something to
        // expand.
        for (const wchar_t* folder : {L"D:\\dl\\100% Setup\\", L"D:\\%TEMP%\\", L"D:\\%\\"}) {
            Recorder r;
            runDriverCommand(1, environment(language.english, OsClass7, 1), kSystem, folder, r, r);
            // Two calls mean that the installer is not started either. This differs from a failed
            // batch or an unknown system directory, after which it still starts.
            ASSERT_EQ(r.calls.size(), 2u) << folder;
            EXPECT_EQ(r.calls[0], std::wstring(L"warn ") + x64DriverWarning(language.english != 0));
            EXPECT_EQ(r.calls[1], language.refusal);
            // batchLaunch gives no value both here and for an empty system directory, so
            // runDriverCommand cannot tell the two causes apart by that result alone.
            EXPECT_FALSE(batchLaunch(kSystem, std::wstring(folder) + L"driver\\x64\\QLX64.bat", folder).has_value());
        }
    }
    // Only the batch goes through cmd: a USB card's installer from such a folder starts as usual.
    Recorder usb;
    runDriverCommand(0, environment(1, OsClass7, 1), kSystem, L"D:\\100% Setup\\", usb, usb);
    EXPECT_EQ(usb.calls,
              std::vector<std::wstring>{L"start D:\\100% Setup\\driver\\x64\\usb\\drvInstall.exe | \"D:\\100% "
                                        L"Setup\\driver\\x64\\usb\\drvInstall.exe\""});
}

// A setup folder that could not be read whole is no folder: every command says so and starts nothing,
// rather than taking programs relative to whatever folder is current.
TEST(ExternalLaunches, UnknownSetupFolderStartsNothing) {
    for (const bool english : {true, false}) {
        const std::wstring refusal = std::wstring(L"warn ") + setupFolderUnknownText(english);
        Recorder ie, uninstall, driver;
        runIeControlCommand(L"", english, ie, ie);
        runUninstallCommand(L"", english, uninstall, uninstall);
        // With a known folder these arguments would bring up the 64-bit warning first. The refusal
        // is the single expected call, so the folder has to be checked before anything else is
        // said.
        runDriverCommand(1, environment(english ? 1 : 0, OsClass7, 1), kSystem, L"", driver, driver);
        for (const Recorder* r : {&ie, &uninstall, &driver}) EXPECT_EQ(r->calls, std::vector<std::wstring>{refusal});
    }
}

}  // namespace
}  // namespace qlx
