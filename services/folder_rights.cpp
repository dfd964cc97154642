/*
 * Judges from a folder's security descriptor text whether accounts other than the expected ones
 * can write there, and from its path whether its rights must be left alone. daclFromSddl reads the
 * text into entries, with rights as masks and known account abbreviations as full SIDs;
 * folderRightsFor then weighs those entries. Reading is strict: an entry or flag that is not
 * understood makes the whole text unreadable, so no verdict rests on half a list.
 * isNeverResetFolder is a separate check that needs only paths.
 */
#include "services/folder_rights.h"

#include <cwctype>

#include "services/security.h"
#include "services/strings.h"

namespace qlx {

namespace {

// Two-letter codes kept in place beside their values: no pointer, and no relocation, for each.
struct Named {
    char code[3];
    std::uint32_t value;
};

constexpr Named kRights[] = {
    {"GA", 0x10000000}, {"GR", 0x80000000}, {"GW", 0x40000000}, {"GX", 0x20000000}, {"RC", 0x20000},
    {"SD", 0x10000},    {"WD", 0x40000},    {"WO", 0x80000},    {"RP", 0x10},       {"WP", 0x20},
    {"CC", 0x1},        {"DC", 0x2},        {"LC", 0x4},        {"SW", 0x8},        {"LO", 0x80},
    {"DT", 0x40},       {"CR", 0x100},      {"FA", 0x1F01FF},   {"FR", 0x120089},   {"FW", 0x120116},
    {"FX", 0x1200A9},   {"KA", 0xF003F},    {"KR", 0x20019},    {"KW", 0x20006},    {"KX", 0x20019},
};

constexpr struct {
    char abbreviation[3];
    const char* sid;
} kSids[] = {
    {"SY", "S-1-5-18"},     {"BA", "S-1-5-32-544"}, {"BU", "S-1-5-32-545"}, {"AU", "S-1-5-11"},
    {"WD", "S-1-1-0"},      {"CO", "S-1-3-0"},      {"OW", "S-1-3-4"},      {"IU", "S-1-5-4"},
    {"PU", "S-1-5-32-547"}, {"BG", "S-1-5-32-546"}, {"LS", "S-1-5-19"},     {"NS", "S-1-5-20"},
};

// Exact and case-sensitive. A shorter piece, such as the odd last character of a flag list,
// matches no code.
bool isCode(std::wstring_view text, const char (&code)[3]) {
    return text.size() == 2 && text[0] == static_cast<unsigned char>(code[0]) &&
           text[1] == static_cast<unsigned char>(code[1]);
}

// Reads either a hex mask ("0x1200A9") or a run of two-letter codes whose values are joined:
// "FRFW" gives 0x120089 | 0x120116 = 0x12019F. An empty field is a valid mask of 0; an unknown
// code or a number above 32 bits gives nothing.
std::optional<std::uint32_t> rightsOf(std::wstring_view text) {
    if (text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
        std::uint64_t value = 0;
        for (const wchar_t c : text.substr(2)) {
            const int digit = c >= L'0' && c <= L'9'   ? c - L'0'
                              : c >= L'a' && c <= L'f' ? c - L'a' + 10
                              : c >= L'A' && c <= L'F' ? c - L'A' + 10
                                                       : -1;
            // Checked after each digit, so the 64-bit value stops growing long before it could
            // overflow.
            if (digit < 0 || (value = value * 16 + digit) > 0xFFFFFFFFu) return std::nullopt;
        }
        return static_cast<std::uint32_t>(value);
    }
    if (text.size() % 2) return std::nullopt;
    std::uint32_t mask = 0;
    for (std::size_t at = 0; at < text.size(); at += 2) {
        bool known = false;
        for (const Named& right : kRights)
            if (isCode(text.substr(at, 2), right.code)) {
                mask |= right.value;
                known = true;
            }
        if (!known) return std::nullopt;
    }
    return mask;
}

// Full SIDs let later comparisons use one spelling per account. Text that is not in the table, a
// SID or another abbreviation, is passed on unchanged.
std::wstring sidOf(std::wstring_view text) {
    for (const auto& known : kSids)
        if (isCode(text, known.abbreviation)) return toWide(known.sid);
    return std::wstring(text);
}

// "A;OICIID;FA;;;BA" (without the brackets), read into the entry made for it at the list's end: no entry
// copied; false when it cannot be read.
bool readAce(std::wstring_view text, AceFacts& ace) {
    std::wstring_view fields[6];
    for (int i = 0; i < 6; ++i) {
        // The first five fields need a semicolon after them; the sixth takes whatever is left.
        // Fields 3 and 4, the object GUIDs, are split off but not used.
        const std::size_t end = i < 5 ? text.find(L';') : text.size();
        if (end == std::wstring_view::npos) return false;
        fields[i] = text.substr(0, end);
        text.remove_prefix(i < 5 ? end + 1 : end);
    }
    // Allowed or denied; object and callback entries are not on file system folders.
    if (fields[0].size() != 1 || (fields[0][0] != L'A' && fields[0][0] != L'D')) return false;
    ace.allow = fields[0][0] == L'A';
    static constexpr char kFlags[][3] = {"ID", "OI", "CI", "NP", "IO", "SA", "FA"};
    for (std::size_t at = 0; at < fields[1].size(); at += 2) {
        const std::wstring_view flag = fields[1].substr(at, 2);
        bool known = false;
        // Every flag must be known, but only ID is kept: it separates inherited entries from those
        // set on the folder itself.
        for (const auto& code : kFlags) known |= isCode(flag, code);
        if (!known) return false;
        if (isCode(flag, kFlags[0])) ace.inherited = true;
    }
    const auto mask = rightsOf(fields[2]);
    if (!mask || fields[5].empty()) return false;
    ace.mask = *mask;
    ace.sid = sidOf(fields[5]);
    return true;
}

// A deny entry is no grant, and it does not cancel one either: each entry is judged alone.
bool writesAsOther(const AceFacts& ace, std::wstring_view runningAccountSid) {
    if (!ace.allow || !(ace.mask & kWritingRights)) return false;
    // The creator's own entry gives a creator rights on what it made, nobody rights on the folder.
    if (ace.sid == L"S-1-3-0" || ace.sid == L"S-1-3-4") return false;
    return !isTrustedOwner(ace.sid, runningAccountSid);
}

// Both sides of a comparison must go through this, so that case and closing backslashes do not
// matter. Stopping at three characters keeps the backslash of "C:\".
std::wstring folded(std::wstring_view path) {
    std::wstring text(path);
    while (text.size() > 3 && text.back() == L'\\') text.pop_back();
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

}  // namespace

std::optional<DaclFacts> daclFromSddl(std::wstring_view sddl) {
    const std::size_t start = sddl.find(L"D:");
    if (start == std::wstring_view::npos) return std::nullopt;
    std::wstring_view text = sddl.substr(start + 2);
    DaclFacts dacl;
    // A null DACL lets everyone in, unlike an empty one, which grants nobody anything. It is
    // therefore marked as not present instead of being returned as an empty list.
    if (text.substr(0, 17) == L"NO_ACCESS_CONTROL") {
        dacl.present = false;
        return dacl;
    }
    // Flags up to the first entry: P, AI, AR.
    while (!text.empty() && text[0] != L'(') {
        // "PAI" is read as P and then AI, so P takes one character and the other flags two.
        const std::wstring_view two = text.substr(0, 2);
        if (text[0] == L'P') {
            dacl.isProtected = true;
            text.remove_prefix(1);
        } else if (isCode(two, "AI") || isCode(two, "AR")) {
            text.remove_prefix(2);
        } else if (isCode(two, "S:")) {
            return dacl;  // the SACL follows an empty DACL
        } else {
            return std::nullopt;
        }
    }
    while (!text.empty() && text[0] == L'(') {
        const std::size_t end = text.find(L')');
        if (end == std::wstring_view::npos) return std::nullopt;
        // The entry is added before it is read; a failure leaves it half filled, which does no
        // harm because the whole list is dropped.
        if (!readAce(text.substr(1, end - 1), dacl.aces.emplace_back())) return std::nullopt;
        text.remove_prefix(end + 1);
    }
    // After the last entry only a SACL may follow, and it is not read.
    if (!text.empty() && !isCode(text.substr(0, 2), "S:")) return std::nullopt;
    return dacl;
}

FolderRights folderRightsFor(const DaclFacts& dacl, std::wstring_view runningAccountSid) {
    if (!dacl.present) return FolderRights::Reset;
    bool explicitGrant = false, inheritedGrant = false;
    // All entries are looked at before deciding, because one explicit grant outweighs any number
    // of inherited ones, wherever it stands in the list.
    for (const AceFacts& ace : dacl.aces)
        if (writesAsOther(ace, runningAccountSid)) (ace.inherited ? inheritedGrant : explicitGrant) = true;
    if (explicitGrant) return FolderRights::SiteGrant;
    return inheritedGrant ? FolderRights::Reset : FolderRights::Fine;
}

bool isNeverResetFolder(std::wstring_view path, const std::vector<std::wstring>& systemFolders,
                        std::wstring_view profilesFolder) {
    const std::wstring at = folded(path);
    // A drive root ("C:" or "C:\"), or a share's root ("\\server\share").
    if (at.size() <= 3 && at.size() >= 2 && at[1] == L':') return true;
    // In "\\server\share" the search from 2 finds the backslash at 8, and none follows from 9 on,
    // so it is a root. One more folder below adds a backslash and ends that.
    if (at.rfind(L"\\\\", 0) == 0 && at.find(L'\\', at.find(L'\\', 2) + 1) == std::wstring::npos) return true;
    for (const std::wstring& folder : systemFolders)
        if (!folder.empty() && at == folded(folder)) return true;
    // With an empty folder the prefix below would be a lone backslash, which share paths begin
    // with.
    if (profilesFolder.empty()) return false;
    const std::wstring profiles = folded(profilesFolder);
    if (at == profiles) return true;
    return at.size() > profiles.size() + 1 && at.rfind(profiles + L"\\", 0) == 0 &&
           at.find(L'\\', profiles.size() + 1) == std::wstring::npos;
}

}  // namespace qlx
