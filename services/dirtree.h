// Making a directory exist together with every directory above it.
#pragma once

#include <string>

#ifdef _WIN32
struct _SECURITY_ATTRIBUTES;  // <windows.h>
#endif

namespace qlx {

// What the tree maker needs from the file system.
struct DirectoryMaker {
    // Attempts one directory; a failure (it exists, access denied, bad name) is not reported.
    virtual void makeDirectory(const std::wstring& path) = 0;
    virtual bool isDirectory(const std::wstring& path) = 0;

protected:
    ~DirectoryMaker() = default;  // never destroyed through the interface: no destructor in each vtable
};

// Creates each level of a drive path below its root in increasing order (levels of a path without a
// colon are left alone), then the whole path unless it ends in a backslash. True when the path names
// a directory afterwards; an empty path creates nothing and gives false.
bool createDirectoryTree(const std::wstring& path, DirectoryMaker& maker);

#ifdef _WIN32
// The call that creates one directory (CreateDirectoryW's shape); tests put a recorder in its place.
using DirectoryCreateCall = int (*)(const wchar_t* path, _SECURITY_ATTRIBUTES* attributes);

// The same on the real file system. Every directory is created with the rights of a program folder
// (kProgramFolderSddl), never with what it would inherit; none is created when they cannot be built.
bool createDirectoryTree(const std::wstring& path, DirectoryCreateCall create = nullptr);
#endif

}  // namespace qlx
