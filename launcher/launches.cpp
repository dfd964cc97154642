#include "launcher/launches.h"

#include "launcher/driver_selection.h"
#include "launcher/texts.h"
#include "services/distribution.h"
#include "services/paths.h"
#include "services/strings.h"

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

DriverLaunches driverLaunches(std::int32_t cardIndex, const EnvironmentInfo& environment,
                              const std::wstring& systemDirectory, const std::wstring& setupFolder) {
    const bool english = environment.englishUi != 0;
    DriverLaunches launches;
    if (setupFolder.empty()) {
        launches.refusal = setupFolderUnknownText(english);
        return launches;
    }
    const DriverPlan plan = selectDriverInstaller(cardIndex, environment.osClass, environment.wow64);
    // Started elevated: they come from the distribution beside the setup program, never from
    // whatever folder happens to be current.
    if (plan.prepare64 == 1) {
        launches.warning = x64DriverWarning(english);
        const std::wstring batchPath = joined({setupFolder, dist::kDriverX64Batch});
        if (batchPathRefused(batchPath)) {
            launches.refusal = batchPathRefusedText(english);
            return launches;
        }
        launches.batch = batchLaunch(systemDirectory, batchPath, setupFolder);
    }
    launches.installer = programLaunch(joined({setupFolder, plan.installerPath}));
    return launches;
}

std::int32_t preselectedCard(const EnvironmentInfo& environment) {
    return environment.usbMarker == 1 ? CardUsb : CardPci;
}

void runDriverCommand(std::int32_t cardIndex, const EnvironmentInfo& environment, const std::wstring& systemDirectory,
                      const std::wstring& setupFolder, ProgramStarter& starter, Prompter& prompter) {
    const DriverLaunches launches = driverLaunches(cardIndex, environment, systemDirectory, setupFolder);
    if (!launches.warning.empty()) prompter.warn(launches.warning);
    if (!launches.refusal.empty()) return prompter.warn(launches.refusal);
    if (launches.batch) starter.runAndWait(*launches.batch);
    starter.startExternalProgram(launches.installer);
}

void runSetupFolderProgram(SetupFolderPath path, const std::wstring& setupFolder, bool englishUi,
                           ProgramStarter& starter, Prompter& prompter) {
    if (setupFolder.empty()) return prompter.warn(setupFolderUnknownText(englishUi));
    starter.startExternalProgram(programLaunch(path(setupFolder)));
}

void runIeControlCommand(const std::wstring& setupFolder, bool englishUi, ProgramStarter& starter, Prompter& prompter) {
    runSetupFolderProgram(&ieSetupPath, setupFolder, englishUi, starter, prompter);
}

void runUninstallCommand(const std::wstring& setupFolder, bool englishUi, ProgramStarter& starter, Prompter& prompter) {
    runSetupFolderProgram(&distributionUninstallerPath, setupFolder, englishUi, starter, prompter);
}

}  // namespace qlx
