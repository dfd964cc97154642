// /DRIVER: the menu's driver command for this machine, each program waited for and its code reported.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cmdline/command_line.h"
#include "cmdline/unattended_driver.h"
#include "launcher/driver_selection.h"
#include "services/environment.h"
#include "tests/unit/fake_unattended.h"

namespace qlx {
namespace {

// Each program ends with the code given for its application; one without a code cannot be started.
struct CodedStarter : ProgramStarter, Prompter {
    std::map<std::wstring, std::uint32_t> codes;
    std::vector<std::wstring> calls;
    bool startExternalProgram(const ProgramLaunch& l) override {
        calls.push_back(L"start " + l.application);
        return true;
    }
    bool runAndWait(const ProgramLaunch& l) override { return runToEnd(l).has_value(); }
    std::optional<std::uint32_t> runToEnd(const ProgramLaunch& l) override {
        calls.push_back(L"run " + l.application);
        const auto code = codes.find(l.application);
        return code == codes.end() ? std::nullopt : std::optional<std::uint32_t>(code->second);
    }
    void warn(const std::wstring& text) override { calls.push_back(L"warn " + text); }
};

EnvironmentInfo machine(std::int32_t osClass, std::int32_t wow64, std::int32_t usbMarker = 0) {
    EnvironmentInfo e;
    e.englishUi = 1;
    e.osClass = osClass;
    e.wow64 = wow64;
    e.usbMarker = usbMarker;
    return e;
}

const std::wstring kSystem = L"C:\\windows\\system32";
const std::wstring kSetup = L"D:\\DVR Setup\\";
const std::wstring kCmd = L"C:\\windows\\system32\\cmd.exe";
const std::wstring kX64 = L"D:\\DVR Setup\\driver\\x64\\qlx_Install.exe";
const std::wstring kBatchLine = L"cmd.exe /D /S /C \"\"D:\\DVR Setup\\driver\\x64\\QLX64.bat\"\"";

TEST(DriverSwitch, GoesWithSilentOrPlanAndLogOnly) {
    using Args = std::vector<std::wstring>;
    struct Case {
        Args args;
        UsageError error;
        bool planOnly, silent;  // silent: nothing of ours in a window (/S and /PLAN say so)
    } const cases[] = {
        {{L"/DRIVER"}, UsageError::None, false, false},
        {{L"/driver", L"/S"}, UsageError::None, false, true},
        {{L"/S", L"/Driver", L"/LOG=C:\\d.log"}, UsageError::None, false, true},
        {{L"/PLAN", L"/DRIVER"}, UsageError::None, true, true},
        {{L"/PLAN=text", L"/DRIVER"}, UsageError::None, true, true},
        {{L"/PLAN=json", L"/DRIVER"}, UsageError::DriverWithOthers, false, true},
        {{L"/DRIVER", L"/S", L"/PLAN"}, UsageError::DriverWithOthers, false, true},
        {{L"/DRIVER", L"/VERIFY"}, UsageError::DriverWithOthers, false, true},
        {{L"/DRIVER", L"/REPAIR"}, UsageError::DriverWithOthers, false, true},
        {{L"/DRIVER", L"/S", L"/COMPONENT=dvr"}, UsageError::DriverWithOthers, false, true},
        {{L"/DRIVER", L"/DIR=C:\\x"}, UsageError::DriverWithOthers, false, false},
        {{L"/DRIVER", L"/ALLUSERS"}, UsageError::DriverWithOthers, false, false},
        {{L"/PLAN", L"/DRIVER", L"/LOG=C:\\d.log"}, UsageError::LogWithoutSilent, false, true},
        {{L"/DRIVER=1"}, UsageError::UnknownArgument, false, false},
        {{L"/DRIVER", L"/driver"}, UsageError::GivenTwice, false, false},
    };
    for (const Case& c : cases) {
        const CommandLineOptions o = parseCommandLine(c.args);
        EXPECT_EQ(o.error, c.error) << c.args.size() << " " << std::string(c.args[0].begin(), c.args[0].end());
        EXPECT_EQ(o.mode, c.error == UsageError::None ? RunMode::Driver : RunMode::Usage);
        EXPECT_EQ(o.driverPlanOnly, c.planOnly);
        EXPECT_EQ(o.silentAsked, c.silent);
    }
    EXPECT_NE(usageErrorText(parseCommandLine({L"/DRIVER", L"/VERIFY"}), true).find(L"/DRIVER"), std::wstring::npos);
    EXPECT_NE(usageText(true).find(L"/DRIVER"), std::wstring::npos);
    EXPECT_NE(usageText(false).find(L"/DRIVER"), std::wstring::npos);
}

TEST(DriverSwitch, WaitsForEachProgramAndExits0OnlyWhenTheInstallerEndedWith0) {
    const std::wstring batchOk = L"run-batch " + kBatchLine + L": exit code 0";
    struct Case {
        std::map<std::wstring, std::uint32_t> codes;
        int exitCode;
        std::wstring batchLine, installerLine;
    } const cases[] = {
        {{{kCmd, 0}, {kX64, 0}}, 0, batchOk, L"run-installer " + kX64 + L": exit code 0"},
        // The batch stops nothing, as in the menu; its code is told all the same.
        {{{kCmd, 1}, {kX64, 0}},
         0,
         L"run-batch " + kBatchLine + L": exit code 1",
         L"run-installer " + kX64 + L": exit code 0"},
        {{{kCmd, 0}, {kX64, 1603}}, 3, batchOk, L"run-installer " + kX64 + L": exit code 1603"},
        {{{kCmd, 0}, {kX64, 3010}}, 3, batchOk, L"run-installer " + kX64 + L": exit code 3010"},
        {{{kCmd, 0}}, 3, batchOk, L"run-installer " + kX64 + L": not started"},
        {{{kX64, 0}}, 0, L"run-batch " + kBatchLine + L": not started", L"run-installer " + kX64 + L": exit code 0"},
    };
    const std::wstring warning = L"warning: you is 64 bit os should restart after install and then install drivers";
    for (const Case& c : cases) {
        CodedStarter starter;
        starter.codes = c.codes;
        test::Lines log;
        const UnattendedOutcome outcome = runDriverUnattended(
            driverLaunches(CardPci, machine(OsClass7, 1), kSystem, kSetup), &starter, nullptr, &log);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.installerLine;
        EXPECT_EQ(starter.calls, (std::vector<std::wstring>{L"run " + kCmd, L"run " + kX64}))
            << "never one not waited for";
        const std::wstring last =
            c.exitCode == 0 ? L"driver installed (exit code 0)" : L"driver not installed (exit code 3)";
        EXPECT_EQ(log.lines, (std::vector<std::wstring>{warning, c.batchLine, c.installerLine, last}));
        EXPECT_EQ(outcome.output,
                  warning + L"\r\n" + c.batchLine + L"\r\n" + c.installerLine + L"\r\n" + last + L"\r\n");
    }
}

TEST(DriverSwitch, TheWarningInABoxOnlyWhenAPersonStartedItAndARefusalStartsNothing) {
    CodedStarter boxed;
    boxed.codes = {{kCmd, 0}, {kX64, 0}};
    runDriverUnattended(driverLaunches(CardPci, machine(OsClassVista, 1), kSystem, kSetup), &boxed, &boxed, nullptr);
    ASSERT_EQ(boxed.calls.size(), 3u);
    EXPECT_EQ(boxed.calls[0], L"warn you is 64 bit os should restart after install and then install drivers");

    for (const std::wstring& setup : {std::wstring(), std::wstring(L"D:\\100% DVR\\")}) {
        CodedStarter starter;
        test::Lines log;
        const UnattendedOutcome outcome =
            runDriverUnattended(driverLaunches(CardPci, machine(OsClass7, 1), kSystem, setup), &starter, nullptr, &log);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(starter.calls.empty());
        ASSERT_FALSE(log.lines.empty());
        EXPECT_TRUE(log.lines.back().starts_with(L"refused (exit code 2): ")) << log.lines.back();
    }
}

TEST(DriverSwitch, PlanNamesWhatTheMenuWouldStartForThisMachine) {
    struct Case {
        EnvironmentInfo machine;
        std::wstring output;
    } const cases[] = {
        {machine(OsClass7, 1),
         L"warning: you is 64 bit os should restart after install and then install drivers\r\nrun-batch " + kBatchLine +
             L"\r\nrun-installer " + kX64 + L"\r\n"},
        {machine(OsClass7, 1, 1), L"run-installer D:\\DVR Setup\\driver\\x64\\usb\\drvInstall.exe\r\n"},
        {machine(OsClassXp, 0), L"run-installer D:\\DVR Setup\\driver\\xp\\qlx_Install.exe\r\n"},
        {machine(OsClass2003, 1, 1), L"run-installer D:\\DVR Setup\\driver\\win2003\\usb\\drvInstall.exe\r\n"},
    };
    for (const Case& c : cases) {
        const UnattendedOutcome outcome = runDriverUnattended(
            driverLaunches(preselectedCard(c.machine), c.machine, kSystem, kSetup), nullptr, nullptr, nullptr);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.output, c.output);
    }
}

}  // namespace
}  // namespace qlx
