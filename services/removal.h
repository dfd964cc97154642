// Removing what an install left, through held, checked folders: a link or second name goes itself, never
// what it leads to, and nothing outside the folder a removal is held from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/file_facts.h"

namespace qlx {

// What a removal came to.
enum class Removal {
    Removed,
    Absent,          // nothing there: nothing to do
    Kept,            // a folder not empty, a link that points elsewhere now: not ours to remove
    PendingRestart,  // in use: goes at the next start
    Failed,
};

// A data file's bytes as its install wrote them: once the site changed them, the file is the site's and stays.
struct ListedBytes {
    std::uint64_t size = 0;
    Sha256 sha256{};
    bool operator==(const ListedBytes&) const = default;
};

// The uninstall log's bytes without the records of `paths`; nothing when it is not whole records.
std::optional<std::string> logWithout(const std::string& log, const std::vector<std::wstring>& paths);

#ifdef _WIN32
// Each holds every folder level from `base` down to the path's own folder (a plain folder, no link, a trusted
// owner below a drive root), checks the path on its handle and removes it through that handle. With
// `unlessChanged`, a file whose bytes are no longer those is Kept, judged on the handle that removes it; so is
// one held open for writing (its bytes may change before any later removal).
Removal removeFileHeld(const std::wstring& path, const std::wstring& base, std::vector<std::wstring>& notes,
                       const ListedBytes* unlessChanged = nullptr);
// Only when empty; a folder holding what the install did not bring stays (Kept).
Removal removeFolderHeld(const std::wstring& path, const std::wstring& base, std::vector<std::wstring>& notes);
// Only while it still points at target (the shell's link reader; COM must be open on the thread).
Removal removeShortcutHeld(const std::wstring& folder, const std::wstring& fileName, const std::wstring& target,
                           std::vector<std::wstring>& notes);
// The log rewritten without those records, in one move, with the log's rights; true when nothing was to drop.
bool dropUninstallRecords(const std::wstring& logPath, const std::vector<std::wstring>& paths);
#endif

}  // namespace qlx
