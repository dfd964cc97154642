// The main menu's commands that start programs of the distribution.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "services/environment.h"

namespace qlx {

// One program start: the program's path is the application name, so no search and no
// split at a blank can pick another program; the command line repeats it quoted.
struct ProgramLaunch {
    std::wstring application;
    std::wstring commandLine;
    std::wstring currentDirectory;  // empty: the setup program's current one
};

ProgramLaunch programLaunch(const std::wstring& programPath);
// cmd expands %...% even inside quotes, so a batch path holding one cannot be passed on safely.
bool batchPathRefused(const std::wstring& batchPath);
// The batch file through the system's own command interpreter, never one found by a search, without
// AutoRun commands (/D), its path quoted whole whatever it holds (/S strips only the outer pair), in
// `currentDirectory`. Nothing when the system directory is unknown or the path is refused.
std::optional<ProgramLaunch> batchLaunch(const std::wstring& systemDirectory, const std::wstring& batchPath,
                                         const std::wstring& currentDirectory);

struct ProgramStarter {
    // Starts the program and returns at once; false when it could not be started.
    virtual bool startExternalProgram(const ProgramLaunch& launch) = 0;
    // Starts the program and waits until it has ended; false when it could not be started.
    virtual bool runAndWait(const ProgramLaunch& launch) = 0;
    // The same, with the program's exit code; nothing when it could not be started.
    virtual std::optional<std::uint32_t> runToEnd(const ProgramLaunch& launch) = 0;

protected:
    ~ProgramStarter() = default;  // never destroyed through the interface: no destructor in each vtable
};

struct Prompter {
    // A modal warning with an OK button; returns when the user has closed it.
    virtual void warn(const std::wstring& text) = 0;

protected:
    ~Prompter() = default;  // never destroyed through the interface: no destructor in each vtable
};

// What the driver command starts on this machine, in order: the warning, then the preparation batch where
// the plan asks for them (no batch when the system directory is unknown), then the installer. With a
// refusal nothing is started: the setup folder is unknown, or the batch path cannot be passed safely
// (then after the warning).
struct DriverLaunches {
    std::wstring warning;  // empty: none
    std::wstring refusal;  // empty: none
    std::optional<ProgramLaunch> batch;
    ProgramLaunch installer;
};
DriverLaunches driverLaunches(std::int32_t cardIndex, const EnvironmentInfo& environment,
                              const std::wstring& systemDirectory, const std::wstring& setupFolder);

// The card type the main menu preselects: the USB box where the distribution has its marker file.
std::int32_t preselectedCard(const EnvironmentInfo& environment);

// The driver command after the card type has been read: warning and preparation batch
// where the plan asks for them, then the installer, both found through the setup program's own
// folder, the batch in that folder. A batch that fails stops nothing; a batch path that cannot be passed
// to the interpreter safely is refused with a message and nothing is started.
void runDriverCommand(std::int32_t cardIndex, const EnvironmentInfo& environment, const std::wstring& systemDirectory,
                      const std::wstring& setupFolder, ProgramStarter& starter, Prompter& prompter);
// The IE control setup and the uninstaller, found through the setup program's own folder.
// Each command with an empty setup folder (its path could not be read whole) says so and starts nothing.
void runIeControlCommand(const std::wstring& setupFolder, bool englishUi, ProgramStarter& starter, Prompter& prompter);
void runUninstallCommand(const std::wstring& setupFolder, bool englishUi, ProgramStarter& starter, Prompter& prompter);
// Either of them: the program that `path` finds through the setup folder.
using SetupFolderPath = std::wstring (*)(const std::wstring& setupFolder);
void runSetupFolderProgram(SetupFolderPath path, const std::wstring& setupFolder, bool englishUi,
                           ProgramStarter& starter, Prompter& prompter);

}  // namespace qlx
