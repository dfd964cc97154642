#include <windows.h>

#include <vector>

#include "services/program_file.h"
#include "services/security.h"

namespace qlx {

namespace {

bool copyContents(HANDLE from, HANDLE to) {
    std::vector<unsigned char> buffer(64 * 1024);
    for (;;) {
        DWORD read = 0, written = 0;
        if (!ReadFile(from, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) return false;
        if (read == 0) return FlushFileBuffers(to) != FALSE;
        if (!WriteFile(to, buffer.data(), read, &written, nullptr) || written != read) return false;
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
    std::wstring staged;
    HANDLE to = INVALID_HANDLE_VALUE;
    for (unsigned attempt = 0; attempt < 100 && to == INVALID_HANDLE_VALUE; ++attempt) {
        staged = stagedName(target, GetCurrentProcessId(), attempt);
        to = CreateFileW(staged.c_str(), GENERIC_WRITE, 0, rights.get(), CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    bool placed = false;
    if (to != INVALID_HANDLE_VALUE) {
        const bool copied = copyContents(from, to);
        CloseHandle(to);
        placed = copied && MoveFileExW(staged.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (!placed) DeleteFileW(staged.c_str());
    }
    CloseHandle(from);
    return placed;
}

}  // namespace qlx
