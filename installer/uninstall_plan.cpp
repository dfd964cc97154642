#include "installer/uninstall_plan.h"
#include "installer/uninstall_entry.h"
#include "installer/file_rules.h"

#include <algorithm>

#include "services/paths.h"
#include "services/strings.h"

namespace qlx {

namespace {

inline constexpr const wchar_t* kRemoveShortcutsPlan = L"removeShortcuts";

std::wstring_view bare(std::wstring_view path) {
    while (path.size() > 3 && path.back() == L'\\') path.remove_suffix(1);
    return path;
}

bool samePath(std::wstring_view a, std::wstring_view b) { return comparePaths(bare(a), bare(b)) == 0; }

// `path` lies below `folder` (not the folder itself).
bool below(std::wstring_view path, std::wstring_view folder) {
    folder = bare(folder);
    path = bare(path);
    return path.size() > folder.size() + 1 && path[folder.size()] == L'\\' &&
           comparePaths(path.substr(0, folder.size()), folder) == 0;
}

std::wstring inDirectory(const InstallManifest& m, const std::wstring& relative) {
    return joined({m.directory, "\\", relative});
}

// Another component's files or folders lie below it, or it names the path itself.
bool namedByOthers(const std::vector<InstallManifest>& others, std::wstring_view path, bool folder) {
    for (const InstallManifest& m : others) {
        const auto inside = [&](const std::wstring& relative) {
            const std::wstring full = inDirectory(m, relative);
            return samePath(full, path) || (folder && below(full, path));
        };
        for (const ManifestFile& f : m.files)
            if (inside(f.path)) return true;
        for (const ManifestShortcut& s : m.shortcuts)
            if (samePath(s.link, path)) return true;
        for (const ManifestPathList& list : kManifestPathLists)
            for (const std::wstring& named : m.*list.paths)
                if (list.full ? samePath(named, path) : inside(named)) return true;
    }
    return false;
}

std::size_t depth(const std::wstring& path) {
    std::size_t n = 0;
    for (const wchar_t c : path) n += c == L'\\';
    return n;
}

}  // namespace

std::vector<InstallStep> buildUninstallPlan(const InstallManifest& manifest, const std::vector<InstallManifest>& others,
                                            const UninstallEnvironment& environment) {
    std::vector<InstallStep> plan;
    const std::wstring& dir = manifest.directory;
    const bool last = others.empty();
    const auto ownFolder = [&](std::wstring_view folder) {
        for (const std::wstring& f : manifest.shortcutFolders)
            if (samePath(f, folder)) return true;
        return false;
    };

    // Links first, while what they start is still there to tell them by; the plan's brackets only around some.
    addStep(plan, StepKind::BeginShortcutPlan, kRemoveShortcutsPlan);
    for (std::size_t i = 0; i < manifest.shortcuts.size(); ++i) {
        const ManifestShortcut& s = manifest.shortcuts[i];
        const auto cut = s.link.rfind(L'\\');
        if (cut == std::wstring::npos || namedByOthers(others, s.link, false)) continue;
        // A link elsewhere than the folders the install wrote into is not the plan's to remove.
        if (!ownFolder(std::wstring_view(s.link).substr(0, cut)) && !below(s.link, dir)) continue;
        // The same link listed twice goes once: whether it goes depends on nothing but the link.
        bool twice = false;
        for (std::size_t j = 0; j < i; ++j) twice = twice || manifest.shortcuts[j] == s;
        if (twice) continue;
        ShortcutEntry& link = addStep(plan, StepKind::RemoveLink, {}).shortcut;
        link.folder = s.link.substr(0, cut);
        link.fileName = s.link.substr(cut + 1);
        link.target = s.target;
    }
    if (plan.size() == 1)
        plan.pop_back();
    else
        addStep(plan, StepKind::EndShortcutPlan, kRemoveShortcutsPlan);

    for (const ManifestFile& f : manifest.files) {
        const std::wstring path = inDirectory(manifest, f.path);
        if (namedByOthers(others, path, false)) continue;
        InstallStep& remove = addStep(plan, StepKind::RemoveFile, path, dir);
        // Unversioned data the site changed is the site's now (its settings, its database), as a repair keeps it;
        // a program goes whatever its bytes.
        if (!f.version && !isProgramFile(f.path, nullptr, nullptr, &f)) remove.unlessChanged = {f.size, f.sha256};
    }

    // The deepest first, so that a folder is empty of ours when its turn comes; those of one depth in the
    // manifest's order: a pass a level, no sort instantiated and no list of folders made (the levels are few, and
    // each folder's depth below the directory orders it as its full path's would).
    std::size_t deepest = 0;
    for (const std::wstring& f : manifest.madeFolders) deepest = std::max(deepest, depth(f));
    for (std::size_t level = deepest + 1; level-- > 0;)
        for (const std::wstring& f : manifest.madeFolders) {
            if (depth(f) != level) continue;
            const std::wstring path = inDirectory(manifest, f);
            if (!namedByOthers(others, path, true)) addStep(plan, StepKind::RemoveFolder, path, dir);
        }
    for (const std::wstring& f : manifest.shortcutFolders)
        if (bare(f).ends_with(kMenuFolder) && !namedByOthers(others, f, true))
            addStep(plan, StepKind::RemoveFolder, f, f);

    // Made in its place and taken back when it would drop nothing: no step built and moved in.
    std::vector<std::wstring>& records = addStep(plan, StepKind::DropRecords, {}).records;
    for (const std::wstring& r : manifest.records)
        if (!namedByOthers(others, r, false) && !listHolds(records, r)) records.push_back(r);
    if (records.empty()) plan.pop_back();

    if (last)
        addStep(plan, StepKind::RemoveFile, uninstallerCopyPath(environment.driveLetter),
                driveRoot(environment.driveLetter));
    // What a second uninstall needs stays when a step before failed: the manifest, the copy the entry starts.
    addStep(plan, StepKind::RemoveUninstallEntry, uninstallEntryKey(manifest.component)).onlyAfterSuccess = true;
    addStep(plan, StepKind::RemoveManifest, manifestPath(dir, manifest.component), dir).onlyAfterSuccess = true;
    if (last) {
        addStep(plan, StepKind::RemoveFile, joined({dir, "\\", kSetupCopyName}), dir).onlyAfterSuccess = true;
        addStep(plan, StepKind::RemoveFolder, dir, dir).onlyAfterSuccess = true;
    }
    return plan;
}

}  // namespace qlx
