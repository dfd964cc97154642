#include "services/folder.h"

namespace qlx {
namespace {

std::wstring singleEntryList(const std::wstring& path) {
    std::wstring list = path;
    list.append(2, L'\0');
    return list;
}

}  // namespace

std::optional<FolderCopyLists> folderCopyLists(const std::wstring& source, const std::wstring& destination) {
    if (source.size() > kMaxShellPath || destination.size() > kMaxShellPath) return std::nullopt;
    return FolderCopyLists{singleEntryList(source), singleEntryList(destination)};
}

}  // namespace qlx
