// A copy compared with what it was copied from: every file present, at the same size, with the same bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/file_facts.h"

namespace qlx {

// One copied file that is not its source's.
struct FileDifference {
    enum class Kind { Missing, MissingFolder, Unreadable, Size, Content };
    Kind kind = Kind::Missing;
    std::wstring path;  // the copied file, or for MissingFolder a folder below the copy missing as a whole
    std::uint64_t size = 0, plannedSize = 0;  // Size
    std::uint64_t offset = 0;                 // Content: the first byte that differs
    std::uint8_t byte = 0, plannedByte = 0;   // Content: its value, and the source's
    bool operator==(const FileDifference&) const = default;
};

// What the file rules judge a differing file by (hash, version, whether a program, times), both sides.
struct DifferingFacts {
    std::wstring path;  // the copied file
    FileFacts found, planned;
};

struct CopyComparison {
    bool sourceFound = false;  // the folder or file copied from is there to compare with
    bool copyFound = false;    // the copy is there
    std::vector<FileDifference> differences;
    std::vector<DifferingFacts> facts;  // of the files whose size or content differs, where both could be read
};

#ifdef _WIN32
// Every file below source against the same path below copy; files only the copy has are not looked
// at. Each file is read once, through one buffer of each side, and never followed into a linked folder.
CopyComparison compareFolderCopy(const std::wstring& source, const std::wstring& copy);
CopyComparison compareFileCopy(const std::wstring& source, const std::wstring& copy);
#endif

}  // namespace qlx
