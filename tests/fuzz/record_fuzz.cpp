// The uninstall record: a path that fits comes back unit for unit, a longer one is refused, never cut,
// and a value that is no code point gives no record at all. The expected units are worked out here.
#include <cstdlib>

#include "services/uninstall_log.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring path = qlx::fuzz::codePointsOf(data, size);
    std::u16string expected;
    bool text = true;
    for (const wchar_t c : path) {
        const auto value = static_cast<std::uint32_t>(c);
        if (value > 0x10FFFF) {
            text = false;
        } else if (value > 0xFFFF) {  // a surrogate pair
            expected.push_back(static_cast<char16_t>(0xD800 | ((value - 0x10000) >> 10)));
            expected.push_back(static_cast<char16_t>(0xDC00 | (value & 0x3FF)));
        } else {
            expected.push_back(static_cast<char16_t>(value));
        }
    }
    const auto units = qlx::toUtf16(path);
    const auto record = qlx::makeUninstallRecord(path);
    if (!text) {
        if (units || record) std::abort();
        return 0;
    }
    if (!units || *units != expected) std::abort();
    if (expected.size() > qlx::kUninstallRecordUnits) {
        if (record) std::abort();
        return 0;
    }
    if (!record) std::abort();
    for (std::size_t i = 0; i < qlx::kUninstallRecordUnits; ++i) {
        const unsigned unit = (*record)[2 * i] | ((*record)[2 * i + 1] << 8);
        if (unit != (i < expected.size() ? expected[i] : 0u)) std::abort();
    }
    return 0;
}
