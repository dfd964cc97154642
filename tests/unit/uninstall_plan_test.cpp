// The removal built from a component's install manifest: what goes, what stays, what waits for the last one.
#include <gtest/gtest.h>

#include <algorithm>

#include "installer/install_runner.h"
#include "installer/uninstall_plan.h"
#include "tests/support/recording_host.h"

namespace qlx {
namespace {

const InstallEnvironment kEnvironment{1, L"C", L"D:\\Setup\\", L"C:\\P", L"C:\\D"};
const UninstallEnvironment kRemoval{L"C"};

// The manifest a real install plan leaves, with the files its copy brought and the folders it made.
InstallManifest installed(InstallType type, const std::wstring& source, std::vector<std::wstring> files,
                          std::vector<std::wstring> madeFolders) {
    RecordingInstallHost host;
    for (const std::wstring& f : files) host.sourceFiles.push_back({source, f, FileFacts{}});
    runInstallSteps(buildInstallPlan({type, L"C:\\qlxdvr", L"N"}, kEnvironment), host);
    InstallManifest m = *host.manifest;
    m.madeFolders = std::move(madeFolders);
    return m;
}

InstallManifest cms() {
    return installed(InstallCmsClient, L".\\cms", {L"cms\\client.exe", L"cms\\data\\site.ini"}, {L"cms", L"cms\\data"});
}
InstallManifest player() { return installed(InstallPlayer, L".\\PLAY", {L"PLAY\\play.exe"}, {L"PLAY"}); }

struct Planned {
    std::vector<std::wstring> files, folders, links, records;
    bool manifest = false;
};

Planned plannedOf(const std::vector<InstallStep>& plan) {
    Planned p;
    for (const InstallStep& s : plan) {
        switch (s.kind) {
            case StepKind::RemoveFile:
                p.files.push_back(s.path);
                break;
            case StepKind::RemoveFolder:
                p.folders.push_back(s.path);
                break;
            case StepKind::RemoveLink:
                p.links.push_back(s.shortcut.linkPath());
                break;
            case StepKind::DropRecords:
                p.records.insert(p.records.end(), s.records.begin(), s.records.end());
                break;
            case StepKind::RemoveManifest:
                p.manifest = s.path == L"C:\\qlxdvr\\qlx-cms.manifest";
                break;
            default:
                break;
        }
    }
    return p;
}

ManifestFile file(std::wstring path) {
    ManifestFile f;
    f.path = std::move(path);
    return f;
}

bool has(const std::vector<std::wstring>& list, const std::wstring& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

const std::wstring kMenu = L"C:\\P\\qlx";
const std::wstring kUninstallLink = L"C:\\P\\qlx\\uninstall.lnk";

// What goes with the component whether or not another stays, and what only the last one takes.
TEST(UninstallPlan, OwnItemsAlwaysSharedOnesWithTheLastComponentOnly) {
    struct Case {
        const char* name;
        std::vector<InstallManifest> others;
        bool last;
    };
    for (const Case& c : {Case{"alone", {}, true}, Case{"beside the player", {player()}, false}}) {
        SCOPED_TRACE(c.name);
        const Planned p = plannedOf(buildUninstallPlan(cms(), c.others, kRemoval));
        for (const wchar_t* own : {L"C:\\qlxdvr\\cms\\client.exe", L"C:\\qlxdvr\\cms\\data\\site.ini"})
            EXPECT_TRUE(has(p.files, own)) << "its files";
        EXPECT_TRUE(has(p.links, L"C:\\P\\qlx\\N.lnk"));
        EXPECT_TRUE(has(p.links, L"C:\\D\\N.lnk"));
        EXPECT_TRUE(has(p.records, L"C:\\qlxdvr\\CMS\\"));
        EXPECT_TRUE(has(p.records, L"C:\\D\\N.lnk"));
        EXPECT_TRUE(p.manifest);
        EXPECT_FALSE(has(p.files, L"C:\\qlxdvr\\PLAY\\play.exe")) << "another's file";
        EXPECT_FALSE(has(p.folders, L"C:\\qlxdvr\\PLAY"));
        // Shared: the uninstall shortcut, the Start-menu folder and its record, the setup copy, the
        // drive-root uninstaller, the install directory.
        EXPECT_EQ(has(p.links, kUninstallLink), c.last);
        EXPECT_EQ(has(p.folders, kMenu), c.last);
        EXPECT_EQ(has(p.records, kMenu), c.last);
        EXPECT_EQ(has(p.files, L"C:\\qlxdvr\\QLX_DVR_SETUP.exe"), c.last);
        EXPECT_EQ(has(p.files, L"C:\\uninstall.exe"), c.last);
        EXPECT_EQ(has(p.folders, L"C:\\qlxdvr"), c.last);
        EXPECT_FALSE(has(p.folders, L"C:\\D")) << "the desktop is nobody's to remove";
    }
}

// A data file the site changed is the site's: its removal judges the bytes against the manifest's; a
// program, by its header, its name or its version resource, goes whatever its bytes.
TEST(UninstallPlan, DataFilesGoOnlyWithTheirInstalledBytes) {
    InstallManifest m = cms();
    ManifestFile data = file(L"cms\\data\\site.ini"), header = file(L"cms\\data\\codec.bin"),
                 versioned = file(L"cms\\data\\help.chm");
    data.size = 21;
    data.sha256[0] = 0xab;
    header.program = true;
    versioned.version = 0x0001000200030004ull;
    m.files = {file(L"cms\\client.exe"), file(L"cms\\data\\plugin.DLL"), data, header, versioned};
    const auto plan = buildUninstallPlan(m, {}, kRemoval);
    const auto stepOf = [&](const std::wstring& path) {
        return std::find_if(plan.begin(), plan.end(),
                            [&](const InstallStep& s) { return s.kind == StepKind::RemoveFile && s.path == path; });
    };
    const auto site = stepOf(L"C:\\qlxdvr\\cms\\data\\site.ini");
    ASSERT_NE(site, plan.end());
    ASSERT_TRUE(site->unlessChanged);
    EXPECT_EQ(*site->unlessChanged, (ListedBytes{21, data.sha256}));
    for (const wchar_t* program :
         {L"C:\\qlxdvr\\cms\\client.exe", L"C:\\qlxdvr\\cms\\data\\plugin.DLL", L"C:\\qlxdvr\\cms\\data\\codec.bin",
          L"C:\\qlxdvr\\cms\\data\\help.chm", L"C:\\qlxdvr\\QLX_DVR_SETUP.exe", L"C:\\uninstall.exe"}) {
        SCOPED_TRACE(program);
        ASSERT_NE(stepOf(program), plan.end());
        EXPECT_FALSE(stepOf(program)->unlessChanged);
    }

    // The runner hands the bytes to the removal; a file kept as the site's is no failed step.
    RecordingInstallHost host;
    host.changedBySite = {site->path};
    const InstallReport report = runInstallSteps(plan, host);
    EXPECT_TRUE(report.complete());
    ASSERT_EQ(host.judgedBytes.size(), 1u);
    EXPECT_EQ(host.judgedBytes[0].first, site->path);
    EXPECT_EQ(host.judgedBytes[0].second, *site->unlessChanged);
}

TEST(UninstallPlan, FoldersDeepestFirstAndTheManifestBeforeTheDirectory) {
    const auto plan = buildUninstallPlan(cms(), {}, kRemoval);
    const auto at = [&](StepKind kind, const std::wstring& path) {
        return std::find_if(plan.begin(), plan.end(),
                            [&](const InstallStep& s) { return s.kind == kind && s.path == path; }) -
               plan.begin();
    };
    EXPECT_LT(at(StepKind::RemoveFile, L"C:\\qlxdvr\\cms\\data\\site.ini"),
              at(StepKind::RemoveFolder, L"C:\\qlxdvr\\cms\\data"));
    EXPECT_LT(at(StepKind::RemoveFolder, L"C:\\qlxdvr\\cms\\data"), at(StepKind::RemoveFolder, L"C:\\qlxdvr\\cms"));
    EXPECT_LT(at(StepKind::RemoveManifest, L"C:\\qlxdvr\\qlx-cms.manifest"), at(StepKind::RemoveFolder, L"C:\\qlxdvr"));
    // Every removal is held from a folder it lies in: the install directory or the plan's own folders.
    for (const InstallStep& s : plan) {
        if (s.kind != StepKind::RemoveFile && s.kind != StepKind::RemoveFolder && s.kind != StepKind::RemoveManifest)
            continue;
        SCOPED_TRACE(s.path);
        EXPECT_TRUE(s.path.starts_with(s.destination)) << "base " << s.destination.size();
        EXPECT_TRUE(s.destination == L"C:\\qlxdvr" || s.destination == kMenu || s.destination == L"C:\\");
    }
}

// More folders than a sort places one by one, many of one depth: deepest first, those of one depth in the
// manifest's order (a sort of the paths left the order of one depth to the sort's own choice above 16).
TEST(UninstallPlan, ManyFoldersDeepestFirstThoseOfOneDepthInTheManifestsOrder) {
    InstallManifest m = cms();
    m.madeFolders.clear();
    for (int i = 0; i < 40; ++i) {
        std::wstring folder = L"f" + std::to_wstring(i * 7 % 40);
        for (int level = 0; level < i % 4; ++level) folder += L"\\s" + std::to_wstring(level);
        m.madeFolders.push_back(folder);
    }
    std::vector<std::wstring> expected;
    for (const std::wstring& f : m.madeFolders) expected.push_back(L"C:\\qlxdvr\\" + f);
    const auto depth = [](const std::wstring& p) { return std::count(p.begin(), p.end(), L'\\'); };
    std::stable_sort(expected.begin(), expected.end(),
                     [&](const std::wstring& a, const std::wstring& b) { return depth(a) > depth(b); });
    std::vector<std::wstring> folders = plannedOf(buildUninstallPlan(m, {}, kRemoval)).folders;
    ASSERT_GT(folders.size(), expected.size());  // the menu's folder and the install directory follow
    folders.resize(expected.size());
    EXPECT_EQ(folders, expected);
}

// What another component's manifest names stays: a shared folder holding its files, a shared record, a
// link in a folder that is not the manifest's own is never planned.
TEST(UninstallPlan, WhatAnotherNamesOrNoOwnFolderHoldsStays) {
    InstallManifest mine = cms();
    mine.madeFolders.push_back(L"shared");
    mine.files.push_back(file(L"shared\\common.dll"));
    mine.records.push_back(L"C:\\qlxdvr\\shared\\");
    mine.shortcuts.push_back({L"C:\\Windows\\evil.lnk", L"C:\\qlxdvr\\cms\\client.exe"});
    InstallManifest other = player();
    other.files.push_back(file(L"shared\\player.dll"));
    other.files.push_back(file(L"shared\\common.dll"));
    other.records.push_back(L"C:\\qlxdvr\\shared\\");
    const Planned p = plannedOf(buildUninstallPlan(mine, {other}, kRemoval));
    EXPECT_FALSE(has(p.folders, L"C:\\qlxdvr\\shared")) << "the other's file lies in it";
    EXPECT_FALSE(has(p.files, L"C:\\qlxdvr\\shared\\common.dll")) << "the other lists it too";
    EXPECT_FALSE(has(p.records, L"C:\\qlxdvr\\shared\\"));
    EXPECT_FALSE(has(p.links, L"C:\\Windows\\evil.lnk"));
    EXPECT_TRUE(has(p.files, L"C:\\qlxdvr\\cms\\client.exe"));
}

// Each link once, in the manifest's order, between the shortcut plan's brackets at the plan's start; no
// brackets when no link goes.
TEST(UninstallPlan, EachLinkOnceBetweenBracketsOnlyWhenOneGoes) {
    const ManifestShortcut a{L"C:\\P\\qlx\\N.lnk", L"C:\\qlxdvr\\cms\\client.exe"};
    const ManifestShortcut b{L"C:\\qlxdvr\\b.lnk", L"C:\\qlxdvr\\cms\\client.exe"};
    const ManifestShortcut aToAnother{a.link, L"C:\\qlxdvr\\cms\\other.exe"};
    const ManifestShortcut outside{L"C:\\Windows\\evil.lnk", L"C:\\qlxdvr\\cms\\client.exe"};
    const auto text = [](const ManifestShortcut& s) { return s.link + L" -> " + s.target; };
    const struct {
        const char* name;
        std::vector<ManifestShortcut> shortcuts;
        std::vector<std::wstring> expected;
    } cases[] = {
        {"none", {}, {}},
        {"only one outside its folders", {outside}, {}},
        {"one twice", {a, a}, {L"begin", text(a), L"end"}},
        {"one twice around another and one outside", {a, outside, b, a}, {L"begin", text(a), text(b), L"end"}},
        {"one link to two targets", {a, aToAnother}, {L"begin", text(a), text(aToAnother), L"end"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstallManifest m = cms();
        m.shortcuts = c.shortcuts;
        const std::vector<InstallStep> plan = buildUninstallPlan(m, {}, kRemoval);
        std::vector<std::wstring> links;
        for (const InstallStep& s : plan) {
            if (s.kind == StepKind::BeginShortcutPlan) links.push_back(L"begin");
            if (s.kind == StepKind::EndShortcutPlan) links.push_back(L"end");
            if (s.kind == StepKind::RemoveLink) links.push_back(s.shortcut.linkPath() + L" -> " + s.shortcut.target);
        }
        EXPECT_EQ(links, c.expected);
        ASSERT_FALSE(plan.empty());
        EXPECT_EQ(plan[0].kind == StepKind::BeginShortcutPlan, !c.expected.empty());
    }
}

// One step drops the records, each once, those another component names left out; none when nothing is dropped.
TEST(UninstallPlan, RecordsDroppedOnceByOneStepOnlyWhenThereAreSome) {
    const std::wstring a = L"C:\\qlxdvr\\CMS\\", b = L"C:\\D\\N.lnk";
    InstallManifest namingA = player();
    namingA.records = {a};
    const struct {
        const char* name;
        std::vector<std::wstring> records;
        std::vector<InstallManifest> others;
        std::vector<std::vector<std::wstring>> expected;  // the records of each step that drops some
    } cases[] = {
        {"one twice", {a, b, a}, {}, {{a, b}}},
        {"one another names", {a, b}, {namingA}, {{b}}},
        {"only what another names", {a, a}, {namingA}, {}},
        {"none", {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstallManifest m = cms();
        m.records = c.records;
        std::vector<std::vector<std::wstring>> dropped;
        for (const InstallStep& s : buildUninstallPlan(m, c.others, kRemoval))
            if (s.kind == StepKind::DropRecords) dropped.push_back(s.records);
        EXPECT_EQ(dropped, c.expected);
    }
}

// Performed: a file in use waits for the next start, a folder not empty stays, a failed removal is named,
// and a host without the removal role fails every removal rather than report it done.
TEST(UninstallPlan, OutcomesOfTheRun) {
    const auto plan = buildUninstallPlan(cms(), {}, kRemoval);
    {
        RecordingInstallHost host;
        host.inUse = {L"C:\\qlxdvr\\cms\\client.exe"};
        host.keptFolders = {L"C:\\qlxdvr\\cms\\data", L"C:\\qlxdvr"};
        const InstallReport report = runInstallSteps(plan, host);
        EXPECT_TRUE(report.complete());
        EXPECT_TRUE(report.restartPending());
        ASSERT_EQ(host.calls.size(), plan.size());
        // The manifest goes as a file does.
        for (std::size_t i = 0; i < plan.size(); ++i)
            EXPECT_EQ(host.calls[i].kind,
                      plan[i].kind == StepKind::RemoveManifest ? StepKind::RemoveFile : plan[i].kind);
        EXPECT_TRUE(has(host.droppedRecords, L"C:\\qlxdvr\\CMS\\"));
    }
    {
        RecordingInstallHost host;
        const auto file =
            std::find_if(plan.begin(), plan.end(), [](const InstallStep& s) { return s.kind == StepKind::RemoveFile; });
        host.failAt = {static_cast<std::size_t>(file - plan.begin())};
        const InstallReport report = runInstallSteps(plan, host);
        // What a second uninstall needs stays, and is never asked to go: the entry, the manifest, the setup
        // copy, the directory holding them.
        EXPECT_EQ(report.failureCount(), 5u);
        EXPECT_NE(completionMessage(report, true).find(L"remove the file " + file->path), std::wstring::npos);
        for (const wchar_t* kept :
             {L"QLX_DVR_SETUP.cms", L"C:\\qlxdvr\\qlx-cms.manifest", L"C:\\qlxdvr\\QLX_DVR_SETUP.exe", L"C:\\qlxdvr"}) {
            SCOPED_TRACE(kept);
            EXPECT_TRUE(
                std::none_of(host.calls.begin(), host.calls.end(), [&](const auto& c) { return c.path == kept; }));
            EXPECT_TRUE(std::any_of(report.steps.begin(), report.steps.end(),
                                    [&](const StepResult& r) { return r.step.path == kept && r.failed(); }));
        }
        EXPECT_TRUE(std::any_of(host.calls.begin(), host.calls.end(), [](const auto& c) {
            return c.path == L"C:\\qlxdvr\\cms\\data\\site.ini";
        })) << "the rest still goes";
    }
    {
        RecordingInstallHost host;
        host.noRemovalRole = true;
        const InstallReport report = runInstallSteps(plan, host);
        EXPECT_EQ(report.failureCount(),
                  static_cast<std::size_t>(
                      std::count_if(plan.begin(), plan.end(), [](const InstallStep& s) { return stepCanFail(s); })));
    }
}

}  // namespace
}  // namespace qlx
