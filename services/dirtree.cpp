#include "services/dirtree.h"

namespace qlx {

bool createDirectoryTree(const std::wstring& path, DirectoryMaker& maker) {
    if (path.empty()) return false;
    const auto colon = path.find(L':', 1);
    if (colon != std::wstring::npos) {
        // Start past the root's backslash and the first letter of the first folder name.
        for (std::size_t i = colon + 3; i < path.size(); ++i) {
            if (path[i] == L'\\') maker.makeDirectory(path.substr(0, i));
        }
    }
    if (path.back() != L'\\') maker.makeDirectory(path);
    return maker.isDirectory(path);
}

}  // namespace qlx
