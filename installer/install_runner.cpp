/*
 * Carries a plan out through a host and turns the outcomes into text for the user. Each step is
 * handed to its work item, first to prepare and later to perform, with one RunState passed along
 * that holds the earlier uninstall log, the notes and whether a step has failed. The report keeps
 * one result per step in plan order, and the message functions read only that report.
 */
#include "installer/install_runner.h"

#include <algorithm>

#include "installer/install_texts.h"
#include "installer/work_items.h"
#include "services/uninstall_log.h"

namespace qlx {

bool InstallReport::restartPending() const {
    for (const StepResult& r : steps)
        if (r.outcome == StepOutcome::PendingRestart) return true;
    return false;
}

std::size_t InstallReport::failureCount() const {
    std::size_t n = 0;
    for (const StepResult& r : steps) n += r.failed();
    return n;
}

InstallReport runInstallSteps(const std::vector<InstallStep>& plan, InstallHost& host, StepObserver* observer) {
    InstallReport report;
    RunState run(host.readUninstallLog());
    // Records behind a cut one are read shifted: nothing counts as present there, and the appends refuse it.
    if (run.logBefore && run.logBefore->size() % kUninstallRecordSize != 0) run.logBefore.reset();
    // A separate pass, so that every step is prepared before the first one changes the machine.
    for (const InstallStep& s : plan)
        if (!s.folderUnknown) workItem(s).prepare(s, host, run);
    for (const InstallStep& s : plan) {
        // The step's notes moved over once it is performed (the list's elements in order); moved out, the run's
        // list is empty for the next step.
        const StepResult& r = report.steps.emplace_back(StepResult{
            s, s.folderUnknown ? StepOutcome::Failed : workItem(s).perform(s, host, run), std::move(run.notes)});
        // Once set it stays set for the rest of the run; removals marked onlyAfterSuccess depend
        // on an earlier failure being remembered.
        run.stepFailed = run.stepFailed || r.failed();
        // r lies in report.steps, which the next step may reallocate, so an observer can use it
        // only during the call.
        if (observer) observer->stepPerformed(r);
    }
    return report;
}

std::wstring stepName(const InstallStep& s, bool englishUi) { return workItem(s).name(s, englishUi); }

// Failures take precedence: with one failed step and one pending restart, only the failed step is
// named.
std::wstring completionMessage(const InstallReport& report, bool englishUi) {
    const std::size_t failures = report.failureCount();
    if (failures == 0 && report.restartPending()) {
        std::wstring text = restartPendingHeader(englishUi);
        for (const StepResult& r : report.steps)
            if (r.outcome == StepOutcome::PendingRestart) append(text, {"\r\n", stepName(r.step, englishUi)});
        return text;
    }
    if (failures == 0) return installCompleteText(englishUi);
    return failedStepsText(failedStepsHeader(englishUi), report, englishUi);
}

// With 7 failures the first 5 are named and the last line counts the other 2; with exactly 5 there
// is no such line.
std::wstring failedStepsText(std::wstring header, const InstallReport& report, bool englishUi) {
    const std::size_t failures = report.failureCount();
    std::size_t named = 0;
    for (const StepResult& r : report.steps) {
        if (!r.failed()) continue;
        if (named == kFailedStepsNamed) break;
        append(header, {"\r\n", stepName(r.step, englishUi)});
        ++named;
    }
    if (failures > named) append(header, {"\r\n", moreFailedStepsText(englishUi, failures - named)});
    return header;
}

}  // namespace qlx
