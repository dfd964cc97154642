#include "installer/install_verify.h"

#include <algorithm>

#include "installer/work_items.h"

namespace qlx {

namespace {

// A finding made in its place at the list's end and its fields assigned there: no finding built, moved in and
// destroyed at each call.
VerifyFinding& newFinding(std::vector<VerifyFinding>& findings, const std::wstring& item, const wchar_t* field) {
    VerifyFinding& f = findings.emplace_back();
    f.item = item;
    f.field = field;
    return f;
}

// A finding that counts, and the outcome it brings: a missing item outweighs a differing one.
VerifyFinding& countedFinding(StepVerdict& v, VerifyOutcome found, const std::wstring& item, const wchar_t* field) {
    if (v.outcome != VerifyOutcome::Missing) v.outcome = found;
    return newFinding(v.findings, item, field);
}

}  // namespace

void StepVerdict::add(VerifyOutcome found, const std::wstring& item, const wchar_t* field) {
    countedFinding(*this, found, item, field);
}

void StepVerdict::add(VerifyOutcome found, const std::wstring& item, const wchar_t* field, const std::wstring& value,
                      const std::wstring& planned, std::uint64_t offset) {
    VerifyFinding& f = countedFinding(*this, found, item, field);
    f.found = value;
    f.planned = planned;
    f.offset = offset;
}

VerifyFinding& StepVerdict::differs(const std::wstring& item, const wchar_t* field) {
    return countedFinding(*this, VerifyOutcome::Differs, item, field);
}

void StepVerdict::addStillPresent(const std::wstring& item, const wchar_t* field) {
    VerifyFinding& f = differs(item, field);
    f.found = L"present";
    f.planned = L"removed";
}

VerifyFinding& StepVerdict::addAsPlanned(const std::wstring& item, const wchar_t* field, const wchar_t* found) {
    VerifyFinding& f = newFinding(findings, item, field);
    f.found = found;
    f.counts = false;
    return f;
}

bool VerifyReport::restartPending() const {
    for (const StepVerdict& v : steps)
        for (const VerifyFinding& f : v.findings)
            if (!f.counts && f.field == L"pending restart") return true;
    return false;
}

std::size_t VerifyReport::notOkCount() const {
    std::size_t n = 0;
    for (const StepVerdict& v : steps) n += v.outcome != VerifyOutcome::Ok;
    return n;
}

VerifyReport verifyInstall(const std::vector<InstallStep>& plan, VerifyHost& host) {
    // A verdict for each step made at once: the list never grows.
    VerifyReport report{std::vector<StepVerdict>(plan.size()), {}, false};
    const std::optional<std::string> log = host.readUninstallLog();
    report.log.present = log.has_value();
    report.log.size = log ? log->size() : 0;
    // The plan's last manifest step read once, the manifest made in its place: no manifest move-assigned.
    const InstallStep* written = nullptr;
    for (const InstallStep& s : plan)
        if (s.kind == StepKind::WriteManifest) written = &s;
    const ManifestRead manifest =
        written ? host.readManifest(written->destination, manifestComponentOf(written->component)) : ManifestRead{};
    JudgeContext context{host, log, manifest};
    if (manifest.manifest) {
        bool anySource = false, anyCopy = false;
        for (const InstallStep& s : plan) {
            if (s.kind != StepKind::CopyFolder) continue;
            anyCopy = true;
            anySource = anySource || host.sourceFolderExists(s.path);
        }
        context.againstManifest = anyCopy && !anySource;
    }
    report.againstManifest = context.againstManifest;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const InstallStep& s = plan[i];
        StepVerdict& v = report.steps[i];
        v.step = &s;
        if (s.folderUnknown)
            v.add(VerifyOutcome::Missing, createdPath(s), L"special folder");
        else
            workItem(s).judge(s, context, v);
    }
    return report;
}

std::vector<InstallStep> repairSteps(const VerifyReport& found) {
    std::vector<std::wstring> recordedAgain;
    const bool logTakesRecords = !found.log.present || found.log.whole();
    std::vector<InstallStep> steps;
    // A manifest not as planned is written again from what the copies find, so every copy runs again to list
    // its files (a copy leaves the files that are as planned as they are).
    bool listFiles = false;
    for (const StepVerdict& v : found.steps)
        listFiles =
            listFiles || (workItem(*v.step).repairRole() == RepairRole::Always && v.outcome != VerifyOutcome::Ok);
    const InstallStep* bracket = nullptr;  // the shortcut plan open and not yet written into `steps`
    for (const StepVerdict& v : found.steps) {
        const InstallStep& s = *v.step;
        bool again = v.outcome != VerifyOutcome::Ok;
        switch (workItem(s).repairRole()) {
            case RepairRole::OpensPlan:
                bracket = &s;
                continue;
            case RepairRole::ClosesPlan:
                again = !bracket;
                bracket = nullptr;
                break;
            case RepairRole::OncePerPath:
                again = again && logTakesRecords && !listHolds(recordedAgain, s.path);
                if (again) recordedAgain.push_back(s.path);
                break;
            case RepairRole::Always:
                // Written again with whatever else is done again, so that it lists what the repair did.
                again = again || !steps.empty();
                break;
            case RepairRole::CopyWithManifest:
                again = again || listFiles;
                break;
            case RepairRole::Plain:
                break;
        }
        if (!again) continue;
        // Copies moved in: steps are only ever added by moving, one way of adding less in the exe.
        if (bracket) steps.push_back(InstallStep(*bracket));
        bracket = nullptr;
        steps.push_back(InstallStep(s));
    }
    return steps;
}

RepairReport repairInstall(const std::vector<InstallStep>& plan, InstallHost& host, VerifyHost& questions,
                           RepairObserver* observer) {
    // Each report made in its place: none assigned over an empty one.
    VerifyReport before = verifyInstall(plan, questions);
    if (observer) observer->found(before);
    InstallReport repair = runInstallSteps(repairSteps(before), host, observer);
    return {std::move(before), std::move(repair), verifyInstall(plan, questions)};
}

}  // namespace qlx
