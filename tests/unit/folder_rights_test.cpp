// Which rights of a folder that stood before the install are reset, which are the site's choice, and which
// folders are never touched.
#include <gtest/gtest.h>

#include "services/folder_rights.h"
#include "services/security.h"

namespace qlx {
namespace {

// Handed to folderRightsFor as the account the program runs under. Full access for this SID leaves
// a folder Fine, while the site account S-1-5-21-9-9-9-1005 holding write rights makes it a
// SiteGrant.
constexpr const wchar_t* kRunning = L"S-1-5-21-1-2-3-1001";

// Each SDDL text is parsed by daclFromSddl and the result judged by folderRightsFor. Write access
// for somebody outside the expected accounts decides the case: if the entry is inherited the
// folder is Reset, if it is explicit the grant is the site's and stays. Where both kinds stand
// side by side, the explicit one wins. A null DACL has no entry that could be inherited, yet it is
// Reset too.
TEST(FolderRights, DecisionOnTheDacl) {
    struct Case {
        const char* what;
        const wchar_t* sddl;
        FolderRights rights;
    };
    const Case cases[] = {
        // A folder made at C:\ with default rights on Windows 7: users may add files and folders and
        // authenticated users modify, all of it inherited from the root.
        {"inherited from a drive root",
         L"O:BAD:AI(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)(A;OICIIOID;GA;;;CO)(A;OICIID;0x1200a9;;;BU)(A;CIID;LC;;;BU)"
         L"(A;CIID;DC;;;BU)(A;OICIIOID;SDGXGWGR;;;AU)(A;ID;0x1301bf;;;AU)",
         FolderRights::Reset},
        {"XP's root: Everyone read, Users add, inherited",
         L"D:AI(A;OICIID;FA;;;BA)(A;CIID;0x100004;;;BU)(A;OICIID;0x1200a9;;;WD)", FolderRights::Reset},
        {"the program-folder rights", kProgramFolderSddl, FolderRights::Fine},
        {"inherited from Program Files: users read",
         L"D:AI(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;OICIID;0x1200a9;;;BU)", FolderRights::Fine},
        {"the running account and the installer service",
         L"D:(A;OICI;FA;;;S-1-5-21-1-2-3-1001)(A;OICI;FA;;;S-1-5-80-956008885-3418522649-1831038044-1853292631-"
         L"2271478464)(A;OICI;FX;;;WD)",
         FolderRights::Fine},
        {"an integrator's grant to users on server\\data",
         L"D:AI(A;OICI;0x1301bf;;;BU)(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;OICIID;0x1200a9;;;BU)",
         FolderRights::SiteGrant},
        {"a protected grant to a service account of the site", L"D:P(A;OICI;FA;;;SY)(A;OICI;FW;;;S-1-5-21-9-9-9-1005)",
         FolderRights::SiteGrant},
        {"an explicit grant beside an inherited one", L"D:AI(A;OICI;GW;;;S-1-5-21-9-9-9-1005)(A;OICIID;0x1301bf;;;AU)",
         FolderRights::SiteGrant},
        {"a deny entry gives nothing", L"D:(D;OICI;FA;;;WD)(A;OICI;FA;;;BA)", FolderRights::Fine},
        {"the creator's own entry", L"D:P(A;OICI;FA;;;BA)(A;OICIIO;FA;;;CO)", FolderRights::Fine},
        {"users may only read and list", L"D:P(A;OICI;FA;;;BA)(A;OICI;FR;;;BU)", FolderRights::Fine},
        {"a null DACL: everyone everything", L"D:NO_ACCESS_CONTROL", FolderRights::Reset},
        {"write rights in hex, inherited", L"D:(A;OICIID;0x2;;;BU)", FolderRights::Reset},
        {"delete child only, inherited", L"D:(A;OICIID;DC;;;AU)", FolderRights::Reset},
        {"change rights only, explicit", L"D:(A;;WD;;;IU)", FolderRights::SiteGrant},
        {"an empty DACL", L"D:P", FolderRights::Fine},
    };
    for (const Case& c : cases) {
        const auto dacl = daclFromSddl(c.sddl);
        // ASSERT rather than EXPECT, because the next line dereferences the optional. A text that
        // fails to parse ends the test here, with the case's label in the output.
        ASSERT_TRUE(dacl.has_value()) << c.what;
        EXPECT_EQ(folderRightsFor(*dacl, kRunning), c.rights) << c.what;
    }
}

// In order: no text, no D: part, an unclosed entry, five fields instead of six, an unknown right,
// an object entry, an unknown flag, a mask wider than 32 bits and an unknown DACL flag. Each must
// give no value at all. An empty DACL would be the wrong answer, since DecisionOnTheDacl rates
// that as Fine.
TEST(FolderRights, SddlThatCannotBeRead) {
    for (const wchar_t* sddl :
         {L"", L"O:BA", L"D:(A;OICI;FA;;;BA", L"D:(A;OICI;FA;;BA)", L"D:(A;OICI;ZZ;;;BA)", L"D:(OA;CI;FA;;;BA)",
          L"D:(A;XX;FA;;;BA)", L"D:(A;OICI;0x1FFFFFFFF;;;BA)", L"D:Q(A;;FA;;;BA)"})
        EXPECT_FALSE(daclFromSddl(sddl).has_value()) << sddl;
    // The DACL part stands between owner, group and S: parts, which must not spill into it. From
    // PAI the P sets isProtected, ID marks the entry inherited, and the alias AU comes back as a
    // full SID.
    const auto parsed = daclFromSddl(L"O:BAG:SYD:PAI(A;OICIID;0x1301bf;;;AU)S:AI");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_TRUE(parsed->isProtected);
    ASSERT_EQ(parsed->aces.size(), 1u);
    EXPECT_EQ(parsed->aces[0].sid, L"S-1-5-11");
    EXPECT_EQ(parsed->aces[0].mask, 0x1301bfu);
    EXPECT_TRUE(parsed->aces[0].inherited);
}

// Case and a closing backslash make no difference to the match. A system folder is protected
// itself but its subfolders are not, while the profiles folder also covers the level directly
// below it: C:\Users\admin is protected, C:\Users\admin\qlxdvr is not. Roots of drives and shares
// count as well.
TEST(FolderRights, FoldersNeverReset) {
    const std::vector<std::wstring> system{L"C:\\WINDOWS", L"C:\\Program Files", L"C:\\Program Files (x86)",
                                           L"C:\\ProgramData"};
    const wchar_t* profiles = L"C:\\Users";
    struct Case {
        const wchar_t* path;
        bool never;
    };
    const Case cases[] = {
        {L"C:\\", true},
        {L"d:", true},
        {L"C:\\windows\\", true},
        {L"c:\\program files", true},
        {L"C:\\ProgramData", true},
        {L"C:\\Users", true},
        {L"C:\\Users\\admin", true},
        {L"C:\\Users\\admin\\", true},
        {L"\\\\server\\share", true},
        {L"C:\\qlxdvr", false},
        {L"C:\\qlxdvr\\server", false},
        {L"C:\\Users\\admin\\qlxdvr", false},
        {L"C:\\Program Files\\qlxdvr", false},
        {L"C:\\Windows\\..x", false},
        {L"\\\\server\\share\\qlxdvr", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isNeverResetFolder(c.path, system, profiles), c.never) << c.path;
}

}  // namespace
}  // namespace qlx
