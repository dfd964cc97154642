#include "cmdline/unattended_driver.h"

#include "services/strings.h"

namespace qlx {

UnattendedOutcome runDriverUnattended(const DriverLaunches& launches, ProgramStarter* starter, Prompter* prompter,
                                      LineSink* log) {
    RunLines lines{{}, log};
    // Each program waited for, its code after its line; true when it ended with 0.
    const auto run = [&](const char* kind, const ProgramLaunch& launch, const std::wstring& shown) {
        std::wstring line = joined({kind, shown});
        bool endedWith0 = false;
        if (starter) {
            const std::optional<std::uint32_t> code = starter->runToEnd(launch);
            endedWith0 = code == 0u;
            if (code)
                append(line, {": exit code ", decimalText(*code)});
            else
                append(line, {": not started"});
        }
        lines.add(line);
        return endedWith0;
    };
    if (!launches.warning.empty()) {
        lines.add(joined({"warning: ", launches.warning}));
        if (prompter) prompter->warn(launches.warning);
    }
    if (!launches.refusal.empty()) {
        lines.add(joined({"refused (exit code 2): ", launches.refusal}));
        return {kExitRefused, std::move(lines.output)};
    }
    if (launches.batch) run("run-batch ", *launches.batch, launches.batch->commandLine);
    const bool installed = run("run-installer ", launches.installer, launches.installer.application);
    if (!starter) return {kExitInstalled, std::move(lines.output)};
    lines.add(toWide(installed ? "driver installed (exit code 0)" : "driver not installed (exit code 3)"));
    return {installed ? kExitInstalled : kExitStepsFailed, std::move(lines.output)};
}

}  // namespace qlx
