// The plans of the three components, read whole: every step, shortcut and record in order.
#include <gtest/gtest.h>

#include <optional>

#include "installer/install_plan.h"
#include "tests/unit/fake_account.h"

namespace qlx {
namespace {

const std::wstring kPrograms = L"C:\\Users\\u\\Start Menu\\Programs";
// Written without a trailing backslash, as the plan makes and records this folder. The component
// folders in the tables below do end in one, and the comparisons are plain string equality, so the
// difference counts.
const std::wstring kMenu = kPrograms + L"\\qlx";
const std::wstring kDesktop = L"C:\\Users\\u\\Desktop";

// The members are filled by position: the language flag as 1 or 0, the drive, the program's own
// folder with its trailing backslash, then Programs and desktop. A member added ahead of these
// would shift them. Members not listed here, such as sourceFolder, keep their defaults, and a test
// that needs another value sets it on the returned copy.
InstallEnvironment environment(bool english) {
    return {english ? 1 : 0, L"C", L"D:\\QLX Setup\\", kPrograms, kDesktop};
}

std::vector<InstallStep> plan(InstallType type, const std::wstring& dir, const std::wstring& name, bool english) {
    return buildInstallPlan({type, dir, name}, environment(english));
}

// Keeps the order of the steps and any repeats. The DVR plan records its server folder twice, and
// collecting into a set would hide both that and a change of order.
std::vector<std::wstring> records(const std::vector<InstallStep>& steps) {
    std::vector<std::wstring> out;
    for (const InstallStep& s : steps)
        if (s.kind == StepKind::AppendRecord) out.push_back(s.path);
    return out;
}

std::vector<ShortcutEntry> shortcuts(const std::vector<InstallStep>& steps) {
    std::vector<ShortcutEntry> out;
    for (const InstallStep& s : steps)
        if (s.kind == StepKind::WriteShortcut) out.push_back(s.shortcut);
    return out;
}

// A nullopt wd means the entry has no working directory at all, which is not the same as an empty
// string. The tables use it for the help links, whose target is a folder and not a program. play
// defaults to false because one link in the whole table sets it.
ShortcutEntry link(const std::wstring& folder, const std::wstring& file, const std::wstring& target,
                   std::optional<std::wstring> wd, const std::wstring& description, bool play = false) {
    return {folder, file, target, std::move(wd), description, play};
}

const std::wstring kUninstallZh = L"卸载.lnk", kUninstallEn = L"uninstall.lnk";

// Only the file name depends on the language; target, working directory and description are the
// same in both. It has no desktop twin. The whole-plan test uses it twice: as the last link
// expected of a plan, and to pick out the one step that may carry targetOutsideInstall.
ShortcutEntry uninstallLink(bool english) {
    return link(kMenu, english ? kUninstallEn : kUninstallZh, L"C:\\uninstall.exe", L"C:\\", L"qlx UNINSTALL");
}

// What one plan must contain, written as literals so that the planner's own joins are not used to
// check it. folders, links and records each follow step order, but links and records do not match
// by index: a Start-menu link has no record of its own, since the folder holding it is recorded
// once at the head. The player has five links and four records.
struct PlanCase {
    const char* what;
    InstallType type;
    bool english;
    std::wstring dir, name;
    std::vector<std::wstring> folders;
    std::vector<ShortcutEntry> links;
    std::vector<std::wstring> records;
};

// Gives six cases, the three components in Chinese and then in English. The all-users test takes
// the same table and moves its paths, so a change here reaches both tests.
std::vector<PlanCase> planCases() {
    const std::wstring d = L"C:\\qlxdvr";
    std::vector<PlanCase> cases;
    for (const bool en : {false, true}) {
        const std::wstring name = en ? L"Digital Surveillance System" : L"数字监控系统";
        // The trailing backslash belongs to the value: this string is both the help link's target
        // and a record. In English it reads C:\qlxdvr\document_english\, while the copy step names
        // the same folder .\document_english.
        const std::wstring doc = d + (en ? L"\\document_english\\" : L"\\document_说明文档\\");
        const std::wstring help = name + (en ? L"_help.lnk" : L"_说明文档.lnk");
        const std::wstring server = d + L"\\server\\";
        // Three pairs, Start menu before desktop, and then the uninstall link. The records open
        // with the menu folder; after that each pair gives its target folder followed by its
        // desktop link. Two of the pairs point into server, so that folder stands in the list
        // twice.
        cases.push_back({"DVR system",
                         InstallDvrSystem,
                         en,
                         d,
                         name,
                         {L".\\server", L".\\driver", en ? L".\\document_english" : L".\\document_说明文档"},
                         {link(kMenu, name + L".lnk", server + L"qlxserver.exe", server, L"qlx dvr"),
                          link(kDesktop, name + L".lnk", server + L"qlxserver.exe", server, L"qlx dvr"),
                          link(kMenu, L"dvr_init.lnk", server + L"dvr_init.exe", server, L"dvr_init"),
                          link(kDesktop, L"dvr_init.lnk", server + L"dvr_init.exe", server, L"dvr_init"),
                          link(kMenu, help, doc, std::nullopt, L"HELP"),
                          link(kDesktop, help, doc, std::nullopt, L"HELP"), uninstallLink(en)},
                         {kMenu, server, kDesktop + L"\\" + name + L".lnk", server, kDesktop + L"\\dvr_init.lnk", doc,
                          kDesktop + L"\\" + help}});

        // The English name ends in a space that stays in the link: the file is "Integrated network
        // management clients .lnk", with the space before the dot. Trimming the name anywhere on
        // the way would break the equality. The Chinese name has no such space.
        const std::wstring cmsName = en ? L"Integrated network management clients " : L"网络集成管理客户端";
        // The folder is copied from .\cms but linked and recorded as \CMS\. Windows file names
        // ignore case, so both mean one directory there; the comparisons in these tests do not, so
        // each spelling must stay as it is.
        const std::wstring cms = d + L"\\CMS\\";
        cases.push_back({"CMS client",
                         InstallCmsClient,
                         en,
                         d,
                         cmsName,
                         {L".\\cms"},
                         {link(kMenu, cmsName + L".lnk", cms + L"cms_qlx.exe", cms, L"qlx dvr"),
                          link(kDesktop, cmsName + L".lnk", cms + L"cms_qlx.exe", cms, L"qlx dvr"), uninstallLink(en)},
                         {kMenu, cms, kDesktop + L"\\" + cmsName + L".lnk"}});

        // The space at the end is the separator. The planner puts the suffix straight after the
        // name, giving "Player 36chanel.lnk", and adds nothing in between, as the empty-name test
        // further down shows.
        const std::wstring playerName = en ? L"Player " : L"播放器 ";
        const std::wstring play = d + L"\\PLAY\\";
        const std::wstring many = playerName + (en ? L"36chanel.lnk" : L"36通道.lnk");
        const std::wstring one = playerName + (en ? L"one chanel.lnk" : L"单通道.lnk");
        // Both pairs start programs in PLAY, and here the folder is recorded once for the two of
        // them, unlike server in the DVR plan. The play flag is set on the Start-menu link of the
        // 36-channel program and not on its desktop twin.
        cases.push_back({"player",
                         InstallPlayer,
                         en,
                         d,
                         playerName,
                         {L".\\PLAY"},
                         {link(kMenu, many, play + L"qlx_play_36.exe", play, L"qlx 36 play", true),
                          link(kDesktop, many, play + L"qlx_play_36.exe", play, L"qlx 36 play"),
                          link(kMenu, one, play + L"QLX_ONECHANEL_PLAY.exe", play, L"qlx_1_dvr"),
                          link(kDesktop, one, play + L"QLX_ONECHANEL_PLAY.exe", play, L"qlx_1_dvr"), uninstallLink(en)},
                         {kMenu, play, kDesktop + L"\\" + many, kDesktop + L"\\" + one}});
    }
    return cases;
}

// Reads a plan in two ways: first the links and the records filtered out as lists, then the steps
// by position. With n folders the directory is step 0, the copies are 1 to n, the uninstaller is n
// + 1 and the shortcut plans start at n + 2. The tail is counted back from the end. A step added
// to the planner shifts one of these ranges.
TEST(InstallPlan, EveryComponentInBothLanguagesReadWhole) {
    for (const PlanCase& c : planCases()) {
        SCOPED_TRACE(std::string(c.what) + (c.english ? " (English)" : " (Chinese)"));
        const auto steps = plan(c.type, c.dir, c.name, c.english);
        EXPECT_EQ(shortcuts(steps), c.links);
        EXPECT_EQ(records(steps), c.records);

        // The frame: directory, copies in order, new uninstaller, then the two plans.
        ASSERT_GE(steps.size(), 3 + c.folders.size());
        EXPECT_EQ(steps[0].kind, StepKind::MakeDirectoryTree);
        EXPECT_EQ(steps[0].path, c.dir);
        for (size_t i = 0; i < c.folders.size(); ++i) {
            EXPECT_EQ(steps[1 + i].kind, StepKind::CopyFolder);
            EXPECT_EQ(steps[1 + i].path, c.folders[i]);
            EXPECT_EQ(steps[1 + i].destination, c.dir);
        }
        // For the DVR system with its three folders this is index 4, for the other two components
        // index 2. It is a reference into steps, which the loop below relies on.
        const InstallStep& copy = steps[1 + c.folders.size()];
        EXPECT_EQ(copy.kind, StepKind::CopyFile);
        EXPECT_EQ(copy.path, L"D:\\QLX Setup\\server\\uninstall.exe");
        EXPECT_EQ(copy.destination, L"C:\\uninstall.exe");
        // The old uninstaller is replaced by that one move, for every component: no step deletes it
        // first, which left the machine without one for the whole copy.
        EXPECT_FALSE(copy.failIfExists);
        for (const InstallStep& s : steps) {
            // Compares addresses, not contents: it leaves out this one element, so a second step
            // equal to it would still be caught.
            if (&s == &copy) continue;
            EXPECT_TRUE(s.path != L"C:\\uninstall.exe" && s.destination != L"C:\\uninstall.exe")
                << "a step other than the replacement acts on the uninstaller";
        }
        // Only the uninstall shortcut starts a program outside the install directory.
        for (const InstallStep& s : steps)
            EXPECT_EQ(s.targetOutsideInstall,
                      s.kind == StepKind::WriteShortcut && s.shortcut == uninstallLink(c.english));

        // Each plan in a bracket of its own; the component's opens by making the Start-menu folder,
        // and the uninstall plan makes none.
        std::vector<std::wstring> brackets;
        int menuMade = 0;
        // Starts after the uninstaller copy, so that the install directory made in step 0 is not
        // counted as a menu folder. Starting past zero also keeps steps[i - 1] inside the vector.
        for (size_t i = 2 + c.folders.size(); i < steps.size(); ++i) {
            if (steps[i].kind == StepKind::BeginShortcutPlan || steps[i].kind == StepKind::EndShortcutPlan)
                brackets.push_back(steps[i].path);
            if (steps[i].kind == StepKind::MakeDirectoryTree) {
                EXPECT_EQ(steps[i].path, kMenu);
                EXPECT_EQ(steps[i - 1].kind, StepKind::BeginShortcutPlan);
                ++menuMade;
            }
        }
        EXPECT_EQ(menuMade, 1);
        // Begin and end steps both carry the plan's name in path, so a closed bracket shows up as
        // the same name twice. Two plans one after the other give A A B B; one nested in the other
        // would give A B B A and fail.
        const std::wstring planName = c.type == InstallDvrSystem   ? L"createDvrSystemShortcuts"
                                      : c.type == InstallCmsClient ? L"createCmsShortcuts"
                                                                   : L"createPlayerShortcuts";
        EXPECT_EQ(brackets, (std::vector<std::wstring>{planName, planName, L"createUninstallShortcut",
                                                       L"createUninstallShortcut"}));
        // Last the manifest of what the run did, in the install directory, named for the component.
        const InstallStep& manifest = steps.back();
        EXPECT_EQ(manifest.kind, StepKind::WriteManifest);
        EXPECT_EQ(manifest.destination, c.dir);
        // The name is joined to the directory with a single backslash, so the DVR system gives
        // C:\qlxdvr\qlx-dvr.manifest. The suffix comes from the component and does not change with
        // the language.
        EXPECT_EQ(manifest.path, c.dir + L"\\qlx-" +
                                     (c.type == InstallDvrSystem   ? L"dvr"
                                      : c.type == InstallCmsClient ? L"cms"
                                                                   : L"player") +
                                     L".manifest");
        EXPECT_EQ(manifest.component, c.type);
        EXPECT_EQ(manifest.shortcutName, c.name);
        // Before it the component's entry in the list of installed programs.
        EXPECT_EQ(steps[steps.size() - 2].kind, StepKind::WriteUninstallEntry);
        EXPECT_EQ(steps[steps.size() - 2].destination, c.dir);
        // Counted from the end: manifest, uninstall entry, copy of the setup program, end of the
        // uninstall bracket, and at size - 5 the single link inside that bracket. A step added
        // anywhere in this tail moves the offsets of those before it.
        EXPECT_EQ(steps[steps.size() - 3].kind, StepKind::CopySetupProgram);
        EXPECT_EQ(steps[steps.size() - 3].destination, c.dir + L"\\QLX_DVR_SETUP.exe");
        EXPECT_EQ(steps[steps.size() - 4].kind, StepKind::EndShortcutPlan);
        EXPECT_EQ(steps[steps.size() - 5].shortcut, uninstallLink(c.english));
    }
}

TEST(InstallPlan, RecordsFollowTheirShortcuts) {
    // Each desktop link is recorded right after it was written, a folder record right before its pair.
    const auto steps = plan(InstallDvrSystem, L"C:\\qlxdvr", L"N", true);
    for (size_t i = 0; i < steps.size(); ++i) {
        // The first desktop link of this plan is step 10: step 11 records it, step 9 is its
        // Start-menu twin and step 8 records the server folder. Looking back two places stays in
        // range because the directory, the copies and the uninstaller come before any link. The
        // DVR plan suits this check because each of its pairs has a folder record of its own.
        if (steps[i].kind != StepKind::WriteShortcut || steps[i].shortcut.folder != kDesktop) continue;
        ASSERT_LT(i + 1, steps.size());
        EXPECT_EQ(steps[i + 1].kind, StepKind::AppendRecord);
        EXPECT_EQ(steps[i + 1].path, steps[i].shortcut.linkPath());
        EXPECT_EQ(steps[i - 1].shortcut.folder, kMenu) << "the Start-menu copy comes first";
        EXPECT_EQ(steps[i - 2].kind, StepKind::AppendRecord) << "the folder is recorded before the pair";
    }
}

// The desktop prefix filters out the menu folder and the component folders, and the + 1 drops the
// backslash after it, leaving bare file names. Twelve remain: three per language for the DVR
// system, one for the CMS client and two for the player, Chinese before English within each
// component.
TEST(InstallPlan, EmptyNameGivesTheBareSuffixes) {
    std::vector<std::wstring> desktopRecords;
    for (const InstallType type : {InstallDvrSystem, InstallCmsClient, InstallPlayer})
        for (const bool en : {false, true})
            for (const std::wstring& r : records(plan(type, L"C:\\qlxdvr", L"", en)))
                if (r.starts_with(kDesktop)) desktopRecords.push_back(r.substr(kDesktop.size() + 1));
    EXPECT_EQ(desktopRecords, (std::vector<std::wstring>{L".lnk", L"dvr_init.lnk", L"_说明文档.lnk", L".lnk",
                                                         L"dvr_init.lnk", L"_help.lnk", L".lnk", L".lnk", L"36通道.lnk",
                                                         L"单通道.lnk", L"36chanel.lnk", L"one chanel.lnk"}));
}

TEST(InstallPlan, DirectoryIsJoinedAsTyped) {
    // A trailing backslash doubles the one the sub-path begins with; nothing is normalised.
    const auto steps = plan(InstallPlayer, L"D:\\Apps\\", L"P", true);
    // Record 0 is the menu folder, so index 1 is the component's. "D:\Apps\" followed by "\PLAY\"
    // gives the double backslash.
    EXPECT_EQ(records(steps)[1], L"D:\\Apps\\\\PLAY\\");
    EXPECT_EQ(shortcuts(steps)[0].target, L"D:\\Apps\\\\PLAY\\qlx_play_36.exe");
    EXPECT_EQ(steps[0].path, L"D:\\Apps\\");
    // createdPath() joins differently from the records: it takes the last part of .\PLAY and puts
    // it below the destination with one backslash, even though the destination already ends in
    // one.
    EXPECT_EQ(createdPath(steps[1]), L"D:\\Apps\\PLAY") << "the copy lands in the directory under its own name";
}

// Given a root, every payload path is below it: neither the current directory nor the program's own folder.
TEST(InstallPlan, SourceFolderHoldsEveryPayload) {
    struct Case {
        InstallType type;
        bool english;
        std::vector<std::wstring> copied;
    } const cases[] = {
        {InstallDvrSystem, true, {L"E:\\dist\\server", L"E:\\dist\\driver", L"E:\\dist\\document_english"}},
        {InstallDvrSystem, false, {L"E:\\dist\\server", L"E:\\dist\\driver", L"E:\\dist\\document_说明文档"}},
        {InstallCmsClient, true, {L"E:\\dist\\cms"}},
        {InstallPlayer, false, {L"E:\\dist\\PLAY"}},
    };
    for (const Case& c : cases) {
        InstallEnvironment env = environment(c.english);
        // The root ends in a backslash and the folder name follows it directly, giving
        // E:\dist\server.
        env.sourceFolder = L"E:\\dist\\";
        const auto steps = buildInstallPlan({c.type, L"C:\\qlxdvr", L"N"}, env);
        std::vector<std::wstring> copied, files;
        for (const InstallStep& s : steps) {
            if (s.kind == StepKind::CopyFolder) copied.push_back(s.path);
            if (s.kind == StepKind::CopyFile) files.push_back(s.path);
        }
        EXPECT_EQ(copied, c.copied) << c.type;
        // The uninstaller comes out of the server folder even for the CMS client and the player,
        // whose plans do not copy that folder. The setup program has a step kind of its own and so
        // does not appear in this list.
        EXPECT_EQ(files, std::vector<std::wstring>{L"E:\\dist\\server\\uninstall.exe"}) << c.type;
        // Eight is the length of "E:\dist\", which leaves the bare folder name: E:\dist\server
        // becomes C:\qlxdvr\server. Another root in the table needs another number here.
        EXPECT_EQ(createdPath(steps[1]), L"C:\\qlxdvr\\" + c.copied[0].substr(8)) << c.type;
    }
    // Without one, the folders stay relative to the current directory and the uninstaller beside the program.
    const auto steps = plan(InstallCmsClient, L"C:\\qlxdvr", L"N", true);
    EXPECT_EQ(steps[1].path, L".\\cms");
    EXPECT_EQ(steps[2].path, L"D:\\QLX Setup\\server\\uninstall.exe");
}

TEST(InstallPlan, UnknownSpecialFoldersAreMarkedNotGuessed) {
    InstallEnvironment env = environment(true);
    env.programsFolder.clear();
    for (const InstallStep& s : buildInstallPlan({InstallCmsClient, L"C:\\qlxdvr", L"N"}, env)) {
        // An empty Programs folder joined with \qlx leaves the path "\qlx", which would mean the
        // root of the current drive. The menu folder, its record, the component's menu link and
        // the uninstall link are the steps that carry it. Comparing the flag with this condition
        // on each step checks both directions: these are marked, and the others are not.
        const bool inMenu =
            (s.kind == StepKind::WriteShortcut && s.shortcut.folder == L"\\qlx") ||
            ((s.kind == StepKind::MakeDirectoryTree || s.kind == StepKind::AppendRecord) && s.path == L"\\qlx");
        EXPECT_EQ(s.folderUnknown, inMenu) << static_cast<int>(s.kind) << " " << s.path.size();
    }
    env = environment(true);
    env.desktopFolder.clear();
    int unknown = 0;
    for (const InstallStep& s : buildInstallPlan({InstallCmsClient, L"C:\\qlxdvr", L"N"}, env))
        unknown += s.folderUnknown;
    EXPECT_EQ(unknown, 2) << "the desktop link and its record";
}

TEST(ShortcutFolders, AllUsersWhenAskedOrRunAsTheSystemAccount) {
    using F = SpecialFolder;
    using S = ShortcutScope;
    // These have to agree with what test::FakeAccount returns for each special folder, since the
    // values read from it are compared with them directly.
    const std::wstring userPrograms = L"C:\\Users\\u\\Start Menu\\Programs", userDesktop = L"C:\\Users\\u\\Desktop";
    const std::wstring commonPrograms = L"C:\\ProgramData\\Start Menu\\Programs",
                       commonDesktop = L"C:\\Users\\Public\\Desktop";
    // The switch outranks the account: the system account with /ALLUSERS gives AllUsers, not
    // SystemAccount, though the folders are the same. A token that cannot be read counts as an
    // ordinary user, so nothing is placed for all users by mistake.
    const struct {
        const char* what;
        bool allUsers;
        std::optional<SidParts> user;
        S scope;
        std::wstring programs, desktop;
        std::vector<F> asked;
    } cases[] = {
        {"a user, no switch",
         false,
         test::kUserSid,
         S::CurrentUser,
         userPrograms,
         userDesktop,
         {F::Programs, F::Desktop}},
        {"a user with /ALLUSERS",
         true,
         test::kUserSid,
         S::AllUsers,
         commonPrograms,
         commonDesktop,
         {F::CommonPrograms, F::CommonDesktop}},
        {"the system account",
         false,
         test::kSystemSid,
         S::SystemAccount,
         commonPrograms,
         commonDesktop,
         {F::CommonPrograms, F::CommonDesktop}},
        {"the system account with /ALLUSERS",
         true,
         test::kSystemSid,
         S::AllUsers,
         commonPrograms,
         commonDesktop,
         {F::CommonPrograms, F::CommonDesktop}},
        {"an unreadable token",
         false,
         std::nullopt,
         S::CurrentUser,
         userPrograms,
         userDesktop,
         {F::Programs, F::Desktop}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::FakeAccount account;
        account.user = c.user;
        InstallEnvironment env = environment(true);
        // A value no case expects, so a folder that readShortcutFolders() left untouched would
        // show up in the comparisons below.
        env.programsFolder = env.desktopFolder = L"stale";
        readShortcutFolders(env, account, c.allUsers);
        EXPECT_EQ(env.shortcutScope, c.scope);
        EXPECT_EQ(env.programsFolder, c.programs);
        EXPECT_EQ(env.desktopFolder, c.desktop);
        EXPECT_EQ(account.asked, c.asked) << "the other scope's folders are not read";
    }

    // All users' folders that the platform does not give stay unknown: no fallback to the account's own.
    test::FakeAccount account;
    // environment() has already filled in a desktop folder, so the empty result shows that the
    // earlier value is cleared and not kept. The Programs folder is still read: one missing folder
    // does not cost the other.
    account.folders.erase(F::CommonDesktop);
    InstallEnvironment env = environment(true);
    readShortcutFolders(env, account, true);
    EXPECT_EQ(env.desktopFolder, L"");
    EXPECT_EQ(env.programsFolder, commonPrograms);
}

// The same tables as for the user's own folders, with all users' Programs and desktop in their place.
TEST(InstallPlan, AllUsersPlansWriteAndRecordInTheCommonFolders) {
    const std::wstring commonPrograms = L"C:\\ProgramData\\Start Menu\\Programs",
                       commonDesktop = L"C:\\Users\\Public\\Desktop";
    const auto moved = [&](const std::wstring& path) {
        if (path.starts_with(kPrograms)) return commonPrograms + path.substr(kPrograms.size());
        if (path.starts_with(kDesktop)) return commonDesktop + path.substr(kDesktop.size());
        return path;
    };
    for (const bool systemAccount : {false, true}) {
        for (const PlanCase& c : planCases()) {
            SCOPED_TRACE(std::string(c.what) + (c.english ? " (English)" : " (Chinese)") +
                         (systemAccount ? ", system account" : ", /ALLUSERS"));
            test::FakeAccount account;
            if (systemAccount) account.user = test::kSystemSid;
            InstallEnvironment env = environment(c.english);
            // The two rounds reach the common folders by different routes: under the system
            // account the switch is off and the account alone decides, in the other round the
            // switch does.
            readShortcutFolders(env, account, !systemAccount);
            const auto steps = buildInstallPlan({c.type, c.dir, c.name}, env);

            std::vector<ShortcutEntry> links = c.links;
            // Only the folder holding the link moves. Target and working directory lie in the
            // install directory or at the drive root, whoever the shortcuts are for.
            for (ShortcutEntry& l : links) l.folder = moved(l.folder);
            std::vector<std::wstring> expectedRecords;
            for (const std::wstring& r : c.records) expectedRecords.push_back(moved(r));
            EXPECT_EQ(shortcuts(steps), links);
            EXPECT_EQ(records(steps), expectedRecords) << "the uninstaller removes what was made";
            EXPECT_EQ(records(steps).front(), commonPrograms + L"\\qlx");
            for (const InstallStep& s : steps) {
                EXPECT_FALSE(s.path.starts_with(L"C:\\Users\\u\\")) << "nothing of the account's own";
                EXPECT_FALSE(s.shortcut.folder.starts_with(L"C:\\Users\\u\\"));
                EXPECT_FALSE(s.folderUnknown);
            }
        }
    }
}

}  // namespace
}  // namespace qlx
