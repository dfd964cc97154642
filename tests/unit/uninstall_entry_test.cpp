// The component's entry in the list of installed programs, the copy of the setup program, and what an
// entry found on the machine does to the next run: through the one engine and the recording host.
#include <gtest/gtest.h>

#include <cwchar>

#include "cmdline/command_line.h"
#include "cmdline/unattended.h"
#include "installer/install_check.h"
#include "installer/install_verify.h"
#include "installer/uninstall_entry.h"
#include "installer/uninstall_plan.h"
#include "tests/support/recording_host.h"

namespace qlx {
namespace {

// Checks the uninstall entry as a pure function of component, size, date and version, as steps run
// against a recording host, and as input to the next run. The host keeps the written entries in a
// map from key to values, beside its manifest and its date, so a test installs, alters one of
// these and then runs or verifies a plan again. Order matters there: the install has to run before
// its entry can be read or damaged, and one component's manifest has to be copied before the next
// install replaces it.
const InstallEnvironment kEnvironment{
    1, L"C", L"E:\\Setup\\", L"C:\\P", L"C:\\D", ShortcutScope::CurrentUser, L"E:\\Setup\\QLX_DVR_SETUP.exe"};
// Verify names an entry by its full path, so the expected finding is this prefix with the
// component's key behind it.
const std::wstring kKeyPath = L"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// A version resource as a resource compiler lays it out: the fixed part, then a string table with
// `strings` (key, value pairs).
std::string versionResource(std::uint32_t ms, std::uint32_t ls,
                            const std::vector<std::pair<std::u16string, std::u16string>>& strings) {
    // Low byte first whatever the machine's own order: 0x04BD goes in as BD 04.
    const auto put16 = [](std::string& b, std::uint16_t v) {
        b.push_back(static_cast<char>(v & 0xFF));
        b.push_back(static_cast<char>(v >> 8));
    };
    // Pads relative to the start of the buffer it is given. That stays right for nested blocks
    // because each is appended at an offset that is itself a multiple of four.
    const auto pad = [](std::string& b) {
        while (b.size() % 4) b.push_back('\0');
    };
    // wLength, wValueLength, wType, key, padding, value, padding, children.
    const auto block = [&](const std::u16string& key, const std::string& value, std::uint16_t valueLength, bool text,
                           const std::string& children) {
        // Room for the three header words, filled in at the end when the size is known. For the
        // key CompanyName the header, 11 characters and the zero take 6 + 22 + 2 = 30 bytes, so
        // the value starts at 32.
        std::string b(6, '\0');
        for (char16_t c : key) put16(b, c);
        put16(b, 0);
        pad(b);
        b += value;
        pad(b);
        b += children;
        // The length counts header, padding and children, so it can be written only after they are
        // in. CompanyName with the value QLX gives 32 + 8 = 40. The field has 16 bits, which
        // limits a block to 65535 bytes.
        b[0] = static_cast<char>(b.size() & 0xFF);
        b[1] = static_cast<char>(b.size() >> 8);
        // The caller chooses the unit: characters with the closing zero for text, bytes for the
        // fixed part.
        b[2] = static_cast<char>(valueLength & 0xFF);
        b[3] = static_cast<char>(valueLength >> 8);
        b[4] = text ? 1 : 0;
        return b;
    };
    std::string entries;
    for (const auto& [key, value] : strings) {
        std::string v;
        for (char16_t c : value) put16(v, c);
        put16(v, 0);
        // QLX has a value length of 4, its three characters and the zero, although the value takes
        // 8 bytes.
        entries += block(key, v, static_cast<std::uint16_t>(value.size() + 1), true, {});
        pad(entries);
    }
    std::string fixed;
    const auto put32 = [&](std::uint32_t v) {
        put16(fixed, static_cast<std::uint16_t>(v & 0xFFFF));
        put16(fixed, static_cast<std::uint16_t>(v >> 16));
    };
    // The signature and structure version that open a VS_FIXEDFILEINFO. The two halves of the file
    // version follow, the more significant one first.
    put32(0xFEEF04BD);
    put32(0x00010000);
    put32(ms);
    put32(ls);
    // With the four numbers before them these make 13 of 4 bytes each, the 52 bytes given as the
    // value length of the outermost block.
    for (int i = 0; i < 9; ++i) put32(0);
    // Built from the inside out, since the length of each block includes the blocks within it.
    const std::string table = block(u"080404b0", {}, 0, true, entries);
    // Without strings the whole string part is left out, not written empty, which gives a resource
    // that has a version and no publisher.
    const std::string info = strings.empty() ? std::string() : block(u"StringFileInfo", {}, 0, true, table);
    return block(u"VS_VERSION_INFO", fixed, static_cast<std::uint16_t>(fixed.size()), false, info);
}

// The list is compared as a whole, so a missing, additional or reordered value fails as well as a
// wrong one. The directory with a space in it shows that the program's path is quoted in the
// command and the switches stand outside the quotes.
TEST(UninstallEntry, EveryValueForEachComponentAndLanguage) {
    struct Case {
        InstallType type;
        bool english;
        const wchar_t *key, *name, *icon, *uninstall;
    } const cases[] = {
        {InstallDvrSystem, true, L"QLX_DVR_SETUP.dvr", L"Digital Surveillance System",
         L"C:\\qlx dvr\\server\\qlxserver.exe", L"\"C:\\qlx dvr\\QLX_DVR_SETUP.exe\" /UNINSTALL /COMPONENT=dvr"},
        {InstallDvrSystem, false, L"QLX_DVR_SETUP.dvr", L"数字监控系统", L"C:\\qlx dvr\\server\\qlxserver.exe",
         L"\"C:\\qlx dvr\\QLX_DVR_SETUP.exe\" /UNINSTALL /COMPONENT=dvr"},
        {InstallCmsClient, true, L"QLX_DVR_SETUP.cms", L"Integrated network management clients",
         L"C:\\qlx dvr\\cms\\cms_qlx.exe", L"\"C:\\qlx dvr\\QLX_DVR_SETUP.exe\" /UNINSTALL /COMPONENT=cms"},
        {InstallPlayer, false, L"QLX_DVR_SETUP.player", L"播放器", L"C:\\qlx dvr\\PLAY\\qlx_play_36.exe",
         L"\"C:\\qlx dvr\\QLX_DVR_SETUP.exe\" /UNINSTALL /COMPONENT=player"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(uninstallEntryKey(c.type), c.key);
        // Four 16-bit parts, the most significant first: 0x0002, 0x0003, 0x0004 and 0x0005 become
        // the text 2.3.4.5.
        const ProgramVersion version{0x0002000300040005ULL, L"QLX"};
        // A trailing backslash of the directory is not the entry's.
        const RegistryValues values =
            uninstallEntryValues({c.type, c.english, L"C:\\qlx dvr\\", version, L"20270103", 1025});
        // Each helper leaves the member of the other kind empty or zero, so a number written as
        // text, or the reverse, does not compare equal.
        const auto text = [](const wchar_t* n, const std::wstring& v) { return RegistryValue{n, false, v, 0}; };
        const auto number = [](const wchar_t* n, std::uint32_t v) { return RegistryValue{n, true, {}, v}; };
        // The 1025 bytes passed in are one over a kilobyte and round up to 2. The quiet command is
        // the ordinary one with /S behind it.
        EXPECT_EQ(values, (RegistryValues{text(L"DisplayName", c.name), text(L"DisplayVersion", L"2.3.4.5"),
                                          text(L"Publisher", L"QLX"), text(L"InstallLocation", L"C:\\qlx dvr"),
                                          text(L"InstallDate", L"20270103"), number(L"EstimatedSize", 2),
                                          text(L"DisplayIcon", c.icon), text(L"UninstallString", c.uninstall),
                                          text(L"QuietUninstallString", std::wstring(c.uninstall) + L" /S"),
                                          number(L"NoModify", 1), number(L"NoRepair", 1)}));
    }
}

TEST(UninstallEntry, SizesDatesAndVersionResources) {
    // Kilobytes are rounded up, so a single byte counts as 1 and only zero bytes give 0. The last
    // pair is 10 TiB, or 10,737,418,240 KB, which does not fit in 32 bits: the result stays at the
    // largest value and does not wrap to a small one.
    for (const auto& [bytes, kb] : std::vector<std::pair<std::uint64_t, std::uint32_t>>{
             {0, 0}, {1, 1}, {1024, 1}, {1025, 2}, {10ULL << 40, 0xFFFFFFFFu}})
        EXPECT_EQ(estimatedSizeKb(bytes), kb) << bytes;
    // Month and day take two digits each, so 1 and 3 become 01 and 03 and the text keeps eight
    // characters.
    EXPECT_EQ(installDateText(2027, 1, 3), L"20270103");
    EXPECT_EQ(installDateText(1999, 12, 31), L"19991231");

    // CompanyName stands second, so the reader has to step over another string to reach it, and
    // its value has characters outside ASCII to show that the UTF-16 text is decoded.
    const auto read = programVersionOf(
        versionResource(0x00010000, 0x00000001, {{u"FileDescription", u"x"}, {u"CompanyName", u"QLX 公司"}}));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->version, 0x0001000000000001ULL);
    EXPECT_EQ(read->publisher, L"QLX 公司");
    // The version comes from the fixed part alone. Missing strings leave the publisher empty and
    // do not make the read fail.
    const auto bare = programVersionOf(versionResource(0x00030000, 0, {}));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->publisher, L"");
    // Bytes that are no resource: each 16-bit word reads 0x1111, a length of 4369 in a buffer of
    // 200. No version is returned, which is different from a version of zero.
    EXPECT_FALSE(programVersionOf(std::string(200, '\x11')));
    // A string whose length runs past its block names no publisher and reads nothing beyond.
    std::string cut = versionResource(0x00010000, 0, {{u"CompanyName", u"QLX"}});
    // The value is the last thing in the buffer, so the four bytes taken off are its X and its
    // closing zero.
    cut.resize(cut.size() - 4);
    // Only the outermost length is corrected. The blocks inside still claim four bytes more than
    // there are, so the outer block is accepted and the version read, while the string is not.
    cut[0] = static_cast<char>(cut.size() & 0xFF);
    cut[1] = static_cast<char>(cut.size() >> 8);
    const auto short_ = programVersionOf(cut);
    ASSERT_TRUE(short_);
    EXPECT_EQ(short_->publisher, L"");
}

// A planned but not yet performed install of the DVR component on a fresh host. A test has to run
// the plan itself before `value` can find an entry.
struct Installed {
    std::vector<InstallStep> plan = buildInstallPlan({InstallDvrSystem, L"C:\\qlxdvr", L"N"}, kEnvironment);
    RecordingInstallHost host;
    const std::wstring key = L"QLX_DVR_SETUP.dvr";
    Installed() {
        // Together 3100 bytes, a little over three kilobytes, which the entry shows as 4.
        FileFacts big, small;
        big.size = 3000;
        small.size = 100;
        host.sourceFiles = {{L".\\server", L"server\\qlxserver.exe", big}, {L".\\driver", L"driver\\a.sys", small}};
        // Only the copied setup program has a version at first. The main program gets one later in
        // the test that needs it, so both sources of the version can be told apart.
        host.versions[L"C:\\qlxdvr\\QLX_DVR_SETUP.exe"] = {0x0001000000000001ULL, L"QLX"};
    }
    // Gives numbers as decimal text so that both kinds compare with a string. A missing value
    // reads as "(none)", whereas a missing entry throws from `at` and fails the test.
    std::wstring value(const wchar_t* name) {
        const RegistryValue* v = findValue(host.entries.at(key), name);
        return !v ? L"(none)" : v->number ? std::to_wstring(v->value) : v->text;
    }
};

TEST(UninstallEntry, TheInstallCopiesTheSetupProgramAndWritesOneEntry) {
    Installed m;
    EXPECT_TRUE(runInstallSteps(m.plan, m.host).complete());
    const auto copied = std::find_if(m.host.calls.begin(), m.host.calls.end(),
                                     [](const auto& c) { return c.kind == StepKind::CopySetupProgram; });
    // The search returns the end when no such step was performed, and the next lines read through
    // the iterator, so the test has to stop here in that case.
    ASSERT_NE(copied, m.host.calls.end());
    EXPECT_EQ(copied->path, L"E:\\Setup\\QLX_DVR_SETUP.exe");
    EXPECT_EQ(copied->destination, L"C:\\qlxdvr\\QLX_DVR_SETUP.exe");
    ASSERT_EQ(m.host.entries.size(), 1u);
    // Without a version resource of the main program, the setup program's copy gives it.
    EXPECT_EQ(m.value(L"DisplayVersion"), L"1.0.0.1");
    EXPECT_EQ(m.value(L"Publisher"), L"QLX");
    EXPECT_EQ(m.value(L"EstimatedSize"), L"4") << "3,100 bytes copied";
    EXPECT_EQ(m.value(L"InstallDate"), L"20270103");
    EXPECT_EQ(m.value(L"InstallLocation"), L"C:\\qlxdvr");

    // The next install: the main program's own version, the same key, updated.
    m.host.versions[L"C:\\qlxdvr\\server\\qlxserver.exe"] = {0x0005000600000000ULL, L"QLX Video"};
    // A different day, so that an install date left over from the first run would show.
    m.host.today = L"20270201";
    EXPECT_TRUE(runInstallSteps(m.plan, m.host).complete());
    ASSERT_EQ(m.host.entries.size(), 1u);
    // 0x0005000600000000 splits into 5, 6, 0 and 0. The main program's version now wins although
    // the setup copy still has its own.
    EXPECT_EQ(m.value(L"DisplayVersion"), L"5.6.0.0");
    EXPECT_EQ(m.value(L"Publisher"), L"QLX Video");
    EXPECT_EQ(m.value(L"InstallDate"), L"20270201");
}

// Each case does one kind of damage to a verified install. Verify has to report exactly one step
// with one finding, and repair has to bring the plan back to fully verified.
TEST(UninstallEntry, VerifyFindsTheEntryAndRepairWritesItAgain) {
    struct Case {
        const char* damage;
        // Gets the entry's values and the map that holds them, since deleting the entry can only
        // be done on the map.
        void (*apply)(RegistryValues&, std::map<std::wstring, RegistryValues>&);
        std::wstring finding;
    } const cases[] = {
        {"deleted", [](RegistryValues&, std::map<std::wstring, RegistryValues>& all) { all.clear(); }, L"entry"},
        {"moved",
         [](RegistryValues& v, std::map<std::wstring, RegistryValues>&) {
             // `findValue` returns a pointer to const. The values belong to the host's own map,
             // which is not const, so writing through the cast is allowed.
             const_cast<RegistryValue*>(findValue(v, L"InstallLocation"))->text = L"D:\\elsewhere";
         },
         L"InstallLocation"},
        {"no quiet uninstall",
         [](RegistryValues& v, std::map<std::wstring, RegistryValues>&) {
             std::erase_if(v, [](const RegistryValue& r) { return r.name == L"QuietUninstallString"; });
         },
         L"QuietUninstallString"},
        {"modify offered",
         [](RegistryValues& v, std::map<std::wstring, RegistryValues>&) {
             const_cast<RegistryValue*>(findValue(v, L"NoModify"))->value = 0;
         },
         L"NoModify"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        Installed m;
        runInstallSteps(m.plan, m.host);
        // The undamaged install has to verify first, otherwise the finding below could come from
        // something other than the damage.
        ASSERT_TRUE(verifyInstall(m.plan, m.host).asPlanned());
        // Both arguments refer into the same map. After `clear` the first reference is dangling,
        // so the deleting case must not touch it.
        c.apply(m.host.entries[m.key], m.host.entries);
        // Looking the key up with [] puts an empty entry back after the deletion. Clearing again
        // makes it truly absent, which is what the finding "entry" stands for. The other cases
        // leave values in place and are not affected.
        if (m.host.entries[m.key].empty()) m.host.entries.clear();
        const VerifyReport found = verifyInstall(m.plan, m.host);
        ASSERT_EQ(found.notOkCount(), 1u);
        for (const StepVerdict& v : found.steps) {
            if (v.outcome == VerifyOutcome::Ok) continue;
            EXPECT_EQ(v.step->kind, StepKind::WriteUninstallEntry);
            ASSERT_EQ(v.findings.size(), 1u);
            EXPECT_EQ(v.findings[0].item, kKeyPath + m.key);
            EXPECT_EQ(v.findings[0].field, c.finding);
        }
        // The one host is passed for both roles, so the check after the repair sees what the
        // repair has just written.
        const RepairReport repaired = repairInstall(m.plan, m.host, m.host);
        EXPECT_TRUE(repaired.after.asPlanned());
        EXPECT_EQ(m.value(L"EstimatedSize"), L"4") << "a repair that copied nothing sizes what the manifest lists";
    }
}

// Each value changed in turn: those of the plan are found, the date, size, version and publisher need only be there.
TEST(UninstallEntry, VerifyComparesEachPlannedValueOnly) {
    const struct {
        const wchar_t* name;
        bool planned;
    } cases[] = {{L"DisplayName", true},     {L"DisplayVersion", false}, {L"Publisher", false},
                 {L"InstallLocation", true}, {L"InstallDate", false},    {L"EstimatedSize", false},
                 {L"DisplayIcon", true},     {L"UninstallString", true}, {L"QuietUninstallString", true},
                 {L"NoModify", true},        {L"NoRepair", true}};
    for (const auto& c : cases) {
        // Narrows character by character, which is enough because the value names are plain ASCII.
        SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + std::wcslen(c.name)));
        Installed m;
        runInstallSteps(m.plan, m.host);
        RegistryValues& values = m.host.entries[m.key];
        // Ties the table to the entry: a value added to the entry without a row here fails, so
        // nobody can forget to decide whether it is planned.
        ASSERT_EQ(values.size(), std::size(cases));
        RegistryValue* value = const_cast<RegistryValue*>(findValue(values, c.name));
        ASSERT_TRUE(value);
        // Text and number are both changed, so the row need not say which kind the value is.
        value->text += L"x";
        value->value += 7;
        EXPECT_EQ(entryValueIsPlanned(c.name), c.planned);
        const VerifyReport found = verifyInstall(m.plan, m.host);
        // The same answer has to come from the rule itself and from verify: one failing step for a
        // planned value, none for the others.
        ASSERT_EQ(found.notOkCount(), c.planned ? 1u : 0u);
        for (const StepVerdict& v : found.steps) {
            if (v.outcome == VerifyOutcome::Ok) continue;
            ASSERT_EQ(v.findings.size(), 1u);
            EXPECT_EQ(v.findings[0].field, c.name);
        }
    }
}

