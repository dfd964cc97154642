// What an install, a verify and a repair do with the files of a component folder that the machine has
// changed, through the one engine: the recording host holds the distribution's and the machine's files.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "cmdline/plan_listing.h"
#include "installer/install_verify.h"
#include "tests/support/recording_host.h"

namespace qlx {
namespace {

const InstallEnvironment kEnvironment{1, L"C", L"E:\\Setup\\", L"C:\\P", L"C:\\D"};
const std::wstring kIni = L"server\\data\\qlx.ini", kExe = L"server\\qlxserver.exe", kDll = L"server\\codec.dll";

FileFacts facts(std::uint8_t fill, bool program = false, std::optional<FileVersion> version = std::nullopt) {
    FileFacts f;
    f.size = 100 + fill;
    f.sha256.fill(fill);
    f.program = program;
    f.version = version;
    f.creation = 1000;
    f.lastWrite = 500;  // a copy keeps the distribution's time, which is older than the copy
    return f;
}

constexpr FileVersion kV1 = 0x0001000000000000ULL, kV2 = 0x0002000000000000ULL;

struct Machine {
    std::vector<InstallStep> plan = buildInstallPlan({InstallDvrSystem, L"C:\\qlxdvr", L"N"}, kEnvironment);
    RecordingInstallHost host;
    Machine() {
        host.sourceFiles = {{L".\\server", kIni, facts(1)},
                            {L".\\server", kExe, facts(2, true)},
                            {L".\\server", kDll, facts(3, true, kV1)}};
        runInstallSteps(plan, host);
    }
    FileFacts& onMachine(const std::wstring& relative) { return host.machineFiles.at(L"C:\\qlxdvr\\" + relative); }
    const ManifestFile& listed(const std::wstring& relative) {
        for (const ManifestFile& f : host.manifest->files)
            if (f.path == relative) return f;
        throw std::runtime_error("not in the manifest");
    }
    // The findings of the server copy, as findingLine gives them.
    std::vector<std::wstring> serverFindings(const VerifyReport& report) {
        std::vector<std::wstring> lines;
        for (const StepVerdict& v : report.steps)
            if (v.step->kind == StepKind::CopyFolder && v.step->path == L".\\server")
                for (const VerifyFinding& f : v.findings) lines.push_back(findingLine(f));
        return lines;
    }
};

TEST(SiteFiles, TheInstallListsEveryFileItBroughtInItsManifest) {
    Machine m;
    ASSERT_TRUE(m.host.manifest);
    EXPECT_EQ(m.host.manifest->directory, L"C:\\qlxdvr");
    EXPECT_EQ(m.host.manifest->shortcutName, L"N");
    EXPECT_EQ(m.host.manifest->files.size(), 3u);
    EXPECT_EQ(m.listed(kIni).sha256, facts(1).sha256);
    EXPECT_TRUE(m.listed(kExe).program);
    EXPECT_EQ(m.listed(kDll).version, kV1);
    EXPECT_EQ(m.host.manifest->shortcuts.size(),
              static_cast<std::size_t>(std::count_if(m.plan.begin(), m.plan.end(), [](const InstallStep& s) {
                  return s.kind == StepKind::WriteShortcut;
              })));
    EXPECT_FALSE(m.host.manifest->records.empty());
    EXPECT_TRUE(verifyInstall(m.plan, m.host).asPlanned());
}

TEST(SiteFiles, ChangedDataAndNewerProgramsAreKeptAChangedProgramIsPutBack) {
    Machine m;
    m.onMachine(kIni) = facts(9);  // camera settings edited on the machine
    m.onMachine(kIni).lastWrite = 2000;
    m.onMachine(kExe) = facts(8, true);       // a corrupted program
    m.onMachine(kDll) = facts(7, true, kV2);  // a newer codec put there by the site

    const VerifyReport found = verifyInstall(m.plan, m.host);
    EXPECT_EQ(found.notOkCount(), 1u) << "only the changed program counts";
    EXPECT_EQ(
        m.serverFindings(found),
        (std::vector<std::wstring>{
            L"C:\\qlxdvr\\server\\data\\qlx.ini: kept, changed on this machine since its install (counts as planned)",
            L"C:\\qlxdvr\\server\\qlxserver.exe: content 0x00 at byte 0, planned 0x00",
            L"C:\\qlxdvr\\server\\codec.dll: kept, 2.0.0.0, distribution 1.0.0.0 (counts as planned)"}));

    const RepairReport repair = repairInstall(m.plan, m.host, m.host);
    EXPECT_TRUE(repair.after.asPlanned());
    EXPECT_EQ(m.onMachine(kIni), [] {
        FileFacts f = facts(9);
        f.lastWrite = 2000;
        return f;
    }()) << "the site's configuration stays";
    EXPECT_EQ(m.onMachine(kExe), facts(2, true)) << "the program is put back";
    EXPECT_EQ(m.onMachine(kDll).version, kV2) << "the newer version stays";
    EXPECT_EQ(m.listed(kIni).sha256, facts(1).sha256) << "a kept file keeps the hash the install first wrote";
    std::vector<std::wstring> notes;
    for (const StepResult& r : repair.repair.steps) notes.insert(notes.end(), r.notes.begin(), r.notes.end());
    EXPECT_NE(std::find(notes.begin(), notes.end(), L"kept " + kIni + L" (changed on this machine since its install)"),
              notes.end());

    // A reinstall keeps them as well.
    runInstallSteps(m.plan, m.host);
    EXPECT_EQ(m.onMachine(kIni).sha256, facts(9).sha256);
    EXPECT_EQ(m.onMachine(kDll).version, kV2);
}

TEST(SiteFiles, AFolderTheSiteLetsOthersWriteIsListedAsItsRights) {
    Machine m;
    m.host.grantedFolders = {L"C:\\qlxdvr\\server"};
    const VerifyReport found = verifyInstall(m.plan, m.host);
    EXPECT_TRUE(found.asPlanned()) << "the site's choice: outside the exit code";
    EXPECT_EQ(m.serverFindings(found),
              std::vector<std::wstring>{
                  L"C:\\qlxdvr\\server: rights, an explicit grant lets other accounts write here (the site's, kept)"});
}

TEST(SiteFiles, ANewerDistributionReplacesDataTheSiteLeftAlone) {
    Machine m;
    m.host.sourceFiles[0].facts = facts(4);  // the new distribution's sample configuration
    const VerifyReport found = verifyInstall(m.plan, m.host);
    EXPECT_EQ(found.notOkCount(), 1u);
    repairInstall(m.plan, m.host, m.host);
    EXPECT_EQ(m.onMachine(kIni), facts(4));
    EXPECT_EQ(m.listed(kIni).sha256, facts(4).sha256);
}

TEST(SiteFiles, WithoutAManifestDataWrittenAfterItsCreationIsTheSites) {
    Machine m;
    m.host.manifest.reset();  // an install by an older setup
    m.onMachine(kIni) = facts(9);
    m.onMachine(kIni).lastWrite = 2000;
    FileFacts untouched = facts(5);  // other bytes, but never written since it was made
    m.host.sourceFiles.push_back({L".\\server", L"server\\data\\other.ini", facts(6)});
    m.host.machineFiles[L"C:\\qlxdvr\\server\\data\\other.ini"] = untouched;
    const RepairReport repair = repairInstall(m.plan, m.host, m.host);
    EXPECT_TRUE(repair.after.asPlanned());
    EXPECT_EQ(m.onMachine(kIni).sha256, facts(9).sha256);
    EXPECT_EQ(m.onMachine(L"server\\data\\other.ini"), facts(6));
    ASSERT_TRUE(m.host.manifest) << "the repair writes the manifest the older install lacked";
    EXPECT_EQ(m.host.manifest->files.size(), 4u) << "listing every file, the ones left alone too";
}

TEST(SiteFiles, AfterARightsResetNoProgramIsKeptAndNoManifestTrusted) {
    Machine m;
    m.onMachine(kDll) = facts(7, true, kV2);  // "newer", but a user could have put it there
    m.onMachine(kIni) = facts(1);
    m.onMachine(kIni).lastWrite = 2000;  // the manifest's bytes: unchanged, by a manifest not trusted now
    m.host.resetsRights = true;
    runInstallSteps(m.plan, m.host);
    EXPECT_EQ(m.onMachine(kDll), facts(3, true, kV1));
    EXPECT_EQ(m.onMachine(kIni).lastWrite, 2000u) << "data written after its creation stays the site's";
}

TEST(SiteFiles, WithoutTheDistributionTheVerifyReadsTheManifest) {
    Machine m;
    m.host.missingSources = {L".\\server", L".\\driver", L".\\document_english"};
    const VerifyReport clean = verifyInstall(m.plan, m.host);
    EXPECT_TRUE(clean.againstManifest);
    EXPECT_TRUE(clean.asPlanned());

    m.onMachine(kIni) = facts(9);
    m.onMachine(kExe) = facts(8, true);
    m.host.machineFiles.erase(L"C:\\qlxdvr\\" + kDll);
    const VerifyReport found = verifyInstall(m.plan, m.host);
    EXPECT_EQ(
        m.serverFindings(found),
        (std::vector<std::wstring>{
            L"C:\\qlxdvr\\server: checked against the install manifest, the distribution is not at hand",
            L"C:\\qlxdvr\\server\\data\\qlx.ini: kept, changed on this machine since its install (counts as planned)",
            L"C:\\qlxdvr\\server\\qlxserver.exe: sha256 " + sha256Hex(facts(8).sha256) + L", planned " +
                sha256Hex(facts(2).sha256),
            L"file missing: C:\\qlxdvr\\server\\codec.dll"}));

    // Without a manifest either, there is nothing to judge by.
    m.host.manifest.reset();
    const VerifyReport blind = verifyInstall(m.plan, m.host);
    EXPECT_FALSE(blind.againstManifest);
    EXPECT_FALSE(blind.asPlanned());
}

}  // namespace
}  // namespace qlx
