#include "installer/install_verify.h"

#include <algorithm>
#include <cstring>

#include "installer/install_texts.h"
#include "services/strings.h"
#include "services/uninstall_log.h"

namespace qlx {

namespace {

bool contains(const std::vector<std::wstring>& list, const std::wstring& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// A missing item outweighs a differing one.
void add(StepVerdict& v, VerifyOutcome outcome, const std::wstring& item, const wchar_t* field,
         const std::wstring& found = {}, const std::wstring& planned = {}, std::uint64_t offset = 0) {
    if (v.outcome != VerifyOutcome::Missing) v.outcome = outcome;
    v.findings.push_back({item, field, found, planned, offset});
}

void judgeCopy(StepVerdict& v, const CopyComparison& c, const std::wstring& source, const std::wstring& copy,
               bool folder) {
    if (!c.sourceFound) return add(v, VerifyOutcome::Missing, source, folder ? L"source folder" : L"source file");
    if (!c.copyFound) return add(v, VerifyOutcome::Missing, copy, folder ? L"folder" : L"file");
    for (const FileDifference& d : c.differences) {
        using Kind = FileDifference::Kind;
        const bool content = d.kind == Kind::Content;
        add(v, VerifyOutcome::Differs, d.path,
            d.kind == Kind::Size            ? L"size"
            : content                       ? L"content"
            : d.kind == Kind::MissingFolder ? L"folder"
                                            : L"file",
            d.kind == Kind::Size         ? decimalText(static_cast<std::size_t>(d.size))
            : content                    ? hexText(d.byte, 2)
            : d.kind == Kind::Unreadable ? L"unreadable"
                                         : L"",
            d.kind == Kind::Size ? decimalText(static_cast<std::size_t>(d.plannedSize))
            : content            ? hexText(d.plannedByte, 2)
                                 : L"",
            d.offset);
    }
}

void field(StepVerdict& v, const std::wstring& link, const wchar_t* name, const std::wstring& found,
           const std::wstring& planned) {
    if (found != planned) add(v, VerifyOutcome::Differs, link, name, found, planned);
}

void judgeShortcut(StepVerdict& v, const ShortcutEntry& s, InstallHost& host) {
    const std::wstring link = s.linkPath();
    const auto fields = host.readShortcut(link);
    // A file there that the shell cannot load as a link is no shortcut either.
    if (!fields) return add(v, VerifyOutcome::Missing, link, L"file");
    field(v, link, L"target", fields->target, s.target);
    field(v, link, L"workingDirectory", fields->workingDirectory, s.workingDirectory.value_or(L""));
    field(v, link, L"description", fields->description, s.description.value_or(L""));
    if (fields->showCommand != kShortcutShowCommand)
        add(v, VerifyOutcome::Differs, link, L"showCommand", decimalText(static_cast<std::size_t>(fields->showCommand)),
            decimalText(kShortcutShowCommand));
    if (fields->hotkey != kShortcutHotkey)
        add(v, VerifyOutcome::Differs, link, L"hotkey", hexText(fields->hotkey, 4), hexText(kShortcutHotkey, 4));
}

bool recorded(const std::optional<std::string>& log, const std::wstring& path) {
    const auto record = makeUninstallRecord(path);
    if (!record || !log) return false;
    for (std::size_t at = 0; at + kUninstallRecordSize <= log->size(); at += kUninstallRecordSize)
        if (std::memcmp(log->data() + at, record->data(), kUninstallRecordSize) == 0) return true;
    return false;
}

StepVerdict judge(const InstallStep& s, InstallHost& host, const std::optional<std::string>& log) {
    StepVerdict v{&s, VerifyOutcome::Ok, {}};
    if (s.folderUnknown) {
        add(v, VerifyOutcome::Missing, createdPath(s), L"special folder");
        return v;
    }
    switch (s.kind) {
        case StepKind::BeginShortcutPlan:
            host.beginShortcutPlan();
            break;
        case StepKind::EndShortcutPlan:
            host.endShortcutPlan();
            break;
        case StepKind::MakeDirectoryTree:
            if (!host.directoryExists(s.path)) add(v, VerifyOutcome::Missing, s.path, L"folder");
            break;
        case StepKind::CopyFolder:
            judgeCopy(v, host.compareFolder(s.path, createdPath(s)), s.path, createdPath(s), true);
            break;
        case StepKind::CopyFile:
            judgeCopy(v, host.compareFile(s.path, s.destination), s.path, s.destination, false);
            break;
        case StepKind::WriteShortcut:
            judgeShortcut(v, s.shortcut, host);
            break;
        case StepKind::AppendRecord:
            if (!recorded(log, s.path)) add(v, VerifyOutcome::Missing, s.path, L"record");
            break;
    }
    return v;
}

}  // namespace

std::size_t VerifyReport::notOkCount() const {
    return static_cast<std::size_t>(
        std::count_if(steps.begin(), steps.end(), [](const StepVerdict& v) { return v.outcome != VerifyOutcome::Ok; }));
}

VerifyReport verifyInstall(const std::vector<InstallStep>& plan, InstallHost& host) {
    VerifyReport report;
    const std::optional<std::string> log = host.readUninstallLog();
    report.log.present = log.has_value();
    report.log.size = log ? log->size() : 0;
    report.steps.reserve(plan.size());
    for (const InstallStep& s : plan) report.steps.push_back(judge(s, host, log));
    return report;
}

std::vector<InstallStep> repairSteps(const VerifyReport& found) {
    std::vector<std::wstring> recordedAgain;
    const bool logTakesRecords = !found.log.present || found.log.whole();
    std::vector<InstallStep> steps;
    const InstallStep* bracket = nullptr;  // the shortcut plan open and not yet written into `steps`
    for (const StepVerdict& v : found.steps) {
        const InstallStep& s = *v.step;
        bool again = v.outcome != VerifyOutcome::Ok;
        switch (s.kind) {
            case StepKind::BeginShortcutPlan:
                bracket = &s;
                continue;
            case StepKind::EndShortcutPlan:
                again = !bracket;
                bracket = nullptr;
                break;
            case StepKind::AppendRecord:
                again = again && logTakesRecords && !contains(recordedAgain, s.path);
                if (again) recordedAgain.push_back(s.path);
                break;
            default:
                break;
        }
        if (!again) continue;
        if (bracket) steps.push_back(*bracket);
        bracket = nullptr;
        steps.push_back(s);
    }
    return steps;
}

RepairReport repairInstall(const std::vector<InstallStep>& plan, InstallHost& host, StepObserver* observer) {
    RepairReport report;
    report.before = verifyInstall(plan, host);
    report.repair = runInstallSteps(repairSteps(report.before), host, observer);
    report.after = verifyInstall(plan, host);
    return report;
}

}  // namespace qlx