TEST(UninstallEntry, TheUninstallTakesTheEntryOutAndOnlyItsOwn) {
    Installed m;
    runInstallSteps(m.plan, m.host);
    ASSERT_TRUE(m.host.manifest);
    // A copy, because the install of the second component replaces the manifest the host holds.
    const InstallManifest dvr = *m.host.manifest;
    const auto cms = buildInstallPlan({InstallCmsClient, L"C:\\qlxdvr", L"N"}, kEnvironment);
    runInstallSteps(cms, m.host);
    ASSERT_EQ(m.host.entries.size(), 2u);
    ASSERT_TRUE(m.host.manifest);
    // The host's manifest is now that of the CMS client, the one being removed. The DVR's is
    // passed as a component that stays.
    const auto removal = buildUninstallPlan(*m.host.manifest, {dvr}, UninstallEnvironment{L"C"});
    EXPECT_TRUE(runInstallSteps(removal, m.host).complete());
    EXPECT_EQ(m.host.entries.count(L"QLX_DVR_SETUP.cms"), 0u) << "the uninstalled component's entry goes";
    EXPECT_EQ(m.host.entries.count(m.key), 1u) << "the other component's stays";
    // Verifies the removal plan afresh at each call, so it sees changes made to the host in
    // between. The Missing at the end means that the plan has no such step and fails both
    // expectations.
    const auto entryVerdict = [&] {
        for (const StepVerdict& v : verifyInstall(removal, m.host).steps)
            if (v.step->kind == StepKind::RemoveUninstallEntry) return v.outcome;
        return VerifyOutcome::Missing;
    };
    EXPECT_EQ(entryVerdict(), VerifyOutcome::Ok);
    // An entry with no values still counts as present, so the key itself has to be gone.
    m.host.entries[L"QLX_DVR_SETUP.cms"] = {};
    EXPECT_EQ(entryVerdict(), VerifyOutcome::Differs) << "an entry still there is found";
}

