#include "installer/work_items.h"

#include <algorithm>
#include <cstring>

#include "installer/install_check.h"
#include "installer/install_runner.h"
#include "installer/install_texts.h"
#include "installer/install_verify.h"
#include "services/folder.h"
#include "services/strings.h"
#include "services/shortcut.h"
#include "services/uninstall_log.h"

namespace qlx {

namespace {

StepOutcome done(bool performed) { return performed ? StepOutcome::Done : StepOutcome::Failed; }

// Paths that must fit `limit` UTF-16 units.
std::optional<std::wstring> tooLong(std::initializer_list<const std::wstring*> paths, std::size_t limit,
                                    bool englishUi) {
    for (const std::wstring* path : paths)
        if (pathUnits(*path) > limit) return pathTooLongText(englishUi, *path, pathUnits(*path), limit);
    return std::nullopt;
}

void judgeCopy(StepVerdict& v, const CopyComparison& c, const std::wstring& source, const std::wstring& copy,
               bool folder) {
    if (!c.sourceFound) return v.add(VerifyOutcome::Missing, source, folder ? L"source folder" : L"source file");
    if (!c.copyFound) return v.add(VerifyOutcome::Missing, copy, folder ? L"folder" : L"file");
    for (const FileDifference& d : c.differences) {
        using Kind = FileDifference::Kind;
        const bool content = d.kind == Kind::Content;
        v.add(VerifyOutcome::Differs, d.path,
              d.kind == Kind::Size            ? L"size"
              : content                       ? L"content"
              : d.kind == Kind::MissingFolder ? L"folder"
                                              : L"file",
              d.kind == Kind::Size         ? decimalText(d.size)
              : content                    ? hexText(d.byte, 2)
              : d.kind == Kind::Unreadable ? L"unreadable"
                                           : L"",
              d.kind == Kind::Size ? decimalText(d.plannedSize)
              : content            ? hexText(d.plannedByte, 2)
                                   : L"",
              d.offset);
    }
}

class MakeDirectoryItem final : public WorkItem {
public:
    const wchar_t* kindName() const override { return L"make-dir"; }
    StepOutcome perform(const InstallStep& s, InstallHost& host, RunState&) const override {
        return done(host.makeDirectoryTree(s.path));
    }
    void judge(const InstallStep& s, JudgeContext& c, StepVerdict& v) const override {
        if (!c.host.directoryExists(s.path)) v.add(VerifyOutcome::Missing, s.path, L"folder");
    }
    std::optional<std::wstring> check(const InstallStep& s, DistributionProbe&, bool englishUi) const override {
        return tooLong({&s.path}, kMaxShellPath, englishUi);
    }
    std::wstring name(const InstallStep& s, bool englishUi) const override {
        return (englishUi ? L"create the folder " : L"创建文件夹 ") + s.path;
    }
};

class CopyFolderItem final : public WorkItem {
public:
    const wchar_t* kindName() const override { return L"copy-folder"; }
    std::wstring created(const InstallStep& s) const override { return copiedFolderPath(s.path, s.destination); }
    StepOutcome perform(const InstallStep& s, InstallHost& host, RunState&) const override {
        return done(host.copyFolder(s.path, s.destination));
    }
    void judge(const InstallStep& s, JudgeContext& c, StepVerdict& v) const override {
        judgeCopy(v, c.host.compareFolder(s.path, created(s)), s.path, created(s), true);
    }
    std::optional<std::wstring> check(const InstallStep& s, DistributionProbe& distribution,
                                      bool englishUi) const override {
        // The deepest file of the folder as it will land under the install directory.
        const std::wstring deepest = distribution.deepestEntry(s.path);
        const std::wstring landed =
            deepest.empty() ? s.destination : withoutTrailingBackslashes(s.destination) + L"\\" + deepest;
        return tooLong({&s.destination, &landed}, kMaxShellPath, englishUi);
    }
    std::wstring name(const InstallStep& s, bool englishUi) const override {
        return englishUi ? L"copy " + s.path + L" into " + s.destination : L"复制 " + s.path + L" 到 " + s.destination;
    }
    std::wstring line(const InstallStep& s) const override { return s.path + L" into " + s.destination; }
    std::vector<ListedField> fields(const InstallStep& s) const override {
        return {{L"source", {}, s.path}, {L"destination", {}, s.destination}, {L"creates", {}, created(s)}};
    }
};

class CopyFileItem final : public WorkItem {
public:
    const wchar_t* kindName() const override { return L"copy-file"; }
    std::wstring created(const InstallStep& s) const override { return s.destination; }
    StepOutcome perform(const InstallStep& s, InstallHost& host, RunState& run) const override {
        const bool placed = host.copyFile(s.path, s.destination, s.failIfExists);
        if (placed) run.placed.push_back(s.destination);
        return done(placed);
    }
    void judge(const InstallStep& s, JudgeContext& c, StepVerdict& v) const override {
        judgeCopy(v, c.host.compareFile(s.path, s.destination), s.path, s.destination, false);
    }
    std::optional<std::wstring> check(const InstallStep&, DistributionProbe&, bool) const override {
        return std::nullopt;
    }
    std::wstring name(const InstallStep& s, bool englishUi) const override {
        return (englishUi ? L"copy the uninstaller to " : L"复制卸载程序到 ") + s.destination;
    }
    std::wstring line(const InstallStep& s) const override {
        return s.path + L" to " + s.destination + (s.failIfExists ? L" unless it exists" : L" overwriting");
    }
    std::vector<ListedField> fields(const InstallStep& s) const override {
        return {{L"source", {}, s.path},
                {L"destination", {}, s.destination},
                {L"failIfExists", ListedField::Type::Flag, {}, s.failIfExists}};
    }
};

// The brackets of a shortcut plan: its COM apartment, on the calling thread.
class ShortcutPlanBracket final : public WorkItem {
public:
    explicit constexpr ShortcutPlanBracket(bool opens) : m_opens(opens) {}
    const wchar_t* kindName() const override { return m_opens ? L"begin-plan" : L"end-plan"; }
    bool listed() const override { return false; }
    RepairRole repairRole() const override { return m_opens ? RepairRole::OpensPlan : RepairRole::ClosesPlan; }
    std::wstring created(const InstallStep&) const override { return {}; }
    StepOutcome perform(const InstallStep&, InstallHost& host, RunState&) const override {
        m_opens ? host.beginShortcutPlan() : host.endShortcutPlan();
        return StepOutcome::Done;
    }
    void judge(const InstallStep&, JudgeContext& c, StepVerdict&) const override {
        m_opens ? c.host.beginShortcutPlan() : c.host.endShortcutPlan();
    }
    std::optional<std::wstring> check(const InstallStep&, DistributionProbe&, bool) const override {
        return std::nullopt;
    }
    std::wstring name(const InstallStep& s, bool) const override { return s.path; }

private:
    bool m_opens;
};

class ShortcutItem final : public WorkItem {
public:
    const wchar_t* kindName() const override { return L"shortcut"; }
    std::wstring created(const InstallStep& s) const override { return s.shortcut.linkPath(); }
    StepOutcome perform(const InstallStep& s, InstallHost& host, RunState& run) const override {
        if (s.targetOutsideInstall &&
            std::find(run.placed.begin(), run.placed.end(), s.shortcut.target) == run.placed.end() &&
            !host.isTrustedProgram(s.shortcut.target))
            return StepOutcome::Failed;
        return done(host.writeShortcut(s.shortcut));
    }
    void judge(const InstallStep& s, JudgeContext& c, StepVerdict& v) const override {
        const std::wstring link = s.shortcut.linkPath();
        const auto found = c.host.readShortcut(link);
        // A file there that the shell cannot load as a link is no shortcut either.
        if (!found) return v.add(VerifyOutcome::Missing, link, L"file");
        const auto field = [&](const wchar_t* name, const std::wstring& value, const std::wstring& planned) {
            if (value != planned) v.add(VerifyOutcome::Differs, link, name, value, planned);
        };
        field(L"target", found->target, s.shortcut.target);
        field(L"workingDirectory", found->workingDirectory, s.shortcut.workingDirectory.value_or(L""));
        field(L"description", found->description, s.shortcut.description.value_or(L""));
        if (found->showCommand != kShortcutShowCommand)
            v.add(VerifyOutcome::Differs, link, L"showCommand", decimalText(found->showCommand),
                  decimalText(kShortcutShowCommand));
        if (found->hotkey != kShortcutHotkey)
            v.add(VerifyOutcome::Differs, link, L"hotkey", hexText(found->hotkey, 4), hexText(kShortcutHotkey, 4));
    }
    std::optional<std::wstring> check(const InstallStep& s, DistributionProbe&, bool englishUi) const override {
        const std::wstring link = s.shortcut.linkPath();
        const std::wstring none;
        return tooLong({&link, &s.shortcut.target, s.shortcut.workingDirectory ? &*s.shortcut.workingDirectory : &none},
                       kMaxLinkPath, englishUi);
    }
    std::wstring name(const InstallStep& s, bool englishUi) const override {
        return (englishUi ? L"write the shortcut " : L"创建快捷方式 ") + s.shortcut.linkPath();
    }
    std::wstring line(const InstallStep& s) const override { return s.shortcut.linkPath(); }
    std::vector<ListedField> fields(const InstallStep& s) const override {
        using Type = ListedField::Type;
        return {{L"path", {}, s.shortcut.linkPath()},
                {L"folder", {}, s.shortcut.folder},
                {L"fileName", {}, s.shortcut.fileName},
                {L"target", {}, s.shortcut.target},
                {L"workingDirectory", Type::OptionalText, s.shortcut.workingDirectory},
                {L"description", Type::OptionalText, s.shortcut.description},
                {L"hotkey", Type::Number, {}, kShortcutHotkey},
                {L"showCommand", Type::Number, {}, kShortcutShowCommand}};
    }
    std::wstring detail(const InstallStep& s) const override {
        const auto orNone = [](const std::optional<std::wstring>& value) { return value ? *value : L"(none)"; };
        return joined({L"    target: ", s.shortcut.target, L"\r\n    working directory: ",
                       orNone(s.shortcut.workingDirectory), L"\r\n    description: ", orNone(s.shortcut.description),
                       L"\r\n    hotkey: Ctrl+F12 (", hexText(kShortcutHotkey, 4), L"), show command: ",
                       decimalText(kShortcutShowCommand), L"\r\n"});
    }
};

class RecordItem final : public WorkItem {
public:
    const wchar_t* kindName() const override { return L"record"; }
    RepairRole repairRole() const override { return RepairRole::OncePerPath; }
    StepOutcome perform(const InstallStep& s, InstallHost& host, RunState& run) const override {
        // Reinstalls and repairs never grow the log; within one run the plan's records stay as they are.
        if (logHoldsRecord(run.logBefore, s.path)) return StepOutcome::Present;
        return done(host.appendRecord(s.path));
    }
    void judge(const InstallStep& s, JudgeContext& c, StepVerdict& v) const override {
        if (!logHoldsRecord(c.log, s.path)) v.add(VerifyOutcome::Missing, s.path, L"record");
    }
    std::optional<std::wstring> check(const InstallStep& s, DistributionProbe&, bool englishUi) const override {
        if (makeUninstallRecord(s.path)) return std::nullopt;
        return pathTooLongText(englishUi, s.path, pathUnits(s.path), kUninstallRecordUnits);
    }
    std::wstring name(const InstallStep& s, bool englishUi) const override {
        return englishUi ? L"record " + s.path + L" in the uninstall log" : L"写入卸载记录 " + s.path;
    }
};

}  // namespace

bool logHoldsRecord(const std::optional<std::string>& log, const std::wstring& path) {
    const auto record = makeUninstallRecord(path);
    if (!record || !log) return false;
    for (std::size_t at = 0; at + kUninstallRecordSize <= log->size(); at += kUninstallRecordSize)
        if (std::memcmp(log->data() + at, record->data(), kUninstallRecordSize) == 0) return true;
    return false;
}

namespace {

const MakeDirectoryItem makeDirectory;
const CopyFolderItem copyFolder;
const CopyFileItem copyFile;
const ShortcutPlanBracket begin(true), end(false);
const ShortcutItem shortcut;
const RecordItem record;

}  // namespace

const WorkItem& workItem(StepKind kind) {
    switch (kind) {
        case StepKind::MakeDirectoryTree:
            return makeDirectory;
        case StepKind::CopyFolder:
            return copyFolder;
        case StepKind::CopyFile:
            return copyFile;
        case StepKind::BeginShortcutPlan:
            return begin;
        case StepKind::EndShortcutPlan:
            return end;
        case StepKind::WriteShortcut:
            return shortcut;
        case StepKind::AppendRecord:
            break;
    }
    return record;
}

}  // namespace qlx
