/*
 * Turns an install request and what is known of the machine into a flat vector of steps, none of
 * which is carried out here. buildInstallPlan fixes the order and hands the vector to helpers that
 * append to its end; the shortcut helpers read constant tables picked by component, with the UI
 * language choosing between paired columns. A special folder that came back empty does not shorten
 * the plan: the steps built on it are marked folderUnknown and stay in the list. The references
 * addStep returns hold only until the next append.
 */
#include "installer/install_plan.h"

#include "installer/work_items.h"

#include <array>

#include "services/distribution.h"
#include "services/folder.h"
#include "services/paths.h"
#include "services/shortcut.h"
#include "services/strings.h"
#include "installer/uninstall_entry.h"

namespace qlx {

namespace {

constexpr std::array<ShortcutRow, 3> kDvrSystemRows{{
    {L"\\server\\", L"\\server\\", dist::kDvrServer, true, L".lnk", L".lnk", true, L"qlx dvr", true, false},
    {L"\\server\\", L"\\server\\", dist::kDvrInit, false, L"dvr_init.lnk", L"dvr_init.lnk", true, L"dvr_init", true,
     false},
    {L"\\document_说明文档\\", L"\\document_english\\", nullptr, true, L"_说明文档.lnk", L"_help.lnk", false, L"HELP",
     true, false},
}};

// The sub-path spells the copied folder ".\cms" in capitals; the file system does not tell them apart.
constexpr std::array<ShortcutRow, 1> kCmsRows{{
    {L"\\CMS\\", L"\\CMS\\", dist::kCmsClient, true, L".lnk", L".lnk", true, L"qlx dvr", true, false},
}};

// Both rows lie in \PLAY\, so only the first asks for a folder record. With the name DVR the
// English links are DVR36chanel.lnk and DVRone chanel.lnk.
constexpr std::array<ShortcutRow, 2> kPlayerRows{{
    {L"\\PLAY\\", L"\\PLAY\\", dist::kPlayer, true, L"36通道.lnk", L"36chanel.lnk", true, L"qlx 36 play", true, true},
    {L"\\PLAY\\", L"\\PLAY\\", dist::kOneChannelPlayer, true, L"单通道.lnk", L"one chanel.lnk", true, L"qlx_1_dvr",
     false, false},
}};

InstallStep& addShortcut(std::vector<InstallStep>& plan, const ShortcutEntry& shortcut, bool folderUnknown) {
    InstallStep& s = addStep(plan, StepKind::WriteShortcut, {});
    s.shortcut = shortcut;
    s.folderUnknown = folderUnknown;
    return s;
}

// The flag has to travel with the path: a record built on an empty special folder is then not
// performed, so a bare \qlx does not reach the uninstall log.
void addRecord(std::vector<InstallStep>& plan, const std::wstring& path, bool folderUnknown = false) {
    addStep(plan, StepKind::AppendRecord, path).folderUnknown = folderUnknown;
}

// Each row gives a menu link, a desktop link and a record of the desktop link, plus a folder
// record where the row asks for one. With the opening bracket, the menu folder, its record and the
// closing bracket, the DVR system comes to 3 + 3 * 4 + 1 = 16 steps and the player to 3 + 4 + 3 +
// 1 = 11.
void appendComponentShortcuts(std::vector<InstallStep>& plan, const InstallRequest& request,
                              const InstallEnvironment& environment) {
    const bool english = environment.englishUi != 0;
    const ShortcutPlanTable table = shortcutPlanOf(request.type);
    const std::wstring name = toWide(table.name);
    const std::wstring menu = environment.programsFolder + kMenuFolder;
    // Tested on the folder as read, since menu itself is never empty: without a Programs folder it
    // would still be \qlx.
    const bool menuUnknown = environment.programsFolder.empty();
    const bool desktopUnknown = environment.desktopFolder.empty();

    addStep(plan, StepKind::BeginShortcutPlan, name);
    addStep(plan, StepKind::MakeDirectoryTree, menu).folderUnknown = menuUnknown;
    addRecord(plan, menu, menuUnknown);
    for (const ShortcutRow& row : table.rows) {
        const std::wstring folder = request.installDir + (english ? row.englishFolder : row.chineseFolder);
        const std::wstring suffix = english ? row.englishSuffix : row.chineseSuffix;
        ShortcutEntry shortcut;
        shortcut.fileName = row.nameFirst ? request.shortcutName + suffix : suffix;
        shortcut.target = row.program ? folder + row.program : folder;
        if (row.workingDirectory) shortcut.workingDirectory = folder;
        shortcut.description = row.description;

        if (row.recordFolderBefore) addRecord(plan, folder);
        // Each made in the plan, then told its folder: no copy of the link besides.
        ShortcutEntry& inMenu = addShortcut(plan, shortcut, menuUnknown).shortcut;
        // inMenu must be finished before the next addShortcut, which can move the vector's
        // elements and leave this reference dangling.
        inMenu.folder = menu;
        if (row.playWriterInMenu) {
            inMenu.playWriter = true;
            inMenu.description = kPlayShortcutDescription;
        }
        ShortcutEntry& onDesktop = addShortcut(plan, shortcut, desktopUnknown).shortcut;
        onDesktop.folder = environment.desktopFolder;
        // linkPath returns a fresh string, so the append may move the step it came from. The menu
        // link has no record of its own; its folder was recorded above.
        addRecord(plan, onDesktop.linkPath(), desktopUnknown);
    }
    addStep(plan, StepKind::EndShortcutPlan, name);
}

void appendUninstallShortcut(std::vector<InstallStep>& plan, const InstallEnvironment& environment) {
    // No folder of its own: the component's plan has just made the Start-menu folder.
    ShortcutEntry shortcut;
    shortcut.folder = environment.programsFolder + kMenuFolder;
    shortcut.fileName = environment.englishUi != 0 ? L"uninstall.lnk" : L"卸载.lnk";
    shortcut.target = uninstallerCopyPath(environment.driveLetter);
    shortcut.workingDirectory = driveRoot(environment.driveLetter);
    shortcut.description = L"qlx UNINSTALL";
    addStep(plan, StepKind::BeginShortcutPlan, kUninstallPlanName);
    // The target follows the system drive and not the install directory, hence the flag.
    addShortcut(plan, shortcut, environment.programsFolder.empty()).targetOutsideInstall = true;
    addStep(plan, StepKind::EndShortcutPlan, kUninstallPlanName);
}

}  // namespace

// An explicit request wins: when both arguments are true the scope is AllUsers. The two wide
// scopes lead to the same common folders.
ShortcutScope shortcutScopeFor(bool allUsersAsked, bool systemAccount) {
    if (allUsersAsked) return ShortcutScope::AllUsers;
    return systemAccount ? ShortcutScope::SystemAccount : ShortcutScope::CurrentUser;
}

void readShortcutFolders(InstallEnvironment& environment, AccountQuery& account, bool allUsersAsked) {
    environment.shortcutScope = shortcutScopeFor(allUsersAsked, runsAsSystemAccount(account));
    const bool common = environment.shortcutScope != ShortcutScope::CurrentUser;
    environment.programsFolder =
        account.specialFolderPath(common ? SpecialFolder::CommonPrograms : SpecialFolder::Programs);
    environment.desktopFolder =
        account.specialFolderPath(common ? SpecialFolder::CommonDesktop : SpecialFolder::Desktop);
}

bool listHolds(const std::vector<std::wstring>& list, const std::wstring& item) {
    for (const std::wstring& held : list)
        if (held == item) return true;
    return false;
}

// Asks the same work item that prepares and performs the step in the runner, so no second list of
// countable kinds is kept here.
bool stepCanFail(const InstallStep& s) { return workItem(s).listed(); }

std::wstring createdPath(const InstallStep& s) { return workItem(s).created(s); }

namespace {

// The folders by name, unused places left null: no list of strings made for the plan to walk.
struct FolderNames {
    const wchar_t* names[3] = {};
};

// Only the manual of the UI language is copied, and the help shortcut's folder is picked by the
// same flag. An unlisted type leaves every name null, and the plan then has no CopyFolder step.
FolderNames componentFolderNames(InstallType type, bool englishUi) {
    FolderNames folders;
    switch (type) {
        case InstallDvrSystem:
            folders.names[0] = dist::kServerFolder;
            folders.names[1] = dist::kDriverFolder;
            folders.names[2] = englishUi ? dist::kEnglishManualFolder : dist::kChineseManualFolder;
            break;
        case InstallCmsClient:
            folders.names[0] = dist::kCmsFolder;
            break;
        case InstallPlayer:
            folders.names[0] = dist::kPlayerFolder;
            break;
    }
    return folders;
}

std::wstring sourcePathOf(const InstallEnvironment& environment, std::wstring_view folder) {
    if (environment.sourceFolder.empty()) return std::wstring(folder);
    // The table names are relative to the current directory; below a given root the prefix would
    // land inside the path, as in E:\.\cms instead of E:\cms.
    if (folder.starts_with(L".\\")) folder.remove_prefix(2);
    return joined({environment.sourceFolder, folder});
}

}  // namespace

// The spans point at constant arrays that live as long as the program, so the returned table can
// be kept. An unlisted type has no rows, which leaves just the brackets and the menu folder.
ShortcutPlanTable shortcutPlanOf(InstallType type) {
    switch (type) {
        case InstallDvrSystem:
            return {"createDvrSystemShortcuts", kDvrSystemRows};
        case InstallCmsClient:
            return {"createCmsShortcuts", kCmsRows};
        case InstallPlayer:
            return {"createPlayerShortcuts", kPlayerRows};
    }
    return {"", {}};
}

// Growing the vector can move its elements, so any reference from an earlier call must be dropped
// by now.
InstallStep& addStep(std::vector<InstallStep>& plan, StepKind kind, const std::wstring& path) {
    InstallStep& s = plan.emplace_back(InstallStep{});
    s.kind = kind;
    s.path = path;
    return s;
}

InstallStep& addStep(std::vector<InstallStep>& plan, StepKind kind, const std::wstring& path,
                     const std::wstring& destination) {
    InstallStep& s = addStep(plan, kind, path);
    s.destination = destination;
    return s;
}

// The order carries the dependencies: folders before the uninstaller, the uninstaller before the
// link to it, the manifest after everything it reports. A CMS client install has 17 steps:
// directory, folder, uninstaller, 8 for its shortcuts, 3 for the uninstall link, setup copy, entry
// and manifest.
std::vector<InstallStep> buildInstallPlan(const InstallRequest& request, const InstallEnvironment& environment) {
    const std::wstring uninstaller = uninstallerCopyPath(environment.driveLetter);
    std::vector<InstallStep> plan;
    addStep(plan, StepKind::MakeDirectoryTree, request.installDir);
    // The loop binds to an array inside the returned temporary, which keeps the whole FolderNames
    // alive until the loop ends.
    for (const wchar_t* folder : componentFolderNames(request.type, environment.englishUi != 0).names)
        if (folder) addStep(plan, StepKind::CopyFolder, sourcePathOf(environment, folder), request.installDir);
    // The new uninstaller comes once the install directory is filled. It takes the old one's place in one
    // move, for every component: there is never a moment without one, and the old one stays when the
    // new one cannot be put there (the CMS client's copy that failed on an existing file only ever
    // ran after the old one had been deleted).
    const std::wstring& root = environment.sourceFolder.empty() ? environment.setupFolder : environment.sourceFolder;
    addStep(plan, StepKind::CopyFile, distributionUninstallerPath(root), uninstaller);
    appendComponentShortcuts(plan, request, environment);
    appendUninstallShortcut(plan, environment);
    // What the entry names stays on the machine whatever becomes of the disc or the share.
    addStep(plan, StepKind::CopySetupProgram, environment.setupProgram, setupCopyPath(request.installDir));
    // The entry and the manifest get the directory without its trailing backslashes, while the
    // copy steps above take it as it was given.
    const std::wstring dir = withoutTrailingBackslashes(request.installDir);
    InstallStep& entry = addStep(plan, StepKind::WriteUninstallEntry, uninstallEntryKey(request.type), dir);
    entry.component = request.type;
    entry.englishUi = environment.englishUi != 0;
    // Last, so that it lists what the run did: the next repair and the uninstall read it.
    InstallStep& manifest =
        addStep(plan, StepKind::WriteManifest, manifestPath(dir, manifestComponentOf(request.type)), dir);
    manifest.component = request.type;
    manifest.shortcutName = request.shortcutName;
    return plan;
}

// Any type other than the CMS client and the player maps to Dvr, the component a default
// InstallRequest also has.
ManifestComponent manifestComponentOf(InstallType type) {
    return type == InstallCmsClient ? ManifestComponent::Cms
           : type == InstallPlayer  ? ManifestComponent::Player
                                    : ManifestComponent::Dvr;
}

}  // namespace qlx
