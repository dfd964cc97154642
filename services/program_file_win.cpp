#include <windows.h>

#include "services/program_file.h"
#include "services/security.h"

namespace qlx {

namespace {

bool copyContents(HANDLE from, HANDLE to) {
    unsigned char buffer[16 * 1024];
    for (;;) {
        DWORD read = 0, written = 0;
        if (!ReadFile(from, buffer, sizeof buffer, &read, nullptr)) return false;
        if (read == 0) return FlushFileBuffers(to) != FALSE;
        if (!WriteFile(to, buffer, read, &written, nullptr) || written != read) return false;
    }
}

}  // namespace

Placement placeStagedFile(const std::wstring& staged, const std::wstring& target, bool writeThrough) {
    if (MoveFileExW(staged.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | (writeThrough ? MOVEFILE_WRITE_THROUGH : 0)))
        return Placement::Placed;
    const DWORD error = GetLastError();
    // Held open by a running program (a sharing violation; a mapped image answers access denied).
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) return Placement::Failed;
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY)) return Placement::Failed;
    return MoveFileExW(staged.c_str(), target.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING)
               ? Placement::PendingRestart
               : Placement::Failed;
}

Placement replaceProgramFile(const std::wstring& source, const std::wstring& target) {
    const PathFacts there = pathFacts(target);
    if (there.exists && (!there.readable || there.directory || there.reparsePoint)) return Placement::Failed;
    SecurityAttributes rights(kProgramFileSddl);
    if (!rights.get()) return Placement::Failed;
    const HANDLE from = CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (from == INVALID_HANDLE_VALUE) return Placement::Failed;
    // A new file of our own: a name that stands already (a user may have put anything there) is
    // never opened, the next one is tried.
    const std::wstring stagedBase = target + L".new";
    wchar_t staged[MAX_PATH + 32] = {};
    HANDLE to = INVALID_HANDLE_VALUE;
    for (unsigned attempt = 0; attempt < 100 && to == INVALID_HANDLE_VALUE && stagedBase.size() < MAX_PATH; ++attempt) {
        wsprintfW(staged, L"%s%lu-%u", stagedBase.c_str(), GetCurrentProcessId(), attempt);
        to = CreateFileW(staged, GENERIC_WRITE, 0, rights.get(), CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    Placement placed = Placement::Failed;
    if (to != INVALID_HANDLE_VALUE) {
        const bool copied = copyContents(from, to);
        CloseHandle(to);
        if (copied) placed = placeStagedFile(staged, target, true);
        if (placed == Placement::Failed) DeleteFileW(staged);
    }
    CloseHandle(from);
    return placed;
}

}  // namespace qlx
