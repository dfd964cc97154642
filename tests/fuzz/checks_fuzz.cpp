// The input checks against a model of their rules written here from the rules themselves: the
// refusal (or none) must be the one the model gives, word for word, and an accepted install fits
// every limit of what it creates.
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "installer/install_check.h"
#include "installer/install_texts.h"
#include "services/uninstall_log.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// Builds an install request from the fuzzer's bytes, has buildInstallPlan turn it into steps, and
// compares what refusalOf says with verdicts worked out here. The directory is judged first, then
// the shortcut name, then the lengths of the paths in the plan; the first refusal wins, so this
// order settles the message when an input breaks several rules. Both sides get the same plan and
// the same probe, which makes up a deepest entry from the folder's name without touching a disk.
struct Distribution : qlx::DistributionProbe {
    std::wstring deepestEntry(const std::wstring& folder) override {
        // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, so the whole
        // string is kept.
        return folder.substr(folder.find_last_of(L'\\') + 1) + L"\\data\\configuration.ini";
    }
};

// Both limits count UTF-16 units and are inclusive: 259 units pass, 260 are refused.
constexpr std::size_t kPathLimit = 259, kRecordLimit = 128;

std::vector<std::wstring> split(const std::wstring& s, wchar_t at) {
    // Starting with one empty part means front() always exists. "C:\a\" gives "C:", "a" and "", so
    // a trailing or doubled separator shows up as an empty part.
    std::vector<std::wstring> parts(1);
    for (const wchar_t c : s) {
        if (c == at)
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    return parts;
}

std::size_t units(const std::wstring& s) {
    std::size_t n = 0;
    // Where wchar_t has 32 bits, a character beyond the BMP is one element but two units; with 16
    // bits the surrogates are already counted singly.
    for (const wchar_t c : s) n += static_cast<std::uint32_t>(c) > 0xFFFF ? 2 : 1;
    return n;
}

bool contains(std::wstring_view set, wchar_t c) { return set.find(c) != std::wstring_view::npos; }

// Every device name Windows keeps, spelled out.
const std::set<std::wstring>& devices() {
    static const std::set<std::wstring> names = [] {
        std::set<std::wstring> all{L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
        for (const wchar_t* port : {L"COM", L"LPT"})
            for (const wchar_t digit : std::wstring(L"0123456789\u00B9\u00B2\u00B3"))
                all.insert(std::wstring(port) + digit);
        return all;
    }();
    return names;
}

// What stands before the first dot, trailing blanks dropped, in capitals.
bool isDevice(const std::wstring& name) {
    // "con .txt" becomes "con ", then "con", then "CON", and is reserved; "COM10" matches no entry
    // and is allowed.
    std::wstring stem = split(name, L'.').front();
    while (!stem.empty() && stem.back() == L' ') stem.pop_back();
    for (wchar_t& c : stem)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
    return devices().count(stem) != 0;
}

std::optional<std::wstring> directoryVerdict(const std::wstring& d, bool english) {
    if (d.empty()) return std::wstring(qlx::emptyDirectoryText(english));
    const std::vector<std::wstring> parts = split(d, L'\\');
    // Or-ing 0x20 folds ASCII capitals onto small letters. The size test comes first to keep the
    // indexing in range; "C:" and "C:x" count as relative.
    const bool drive =
        d.size() >= 3 && ((d[0] | 0x20) >= L'a' && (d[0] | 0x20) <= L'z') && d[1] == L':' && d[2] == L'\\';
    const bool unc =
        !drive && parts.size() >= 4 && parts[0].empty() && parts[1].empty() && !parts[2].empty() && !parts[3].empty();
    if (!drive && !unc) return qlx::relativeDirectoryText(english, L"C:\\qlxdvr");
    // Must precede the character scan, which would otherwise answer "\\?\C:\x" with the bad
    // character text for its question mark.
    if (unc && (parts[2] == L"." || parts[2] == L"?")) return std::wstring(qlx::devicePathText(english));
    for (std::size_t i = 0; i < d.size(); ++i)
        if (static_cast<std::uint32_t>(d[i]) < 0x20 || contains(L"/*?\"<>|", d[i]) || (d[i] == L':' && i != 1))
            return std::wstring(qlx::badDirectoryCharacterText(english));
    // Drive: the folders follow "C:". UNC: server and share, then the folders.
    const std::size_t named = drive ? 1 : 2, folders = drive ? 1 : 4;
    for (std::size_t i = named; i < parts.size(); ++i) {
        const std::wstring& p = parts[i];
        // Tested before the trailing dot rule, which would also catch "." and "..". Server and
        // share names get this test but skip the ones below.
        if (p == L"." || p == L"..") return qlx::dotFolderText(english, p);
        // Empty parts from doubled or trailing backslashes are accepted, and skipping them keeps
        // back() off an empty string.
        if (i < folders || p.empty()) continue;
        if (p.back() == L' ' || p.back() == L'.') return qlx::folderEndsBadlyText(english, p);
        if (isDevice(p)) return qlx::reservedNameText(english, p);
    }
    return std::nullopt;
}

// Unlike a folder, a name may end in a blank or a dot.
std::optional<std::wstring> nameVerdict(const std::wstring& n, bool english) {
    if (n.empty()) return std::wstring(qlx::emptyNameText(english));
    for (const wchar_t c : n)
        if (static_cast<std::uint32_t>(c) < 0x20 || contains(L"\\/:*?\"<>|", c))
            return std::wstring(qlx::badNameCharacterText(english));
    if (isDevice(n)) return qlx::reservedNameText(english, n);
    return std::nullopt;
}

std::optional<std::wstring> lengthVerdict(const std::vector<qlx::InstallStep>& plan, qlx::DistributionProbe& dist,
                                          bool english) {
    for (const qlx::InstallStep& s : plan) {
        // An overlong path in such a step leads to no refusal here.
        if (s.folderUnknown) continue;
        std::vector<std::wstring> paths;
        std::size_t limit = kPathLimit;
        switch (s.kind) {
            case qlx::StepKind::MakeDirectoryTree:
                paths = {s.path};
                break;
            case qlx::StepKind::CopyFolder: {
                // Trailing backslashes go so that the join adds exactly one: "D:\" and a source
                // folder "DVR" give "D:\DVR\data\configuration.ini".
                std::wstring base = s.destination;
                while (!base.empty() && base.back() == L'\\') base.pop_back();
                paths = {s.destination, base + L"\\" + dist.deepestEntry(s.path)};
                break;
            }
            case qlx::StepKind::WriteShortcut:
                paths = {s.shortcut.folder + L"\\" + s.shortcut.fileName, s.shortcut.target};
                if (s.shortcut.workingDirectory) paths.push_back(*s.shortcut.workingDirectory);
                break;
            case qlx::StepKind::AppendRecord:
                paths = {s.path};
                limit = kRecordLimit;
                break;
            // Other kinds leave paths empty, so nothing is measured for them.
            default:
                break;
        }
        for (const std::wstring& p : paths)
            if (units(p) > limit) return qlx::pathTooLongText(english, p, units(p), limit);
    }
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // First byte: component and language; then the directory and the name, split at a 0xFF byte.
    const auto type = data[0] % 3 == 0   ? qlx::InstallDvrSystem
                      : data[0] % 3 == 1 ? qlx::InstallCmsClient
                                         : qlx::InstallPlayer;
    // Byte 0x10 is 16, and 16 % 3 is 1: the CMS client in English.
    const bool english = data[0] & 0x10;
    // Without a 0xFF byte the name is empty; a second one belongs to the name. This variable hides
    // the function split in here.
    std::size_t split = 1;
    while (split < size && data[split] != 0xFF) ++split;
    const qlx::InstallRequest request{type, qlx::fuzz::pathOf(data + 1, split - 1),
                                      split < size ? qlx::fuzz::pathOf(data + split + 1, size - split - 1) : L""};
    const qlx::InstallEnvironment environment{english ? 1 : 0, L"C", L"C:\\Setup\\", L"C:\\U\\Programs",
                                              L"C:\\U\\Desktop"};
    // Built before any verdict, so buildInstallPlan also has to cope with directories and names
    // that are refused afterwards.
    const auto plan = qlx::buildInstallPlan(request, environment);
    Distribution distribution;

    std::optional<std::wstring> expected = directoryVerdict(request.installDir, english);
    if (!expected) expected = nameVerdict(request.shortcutName, english);
    if (!expected) expected = lengthVerdict(plan, distribution, english);
    // Two empty optionals compare equal, so a refusal on one side only aborts just as two
    // different texts do.
    if (qlx::refusalOf(request, environment, plan, distribution) != expected) std::abort();
    if (expected) return 0;

    // Accepted: what the install writes fits where it goes.
    for (const qlx::InstallStep& s : plan)
        if (s.kind == qlx::StepKind::AppendRecord && !qlx::makeUninstallRecord(s.path)) std::abort();
    return 0;
}
