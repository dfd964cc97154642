#include <windows.h>

#include "services/handles_win.h"
#include "services/held_copy_win.h"
#include "services/program_file.h"
#include "services/security.h"

namespace qlx {

namespace {

bool copyContents(HANDLE from, HANDLE to) {
    unsigned char buffer[16 * 1024];
    for (;;) {
        DWORD read = 0, written = 0;
        if (!ReadFile(from, buffer, sizeof buffer, &read, nullptr)) return false;
        // A successful read of zero bytes is the end of the file; flushing here puts the contents
        // on disk before the rename.
        if (read == 0) return FlushFileBuffers(to) != FALSE;
        if (!WriteFile(to, buffer, read, &written, nullptr) || written != read) return false;
    }
}

// A new file beside target that nobody else opened: a name that stands already (a user may have put anything
// there) is never opened, the next one is tried.
unique_file stageBeside(const std::wstring& target, SECURITY_ATTRIBUTES* rights, std::wstring& staged) {
    return makeFreshFile(staged, target, L".new%lu-%u", GENERIC_WRITE, rights, true);
}

}  // namespace

bool placeBytes(const std::wstring& target, std::string_view bytes, const wchar_t* sddl) {
    SecurityAttributes rights(sddl);
    if (sddl && !rights.get()) return false;
    std::wstring staged;
    unique_file file = stageBeside(target, rights.get(), staged);
    if (!file) return false;
    DWORD written = 0;
    const bool stored = WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                        written == bytes.size() && FlushFileBuffers(file.get());
    file.reset();
    // A reader that shares no delete (the shell looking at a new link on the desktop) holds the name for a moment.
    for (unsigned attempt = 0; stored && attempt < 60; ++attempt) {
        if (MoveFileExW(staged.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) break;
        Sleep(50);
    }
    DeleteFileW(staged.c_str());
    return false;
}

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
    std::wstring staged;
    unique_file to = stageBeside(target, rights.get(), staged);
    Placement placed = Placement::Failed;
    if (to) {
        const bool copied = copyContents(from, to.get());
        to.reset();
        if (copied) placed = placeStagedFile(staged, target, true);
        if (placed == Placement::Failed) DeleteFileW(staged.c_str());
    }
    CloseHandle(from);
    return placed;
}

}  // namespace qlx
