// Appends to the uninstall log: whatever the file held before, afterwards it is that plus one whole
// record, or unchanged; a file of whole records stays whole records whatever the write stores.
//
// Input: one byte for what the file holds before (its upper six bits count whole records, its lower
// two pick 0, 1, 2 or 255 bytes more), that many bytes of content (padded when the input ends), then
// appends of four bytes each (how much the write stores, whether finding the end fails, the length of
// the path) followed by the path's bytes.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "services/uninstall_log.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/unit/fake_log_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static constexpr std::size_t kExtra[] = {0, 1, 2, 255};
    const std::size_t before = (data[0] >> 2) * qlx::kUninstallRecordSize + kExtra[data[0] & 3];
    std::size_t at = 1;
    const std::size_t given = std::min(before, size - at);
    qlx::test::FakeLogFile log;
    log.bytes.assign(data + at, data + at + given);
    log.bytes.resize(before, 0x20);
    at += given;
    while (at + 4 <= size) {
        const std::uint8_t stores = data[at], fails = data[at + 1];
        const std::size_t length = std::min<std::size_t>(data[at + 2] | ((data[at + 3] & 1) << 8), size - at - 4);
        at += 4;
        const std::wstring path = qlx::fuzz::pathOf(data + at, length);
        at += length;
        const auto record = qlx::makeUninstallRecord(path);
        if (!record) continue;
        log.storeAtMost = stores >= 0x80 ? SIZE_MAX : stores * 2u;
        log.sizeFails = (fails & 0x0F) == 0;
        const std::vector<std::uint8_t> was = log.bytes;
        const bool stored = qlx::appendRecord(log, *record);
        std::vector<std::uint8_t> whole = was;
        whole.insert(whole.end(), record->begin(), record->end());
        if (stored ? log.bytes != whole : log.bytes != was) std::abort();
        if (stored && was.size() % qlx::kUninstallRecordSize != 0) std::abort();  // behind a part record
        if (log.grownByTruncate) std::abort();
    }
    return 0;
}
