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
    return m.directory + L"\\" + relative;
}

// Every path a manifest names, full.
bool names(const InstallManifest& m, std::wstring_view path) {
    const auto is = [&](std::wstring_view named) { return samePath(named, path); };
    return std::any_of(m.files.begin(), m.files.end(),
                       [&](const ManifestFile& f) { return is(inDirectory(m, f.path)); }) ||
           std::any_of(m.madeFolders.begin(), m.madeFolders.end(),
                       [&](const std::wstring& f) { return is(inDirectory(m, f)); }) ||
           std::any_of(m.shortcuts.begin(), m.shortcuts.end(), [&](const ManifestShortcut& s) { return is(s.link); }) ||
           std::any_of(m.records.begin(), m.records.end(), [&](const std::wstring& r) { return is(r); }) ||
           std::any_of(m.shortcutFolders.begin(), m.shortcutFolders.end(),
                       [&](const std::wstring& f) { return is(f); });
}

// Another component's files or folders lie below it, or it names the path itself.
bool namedByOthers(const std::vector<InstallManifest>& others, std::wstring_view path, bool folder) {
    for (const InstallManifest& m : others) {
        if (names(m, path)) return true;
        if (!folder) continue;
        for (const ManifestFile& f : m.files)
            if (below(inDirectory(m, f.path), path)) return true;
        for (const std::wstring& f : m.madeFolders)
            if (below(inDirectory(m, f), path)) return true;
    }
    return false;
}

InstallStep step(StepKind kind, std::wstring path, std::wstring within) {
    InstallStep s;
    s.kind = kind;
    s.path = std::move(path);
    s.destination = std::move(within);
    return s;
}

std::size_t depth(const std::wstring& path) {
    return static_cast<std::size_t>(std::count(path.begin(), path.end(), L'\\'));
}

}  // namespace

std::vector<InstallStep> buildUninstallPlan(const InstallManifest& manifest, const std::vector<InstallManifest>& others,
                                            const UninstallEnvironment& environment) {
    std::vector<InstallStep> plan;
    const std::wstring& dir = manifest.directory;
    const bool last = others.empty();
    const auto ownFolder = [&](const std::wstring& folder) {
        return std::any_of(manifest.shortcutFolders.begin(), manifest.shortcutFolders.end(),
                           [&](const std::wstring& f) { return samePath(f, folder); });
    };

    // Links first, while what they start is still there to tell them by.
    std::vector<InstallStep> links;
    for (const ManifestShortcut& s : manifest.shortcuts) {
        const auto cut = s.link.rfind(L'\\');
        if (cut == std::wstring::npos || namedByOthers(others, s.link, false)) continue;
        ShortcutEntry link;
        link.folder = s.link.substr(0, cut);
        link.fileName = s.link.substr(cut + 1);
        link.target = s.target;
        // A link elsewhere than the folders the install wrote into is not the plan's to remove.
        if (!ownFolder(link.folder) && !below(s.link, dir)) continue;
        InstallStep remove;
        remove.kind = StepKind::RemoveLink;
        remove.shortcut = std::move(link);
        if (std::find(links.begin(), links.end(), remove) == links.end()) links.push_back(std::move(remove));
    }
    if (!links.empty()) {
        plan.push_back(step(StepKind::BeginShortcutPlan, kRemoveShortcutsPlan, {}));
        plan.insert(plan.end(), links.begin(), links.end());
        plan.push_back(step(StepKind::EndShortcutPlan, kRemoveShortcutsPlan, {}));
    }

    for (const ManifestFile& f : manifest.files) {
        const std::wstring path = inDirectory(manifest, f.path);
        if (namedByOthers(others, path, false)) continue;
        InstallStep remove = step(StepKind::RemoveFile, path, dir);
        // Unversioned data the site changed is the site's now (its settings, its database), as a repair keeps it;
        // a program goes whatever its bytes.
        if (!f.version && !isProgramFile(f.path, nullptr, nullptr, &f)) remove.unlessChanged = {f.size, f.sha256};
        plan.push_back(std::move(remove));
    }

    // The deepest first, so that a folder is empty of ours when its turn comes.
    std::vector<std::wstring> folders;
    for (const std::wstring& f : manifest.madeFolders) {
        const std::wstring path = inDirectory(manifest, f);
        if (!namedByOthers(others, path, true)) folders.push_back(path);
    }
    // Not stable_sort: its buffer comes from the nothrow new, which brings the whole unwinder into the exe.
    std::sort(folders.begin(), folders.end(),
              [](const std::wstring& a, const std::wstring& b) { return depth(a) > depth(b); });
    for (std::wstring& path : folders) plan.push_back(step(StepKind::RemoveFolder, std::move(path), dir));
    for (const std::wstring& f : manifest.shortcutFolders)
        if (bare(f).ends_with(kMenuFolder) && !namedByOthers(others, f, true))
            plan.push_back(step(StepKind::RemoveFolder, f, f));

    InstallStep drop;
    drop.kind = StepKind::DropRecords;
    for (const std::wstring& r : manifest.records)
        if (!namedByOthers(others, r, false) &&
            std::find(drop.records.begin(), drop.records.end(), r) == drop.records.end())
            drop.records.push_back(r);
    if (!drop.records.empty()) plan.push_back(std::move(drop));

    if (last)
        plan.push_back(step(StepKind::RemoveFile, uninstallerCopyPath(environment.driveLetter),
                            driveRoot(environment.driveLetter)));
    // What a second uninstall needs stays when a step before failed: the manifest, the copy the entry starts.
    std::vector<InstallStep> closing{step(StepKind::RemoveUninstallEntry, uninstallEntryKey(manifest.component), {}),
                                     step(StepKind::RemoveManifest, manifestPath(dir, manifest.component), dir)};
    if (last) {
        closing.push_back(step(StepKind::RemoveFile, dir + L"\\" + kSetupCopyName, dir));
        closing.push_back(step(StepKind::RemoveFolder, dir, dir));
    }
    for (InstallStep& s : closing) {
        s.onlyAfterSuccess = true;
        plan.push_back(std::move(s));
    }
    return plan;
}

}  // namespace qlx
