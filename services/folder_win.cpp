#include <windows.h>
#include <shellapi.h>

#include <cstdint>

#include "services/paths.h"
#include "services/dir_walk.h"
#include "services/folder.h"

namespace qlx {

namespace {

// Every file below `source` is below `copy` with the same size. The shell's copy reports success on
// some systems (wine among them) when files inside the folder could not be written, a full or
// read-only drive for one, so the result is checked on what landed.
bool arrivedWhole(const std::wstring& source, const std::wstring& copy) {
    bool whole = true;
    const WalkResult walked = walkFolder(source, [&](const WalkEntry& entry) {
        WIN32_FILE_ATTRIBUTE_DATA landed{};
        if (!GetFileAttributesExW(childPath(copy, entry.relative).c_str(), GetFileExInfoStandard, &landed))
            whole = false;
        else if (entry.directory)
            whole = (landed.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        else
            whole = !(landed.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                    ((static_cast<std::uint64_t>(landed.nFileSizeHigh) << 32) | landed.nFileSizeLow) == entry.size;
        return whole ? WalkStep::Continue : WalkStep::Stop;
    });
    return whole && walked.listed;
}

}  // namespace

bool folderArrivedWhole(const std::wstring& source, const std::wstring& copy) { return arrivedWhole(source, copy); }

int CFolder::CopyFolder(const std::wstring& source, const std::wstring& destination) {
    const auto lists = folderCopyLists(source, destination);
    if (!lists) return 0;
    SHFILEOPSTRUCTW request = {};
    request.hwnd = nullptr;
    request.wFunc = FO_COPY;
    request.pFrom = lists->from.c_str();
    request.pTo = lists->to.c_str();
    request.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;  // 0x414: nothing asks or shows
    if (SHFileOperationW(&request) != 0 || request.fAnyOperationsAborted) return 0;
    return arrivedWhole(source, copiedFolderPath(source, destination)) ? 1 : 0;
}

}  // namespace qlx
