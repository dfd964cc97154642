#include "installer/install_plan.h"

#include "installer/work_items.h"

#include <array>

#include "services/distribution.h"
#include "services/folder.h"
#include "services/paths.h"
#include "services/shortcut.h"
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

constexpr std::array<ShortcutRow, 2> kPlayerRows{{
    {L"\\PLAY\\", L"\\PLAY\\", dist::kPlayer, true, L"36通道.lnk", L"36chanel.lnk", true, L"qlx 36 play", true, true},
    {L"\\PLAY\\", L"\\PLAY\\", dist::kOneChannelPlayer, true, L"单通道.lnk", L"one chanel.lnk", true, L"qlx_1_dvr",
     false, false},
}};

InstallStep step(StepKind kind, std::wstring path, std::wstring destination = {}) {
    InstallStep s;
    s.kind = kind;
    s.path = std::move(path);
    s.destination = std::move(destination);
    return s;
}

InstallStep shortcutStep(ShortcutEntry shortcut, bool folderUnknown) {
    InstallStep s;
    s.kind = StepKind::WriteShortcut;
    s.shortcut = std::move(shortcut);
    s.folderUnknown = folderUnknown;
    return s;
}

InstallStep recordStep(std::wstring path, bool folderUnknown = false) {
    InstallStep s = step(StepKind::AppendRecord, std::move(path));
    s.folderUnknown = folderUnknown;
    return s;
}

void appendComponentShortcuts(std::vector<InstallStep>& plan, const InstallRequest& request,
                              const InstallEnvironment& environment) {
    const bool english = environment.englishUi != 0;
    const ShortcutPlanTable table = shortcutPlanOf(request.type);
    const std::wstring menu = environment.programsFolder + kMenuFolder;
    const bool menuUnknown = environment.programsFolder.empty();
    const bool desktopUnknown = environment.desktopFolder.empty();

    plan.push_back(step(StepKind::BeginShortcutPlan, table.name));
    InstallStep makeMenu = step(StepKind::MakeDirectoryTree, menu);
    makeMenu.folderUnknown = menuUnknown;
    plan.push_back(std::move(makeMenu));
    plan.push_back(recordStep(menu, menuUnknown));
    for (const ShortcutRow& row : table.rows) {
        const std::wstring folder = request.installDir + (english ? row.englishFolder : row.chineseFolder);
        const std::wstring suffix = english ? row.englishSuffix : row.chineseSuffix;
        ShortcutEntry shortcut;
        shortcut.fileName = row.nameFirst ? request.shortcutName + suffix : suffix;
        shortcut.target = row.program ? folder + row.program : folder;
        if (row.workingDirectory) shortcut.workingDirectory = folder;
        shortcut.description = row.description;

        if (row.recordFolderBefore) plan.push_back(recordStep(folder));
        ShortcutEntry inMenu = shortcut;
        inMenu.folder = menu;
        if (row.playWriterInMenu) {
            inMenu.playWriter = true;
            inMenu.description = kPlayShortcutDescription;
        }
        plan.push_back(shortcutStep(inMenu, menuUnknown));
        ShortcutEntry onDesktop = shortcut;
        onDesktop.folder = environment.desktopFolder;
        plan.push_back(shortcutStep(onDesktop, desktopUnknown));
        plan.push_back(recordStep(onDesktop.linkPath(), desktopUnknown));
    }
    plan.push_back(step(StepKind::EndShortcutPlan, table.name));
}

void appendUninstallShortcut(std::vector<InstallStep>& plan, const InstallEnvironment& environment) {
    // No folder of its own: the component's plan has just made the Start-menu folder.
    ShortcutEntry shortcut;
    shortcut.folder = environment.programsFolder + kMenuFolder;
    shortcut.fileName = environment.englishUi != 0 ? L"uninstall.lnk" : L"卸载.lnk";
    shortcut.target = uninstallerCopyPath(environment.driveLetter);
    shortcut.workingDirectory = driveRoot(environment.driveLetter);
    shortcut.description = L"qlx UNINSTALL";
    plan.push_back(step(StepKind::BeginShortcutPlan, kUninstallPlanName));
    InstallStep write = shortcutStep(shortcut, environment.programsFolder.empty());
    write.targetOutsideInstall = true;
    plan.push_back(std::move(write));
    plan.push_back(step(StepKind::EndShortcutPlan, kUninstallPlanName));
}

}  // namespace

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

