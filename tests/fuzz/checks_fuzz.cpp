// The input checks: whatever they accept fits every limit of what the install creates.
#include <cstdlib>

#include "installer/install_check.h"
#include "services/uninstall_log.h"
#include "tests/fuzz/fuzz_input.h"

namespace {
struct Distribution : qlx::DistributionProbe {
    std::wstring deepestEntry(const std::wstring& folder) override {
        return folder.substr(folder.find_last_of(L'\\') + 1) + L"\\data\\configuration.ini";
    }
};

std::size_t units(const std::wstring& s) { return qlx::toUtf16(s)->size(); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // First byte: component and language; then the directory and the name, split at a 0xFF byte.
    const auto type = data[0] % 3 == 0   ? qlx::InstallDvrSystem
                      : data[0] % 3 == 1 ? qlx::InstallCmsClient
                                         : qlx::InstallPlayer;
    const bool english = data[0] & 0x10;
    std::size_t split = 1;
    while (split < size && data[split] != 0xFF) ++split;
    const qlx::InstallRequest request{type, qlx::fuzz::pathOf(data + 1, split - 1),
                                      split < size ? qlx::fuzz::pathOf(data + split + 1, size - split - 1) : L""};
    const qlx::InstallEnvironment environment{english ? 1 : 0, L"C", L"C:\\Setup\\", L"C:\\U\\Programs",
                                              L"C:\\U\\Desktop"};
    const auto plan = qlx::buildInstallPlan(request, environment);
    Distribution distribution;
    const auto refusal = qlx::refusalOf(request, environment, plan, distribution);
    if (refusal) {
        if (refusal->empty()) std::abort();
        return 0;
    }
    if (!qlx::isFullInstallDirectory(request.installDir) || !qlx::isValidShortcutName(request.shortcutName))
        std::abort();
    for (const qlx::InstallStep& s : plan) {
        if (s.kind == qlx::StepKind::AppendRecord && !qlx::makeUninstallRecord(s.path)) std::abort();
        if (s.kind == qlx::StepKind::WriteShortcut && units(s.shortcut.linkPath()) > 259) std::abort();
        if (s.kind == qlx::StepKind::CopyFolder && units(s.destination) > 259) std::abort();
    }
    return 0;
}
