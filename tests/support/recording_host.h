// A test double of the machine: records every call of an install and answers a verify from what
// the successful calls made.
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "installer/install_runner.h"

namespace qlx {

// Performs nothing: lists each call it gets and answers each with success, except the calls whose
// index (counted from 0 over all calls, plan brackets included) is in failAt. A verify reads the
// machine that the successful calls made; a test damages it by editing `calls` (before any call
// fails) or `differences`.
class RecordingInstallHost final : public InstallHost, public VerifyHost, public RemovalHost {
public:
    struct Call {
        StepKind kind;
        std::wstring path;
        std::wstring destination;
        bool failIfExists = false;
        ShortcutEntry shortcut;
        bool operator==(const Call&) const = default;
    };

    std::vector<Call> calls;
    std::vector<std::size_t> failAt;
    std::vector<std::wstring> untrustedPrograms;  // what isTrustedProgram denies; it is not a call
    std::vector<std::wstring> missingSources;     // what a compare finds missing in the distribution
    std::vector<FileDifference> differences;      // of the copies; a successful copy over them clears them
    std::size_t logTail = 0;                      // bytes behind the last whole record of the log
    // What every link reads back with besides its call's fields.
    int shortcutShowCommand = kShortcutShowCommand;
    std::uint16_t shortcutHotkey = kShortcutHotkey;

    // Files, for the copy's decisions: the distribution's, by the folder copied from and the path below the
    // install directory, and the machine's, by full path. A copy asks its decider of each and writes
    // what it says; a compare and fileFacts read them.
    struct SourceFile {
        std::wstring source;    // ".\\server"
        std::wstring relative;  // "server\\data\\qlx.ini"
        FileFacts facts;
    };
    std::vector<SourceFile> sourceFiles;
    std::map<std::wstring, FileFacts> machineFiles;
    bool resetsRights = false;  // every copy reports that it reset a folder's rights
    // The manifest the last writeManifest left; readManifest gives it, or `manifestFault` without one.
    std::optional<InstallManifest> manifest;
    ManifestFault manifestFault = ManifestFault::Missing;

    bool isTrustedProgram(const std::wstring& path) override;
    bool makeDirectoryTree(const std::wstring& path) override {
        return take({StepKind::MakeDirectoryTree, path, {}, false, {}});
    }
    HeldCopyResult copyFolder(const std::wstring& source, const std::wstring& destination,
                              CopyDecider& decider) override;
    Placement copyFile(const std::wstring& source, const std::wstring& target, bool failIfExists) override;
    std::vector<std::wstring> inUse;  // files a copy finds in use: replaced at the next start
    void beginShortcutPlan() override { take({StepKind::BeginShortcutPlan, {}, {}, false, {}}); }
    void endShortcutPlan() override { take({StepKind::EndShortcutPlan, {}, {}, false, {}}); }
    bool writeShortcut(const ShortcutEntry& shortcut) override {
        return take({StepKind::WriteShortcut, {}, {}, false, shortcut});
    }
    bool appendRecord(const std::wstring& path) override { return take({StepKind::AppendRecord, path, {}, false, {}}); }
    CopyComparison compareFolder(const std::wstring& source, const std::wstring& copy) override {
        return comparison(source, copy, true);
    }
    CopyComparison compareFile(const std::wstring& source, const std::wstring& copy) override {
        return comparison(source, copy, false);
    }
    std::optional<ShortcutFields> readShortcut(const std::wstring& linkPath) override;
    bool directoryExists(const std::wstring& path) override { return made(path, StepKind::MakeDirectoryTree); }
    bool pendingReplacement(const std::wstring& path) override {
        return std::find(inUse.begin(), inUse.end(), path) != inUse.end() && made(path, StepKind::CopyFile);
    }
    std::vector<std::wstring> grantedFolders;  // folders whose explicit grant lets others write
    bool siteGrant(const std::wstring& folder) override {
        return std::find(grantedFolders.begin(), grantedFolders.end(), folder) != grantedFolders.end();
    }
    bool sourceFolderExists(const std::wstring& source) override {
        return std::find(missingSources.begin(), missingSources.end(), source) == missingSources.end();
    }
    std::optional<std::string> readUninstallLog() override;
    ManifestRead readManifest(const std::wstring& installDir, ManifestComponent component) override;
    bool writeManifest(const std::wstring& path, InstallManifest written) override;
    std::optional<FileFacts> fileFacts(const std::wstring& path) override;

