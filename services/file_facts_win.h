// Reading a file's facts on Windows: through a handle that was checked, never by opening its name again.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "services/file_facts.h"

namespace qlx {

// SHA-256 through CryptoAPI: the process's one provider, one hash at a time.
class FileHasher {
public:
    FileHasher();
    ~FileHasher();
    FileHasher(const FileHasher&) = delete;
    FileHasher& operator=(const FileHasher&) = delete;
    bool ok() const { return m_provider != 0; }
    bool begin();
    bool add(const void* bytes, DWORD count);
    std::optional<Sha256> finish();

private:
    HCRYPTPROV m_provider = 0;
    HCRYPTHASH m_hash = 0;
};

// The SHA-256 of bytes, for callers with the bytes at hand.
std::optional<Sha256> sha256Of(const void* bytes, DWORD count);

// The file version of the version resource of the file at path (read as data, never run), if it has one.
std::optional<FileVersion> fileVersionOf(const std::wstring& path);

// Whether the first bytes of a file (and, when the PE header lies beyond them, the file read there) make a
// PE image.
bool isProgramImage(HANDLE file, const char* start, DWORD startSize);

// Size, SHA-256 and whether it is a program, read through `file` from where it stands to its end, each piece
// also written to `copyTo` when one is given. False when a read or a write fails.
bool hashContents(HANDLE file, FileHasher& hasher, std::vector<char>& buffer, FileFacts& facts,
                  HANDLE copyTo = nullptr);

// Size, SHA-256, times and whether it is a program, read through `file` from its start; the version read from
// `path` when it is a program (its name stands for the handle while the handle is held without delete
// sharing). Nothing when a read fails.
std::optional<FileFacts> readFileFacts(HANDLE file, const std::wstring& path, FileHasher& hasher,
                                       std::vector<char>& buffer);

inline std::uint64_t fileTimeValue(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace qlx