// Answers which directory a path leads to from a table.
struct IdentityProbe final : DistributionProbe {
    // A path not in the table has no identity, which is how a case describes a directory that does
    // not exist yet.
    std::map<std::wstring, FileIdentity> identities;
    // Drops the drive, so D:\dvr gives \dvr. The folder must have at least two characters, or
    // `substr` throws.
    std::wstring deepestEntry(const std::wstring& folder) override { return folder.substr(2); }
    std::optional<FileIdentity> identity(const std::wstring& path) override {
        const auto found = identities.find(path);
        return found == identities.end() ? std::nullopt : std::optional<FileIdentity>(found->second);
    }
};

// Two separate reasons to refuse. The installed directory is compared as text, ignoring letter
// case and a trailing backslash, while the distribution folder is compared by file identity, since
// it may be given by another path.
TEST(UninstallEntry, RefusedInAnotherFolderOrFromTheInstallDirectoryItself) {
    struct Case {
        const char* what;
        std::wstring installedDir;
        std::wstring asked;
        // Volume first, then the index on it. Both have to match for two paths to be the same
        // folder.
        std::optional<FileIdentity> source, target;
        const wchar_t* refusal;  // the beginning of the English text; null: allowed
    } const cases[] = {
        {"not installed", L"", L"D:\\dvr", std::nullopt, std::nullopt, nullptr},
        {"installed there", L"C:\\qlxdvr", L"c:\\QLXDVR\\", std::nullopt, std::nullopt, nullptr},
        {"installed elsewhere", L"C:\\qlxdvr", L"D:\\dvr", std::nullopt, std::nullopt,
         L"Digital Surveillance System is installed already in C:\\qlxdvr: uninstall it first (/UNINSTALL "
         L"/COMPONENT=dvr)"},
        {"started in the install directory", L"", L"D:\\dvr", FileIdentity{7, 42}, FileIdentity{7, 42},
         L"The distribution folder (the current directory, or /SOURCE=) is the install directory itself"},
        // The same index on another volume, or another folder of the volume, is another folder.
        {"another volume", L"", L"D:\\dvr", FileIdentity{7, 42}, FileIdentity{8, 42}, nullptr},
        {"another folder", L"", L"D:\\dvr", FileIdentity{7, 42}, FileIdentity{7, 43}, nullptr},
        {"install directory not made yet", L"", L"D:\\dvr", FileIdentity{7, 42}, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallEnvironment environment = kEnvironment;
        environment.installedDir = c.installedDir;
        const InstallRequest request{InstallDvrSystem, c.asked, L"N"};
        IdentityProbe probe;
        // The distribution folder is asked for under the current directory's name, so its identity
        // has to be stored under that path.
        if (c.source) probe.identities[L"."] = *c.source;
        if (c.target) probe.identities[c.asked] = *c.target;
        const auto refusal = refusalOf(request, environment, buildInstallPlan(request, environment), probe);
        if (!c.refusal) {
            // The length is printed in place of the wide text.
            EXPECT_FALSE(refusal) << (refusal ? refusal->size() : 0);
            continue;
        }
        ASSERT_TRUE(refusal);
        EXPECT_TRUE(refusal->starts_with(c.refusal)) << refusal->size();
        // The same refusal in the other language. Only that the text exists and differs is
        // checked, so its wording can change freely.
        environment.englishUi = 0;
        const auto chinese = refusalOf(request, environment, buildInstallPlan(request, environment), probe);
        ASSERT_TRUE(chinese);
        EXPECT_NE(*chinese, *refusal);
    }
}

// An argument takes precedence over what is installed, each on its own: /NAME=Other changes the
// name and keeps the installed directory, while /DIR is used as typed, in its own letter case, and
// the name is still the installed one.
TEST(UninstallEntry, ModesWithoutDirAndNameTakeThemFromTheInstalledComponent) {
    InstallEnvironment environment = kEnvironment;
    environment.installedDir = L"D:\\Site DVR";
    environment.installedName = L"Site";
    struct Case {
        std::vector<std::wstring> arguments;
        const wchar_t *dir, *name;
    } const cases[] = {
        {{L"/VERIFY", L"/COMPONENT=dvr"}, L"D:\\Site DVR", L"Site"},
        {{L"/REPAIR", L"/COMPONENT=dvr", L"/NAME=Other"}, L"D:\\Site DVR", L"Other"},
        {{L"/S", L"/COMPONENT=dvr", L"/DIR=D:\\site dvr"}, L"D:\\site dvr", L"Site"},
    };
    for (const Case& c : cases) {
        const InstallRequest request = unattendedRequest(parseCommandLine(c.arguments), environment);
        EXPECT_EQ(request.installDir, c.dir);
        EXPECT_EQ(request.shortcutName, c.name);
    }
    // Installed by a setup whose manifest gave no name: the default one.
    environment.installedName.clear();
    EXPECT_EQ(unattendedRequest(parseCommandLine({L"/VERIFY", L"/COMPONENT=dvr"}), environment).shortcutName,
              L"Digital Surveillance System");
    // With nothing installed the directory falls back to the default too.
    environment.installedDir.clear();
    EXPECT_EQ(unattendedRequest(parseCommandLine({L"/VERIFY", L"/COMPONENT=dvr"}), environment).installDir,
              L"C:\\qlxdvr");
}

}  // namespace
}  // namespace qlx
