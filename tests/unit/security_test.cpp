// The rights given to what the install creates, and what it accepts of what it finds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "services/security.h"

namespace qlx {
namespace {

// Access masks of the file rights, from the Windows SDK's definitions.
constexpr std::uint32_t kFullControl = 0x1F01FF;             // FILE_ALL_ACCESS ("FA")
constexpr std::uint32_t kRead = 0x120089;                    // FILE_GENERIC_READ ("FR")
// Comes to 0x1200A9: the two masks share 0x120080, and execute adds 0x20 to what reading already
// has.
constexpr std::uint32_t kReadExecute = 0x120089 | 0x1200A0;  // FILE_GENERIC_READ | FILE_GENERIC_EXECUTE
// Single bits instead of FILE_GENERIC_WRITE, because that mask shares 0x120000 with kRead and
// would report a plain reader as a writer. None of these bits is in 0x1200A9.
constexpr std::uint32_t kAnyWrite = 0x2 | 0x4 | 0x10 | 0x40 | 0x100 | 0x10000 | 0x40000 | 0x80000;
// FILE_WRITE_DATA, FILE_APPEND_DATA, FILE_WRITE_EA, FILE_DELETE_CHILD, FILE_WRITE_ATTRIBUTES, DELETE,
// WRITE_DAC, WRITE_OWNER

struct Ace {
    std::wstring sid;
    std::uint32_t mask;
    bool inherited;  // OICI: to the files and folders below
    // Lets whole lists be compared at once, so the order of the entries counts as well as their
    // content.
    bool operator==(const Ace&) const = default;
};

struct Dacl {
    bool isProtected = false;
    std::vector<Ace> aces;
    // Turns false, with an empty list, at the first thing readSddl does not know. A test has to
    // check it before it looks at the entries.
    bool wellFormed = true;
};

// Reads the DACL part of an SDDL string: "D:" flags, then "(A;flags;rights;;;sid)" entries.
Dacl readSddl(const std::wstring& sddl) {
    Dacl dacl;
    if (!sddl.starts_with(L"D:")) return {false, {}, false};
    // Starts behind "D:". What stands before the first bracket are flags, of which P is kept and
    // others are passed over.
    std::size_t at = 2;
    while (at < sddl.size() && sddl[at] != L'(') dacl.isProtected |= sddl[at++] == L'P';
    while (at < sddl.size()) {
        const auto end = sddl.find(L')', at);
        // Each round has to begin at an opening bracket with a closing one behind it, so stray
        // text between two entries is refused as well.
        if (sddl[at] != L'(' || end == std::wstring::npos) return {false, {}, false};
        std::vector<std::wstring> fields;
        std::wstring field;
        for (std::size_t i = at + 1; i < end; ++i) {
            if (sddl[i] == L';') {
                fields.push_back(field);
                field.clear();
            } else {
                field += sddl[i];
            }
        }
        // The last field has no semicolon behind it and is added here. (A;OICI;FA;;;SY) gives A,
        // OICI, FA, two empty fields and SY, six in all.
        fields.push_back(field);
        // Entries of another type, such as a deny entry, make the whole string unreadable instead
        // of being skipped, so they cannot slip past the comparison.
        if (fields.size() != 6 || fields[0] != L"A") return {false, {}, false};
        std::uint32_t mask = 0;
        // Rights come as a two-letter name or as a hexadecimal number; std::stoul with base 16
        // accepts the 0x in front.
        if (fields[2] == L"FA")
            mask = kFullControl;
        else if (fields[2] == L"FR")
            mask = kRead;
        else if (fields[2].starts_with(L"0x"))
            mask = static_cast<std::uint32_t>(std::stoul(fields[2], nullptr, 16));
        else
            return {false, {}, false};
        if (fields[1] != L"" && fields[1] != L"OICI") return {false, {}, false};
        dacl.aces.push_back({fields[5], mask, fields[1] == L"OICI"});
        at = end + 1;
    }
    return dacl;
}

TEST(Security, DescriptorsGiveUsersNoWayToWrite) {
    struct Case {
        const char* what;
        const wchar_t* sddl;
        std::uint32_t users;
        bool inherited;
    } const cases[] = {
        {"program folder", kProgramFolderSddl, kReadExecute, true},
        {"program file", kProgramFileSddl, kReadExecute, false},
        {"uninstall log", kUninstallLogSddl, kRead, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Dacl dacl = readSddl(c.sddl);
        // A string that cannot be read ends the test here, before its empty list is compared.
        ASSERT_TRUE(dacl.wellFormed);
        EXPECT_TRUE(dacl.isProtected) << "nothing inherited from the drive root";
        const std::vector<Ace> expected = {
            {L"SY", kFullControl, c.inherited}, {L"BA", kFullControl, c.inherited}, {L"BU", c.users, c.inherited}};
        EXPECT_EQ(dacl.aces, expected);
        // Checks the bits apart from the table above: if someone adds a write right to both the
        // descriptor and the expected mask, this still fails.
        for (const Ace& ace : dacl.aces) {
            if (ace.sid != L"BU") continue;
            EXPECT_EQ(ace.mask & kAnyWrite, 0u) << "Users may change nothing";
        }
    }
}

TEST(Security, TrustedOwners) {
    // Differs from the other user's SID in the last number alone, 1001 against 1002, so a
    // comparison of the common beginning would not be enough.
    const std::wstring me = L"S-1-5-21-1-2-3-1001";
    struct Case {
        const wchar_t* owner;
        bool trusted;
    } const cases[] = {
        {L"S-1-5-18", true},                                                        // SYSTEM
        {L"S-1-5-32-544", true},                                                    // Administrators
        {L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", true},  // the installer service
        {L"S-1-5-21-1-2-3-1001", true},                                             // the account running setup
        {L"S-1-5-21-1-2-3-1002", false},                                            // another user
        {L"S-1-5-32-545", false},                                                   // Users
        {L"S-1-5-11", false},                                                       // Authenticated Users
        {L"S-1-1-0", false},                                                        // Everyone
        {L"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isTrustedOwner(c.owner, me), c.trusted) << c.owner;
    EXPECT_FALSE(isTrustedOwner(L"", L"")) << "an unknown owner is no match for an unknown account";
}

TEST(Security, WhatStandsWhereTheInstallWrites) {
    PathFacts absent;
    // The third value tells a folder from a file, the fourth marks a link, the fifth counts the
    // names and the sixth says whether the owner is trusted.
    PathFacts folder{true, true, true, false, 1, true};
    PathFacts file{true, true, false, false, 1, true};
    // Takes the facts by value, so each row changes its own copy and the plain folder and file
    // stay as they are.
    auto with = [](PathFacts f, auto change) {
        change(f);
        return f;
    };
    struct Case {
        const char* what;
        PathFacts facts;
        PathFault asFolder, asProgram;
    } const cases[] = {
        {"nothing there", absent, PathFault::None, PathFault::NotAFile},
        {"a plain folder", folder, PathFault::None, PathFault::NotAFile},
        {"a plain file", file, PathFault::NotADirectory, PathFault::None},
        {"a junction", with(folder, [](PathFacts& f) { f.reparsePoint = true; }), PathFault::ReparsePoint,
         PathFault::ReparsePoint},
        {"a file link", with(file, [](PathFacts& f) { f.reparsePoint = true; }), PathFault::ReparsePoint,
         PathFault::ReparsePoint},
        {"a file with a second name", with(file, [](PathFacts& f) { f.links = 2; }), PathFault::NotADirectory,
         PathFault::HardLinked},
        {"another user's folder", with(folder, [](PathFacts& f) { f.trustedOwner = false; }), PathFault::UntrustedOwner,
         PathFault::NotAFile},
        {"another user's file", with(file, [](PathFacts& f) { f.trustedOwner = false; }), PathFault::NotADirectory,
         PathFault::UntrustedOwner},
        {"there, but unreadable", PathFacts{true, false, false, false, 1, false}, PathFault::UntrustedOwner,
         PathFault::UntrustedOwner},
    };
    // The rows also fix which fault wins when several apply. A junction asked for as a program is
    // a ReparsePoint, not NotAFile, and another user's folder is NotAFile before its owner
    // matters. Facts that could not be read give UntrustedOwner in both roles. A missing path
    // suits a folder, but a program file has to be there.
    for (const Case& c : cases) {
        EXPECT_EQ(folderFault(c.facts), c.asFolder) << c.what;
        EXPECT_EQ(programFileFault(c.facts), c.asProgram) << c.what;
    }
}

}  // namespace
}  // namespace qlx
