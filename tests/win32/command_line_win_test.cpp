// The command line's run on the real system: what it asks of the process before anything else.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdline/command_line_win.h"

namespace qlx {
namespace {

// Whatever the command line holds, an unattended mode (/S, /PLAN, /VERIFY, /REPAIR) never leaves a system
// error box (a drive without a disc, a file that cannot be opened) waiting for a click that no one gives;
// without one the mode is the one the program got. Bad command lines, so that nothing is installed.
TEST(CommandLineRun, SilentRunsTurnOffTheSystemsErrorBoxes) {
    constexpr UINT kBoxesOff = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;
    const struct {
        std::vector<std::wstring> arguments;
        bool silent;
        int exitCode;  // the usage text asked for, or shown for a bad command line
    } cases[] = {
        {{L"/S", L"/BOGUS"}, true, kExitUsage},
        {{L"/s", L"/?"}, true, kExitInstalled},
        {{L"/REPAIR", L"/COMPONENT=tv"}, true, kExitUsage},
        {{L"/PLAN=xml"}, true, kExitUsage},
        {{L"/verify", L"/COMPONENT"}, true, kExitUsage},
        {{L"/COMPONENT=dvr", L"/BOGUS"}, false, kExitUsage},
        {{L"/?"}, false, kExitInstalled},
    };
    const UINT before = SetErrorMode(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.arguments[0].begin(), c.arguments[0].end()));
        SetErrorMode(0);
        EXPECT_EQ(runCommandLine(parseCommandLine(c.arguments)), c.exitCode);
        const UINT mode = SetErrorMode(0);
        EXPECT_EQ(mode & kBoxesOff, c.silent ? kBoxesOff : 0u) << mode;
    }
    SetErrorMode(before);
}

}  // namespace
}  // namespace qlx
