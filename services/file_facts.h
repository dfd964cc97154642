// What the install knows of one file: enough to tell the distribution's copy from the machine's and
// from what an earlier install wrote.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qlx {

using Sha256 = std::array<std::uint8_t, 32>;

// A version resource's file version: FileVersionMS in the high half, FileVersionLS in the low one.
using FileVersion = std::uint64_t;

struct FileFacts {
    std::uint64_t size = 0;
    Sha256 sha256{};
    std::optional<FileVersion> version;  // when the file carries a version resource
    bool program = false;                // a PE image ("MZ", and "PE\0\0" where it points), whatever its name
    std::uint64_t lastWrite = 0;         // FILETIME: 100 ns units since 1601
    std::uint64_t creation = 0;
    bool operator==(const FileFacts&) const = default;
};

// Lower-case hex, 64 digits.
std::wstring sha256Hex(const Sha256& hash);
// "1.0.2.3"
std::wstring versionText(FileVersion version);
std::optional<FileVersion> versionFromText(std::wstring_view text);

// Where a file's first bytes say its PE header lies ("MZ" and the offset at 0x3C), or nothing.
std::optional<std::uint32_t> peHeaderOffset(std::string_view start);
// The four bytes at that offset: "PE\0\0".
bool isPeSignature(std::string_view at);
// The file version of a version resource (VS_VERSIONINFO with its fixed part), or nothing when the
// bytes are not one.
std::optional<FileVersion> fixedFileVersion(std::string_view resource);

}  // namespace qlx
