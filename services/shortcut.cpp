#include "services/shortcut.h"

#include "services/paths.h"

namespace qlx {

std::optional<ShortcutRequest> shortcutRequest(const std::wstring& target, const std::wstring& folder,
                                               const std::wstring& linkFileName,
                                               const std::optional<std::wstring>& workingDirectory,
                                               const std::optional<std::wstring>& description) {
    std::wstring linkPath = childPath(folder, linkFileName);
    if (linkPath.size() > kMaxLinkPath) return std::nullopt;
    ShortcutRequest request;
    request.target = target;
    request.workingDirectory = workingDirectory;
    request.description = description;
    request.linkPath = std::move(linkPath);
    return request;
}

std::optional<ShortcutRequest> playShortcutRequest(const std::wstring& target, const std::wstring& folder,
                                                   const std::wstring& linkFileName,
                                                   const std::optional<std::wstring>& workingDirectory) {
    return shortcutRequest(target, folder, linkFileName, workingDirectory, std::wstring(kPlayShortcutDescription));
}

}  // namespace qlx
