// Installs without windows: the same plan, checks, runner and worker as the install dialog.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cmdline/command_line.h"
#include "installer/install_check.h"
#include "installer/install_runner.h"

namespace qlx {

// Where the log's lines go; each line is in the file once the call returns.
struct LineSink {
    virtual ~LineSink() = default;
    virtual bool writeLine(const std::wstring& line) = 0;
};

// What the system says of the file that /LOG opened (the file itself, not what a link points at), and of
// the folders on its way.
struct LogFileFacts {
    bool onDisk = false;  // a disk file, not a device, pipe or console
    bool directory = false;
    bool reparsePoint = false;
    std::uint32_t links = 0;    // the names the file has
    bool existed = false;       // there before this run: someone else may have made it
    bool trustedOwner = false;  // of a file that existed (services/security.h)
    std::wstring linkedFolder;  // a folder of its path that is a link (junction, symbolic link) or no folder
    bool elsewhere = false;     // the handle's final path leads to another file or folder than the ones checked
};

// A /LOG path with a device's name in any of its parts (NUL, COM1, C:\logs\aux.txt) or without a
// file name: refused before anything is opened.
std::optional<std::wstring> logPathFault(const std::wstring& path, bool englishUi);
// Once opened, anything but a plain file with one name on a disk, reached through plain folders only, is
// refused, and so is a file that was there already unless a trusted account owns it.
std::optional<std::wstring> logFileFault(const std::wstring& path, const LogFileFacts& facts, bool englishUi);

struct UnattendedOutcome {
    int exitCode = kExitInstalled;
    std::wstring output;  // for the console; nothing is shown without one under /S
};

// A run's lines: each to the output and, when there is one, to the log.
struct RunLines {
    std::wstring output;
    LineSink* log = nullptr;
    void add(const std::wstring& line);
};

// Where a run's text goes. A deployment tool reads the exit code and may give no output at all: a box
// there would wait for a click nobody makes, and a tool that ends it reads the wrong code.
enum class ReportGoes { Output, Box, Nowhere };  // Box: a message box
// `hasOutput`: a standard output or a console to write to; `seenDesktop`: the process's window station
// is one a person sees (a service's or a task's is not).
ReportGoes whereReportGoes(const CommandLineOptions& options, bool hasOutput, bool seenDesktop);

// Says whose Start menu and desktop get the shortcuts; empty for the user's own.
std::wstring shortcutScopeNote(ShortcutScope scope, bool englishUi);

// The dialog's defaults stand in for what the command line leaves out.
InstallRequest unattendedRequest(const CommandLineOptions& options, const InstallEnvironment& environment);

// /? or a bad command line: what went wrong, then the usage text; exit 0 for /?, else 1.
UnattendedOutcome usageOutcome(const CommandLineOptions& options, bool englishUi);

// The exit code of a run of steps: 3 when one failed, else 3010 when a file waits for the restart, else 0.
int runExitCode(const InstallReport& report);

// The exit code as the package needs it: under /MSI a replacement left for the next start is success, since
// a package's action that ends with anything but 0 fails the package; the log says so.
int packageExitCode(const CommandLineOptions& options, int exitCode, LineSink* log);

// /PLAN: the recording host's list of the install; nothing is changed.
// `log`: the uninstall log as it stands, whose records the listing marks as present.
UnattendedOutcome printPlan(const CommandLineOptions& options, const InstallEnvironment& environment,
                            DistributionProbe& distribution, const std::optional<std::string>& log = std::nullopt);

// /S: checks, then every step through the host, each logged as it is done.
UnattendedOutcome installSilently(const CommandLineOptions& options, const InstallEnvironment& environment,
                                  DistributionProbe& distribution, InstallHost& host, LineSink* log);

// /VERIFY: the machine against every step of the plan, through the host's questions; nothing is changed.
UnattendedOutcome verifyInstalled(const CommandLineOptions& options, const InstallEnvironment& environment,
                                  DistributionProbe& distribution, VerifyHost& host);

// /REPAIR: verify, do again through the host what is not ok, verify again; what it found, did and
// still finds goes to the output and to the log, line by line.
UnattendedOutcome repairSilently(const CommandLineOptions& options, const InstallEnvironment& environment,
                                 DistributionProbe& distribution, InstallHost& host, VerifyHost& questions,
                                 LineSink* log);

}  // namespace qlx
