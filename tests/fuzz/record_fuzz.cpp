// The uninstall record: a path that fits comes back unit for unit, a longer one is refused, never cut.
#include <cstdlib>

#include "services/uninstall_log.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring path = qlx::fuzz::wideOf(data, size);
    const auto units = qlx::toUtf16(path);
    if (!units) std::abort();  // every value here is 16 bits
    const auto record = qlx::makeUninstallRecord(path);
    if (units->size() > qlx::kUninstallRecordUnits) {
        if (record) std::abort();
        return 0;
    }
    if (!record) std::abort();
    for (std::size_t i = 0; i < qlx::kUninstallRecordUnits; ++i) {
        const unsigned unit = (*record)[2 * i] | ((*record)[2 * i + 1] << 8);
        if (unit != (i < units->size() ? (*units)[i] : 0u)) std::abort();
    }
    return 0;
}
