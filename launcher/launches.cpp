#include "launcher/launches.h"

#include "launcher/driver_selection.h"
#include "launcher/texts.h"
#include "services/distribution.h"
#include "services/paths.h"

namespace qlx {

namespace {
std::wstring quoted(const std::wstring& s) { return L"\"" + s + L"\""; }
}  // namespace

ProgramLaunch programLaunch(const std::wstring& programPath) { return {programPath, quoted(programPath)}; }

std::optional<ProgramLaunch> batchLaunch(const std::wstring& systemDirectory, const std::wstring& batchPath) {
    if (systemDirectory.empty()) return std::nullopt;
    return ProgramLaunch{systemDirectory + L"\\cmd.exe", L"cmd.exe /C " + quoted(batchPath)};
}

void runDriverCommand(std::int32_t cardIndex, const EnvironmentInfo& environment, const std::wstring& systemDirectory,
                      const std::wstring& setupFolder, ProgramStarter& starter, Prompter& prompter) {
    const DriverPlan plan = selectDriverInstaller(cardIndex, environment.osClass, environment.wow64);
    // Started elevated: they come from the distribution beside the setup program, never from
    // whatever folder happens to be current.
    if (plan.prepare64 == 1) {
        prompter.warn(x64DriverWarning(environment.englishUi != 0));
        if (const auto batch = batchLaunch(systemDirectory, setupFolder + dist::kDriverX64Batch))
            starter.runAndWait(*batch);
    }
    starter.startExternalProgram(programLaunch(setupFolder + plan.installerPath));
}

void runIeControlCommand(const std::wstring& setupFolder, ProgramStarter& starter) {
    starter.startExternalProgram(programLaunch(ieSetupPath(setupFolder)));
}

void runUninstallCommand(const std::wstring& setupFolder, ProgramStarter& starter) {
    starter.startExternalProgram(programLaunch(distributionUninstallerPath(setupFolder)));
}

}  // namespace qlx