    // The list of installed programs: what the successful writes left, by key; a test may edit it.
    std::map<std::wstring, RegistryValues> entries;
    std::map<std::wstring, ProgramVersion> versions;  // the version resources of the machine's programs
    std::wstring today = L"20270103";
    Placement copySetupProgram(const std::wstring& source, const std::wstring& target) override {
        return take({StepKind::CopySetupProgram, source, target, false, {}}) && mended(target, false)
                   ? Placement::Placed
                   : Placement::Failed;
    }
    std::optional<ProgramVersion> programVersion(const std::wstring& path) override {
        const auto found = versions.find(path);
        return found == versions.end() ? std::nullopt : std::optional<ProgramVersion>(found->second);
    }
    std::wstring installDate() override { return today; }
    bool writeUninstallEntry(const std::wstring& key, const RegistryValues& values) override {
        const auto location = std::find_if(values.begin(), values.end(),
                                           [](const RegistryValue& v) { return v.name == L"InstallLocation"; });
        if (!take({StepKind::WriteUninstallEntry, key, location == values.end() ? L"" : location->text, false, {}}))
            return false;
        entries[key] = values;
        return true;
    }
    std::optional<RegistryValues> readUninstallEntry(const std::wstring& key) override {
        const auto found = entries.find(key);
        return found == entries.end() ? std::nullopt : std::optional<RegistryValues>(found->second);
    }
    // Removals are calls too; a path in `inUse` waits for the next start, one in `keptFolders` is not empty,
    // one in `changedBySite` stays when the removal was to judge its bytes.
    std::vector<std::wstring> keptFolders, changedBySite;
    std::vector<std::wstring> droppedRecords;                       // what the DropRecords calls took out of the log
    std::vector<std::pair<std::wstring, ListedBytes>> judgedBytes;  // the removals asked to judge the bytes
    bool noRemovalRole = false;  // a platform that cannot remove: every removal step fails
    RemovalHost* removal() override { return noRemovalRole ? nullptr : this; }
    Removal removeFile(const std::wstring& path, const std::wstring& base, const ListedBytes* unlessChanged,
                       std::vector<std::wstring>&) override {
        if (!take({StepKind::RemoveFile, path, base, false, {}})) return Removal::Failed;
        if (unlessChanged) {
            judgedBytes.emplace_back(path, *unlessChanged);
            if (std::find(changedBySite.begin(), changedBySite.end(), path) != changedBySite.end())
                return Removal::Kept;
        }
        return std::find(inUse.begin(), inUse.end(), path) != inUse.end() ? Removal::PendingRestart : Removal::Removed;
    }
    Removal removeLink(const ShortcutEntry& link, std::vector<std::wstring>&) override {
        return take({StepKind::RemoveLink, {}, {}, false, link}) ? Removal::Removed : Removal::Failed;
    }
    Removal removeFolder(const std::wstring& path, const std::wstring& base, std::vector<std::wstring>&) override {
        if (!take({StepKind::RemoveFolder, path, base, false, {}})) return Removal::Failed;
        return std::find(keptFolders.begin(), keptFolders.end(), path) != keptFolders.end() ? Removal::Kept
                                                                                            : Removal::Removed;
    }
    bool removeUninstallEntry(const std::wstring& key) override {
        if (!take({StepKind::RemoveUninstallEntry, key, {}, false, {}})) return false;
        entries.erase(key);
        return true;
    }
    bool dropRecords(const std::vector<std::wstring>& records) override {
        if (!take({StepKind::DropRecords, {}, {}, false, {}})) return false;
        droppedRecords.insert(droppedRecords.end(), records.begin(), records.end());
        return true;
    }

private:
    bool take(Call call);
    bool done(std::size_t call) const;
    // The differences below a copy are gone once it is made again.
    bool mended(const std::wstring& copy, bool folder);
    static bool below(const std::wstring& path, const std::wstring& copy, bool folder);
    // The last successful call that made `path`; null for none.
    const Call* lastMaking(const std::wstring& path) const;
    bool made(const std::wstring& path, StepKind kind) const;
    CopyComparison comparison(const std::wstring& source, const std::wstring& copy, bool folder);
    std::vector<std::size_t> m_failed;  // the calls that failed when they were made
};

}  // namespace qlx