bool stepCanFail(const InstallStep& s) { return workItem(s).listed(); }

std::wstring createdPath(const InstallStep& s) { return workItem(s).created(s); }

std::vector<std::wstring> componentFolders(InstallType type, bool englishUi) {
    // Named first, each string made once: a braced list of strings would be built whole, then copied.
    const wchar_t* folders[3] = {};
    switch (type) {
        case InstallDvrSystem:
            folders[0] = dist::kServerFolder;
            folders[1] = dist::kDriverFolder;
            folders[2] = englishUi ? dist::kEnglishManualFolder : dist::kChineseManualFolder;
            break;
        case InstallCmsClient:
            folders[0] = dist::kCmsFolder;
            break;
        case InstallPlayer:
            folders[0] = dist::kPlayerFolder;
            break;
    }
    std::vector<std::wstring> list;
    for (const wchar_t* folder : folders)
        if (folder) list.push_back(std::wstring(folder));
    return list;
}

std::wstring sourcePath(const InstallEnvironment& environment, const std::wstring& folder) {
    if (environment.sourceFolder.empty()) return folder;
    return environment.sourceFolder + (folder.starts_with(L".\\") ? folder.substr(2) : folder);
}

ShortcutPlanTable shortcutPlanOf(InstallType type) {
    switch (type) {
        case InstallDvrSystem:
            return {L"createDvrSystemShortcuts", kDvrSystemRows};
        case InstallCmsClient:
            return {L"createCmsShortcuts", kCmsRows};
        case InstallPlayer:
            return {L"createPlayerShortcuts", kPlayerRows};
    }
    return {L"", {}};
}

std::vector<InstallStep> buildInstallPlan(const InstallRequest& request, const InstallEnvironment& environment) {
    const std::wstring uninstaller = uninstallerCopyPath(environment.driveLetter);
    std::vector<InstallStep> plan;
    plan.push_back(step(StepKind::MakeDirectoryTree, request.installDir));
    for (const std::wstring& folder : componentFolders(request.type, environment.englishUi != 0))
        plan.push_back(step(StepKind::CopyFolder, sourcePath(environment, folder), request.installDir));
    // The new uninstaller comes once the install directory is filled. It takes the old one's place in one
    // move, for every component: there is never a moment without one, and the old one stays when the
    // new one cannot be put there (the CMS client's copy that failed on an existing file only ever
    // ran after the old one had been deleted).
    const std::wstring& root = environment.sourceFolder.empty() ? environment.setupFolder : environment.sourceFolder;
    plan.push_back(step(StepKind::CopyFile, distributionUninstallerPath(root), uninstaller));
    appendComponentShortcuts(plan, request, environment);
    appendUninstallShortcut(plan, environment);
    // What the entry names stays on the machine whatever becomes of the disc or the share.
    plan.push_back(step(StepKind::CopySetupProgram, environment.setupProgram, setupCopyPath(request.installDir)));
    InstallStep entry = step(StepKind::WriteUninstallEntry, uninstallEntryKey(request.type),
                             withoutTrailingBackslashes(request.installDir));
    entry.component = request.type;
    entry.englishUi = environment.englishUi != 0;
    plan.push_back(std::move(entry));
    // Last, so that it lists what the run did: the next repair and the uninstall read it.
    InstallStep manifest =
        step(StepKind::WriteManifest,
             manifestPath(withoutTrailingBackslashes(request.installDir), manifestComponentOf(request.type)),
             withoutTrailingBackslashes(request.installDir));
    manifest.component = request.type;
    manifest.shortcutName = request.shortcutName;
    plan.push_back(std::move(manifest));
    return plan;
}

ManifestComponent manifestComponentOf(InstallType type) {
    return type == InstallCmsClient ? ManifestComponent::Cms
           : type == InstallPlayer  ? ManifestComponent::Player
                                    : ManifestComponent::Dvr;
}

}  // namespace qlx
