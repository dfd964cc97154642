/*
 * Carries out the command line's modes without a dialog and turns each into an exit code and a
 * text for the caller to show. Printing a plan, installing, verifying and repairing all start from
 * planFor, which gives the request, its steps and perhaps a refusal. A refusal ends an install or
 * a repair before the host gets a step, while the plan and verify listings carry it in their text.
 * Step lines reach the log through observers while the steps run, and the closing line follows
 * from the exit code. The log is passed in as a pointer that may be null. Its path is judged
 * before opening, the opened file afterwards.
 */
#include "cmdline/unattended.h"

#include "installer/install_texts.h"
#include "services/strings.h"
#include "installer/install_verify.h"
#include "installer/install_worker.h"
#include "cmdline/plan_listing.h"
#include "services/paths.h"

namespace qlx {

namespace {

// Nobody watches a bar: the worker finds it full at once.
struct NoDialog final : WorkerHost {
    void leaveTopmostBand() override {}
    std::int32_t progress() override { return kProgressAwaited; }
    // Returns at once, so a wait the worker asks for costs an unattended run no time.
    void sleep(unsigned) override {}
    // Nothing to do here: installSilently takes the report from runInstallWorker's return value.
    void installDone(const InstallReport&) override {}
};

// Made only when there is a log, since it holds the sink by reference.
struct LogObserver final : StepObserver {
    explicit LogObserver(LineSink& sink) : sink(sink) {}
    void stepPerformed(const StepResult& r) override {
        // Leaving before ++n keeps the numbers without gaps: a listed step, a bracket and another
        // listed step are logged as 1 and 2.
        if (!listedStep(r.step)) return;
        sink.writeLine(resultLine(r, ++n));
    }
    LineSink& sink;
    std::size_t n = 0;
};

// Lines as the repair adds them: without the line ends a listing closes with, none for an empty listing.
struct RepairLines : RunLines {
    // Takes the text by value because it trims it in place: "a\r\nb\r\n" becomes "a\r\nb", and
    // RunLines::add then puts back one line end in the output. It hides the base's add, which is
    // not virtual, so a call through a RunLines reference would skip the trimming.
    void add(std::wstring text) {
        while (text.ends_with(L"\r\n")) text.resize(text.size() - 2);
        // The qualified name matters: a plain add would call this function again without end.
        if (!text.empty()) RunLines::add(text);
    }
};

// What the repair found, then each repaired step logged as the install logs it, under the number /PLAN
// gives it.
struct RepairLog final : RepairObserver {
    // Keeps references only, so the plan, the lines and the log path have to outlive the repair
    // run.
    RepairLog(const std::vector<InstallStep>& plan, RepairLines& lines, const std::wstring& logPath)
        : plan(plan), lines(lines), logPath(logPath) {}
    void found(const VerifyReport& before) override { lines.add(verdictLines(before, logPath, false, L"found ")); }
    // Finds the step's place by searching forward from the last match, so steps have to arrive in
    // plan order. With a plan of A, a bracket and B where only B is repaired, `at` goes from 0 to
    // 2 and B is logged as number 2, not 1. A step that is not listed still moves `at` but writes
    // no line.
    void stepPerformed(const StepResult& r) override {
        while (at < plan.size() && !(plan[at] == r.step)) ++at;
        if (listedStep(r.step)) lines.add(resultLine(r, listedNumber(plan, at)));
    }
    const std::vector<InstallStep>& plan;
    RepairLines& lines;
    const std::wstring& logPath;
    // Index into the plan, brackets included; listedNumber turns it into the number a reader sees.
    std::size_t at = 0;
};

}  // namespace

namespace {

std::wstring logNotAFileText(bool englishUi, const std::wstring& path) {
    return joined(
        {inUiLanguage(englishUi,
                      "The log must be a file of its own on a disk, not a device, a link or a file with more than "
                      "one name: ",
                      L"日志必须是磁盘上独立的文件，不能是设备、链接或有多个名称的文件: "),
         path});
}

}  // namespace

std::optional<std::wstring> logPathFault(const std::wstring& path, bool englishUi) {
    // The empty test comes first because back() may not be called on an empty string. A path that
    // ends in a separator or a colon names no file.
    bool fault = path.empty() || path.back() == L'\\' || path.back() == L'/' || path.back() == L':';
    // Checks the path part by part and stops at the first device name: C:\logs\aux.txt is tried as
    // "C", "logs" and "aux.txt".
    for (std::size_t begin = 0; !fault && begin < path.size();) {
        // Without a further separator find_first_of gives npos, and the minimum makes the last
        // part end with the path.
        const auto end = std::min(path.find_first_of(L"\\/", begin), path.size());
        // "COM1:" is the port as well; a drive's "C:" leaves a name no device has.
        fault =
            isReservedDeviceName(std::wstring_view(path).substr(begin, std::min(path.find(L':', begin), end) - begin));
        // After the last part this is one past the path's size, which ends the loop.
        begin = end + 1;
    }
    if (fault) return logNotAFileText(englishUi, path);
    return std::nullopt;
}

// Reports the first fault in a fixed order: the folders, the kind of file, its owner, then where
// the handle leads. The decision rests on `facts` alone; `path` serves the message. The owner
// counts only for a file that existed before the run.
std::optional<std::wstring> logFileFault(const std::wstring& path, const LogFileFacts& facts, bool englishUi) {
    // A link on the way would take the elevated run's lines wherever a user pointed it.
    if (!facts.linkedFolder.empty())
        return joined(
            {inUiLanguage(englishUi,
                          "A folder on the way to the log is a link (a junction or a symbolic link) or no folder: ",
                          L"日志路径中的文件夹是链接 (联接或符号链接) 或不是文件夹: "),
             facts.linkedFolder});
    // Facts left at their defaults are refused here, since onDisk is false and links is 0. A
    // second hard link makes links 2 and is refused too.
    if (!facts.onDisk || facts.directory || facts.reparsePoint || facts.links != 1)
        return logNotAFileText(englishUi, path);
    // A file a standard user made first could be read or shaped by that user.
    if (facts.existed && !facts.trustedOwner)
        return joined(
            {inUiLanguage(englishUi,
                          "The log file belongs to an account other than Administrators, SYSTEM or yours, so another "
                          "user may have prepared it: ",
                          L"日志文件属于 Administrators、SYSTEM 或您以外的帐户, 可能是其他用户预先准备的: "),
             path});
    if (facts.elsewhere)
        return joined(
            {inUiLanguage(englishUi,
                          "The log file opened is not the one its path names (the path changed while it was opened): ",
                          L"打开的日志文件不是该路径所指的文件 (打开时路径已改变): "),
             path});
    return std::nullopt;
}

void RunLines::add(const std::wstring& line) {
    // The line end goes to the output only; the sink gets the bare line.
    append(output, {line, "\r\n"});
    if (log) log->writeLine(line);
}

ReportGoes whereReportGoes(const CommandLineOptions& options, bool hasOutput, bool seenDesktop) {
    // A place to write to wins over a box in every mode, even on a desktop someone sees.
    if (hasOutput) return ReportGoes::Output;
    // Only /? and a line a person typed without any unattended mode may ask for a click.
    if (options.mode == RunMode::Usage && !options.silentAsked && seenDesktop) return ReportGoes::Box;
    // The exit code is then all the caller learns, as with a bad command line under /S and no
    // output.
    return ReportGoes::Nowhere;
}

std::wstring shortcutScopeNote(ShortcutScope scope, bool englishUi) {
    switch (scope) {
        case ShortcutScope::CurrentUser:
            // Leads to the empty text below, which the callers take as no note and no line end for
            // it.
            break;
        case ShortcutScope::AllUsers:
            return joined({inUiLanguage(
                englishUi, "Shortcuts for all users: into their Start menu and onto their desktop (/ALLUSERS).",
                L"为所有用户创建快捷方式: 放入所有用户的开始菜单和桌面 (/ALLUSERS)。")});
        case ShortcutScope::SystemAccount:
            return joined(
                {inUiLanguage(englishUi,
                              "Running as the system account: the shortcuts go into the Start menu and onto the "
                              "desktop of all users, since the per-user folders of that account belong to nobody.",
                              L"以系统帐户运行: 快捷方式放入所有用户的开始菜单和桌面, 因为该帐户自己的文件夹"
                              L"不属于任何用户。")});
    }
    return {};
}

// For the folder and the name, the command line wins, then what is installed, then the default.
InstallRequest unattendedRequest(const CommandLineOptions& options, const InstallEnvironment& environment) {
    InstallRequest request;
    // Set before the name, because the default shortcut name depends on the type.
    request.type = options.component.value_or(InstallDvrSystem);
    // An installed component is checked, repaired and reinstalled where it is, under the name it got.
    const bool installed = !environment.installedDir.empty();
    request.installDir = options.installDir.value_or(installed ? environment.installedDir
                                                               : defaultInstallDirectory(environment.driveLetter));
    // An install whose name is not known keeps its folder but gets the default name.
    request.shortcutName =
        options.shortcutName.value_or(installed && !environment.installedName.empty()
                                          ? environment.installedName
                                          : defaultShortcutName(request.type, environment.englishUi != 0));
    return request;
}

// Replaces only the restart code; a refusal or failed steps reach the package unchanged.
int packageExitCode(const CommandLineOptions& options, int exitCode, LineSink* log) {
    if (!options.underPackage || exitCode != kExitRestartNeeded) return exitCode;
    if (log) log->writeLine(toWide("under the package: exit code 0 in place of 3010; a restart completes the install"));
    return kExitInstalled;
}

// Failure is tested first, so a failed step together with a pending file gives 3, not 3010. Repair
// does not use this: it judges by its second verify.
int runExitCode(const InstallReport& report) {
    return !report.complete() ? kExitStepsFailed : report.restartPending() ? kExitRestartNeeded : kExitInstalled;
}

UnattendedOutcome usageOutcome(const CommandLineOptions& options, bool englishUi) {
    UnattendedOutcome outcome;
    outcome.output = usageErrorText(options, englishUi);
    // A plain /? has no error text, so the usage text then starts without blank lines above it.
    if (!outcome.output.empty()) outcome.output += L"\r\n\r\n";
    outcome.output += usageText(englishUi);
    outcome.exitCode = options.error == UsageError::None ? kExitInstalled : kExitUsage;
    return outcome;
}

namespace {

// What every mode that installs or checks starts from: the request, its plan and the plan's refusal.
struct Planned {
    InstallRequest request;
    std::vector<InstallStep> plan;
    // Empty when the run may go ahead. The plan is filled either way, so a refused one can still
    // be listed.
    std::optional<std::wstring> refusal;
};

// The order is fixed: the plan is built from the request, and the refusal is judged from both.
// Verify alone passes NotWhole.
Planned planFor(const CommandLineOptions& options, const InstallEnvironment& environment,
                DistributionProbe& distribution, DistributionNeeded needed = DistributionNeeded::Whole) {
    Planned p{unattendedRequest(options, environment), {}, {}};
    p.plan = buildInstallPlan(p.request, environment);
    p.refusal = refusalOf(p.request, environment, p.plan, distribution, needed);
    return p;
}

}  // namespace

UnattendedOutcome printPlan(const CommandLineOptions& options, const InstallEnvironment& environment,
                            DistributionProbe& distribution, const std::optional<std::string>& log) {
    const Planned p = planFor(options, environment, distribution);
    ListingInstallHost listing(log);
    // The same runner as for real steps, but over a host that only lists them, so this goes on
    // even when the plan is refused.
    const InstallReport planned = runInstallSteps(p.plan, listing);
    UnattendedOutcome outcome;
    outcome.exitCode = p.refusal ? kExitRefused : kExitInstalled;
    const std::wstring note = shortcutScopeNote(environment.shortcutScope, environment.englishUi != 0);
    // The scope note stands above the text listing only; JSON gets the scope as an argument, which
    // keeps loose text out of the document.
    outcome.output =
        options.planFormat == PlanFormat::Json
            ? planJson(p.request, environment.englishUi != 0, environment.shortcutScope, planned, p.refusal)
            : joined({note, note.empty() ? "" : "\r\n", planText(p.request, planned, p.refusal)});
    return outcome;
}

UnattendedOutcome installSilently(const CommandLineOptions& options, const InstallEnvironment& environment,
                                  DistributionProbe& distribution, InstallHost& host, LineSink* log) {
    const bool english = environment.englishUi != 0;
    const Planned p = planFor(options, environment, distribution);
    const std::wstring note = shortcutScopeNote(environment.shortcutScope, english);
    if (log) log->writeLine(requestLine("install ", p.request));
    if (log && !note.empty()) log->writeLine(note);
    UnattendedOutcome outcome;
    // Returns before the worker starts, so a refused install performs no step.
    if (const auto& refusal = p.refusal) {
        if (log) log->writeLine(joined({"refused (exit code 2): ", *refusal}));
        outcome.exitCode = kExitRefused;
        outcome.output = joined({*refusal, "\r\n"});
        return outcome;
    }
    NoDialog noDialog;
    // Optional because LogObserver cannot exist without a sink; without a log the worker gets a
    // null observer.
    std::optional<LogObserver> observer;
    if (log) observer.emplace(*log);
    const InstallReport report = runInstallWorker(p.plan, host, noDialog, observer ? &*observer : nullptr);
    outcome.exitCode = runExitCode(report);
    // The output has the note and the closing message; the single steps go to the log alone.
    outcome.output = joined({note, note.empty() ? "" : "\r\n", completionMessage(report, english), "\r\n"});
    if (log)
        log->writeLine(
            outcome.exitCode == kExitStepsFailed
                ? joined({"installed with ", decimalText(report.failureCount()), " failed steps (exit code 3)"})
                : toWide(outcome.exitCode == kExitRestartNeeded ? "installed; a restart completes it (exit code 3010)"
                                                                : "installed, every step done (exit code 0)"));
    return outcome;
}

UnattendedOutcome verifyInstalled(const CommandLineOptions& options, const InstallEnvironment& environment,
                                  DistributionProbe& distribution, VerifyHost& host) {
    const Planned p = planFor(options, environment, distribution, DistributionNeeded::NotWhole);
    // On a refusal the host is asked nothing and an empty report stands in.
    const VerifyReport report = p.refusal ? VerifyReport() : verifyInstall(p.plan, host);
    const std::wstring logPath = uninstallLogPath(environment.driveLetter);
    UnattendedOutcome outcome;
    // The refusal is tested first, so the empty report's asPlanned never decides the code.
    outcome.exitCode = p.refusal ? kExitRefused : report.asPlanned() ? kExitInstalled : kExitDiffers;
    outcome.output = options.planFormat == PlanFormat::Json
                         ? verifyJson(p.request, environment.englishUi != 0, report, logPath, p.refusal)
                         : verifyText(p.request, report, logPath, p.refusal);
    return outcome;
}

UnattendedOutcome repairSilently(const CommandLineOptions& options, const InstallEnvironment& environment,
                                 DistributionProbe& distribution, InstallHost& host, VerifyHost& questions,
                                 LineSink* log) {
    const Planned p = planFor(options, environment, distribution);
    const std::vector<InstallStep>& plan = p.plan;
    const std::wstring logPath = uninstallLogPath(environment.driveLetter);
    RepairLines lines;
    // Has to be set before the first add, or the request line would reach the output but not the
    // log.
    lines.log = log;
    lines.add(requestLine("repair ", p.request));
    UnattendedOutcome outcome;
    if (const auto& refusal = p.refusal) {
        lines.add(joined({"refused (exit code 2): ", *refusal}));
        outcome.exitCode = kExitRefused;
        outcome.output = std::move(lines.output);
        return outcome;
    }
    // Declared after the plan, the lines and the path it refers to, so they outlive it.
    RepairLog observer(plan, lines, logPath);
    const RepairReport report = repairInstall(plan, host, questions, &observer);
    const VerifyReport& before = report.before;
    const VerifyReport& after = report.after;
    lines.add(verdictLines(after, logPath, false, L"still "));
    const bool asPlanned = after.asPlanned();
    // Either source is enough: the repair left a file for the restart, or the second verify saw
    // one waiting. It counts only when every step is as planned.
    const bool restart = asPlanned && (report.repair.restartPending() || after.restartPending());
    // The second verify decides, not the repair's own step results: one step still not ok gives 3
    // even when a restart is pending.
    outcome.exitCode = !asPlanned ? kExitStepsFailed : restart ? kExitRestartNeeded : kExitInstalled;
    lines.add(!asPlanned
                  ? joined({"not repaired: ", decimalText(after.notOkCount()), " steps still not ok (exit code 3)"})
                  : toWide(restart              ? "repaired; a restart completes it (exit code 3010)"
                           : before.asPlanned() ? "nothing to repair, every step as planned (exit code 0)"
                                                : "repaired, every step as planned (exit code 0)"));
    outcome.output = std::move(lines.output);
    return outcome;
}

}  // namespace qlx
