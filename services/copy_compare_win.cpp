#include <windows.h>

#include <cstring>

#include "services/paths.h"
#include "services/copy_compare.h"
#include "services/held_copy.h"
#include "services/dir_walk.h"

namespace qlx {

namespace {

// One buffer for each side, for the whole compare: memory stays the same however large the files are.
constexpr DWORD kChunk = 64 * 1024;

// A single block of 2 * 65536 = 131072 bytes: the source's bytes fill the first half, the copy's
// the second.
struct Chunks {
    std::vector<char> bytes = std::vector<char>(2 * kChunk);
    char* source() { return bytes.data(); }
    char* copy() { return bytes.data() + kChunk; }
};

// A file open for reading, closed when it goes; `ok` false when it could not be opened.
struct FileReader {
    // The handle must stay declared before error, because members are initialised in that order
    // and GetLastError has to run right after CreateFileW. The error means something only when
    // ok() is false.
    explicit FileReader(const std::wstring& path)
        : handle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)),
          error(GetLastError()) {}
    ~FileReader() {
        if (ok()) CloseHandle(handle);
    }
    // A copied reader would close the same handle a second time.
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    bool ok() const { return handle != INVALID_HANDLE_VALUE; }
    bool size(LARGE_INTEGER& into) const { return GetFileSizeEx(handle, &into) != FALSE; }
    // A short read counts as a failure, so a file that shrinks after its size was taken is not
    // compared against stale buffer bytes.
    bool read(char* into, DWORD count) const {
        DWORD got = 0;
        return ReadFile(handle, into, count, &got, nullptr) && got == count;
    }
    HANDLE handle;
    DWORD error;
};

// Something of that kind stands at path: a folder, or anything else.
bool isKind(const std::wstring& path, bool folder) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == folder;
}

// True when the copy differs from the source, with what differs in `d`.
bool differs(const std::wstring& source, const std::wstring& copy, FileDifference& d, Chunks& chunks) {
    d.path = copy;
    const FileReader to(copy);
    if (!to.ok()) {
        d.kind = to.error == ERROR_FILE_NOT_FOUND || to.error == ERROR_PATH_NOT_FOUND
                     ? FileDifference::Kind::Missing
                     : FileDifference::Kind::Unreadable;
        return true;
    }
    const FileReader from(source);
    LARGE_INTEGER sourceSize{}, copySize{};
    d.kind = FileDifference::Kind::Unreadable;
    if (!from.ok() || !from.size(sourceSize) || !to.size(copySize)) return true;
    if (sourceSize.QuadPart != copySize.QuadPart) {
        d.kind = FileDifference::Kind::Size;
        d.size = static_cast<std::uint64_t>(copySize.QuadPart);
        d.plannedSize = static_cast<std::uint64_t>(sourceSize.QuadPart);
        return true;
    }
    std::uint64_t left = static_cast<std::uint64_t>(sourceSize.QuadPart), at = 0;
    while (left > 0) {
        const DWORD count = left < kChunk ? static_cast<DWORD>(left) : kChunk;
        if (!from.read(chunks.source(), count) || !to.read(chunks.copy(), count)) return true;
        if (std::memcmp(chunks.source(), chunks.copy(), count) != 0) {
            DWORD i = 0;
            while (chunks.source()[i] == chunks.copy()[i]) ++i;
            d.kind = FileDifference::Kind::Content;
            d.offset = at + i;
            d.byte = static_cast<std::uint8_t>(chunks.copy()[i]);
            d.plannedByte = static_cast<std::uint8_t>(chunks.source()[i]);
            return true;
        }
        left -= count;
        at += count;
    }
    return false;
}

// Each difference made in its place at the end: one way of adding to the list in the exe, no copy of it.
void compareFiles(const std::wstring& source, const std::wstring& copy, std::vector<FileDifference>& out,
                  Chunks& chunks) {
    if (!differs(source, copy, out.emplace_back(), chunks)) out.pop_back();
}

void compareTrees(const std::wstring& source, const std::wstring& copy, std::vector<FileDifference>& out,
                  Chunks& chunks) {
    walkFolder(source, [&](const WalkEntry& entry) {
        const std::wstring from = childPath(source, entry.relative), to = childPath(copy, entry.relative);
        if (!entry.directory) {
            compareFiles(from, to, out, chunks);
            return WalkStep::Continue;
        }
        if (isKind(to, true)) return WalkStep::Continue;
        FileDifference& missing = out.emplace_back();
        missing.kind = FileDifference::Kind::MissingFolder;
        missing.path = to;
        return WalkStep::Skip;
    });
}

// What the file rules judge a file that differs by, both sides, each read through a checked handle.
void addFacts(CopyComparison& c, const std::wstring& source, const std::wstring& copy) {
    for (const FileDifference& d : c.differences) {
        if (d.kind != FileDifference::Kind::Size && d.kind != FileDifference::Kind::Content) continue;
        const InstalledFile found = readInstalledFile(d.path);
        const InstalledFile planned = readInstalledFile(source + d.path.substr(copy.size()));
        if (found.standing == InstalledFile::Standing::Plain && planned.facts)
            c.facts.push_back({d.path, *found.facts, *planned.facts});
    }
}

// A folder's copy or a file's: one comparison, the same steps for both.
CopyComparison compareCopy(const std::wstring& source, const std::wstring& copy, bool folder) {
    CopyComparison c;
    c.sourceFound = isKind(source, folder);
    c.copyFound = isKind(copy, folder);
    Chunks chunks;
    if (c.sourceFound && c.copyFound) {
        if (folder)
            compareTrees(source, copy, c.differences, chunks);
        else
            compareFiles(source, copy, c.differences, chunks);
    }
    addFacts(c, source, copy);
    return c;
}

}  // namespace

CopyComparison compareFolderCopy(const std::wstring& source, const std::wstring& copy) {
    return compareCopy(source, copy, true);
}

CopyComparison compareFileCopy(const std::wstring& source, const std::wstring& copy) {
    return compareCopy(source, copy, false);
}

}  // namespace qlx
