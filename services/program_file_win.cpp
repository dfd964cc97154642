/*
 * Replaces a program file by way of a staged copy, which gets its final rights at creation and is
 * moved over the target only once it is complete.
 */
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
        // A successful read of zero bytes is the end of the file; flushing here puts the contents
        // on disk before the rename.
        if (read == 0) return FlushFileBuffers(to) != FALSE;
        if (!WriteFile(to, buffer, read, &written, nullptr) || written != read) return false;
    }
}

}  // namespace

bool replaceProgramFile(const std::wstring& source, const std::wstring& target) {
    const PathFacts there = pathFacts(target);
    if (there.exists && (!there.readable || there.directory || there.reparsePoint)) return false;
    SecurityAttributes rights(kProgramFileSddl);
    if (!rights.get()) return false;
    const HANDLE from = CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (from == INVALID_HANDLE_VALUE) return false;
    // A new file of our own: a name that stands already (a user may have put anything there) is
    // never opened, the next one is tried.
    const std::wstring stagedBase = target + L".new";
    wchar_t staged[MAX_PATH + 32] = {};
    HANDLE to = INVALID_HANDLE_VALUE;
    // The base is at most 259 characters; ten digits of process id, a dash and two digits of
    // attempt make 272, within the buffer of 292.
    for (unsigned attempt = 0; attempt < 100 && to == INVALID_HANDLE_VALUE && stagedBase.size() < MAX_PATH; ++attempt) {
        wsprintfW(staged, L"%s%lu-%u", stagedBase.c_str(), GetCurrentProcessId(), attempt);
        // CREATE_NEW fails on an existing name, which leads to the next attempt.
        to = CreateFileW(staged, GENERIC_WRITE, 0, rights.get(), CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    bool placed = false;
    if (to != INVALID_HANDLE_VALUE) {
        const bool copied = copyContents(from, to);
        // The handle shares nothing, so the move would fail while it is open.
        CloseHandle(to);
        placed = copied && MoveFileExW(staged, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (!placed) DeleteFileW(staged);
    }
    CloseHandle(from);
    return placed;
}

}  // namespace qlx
