#include "cmdline/unattended_driver.h"

#include "installer/install_texts.h"

namespace qlx {

namespace {

struct Lines {
    std::wstring output;
    LineSink* log;
    void add(const std::wstring& text) {
        output += text + L"\r\n";
        if (log) log->writeLine(text);
    }
};

std::wstring exitCodeText(std::uint32_t code) { return L"exit code " + decimalText(code); }

}  // namespace

UnattendedOutcome printDriverPlan(const DriverLaunches& launches) {
    Lines lines{{}, nullptr};
    UnattendedOutcome outcome;
    if (launches.warning) lines.add(L"warning: " + *launches.warning);
    if (launches.refusal) {
        lines.add(L"refused (exit code 2): " + *launches.refusal);
        outcome.exitCode = kExitRefused;
    } else {
        std::size_t n = 0;
        if (launches.batch) lines.add(decimalText(++n) + L". run-batch " + launches.batch->commandLine);
        lines.add(decimalText(++n) + L". run-installer " + launches.installer.application);
    }
    outcome.output = std::move(lines.output);
    return outcome;
}

UnattendedOutcome runDriverUnattended(const DriverLaunches& launches, ProgramStarter& starter, Prompter* prompter,
                                      LineSink* log) {
    Lines lines{{}, log};
    UnattendedOutcome outcome;
    if (launches.warning) {
        lines.add(L"warning: " + *launches.warning);
        if (prompter) prompter->warn(*launches.warning);
    }
    if (launches.refusal) {
        lines.add(L"refused (exit code 2): " + *launches.refusal);
        outcome.exitCode = kExitRefused;
        outcome.output = std::move(lines.output);
        return outcome;
    }
    if (launches.batch) {
        const auto code = starter.runToEnd(*launches.batch);
        lines.add(code ? L"batch " + launches.batch->commandLine + L": " + exitCodeText(*code)
                       : L"batch " + launches.batch->commandLine + L": could not be started");
    }
    const std::wstring& installer = launches.installer.application;
    const auto code = starter.runToEnd(launches.installer);
    lines.add(code ? L"installer " + installer + L": " + exitCodeText(*code)
                   : L"installer " + installer + L": could not be started");
    const bool installed = code && *code == 0;
    outcome.exitCode = installed ? kExitInstalled : kExitStepsFailed;
    lines.add(installed ? std::wstring(L"driver installed: every installer ended with 0 (exit code 0)")
                        : L"driver not installed: an installer did not end with 0 (exit code 3)");
    outcome.output = std::move(lines.output);
    return outcome;
}

}  // namespace qlx
