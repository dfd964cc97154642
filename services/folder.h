// Copying one folder of the distribution, as a whole, into a directory through the shell.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace qlx {

// The longest path the shell's copy request takes (MAX_PATH with its terminator).
inline constexpr std::size_t kMaxShellPath = 259;

// The two lists of one copy request: each holds one path followed by two zero characters.
struct FolderCopyLists {
    std::wstring from;
    std::wstring to;
};

// A path without the backslashes it may end in.
std::wstring withoutTrailingBackslashes(std::wstring path);
// The name a copied folder keeps: the last part of its path (".\server" gives "server").
std::wstring copiedFolderName(const std::wstring& source);
// Where a folder copied into destination lands under its own name ("C:\qlxdvr\" gives "C:\qlxdvr\server").
std::wstring copiedFolderPath(const std::wstring& source, const std::wstring& destination);

// The lists for copying source into destination, or nothing when either path is too long.
std::optional<FolderCopyLists> folderCopyLists(const std::wstring& source, const std::wstring& destination);

#ifdef _WIN32
class CFolder {
public:
    // Copies source (resolved against the current directory when relative) into the existing
    // destination directory under its own name, overwriting silently and showing nothing.
    // 1 when the shell reports success and every file of the source arrived at its full size,
    // 0 otherwise (also for a refused request).
    int CopyFolder(const std::wstring& source, const std::wstring& destination);
};

// The check CopyFolder makes on what landed: every file below source is below copy at the same size, every
// folder a folder there.
bool folderArrivedWhole(const std::wstring& source, const std::wstring& copy);
#endif

}  // namespace qlx
