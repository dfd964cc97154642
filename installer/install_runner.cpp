#include "installer/install_runner.h"

#include <algorithm>

#include "installer/install_texts.h"

namespace qlx {

std::size_t InstallReport::failureCount() const {
    return static_cast<std::size_t>(
        std::count_if(steps.begin(), steps.end(), [](const StepResult& r) { return r.failed(); }));
}

namespace {

// `placed`: the files this run has put in place so far.
bool perform(const InstallStep& s, InstallHost& host, const std::vector<std::wstring>& placed) {
    if (s.folderUnknown) return false;
    switch (s.kind) {
        case StepKind::MakeDirectoryTree:
            return host.makeDirectoryTree(s.path);
        case StepKind::CopyFolder:
            return host.copyFolder(s.path, s.destination);
        case StepKind::CopyFile:
            return host.copyFile(s.path, s.destination, s.failIfExists);
        case StepKind::BeginShortcutPlan:
            host.beginShortcutPlan();
            return true;
        case StepKind::EndShortcutPlan:
            host.endShortcutPlan();
            return true;
        case StepKind::WriteShortcut:
            if (s.targetOutsideInstall &&
                std::find(placed.begin(), placed.end(), s.shortcut.target) == placed.end() &&
                !host.isTrustedProgram(s.shortcut.target))
                return false;
            return host.writeShortcut(s.shortcut);
        case StepKind::AppendRecord:
            return host.appendRecord(s.path);
    }
    return false;
}

}  // namespace

InstallReport runInstallSteps(const std::vector<InstallStep>& plan, InstallHost& host, StepObserver* observer) {
    InstallReport report;
    report.steps.reserve(plan.size());
    std::vector<std::wstring> placed;
    for (const InstallStep& s : plan) {
        report.steps.push_back({s, perform(s, host, placed)});
        if (s.kind == StepKind::CopyFile && report.steps.back().done) placed.push_back(s.destination);
        if (observer) observer->stepPerformed(report.steps.back());
    }
    return report;
}

std::wstring stepName(const InstallStep& s, bool englishUi) {
    switch (s.kind) {
        case StepKind::MakeDirectoryTree:
            return (englishUi ? L"create the folder " : L"创建文件夹 ") + s.path;
        case StepKind::CopyFolder:
            return englishUi ? L"copy " + s.path + L" into " + s.destination
                             : L"复制 " + s.path + L" 到 " + s.destination;
        case StepKind::CopyFile:
            return (englishUi ? L"copy the uninstaller to " : L"复制卸载程序到 ") + s.destination;
        case StepKind::BeginShortcutPlan:
        case StepKind::EndShortcutPlan:
            return s.path;
        case StepKind::WriteShortcut:
            return (englishUi ? L"write the shortcut " : L"创建快捷方式 ") + s.shortcut.linkPath();
        case StepKind::AppendRecord:
            return englishUi ? L"record " + s.path + L" in the uninstall log" : L"写入卸载记录 " + s.path;
    }
    return {};
}

std::wstring completionMessage(const InstallReport& report, bool englishUi) {
    const std::size_t failures = report.failureCount();
    if (failures == 0) return installCompleteText(englishUi);
    std::wstring text = failedStepsHeader(englishUi);
    std::size_t named = 0;
    for (const StepResult& r : report.steps) {
        if (!r.failed()) continue;
        if (named == kFailedStepsNamed) break;
        text += L"\r\n" + stepName(r.step, englishUi);
        ++named;
    }
    if (failures > named) text += L"\r\n" + moreFailedStepsText(englishUi, failures - named);
    return text;
}

bool RecordingInstallHost::isTrustedProgram(const std::wstring& path) {
    return std::find(untrustedPrograms.begin(), untrustedPrograms.end(), path) == untrustedPrograms.end();
}

bool RecordingInstallHost::take(Call call) {
    const bool fail = std::find(failAt.begin(), failAt.end(), calls.size()) != failAt.end();
    calls.push_back(std::move(call));
    return !fail;
}

}  // namespace qlx
