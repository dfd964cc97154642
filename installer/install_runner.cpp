/*
 * Carries a plan out against an InstallHost and words the result for the user. runInstallSteps
 * turns the steps into host calls, keeps each outcome beside a copy of its step and remembers
 * which files were placed, since a later shortcut can depend on that. RecordingInstallHost answers
 * from memory instead: take logs a call and decides its success, and the compare and read methods
 * work out the state of the machine from that log.
 */
#include "installer/install_runner.h"

#include <algorithm>

#include "installer/install_texts.h"
#include "services/folder.h"
#include "services/shortcut.h"
#include "services/uninstall_log.h"

namespace qlx {

std::size_t InstallReport::failureCount() const {
    return static_cast<std::size_t>(
        std::count_if(steps.begin(), steps.end(), [](const StepResult& r) { return r.failed(); }));
}

namespace {

// `placed`: the files this run has put in place so far.
bool perform(const InstallStep& s, InstallHost& host, const std::vector<std::wstring>& placed) {
    // Refused before the host sees it, because the path lacks its base folder and would name some
    // other place.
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
            // The placed files are searched first, so the host is asked only when this run did not
            // put the program there. After a failed copy, an older uninstaller still gets its
            // shortcut if the host accepts it.
            if (s.targetOutsideInstall && std::find(placed.begin(), placed.end(), s.shortcut.target) == placed.end() &&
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
    // Room for all results up front keeps them from moving, so later steps do not invalidate a
    // reference handed to the observer.
    report.steps.reserve(plan.size());
    std::vector<std::wstring> placed;
    for (const InstallStep& s : plan) {
        report.steps.push_back({s, perform(s, host, placed)});
        // Only a successful single-file copy counts; a failed one must not vouch for whatever lies
        // at the destination.
        if (s.kind == StepKind::CopyFile && report.steps.back().done) placed.push_back(s.destination);
        if (observer) observer->stepPerformed(report.steps.back());
    }
    return report;
}

std::wstring stepName(const InstallStep& s, bool englishUi) {
    switch (s.kind) {
        case StepKind::MakeDirectoryTree:
            // The parentheses make the path follow the text of both languages; without them it
            // would be added to the Chinese text only.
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

// With 7 failures the text names the first 5 and passes 7 - 5 = 2 to the closing line; with
// exactly 5 that line is left out.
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

// A failed take skips mended, so the differences of the earlier copy remain.
bool RecordingInstallHost::copyFolder(const std::wstring& source, const std::wstring& destination) {
    return take({StepKind::CopyFolder, source, destination, false, {}}) &&
           mended(copiedFolderPath(source, destination), true);
}

bool RecordingInstallHost::copyFile(const std::wstring& source, const std::wstring& target, bool failIfExists) {
    return take({StepKind::CopyFile, source, target, failIfExists, {}}) && mended(target, false);
}

bool RecordingInstallHost::mended(const std::wstring& copy, bool folder) {
    std::erase_if(differences, [&](const FileDifference& d) { return below(d.path, copy, folder); });
    return true;
}

// The separator test keeps siblings apart: "D:\qlx\server2\a" is not below "D:\qlx\server", while
// "D:\qlx\server\a" is. The size test comes before it to keep the index in range.
bool RecordingInstallHost::below(const std::wstring& path, const std::wstring& copy, bool folder) {
    return path == copy ||
           (folder && path.size() > copy.size() && path.starts_with(copy) && path[copy.size()] == L'\\');
}

bool RecordingInstallHost::done(std::size_t call) const {
    return std::find(m_failed.begin(), m_failed.end(), call) == m_failed.end();
}

// Searches from the newest call, so the latest making of a path wins. Records are skipped because
// a plan records the menu folder right after making it, and that record would hide the directory.
// The pointer leads into `calls`, so the next logged call can invalidate it.
const RecordingInstallHost::Call* RecordingInstallHost::lastMaking(const std::wstring& path) const {
    for (std::size_t i = calls.size(); i-- > 0;) {
        const Call& c = calls[i];
        if (!done(i) || c.kind == StepKind::AppendRecord) continue;
        if ((c.kind == StepKind::CopyFolder      ? copiedFolderPath(c.path, c.destination)
             : c.kind == StepKind::CopyFile      ? c.destination
             : c.kind == StepKind::WriteShortcut ? c.shortcut.linkPath()
                                                 : c.path) == path)
            return &c;
    }
    return nullptr;
}

bool RecordingInstallHost::made(const std::wstring& path, StepKind kind) const {
    const Call* c = lastMaking(path);
    return c && c->kind == kind;
}

CopyComparison RecordingInstallHost::comparison(const std::wstring& source, const std::wstring& copy, bool folder) {
    CopyComparison c{std::find(missingSources.begin(), missingSources.end(), source) == missingSources.end(),
                     made(copy, folder ? StepKind::CopyFolder : StepKind::CopyFile),
                     {}};
    // With either side missing, the list of differences stays empty.
    if (c.sourceFound && c.copyFound)
        for (const FileDifference& d : differences)
            if (below(d.path, copy, folder)) c.differences.push_back(d);
    return c;
}

std::optional<ShortcutFields> RecordingInstallHost::readShortcut(const std::wstring& linkPath) {
    const Call* c = lastMaking(linkPath);
    if (!c || c->kind != StepKind::WriteShortcut) return std::nullopt;
    return ShortcutFields{c->shortcut.target, c->shortcut.workingDirectory.value_or(L""),
                          c->shortcut.description.value_or(L""), kShortcutShowCommand, kShortcutHotkey};
}

std::optional<std::string> RecordingInstallHost::readUninstallLog() {
    std::string log;
    bool any = logTail != 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].kind != StepKind::AppendRecord || !done(i)) continue;
        // Set before the record is built, so a path for which makeUninstallRecord gives nothing
        // still yields an empty log rather than none.
        any = true;
        if (const auto record = makeUninstallRecord(calls[i].path)) log.append(record->begin(), record->end());
    }
    if (!any) return std::nullopt;
    return log.append(logTail, '\x55');
}

bool RecordingInstallHost::take(Call call) {
    // Before the push, the size is the index this call is about to get: a 0 in failAt fails the
    // first call. Failed calls are logged too, so they use up an index like the others.
    const bool fail = std::find(failAt.begin(), failAt.end(), calls.size()) != failAt.end();
    if (fail) m_failed.push_back(calls.size());
    calls.push_back(std::move(call));
    return !fail;
}

}  // namespace qlx
