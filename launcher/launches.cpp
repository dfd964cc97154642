/*
 * Carries out the menu commands that start a program of the distribution. Each run function first
 * stops with a warning when the setup folder is empty, then forms a path from that folder, wraps
 * it in a ProgramLaunch and passes it to the starter. The starter's results are not looked at, so
 * a failed start does not change what follows.
 */
#include "launcher/launches.h"

#include "launcher/driver_selection.h"
#include "launcher/texts.h"
#include "services/distribution.h"
#include "services/paths.h"

namespace qlx {

namespace {
std::wstring quoted(const std::wstring& s) { return L"\"" + s + L"\""; }
}  // namespace

ProgramLaunch programLaunch(const std::wstring& programPath) { return {programPath, quoted(programPath), {}}; }

bool batchPathRefused(const std::wstring& batchPath) { return batchPath.find(L'%') != std::wstring::npos; }

// For D:\a b\QLX64.bat the line ends in /C ""D:\a b\QLX64.bat"": /S drops the outer pair, and the
// inner pair still holds the blank together.
std::optional<ProgramLaunch> batchLaunch(const std::wstring& systemDirectory, const std::wstring& batchPath,
                                         const std::wstring& currentDirectory) {
    if (systemDirectory.empty() || batchPathRefused(batchPath)) return std::nullopt;
    // Without /S, cmd keeps the quotes only when nothing like & ( ) ^ stands between them, and runs the
    // path's first word otherwise.
    return ProgramLaunch{systemDirectory + L"\\cmd.exe", L"cmd.exe /D /S /C \"" + quoted(batchPath) + L"\"",
                         currentDirectory};
}

void runDriverCommand(std::int32_t cardIndex, const EnvironmentInfo& environment, const std::wstring& systemDirectory,
                      const std::wstring& setupFolder, ProgramStarter& starter, Prompter& prompter) {
    const bool english = environment.englishUi != 0;
    if (setupFolder.empty()) return prompter.warn(setupFolderUnknownText(english));
    const DriverPlan plan = selectDriverInstaller(cardIndex, environment.osClass, environment.wow64);
    // Started elevated: they come from the distribution beside the setup program, never from
    // whatever folder happens to be current.
    if (plan.prepare64 == 1) {
        prompter.warn(x64DriverWarning(english));
        // The parts are joined as they are, so setupFolder must end in a backslash.
        const std::wstring batchPath = setupFolder + dist::kDriverX64Batch;
        // Tested ahead of batchLaunch because its empty result cannot tell a refused path, which
        // ends the command, from an unknown system directory, which only skips the batch.
        if (batchPathRefused(batchPath)) return prompter.warn(batchPathRefusedText(english));
        // Waits, so the preparation has ended before the installer starts.
        if (const auto batch = batchLaunch(systemDirectory, batchPath, setupFolder)) starter.runAndWait(*batch);
    }
    starter.startExternalProgram(programLaunch(setupFolder + plan.installerPath));
}

void runIeControlCommand(const std::wstring& setupFolder, bool englishUi, ProgramStarter& starter, Prompter& prompter) {
    if (setupFolder.empty()) return prompter.warn(setupFolderUnknownText(englishUi));
    starter.startExternalProgram(programLaunch(ieSetupPath(setupFolder)));
}

void runUninstallCommand(const std::wstring& setupFolder, bool englishUi, ProgramStarter& starter, Prompter& prompter) {
    if (setupFolder.empty()) return prompter.warn(setupFolderUnknownText(englishUi));
    starter.startExternalProgram(programLaunch(distributionUninstallerPath(setupFolder)));
}

}  // namespace qlx
