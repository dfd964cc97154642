// The uninstall log: consecutive 256-byte records, each holding one created path in UTF-16LE.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace qlx {

inline constexpr std::size_t kUninstallRecordSize = 256;
inline constexpr std::size_t kUninstallRecordUnits = kUninstallRecordSize / 2;

using UninstallRecord = std::array<std::uint8_t, kUninstallRecordSize>;

// Hands each of the path's UTF-16 code units to `put`: wchar_t as it is where it is 16 bits, code points
// above the BMP split into surrogate pairs where it is 32 bits. False when a value is no code point at all.
// The units go straight where they are needed: no second string type in the program.
template <typename Put>
bool forEachUtf16Unit(const std::wstring& text, Put put) {
    for (const wchar_t c : text) {
        const auto value = static_cast<std::uint32_t>(c);
        if (value <= 0xFFFF) {
            put(static_cast<char16_t>(value));
        } else if (value <= 0x10FFFF) {
            const std::uint32_t offset = value - 0x10000;
            put(static_cast<char16_t>(0xD800 + (offset >> 10)));
            put(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
        } else {
            return false;
        }
    }
    return true;
}

// The path's UTF-16 code units as a string (forEachUtf16Unit), or nothing.
inline std::optional<std::u16string> toUtf16(const std::wstring& text) {
    std::u16string units;
    if (!forEachUtf16Unit(text, [&](char16_t unit) { units.push_back(unit); })) return std::nullopt;
    return units;
}

// The record for a path: its code units little-endian, zeros behind them up to 256 bytes.
// Nothing for a path over 128 code units: a cut path would name something else.
std::optional<UninstallRecord> makeUninstallRecord(const std::wstring& path);

// The log file as the append sees it, opened for one record.
struct UninstallLogFile {
    virtual ~UninstallLogFile() = default;
    virtual std::optional<std::uint64_t> size() = 0;
    // Writes at the end of the file; the number of bytes stored.
    virtual std::size_t append(const std::uint8_t* data, std::size_t count) = 0;
    virtual bool truncate(std::uint64_t size) = 0;
};

// Appends one record as one write. A file that is not a whole number of records already is left
// alone (a record behind a part one would be read cut by every later reader); a write that stores
// less than the whole record is undone, so the file stays whole records. True only when the whole
// record was stored.
bool appendRecord(UninstallLogFile& file, const UninstallRecord& record);

// One attempt at the append lock, and the clock the attempts are given up by.
struct AppendLockAttempts {
    enum Result { Locked, HeldByAnother, Failed };
    virtual Result tryLock() = 0;
    virtual std::uint32_t elapsedMs() = 0;
    virtual void pause() = 0;

protected:
    ~AppendLockAttempts() = default;  // never destroyed through the interface: no destructor in each vtable
};

// Tries again only while another append holds the lock, and for at most waitMs; any other failure
// ends the attempts at once.
bool takeAppendLock(AppendLockAttempts& attempts, std::uint32_t waitMs);

#ifdef _WIN32
// Appends path to the log at the root of the system drive (the letter is looked up at every call).
// False when the path does not fit a record or the record could not be stored whole.
bool appendUninstallRecord(const std::wstring& path);
// The same for a log at logPath.
bool appendUninstallRecordTo(const std::wstring& logPath, const std::wstring& path);
// The log file opened for appending, denying no other reader or writer, and locked against other
// appends. A log it creates gets the rights kUninstallLogSddl. Nothing when it cannot be opened, when
// what stands there is a directory, a link (not followed), a file with more than one hard link or one of
// an untrusted owner, or when another append holds it for more than ten seconds. Closed and
// unlocked when the pointer goes.
std::unique_ptr<UninstallLogFile> openUninstallLog(const std::wstring& logPath);
// The log's bytes, read through a handle opened as the append opens it; nothing when there is no log or what
// stands there is not a plain file of one name and a trusted owner.
std::optional<std::string> readUninstallLogBytes(const std::wstring& logPath);
#endif

}  // namespace qlx
