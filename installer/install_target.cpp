#include "installer/install_target.h"

#include "installer/install_check.h"
#include "installer/install_texts.h"
#include "services/paths.h"

namespace qlx {

std::vector<std::wstring> folderLevels(const std::wstring& d) {
    const std::size_t begin = firstFolderAt(d);
    std::vector<std::wstring> levels;
    for (std::size_t i = begin; i <= d.size(); ++i)
        if ((i == d.size() || d[i] == L'\\') && i > begin && d[i - 1] != L'\\') levels.push_back(d.substr(0, i));
    return levels;
}

std::optional<std::wstring> installTargetFault(const InstallRequest& request, const std::vector<InstallStep>& plan,
                                               DistributionProbe& probe, bool english) {
    for (const std::wstring& level : folderLevels(request.installDir)) {
        const PathFacts facts = probe.facts(level);
        if (!facts.exists) break;  // nothing below it exists either
        if (const PathFault fault = folderFault(facts); fault != PathFault::None)
            return unsafeFolderText(english, level, fault);
    }
    for (const InstallStep& s : plan) {
        // The Start-menu folder "qlx" that a shortcut plan makes, when it is there already as a link or another
        // account's folder (a plain file in its way only fails the shortcut steps, as it always did).
        if (s.kind == StepKind::MakeDirectoryTree && s.path != request.installDir && !s.folderUnknown) {
            const PathFault fault = folderFault(probe.facts(s.path));
            if (fault != PathFault::None && fault != PathFault::NotADirectory)
                return unsafeFolderText(english, s.path, fault);
            continue;
        }
        if (s.kind != StepKind::CopyFolder) continue;
        const std::wstring folder = createdPath(s);
        const PathFacts facts = probe.facts(folder);
        if (const PathFault fault = folderFault(facts); fault != PathFault::None)
            return unsafeFolderText(english, folder, fault);
        if (!facts.exists) continue;
        if (const std::wstring link = probe.linkBelow(folder); !link.empty())
            return unsafeFolderText(english, link, PathFault::ReparsePoint);
    }
    return std::nullopt;
}

}  // namespace qlx
