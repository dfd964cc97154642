/*
 * Prepares the path strings for a shell folder copy, by text alone: nothing here looks at the
 * disk.
 */
#include "services/folder.h"

#include "services/paths.h"

namespace qlx {
namespace {

std::wstring singleEntryList(const std::wstring& path) {
    std::wstring list = path;
    // The shell reads on to an empty entry, so one zero ends the path and the second ends the
    // list.
    list.append(2, L'\0');
    return list;
}

}  // namespace

std::wstring withoutTrailingBackslashes(std::wstring path) {
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

std::wstring copiedFolderName(const std::wstring& source) {
    // Trimmed first, since ".\server\" would otherwise give an empty name.
    const std::wstring trimmed = withoutTrailingBackslashes(source);
    const auto slash = trimmed.find_last_of(L"\\/");
    return slash == std::wstring::npos ? trimmed : trimmed.substr(slash + 1);
}

std::wstring copiedFolderPath(const std::wstring& source, const std::wstring& destination) {
    return childPath(withoutTrailingBackslashes(destination), copiedFolderName(source));
}

std::optional<FolderCopyLists> folderCopyLists(const std::wstring& source, const std::wstring& destination) {
    // Refuses 260 characters and more; the list's closing zeros are not counted.
    if (source.size() > kMaxShellPath || destination.size() > kMaxShellPath) return std::nullopt;
    return FolderCopyLists{singleEntryList(source), singleEntryList(destination)};
}

}  // namespace qlx
