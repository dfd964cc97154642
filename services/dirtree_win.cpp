/*
 * Runs the portable directory tree maker on the real file system. The maker builds its access
 * rights once and uses them for each level it creates, through either the caller's create call or
 * the system's.
 */
#include <windows.h>

#include "services/dirtree.h"
#include "services/security.h"

namespace qlx {
namespace {

// CreateDirectoryW has the system's own calling convention, so it needs this wrapper to fit a
// plain function pointer.
int createWithSystemCall(const wchar_t* path, SECURITY_ATTRIBUTES* attributes) {
    return CreateDirectoryW(path, attributes);
}

struct Win32DirectoryMaker final : DirectoryMaker {
    explicit Win32DirectoryMaker(DirectoryCreateCall create) : create(create) {}
    void makeDirectory(const std::wstring& path) override {
        // Without rights nothing is created, yet a directory that already exists still gives true.
        if (rights.get()) create(path.c_str(), rights.get());
    }
    bool isDirectory(const std::wstring& path) override {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    DirectoryCreateCall create;
    SecurityAttributes rights{kProgramFolderSddl};
};

}  // namespace

bool createDirectoryTree(const std::wstring& path, DirectoryCreateCall create) {
    Win32DirectoryMaker maker(create ? create : createWithSystemCall);
    return createDirectoryTree(path, maker);
}

}  // namespace qlx
