#include "services/uninstall_log.h"

#include <cstring>

#include "services/removal.h"

namespace qlx {

std::optional<UninstallRecord> makeUninstallRecord(const std::wstring& path) {
    UninstallRecord record{};
    std::size_t units = 0;
    const bool text = forEachUtf16Unit(path, [&](char16_t unit) {
        if (units < kUninstallRecordUnits) {
            record[2 * units] = static_cast<std::uint8_t>(unit & 0xFF);
            record[2 * units + 1] = static_cast<std::uint8_t>(unit >> 8);
        }
        ++units;
    });
    if (!text || units > kUninstallRecordUnits) return std::nullopt;
    return record;
}

bool appendRecord(UninstallLogFile& file, const UninstallRecord& record) {
    const auto before = file.size();
    // A size of 300 leaves 44 over, so nothing is written.
    if (!before || *before % kUninstallRecordSize != 0) return false;
    if (file.append(record.data(), record.size()) == record.size()) return true;
    // Put the end back where it was: a part record would shift every later one.
    file.truncate(*before);
    return false;
}

bool takeAppendLock(AppendLockAttempts& attempts, std::uint32_t waitMs) {
    for (;;) {
        const auto result = attempts.tryLock();
        if (result != AppendLockAttempts::HeldByAnother) return result == AppendLockAttempts::Locked;
        // Asked after an attempt, so a waitMs of 0 still tries once.
        if (attempts.elapsedMs() >= waitMs) return false;
        attempts.pause();
    }
}

std::optional<std::string> logWithout(const std::string& log, const std::vector<std::wstring>& paths) {
    if (log.size() % kUninstallRecordSize != 0) return std::nullopt;
    // The records to drop one after the other: no list of records instantiated.
    std::string dropped;
    for (const std::wstring& path : paths)
        if (const auto record = makeUninstallRecord(path))
            dropped.append(reinterpret_cast<const char*>(record->data()), kUninstallRecordSize);
    std::string kept;
    kept.reserve(log.size());
    for (std::size_t at = 0; at < log.size(); at += kUninstallRecordSize) {
        const char* record = log.data() + at;
        // A plain loop: std::none_of's is unrolled four times over.
        bool drop = false;
        for (std::size_t r = 0; r < dropped.size(); r += kUninstallRecordSize)
            drop = drop || std::memcmp(record, dropped.data() + r, kUninstallRecordSize) == 0;
        if (!drop) kept.append(record, kUninstallRecordSize);
    }
    return kept;
}

}  // namespace qlx
