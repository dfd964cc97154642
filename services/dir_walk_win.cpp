/*
 * Lists a folder tree depth first, one recursion of walkLevel per folder, on the Win32 find
 * functions. All levels share one result: a folder that cannot be listed clears listed and the
 * walk goes on with its siblings, while a Stop unwinds every level through the false return.
 */
#include <windows.h>

#include "services/paths.h"
#include "services/dir_walk.h"
#include "services/handles_win.h"

namespace qlx {

namespace {

// False when the walk is to end.
bool walkLevel(const std::wstring& folder, const std::wstring& relative, int depth, WalkVisit visit,
               WalkResult& result) {
    WIN32_FIND_DATAW found;
    const unique_find find(FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!find) {
        // An empty drive root has not even dot entries, so finding no file there is an empty
        // listing and not a failure.
        if (GetLastError() != ERROR_FILE_NOT_FOUND) result.listed = false;
        return true;
    }
    do {
        if (isDotEntry(found.cFileName)) continue;
        WalkEntry entry;
        entry.name = found.cFileName;
        entry.relative = relative.empty() ? entry.name : childPath(relative, entry.name);
        entry.depth = depth;
        entry.directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entry.reparsePoint = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        entry.size = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        const WalkStep step = visit(entry);
        if (step == WalkStep::Stop) {
            result.stopped = true;
            return false;
        }
        // A folder at depth 64 is still visited but not entered, which leaves listed true.
        if (step == WalkStep::Continue && entry.directory && !entry.reparsePoint && depth < kMaxWalkDepth &&
            !walkLevel(childPath(folder, entry.name), entry.relative, depth + 1, visit, result))
            return false;
    } while (FindNextFileW(find.get(), &found));
    if (GetLastError() != ERROR_NO_MORE_FILES) result.listed = false;
    return true;
}

}  // namespace

WalkResult walkFolder(const std::wstring& folder, WalkVisit visit) {
    WalkResult result;
    walkLevel(folder, L"", 0, visit, result);
    return result;
}

}  // namespace qlx
