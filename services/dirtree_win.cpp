#include <windows.h>

#include "services/dirtree.h"

namespace qlx {
namespace {

struct Win32DirectoryMaker final : DirectoryMaker {
    void makeDirectory(const std::wstring& path) override { CreateDirectoryW(path.c_str(), nullptr); }
    bool isDirectory(const std::wstring& path) override {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
};

}  // namespace

bool createDirectoryTree(const std::wstring& path) {
    Win32DirectoryMaker maker;
    return createDirectoryTree(path, maker);
}

}  // namespace qlx
