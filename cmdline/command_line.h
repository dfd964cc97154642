// The command line of unattended installs: what deployment tools pass, and the usage text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "installer/install_types.h"

namespace qlx {

enum class RunMode {
    Dialogs,    // no arguments: the main menu
    Silent,     // /S: install without any window
    Plan,       // /PLAN: print what an install would do, change nothing
    Verify,     // /VERIFY: compare the machine with the plan, change nothing
    Repair,     // /REPAIR: without any window, do again what is not as planned
    Driver,     // /DRIVER: the menu's driver command for this machine, waited for
    Uninstall,  // /UNINSTALL: remove what the component's install manifest lists
    Usage,      // /? or a bad command line
};

enum class PlanFormat { Text, Json };

// Exit codes; deployment tools act on them, so they never change meaning.
inline constexpr int kExitInstalled = 0;
inline constexpr int kExitUsage = 1;
inline constexpr int kExitRefused = 2;
inline constexpr int kExitStepsFailed = 3;
inline constexpr int kExitDiffers = 4;  // /VERIFY: not installed as planned
// Installed; a file in use is replaced at the next start (the code engines read as success with a restart).
inline constexpr int kExitRestartNeeded = 3010;
// Another install holds the machine's install lock: the code Windows Installer gives, which engines retry on.
inline constexpr int kExitAnotherInstall = 1618;

enum class UsageError {
    None,  // /? asked for the usage text
    UnknownArgument,
    GivenTwice,
    BadPlanFormat,
    BadComponent,
    TwoModes,
    NothingToDo,
    NoComponent,
    LogWithoutSilent,
    BadSource,
    DriverWithOthers,
    UninstallWithOthers,
};

struct CommandLineOptions {
    RunMode mode = RunMode::Dialogs;
    PlanFormat planFormat = PlanFormat::Text;  // of /PLAN and /VERIFY
    std::optional<InstallType> component;
    std::optional<std::wstring> installDir;
    std::optional<std::wstring> shortcutName;
    std::optional<std::wstring> logFile;
    // /SOURCE: the distribution's root as a full path, with a trailing backslash; else the current directory.
    std::optional<std::wstring> sourceFolder;
    // /ALLUSERS: shortcuts into the Start menu and desktop of all users; any mode reads it.
    bool allUsers = false;
    // /PLAN /DRIVER: say what the driver command would start, start nothing.
    bool driverPlanOnly = false;
    // /UNINSTALL, also with /PLAN (mode Plan then): the removal, not the install.
    bool uninstall = false;
    // An unattended mode (/S, /PLAN, /VERIFY, /REPAIR) was among the arguments, even on a bad command line:
    // a deployment tool started it, so nothing is ever shown in a window.
    bool silentAsked = false;
    // /NORESTART: engines add it; the program never restarts the machine, so it changes nothing.
    bool noRestart = false;
    // /MSI: run by the package, which cannot pass 3010 out of its action and runs one package at a time.
    bool underPackage = false;
    // Why the usage text is shown, and the argument at fault.
    UsageError error = UsageError::None;
    std::wstring faultyArgument;
};

// The arguments after the program's name, split as the C runtime splits them: blanks separate
// outside quotes, quotes group and are dropped, 2n backslashes before a quote give n, 2n+1 give n
// and a literal quote; other backslashes stay as they are.
std::vector<std::wstring> splitArguments(const std::wstring& commandLine);

// The whole command line as the process got it: the program's name first (quoted or up to the
// first blank), then the arguments.
std::vector<std::wstring> argumentsOf(const std::wstring& fullCommandLine);
// The text after the program's name, as it stands: what a second start of the program is handed on.
std::wstring argumentsText(const std::wstring& fullCommandLine);

CommandLineOptions parseCommandLine(const std::vector<std::wstring>& arguments);

// The component's name on the command line: dvr, cms, player.
const char* componentSwitchName(InstallType type);  // ASCII

// The log file given with /LOG cannot be written.
std::wstring logNotWritableText(bool englishUi, const std::wstring& path);

// What went wrong, in the UI language; empty for /?.
std::wstring usageErrorText(const CommandLineOptions& options, bool englishUi);
std::wstring usageText(bool englishUi);

}  // namespace qlx
