// What the install does with the rights of a folder that stood before it: an older version's install
// directory at the drive root inherits "users may modify" from the root, which lets a standard user
// prepare what the elevated install then trusts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

enum class FolderRights {
    Fine,          // nobody but SYSTEM, Administrators and the account running the setup may write in it
    Reset,         // others may write only through what it inherits: it gets the program-folder rights
    SiteGrant,     // an explicit grant lets others write: the site's choice, kept and reported
    NeverTouched,  // a drive root or a folder of the system
};

// One access-control entry of a DACL, as its SDDL spells it.
struct AceFacts {
    bool allow = true;
    bool inherited = false;  // ID
    std::uint32_t mask = 0;  // rights letters turned into their bits
    std::wstring sid;        // abbreviations turned into SIDs ("BA" gives "S-1-5-32-544")
};

struct DaclFacts {
    bool present = true;  // false for a null DACL (everyone may do everything)
    bool isProtected = false;
    std::vector<AceFacts> aces;
};

// The DACL part ("D:...") of an SDDL text; nothing when it cannot be read.
std::optional<DaclFacts> daclFromSddl(std::wstring_view sddl);

// The rights bits that let one write, delete or change rights in a folder or a file.
inline constexpr std::uint32_t kWritingRights =
    0x2 | 0x4 | 0x10 | 0x40 | 0x100 | 0x10000 | 0x40000 | 0x80000 | 0x10000000 | 0x40000000;

FolderRights folderRightsFor(const DaclFacts& dacl, std::wstring_view runningAccountSid);

// A folder whose rights the install never changes: a drive root, one of `systemFolders` (the Windows
// folder, Program Files, ProgramData, ...), or a profile (a folder directly in `profilesFolder`).
bool isNeverResetFolder(std::wstring_view path, const std::vector<std::wstring>& systemFolders,
                        std::wstring_view profilesFolder);

}  // namespace qlx
