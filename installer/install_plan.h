// A component install as data: the list of steps that the runner performs through a host.
//
// The list is built before anything is done, so that the inputs can be checked against every
// path the install would create, and so that the same list can be shown instead of performed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "installer/install_types.h"
#include "services/environment.h"
#include "services/install_manifest.h"
#include "services/removal.h"

namespace qlx {

// Whose Start menu and desktop receive the shortcuts.
enum class ShortcutScope {
    CurrentUser,    // the user's own, as the install dialog always did
    AllUsers,       // all users', asked for on the command line
    SystemAccount,  // all users' as well: the system account's own folders belong to nobody
};

// What a plan needs to know of the machine; the runner reads nothing else.
struct InstallEnvironment {
    std::int32_t englishUi = 0;
    std::wstring driveLetter;     // of the system directory, no colon
    std::wstring setupFolder;     // the setup program's folder, trailing backslash
    std::wstring programsFolder;  // the Start menu's Programs folder; empty when the platform gave none
    std::wstring desktopFolder;   // the desktop folder; empty when the platform gave none
    ShortcutScope shortcutScope = ShortcutScope::CurrentUser;  // whose those two folders are
    std::wstring setupProgram{};                               // the running setup program's full path
    // Where the list of installed programs has the run's component already, and the manifest's shortcut
    // name there; empty when it is not installed.
    std::wstring installedDir{};
    std::wstring installedName{};
    // The distribution's root given on the command line, trailing backslash; empty: the current directory
    // for the component folders and the setup program's folder for the uninstaller.
    std::wstring sourceFolder{};
};

ShortcutScope shortcutScopeFor(bool allUsersAsked, bool systemAccount);

// Sets the scope and reads that scope's Programs and desktop folders into the environment.
void readShortcutFolders(InstallEnvironment& environment, AccountQuery& account, bool allUsersAsked);

// The two fields of the install dialog as they stood when Install was pressed.
struct InstallRequest {
    InstallType type = InstallDvrSystem;
    std::wstring installDir;
    std::wstring shortcutName;
};

// <windows.h> defines CopyFile as CopyFileW: without this, files that include it first would
// spell the enum differently from the others (one definition for the link-time optimiser).
#undef CopyFile
enum class StepKind {
    MakeDirectoryTree,     // path
    CopyFolder,            // path: the source, relative to the distribution; destination: the install directory
    CopyFile,              // path: the source; destination: the target, replaced in one move; failIfExists
    BeginShortcutPlan,     // path: the plan's name; opens the COM apartment of one shortcut plan
    EndShortcutPlan,       // path: the plan's name; closes it
    WriteShortcut,         // shortcut
    AppendRecord,          // path: what the uninstall log is to hold
    WriteManifest,         // path: the manifest file; destination: the install directory; component, shortcutName
    CopySetupProgram,      // path: the running setup program; destination: its copy in the install directory
    WriteUninstallEntry,   // path: the key; destination: the install directory; component, englishUi
    RemoveUninstallEntry,  // path: the key
    // Removal: destination is the folder the path must lie in, held from there down while it goes.
    RemoveFile,      // path: a file the manifest lists (a link or second name there goes itself, never its target)
    RemoveLink,      // shortcut: removed only while it still points at shortcut.target
    RemoveFolder,    // path: removed once empty; one holding files the install did not bring stays
    DropRecords,     // records: rewritten out of the uninstall log in one move
    RemoveManifest,  // path: the manifest; destination: the install directory
};

struct ShortcutEntry {
    std::wstring folder;  // no trailing backslash
    std::wstring fileName;
    std::wstring target;
    std::optional<std::wstring> workingDirectory;
    std::optional<std::wstring> description;
    bool playWriter = false;  // written by the player's writer, which sets its description itself

    std::wstring linkPath() const { return folder + L"\\" + fileName; }
    bool operator==(const ShortcutEntry&) const = default;
};

struct InstallStep {
    StepKind kind = StepKind::MakeDirectoryTree;
    std::wstring path;
    std::wstring destination;
    bool failIfExists = false;
    ShortcutEntry shortcut;
    // Built on a special folder that the platform did not give: not performed, counted as failed.
    bool folderUnknown = false;
    // A shortcut to a program outside the install directory: written only when this run put the program
    // there, or when it is a plain file of a trusted owner.
    bool targetOutsideInstall = false;
    // What the manifest names besides the paths.
    InstallType component = InstallDvrSystem;
    std::wstring shortcutName;
    bool englishUi = false;             // of the entry's display name
    std::vector<std::wstring> records;  // DropRecords
    // A removal left for a second uninstall when a step before it failed (the manifest, the setup copy).
    bool onlyAfterSuccess = false;
    // RemoveFile of a data file: its bytes as installed; changed since, the file is the site's and stays.
    std::optional<ListedBytes> unlessChanged;

    bool operator==(const InstallStep&) const = default;
};

// `list` holds `item`, compared exactly: a plain loop, where std::find's is unrolled four times over.
bool listHolds(const std::vector<std::wstring>& list, const std::wstring& item);

// Only these count: the plan brackets are nothing to report.
bool stepCanFail(const InstallStep& step);

// The one path a step makes exist (directory, copied folder, file, link file, or the recorded path).
std::wstring createdPath(const InstallStep& step);

// The manifest's name for a component.
ManifestComponent manifestComponentOf(InstallType type);

// One row of a component's shortcut table: each row is written into the Start-menu folder and
// onto the desktop, and the desktop link file is recorded after it.
struct ShortcutRow {
    const wchar_t* chineseFolder;  // below the install directory: "\\server\\"
    const wchar_t* englishFolder;
    const wchar_t* program;        // inside that folder; nullptr: the shortcut opens the folder itself
    bool nameFirst;                // the link file name is the shortcut name followed by the suffix
    const wchar_t* chineseSuffix;  // of the link file name, ".lnk" included
    const wchar_t* englishSuffix;
    bool workingDirectory;  // the program's folder; otherwise none is set
    const wchar_t* description;
    bool recordFolderBefore;  // the folder is recorded before the shortcut
    bool playWriterInMenu;    // the Start-menu copy goes through the player's writer
};

struct ShortcutPlanTable {
    const char* name;  // ASCII, one byte a character
    std::span<const ShortcutRow> rows;
};

ShortcutPlanTable shortcutPlanOf(InstallType type);

// The suite's folder in the Start menu: "\qlx" below Programs.
inline constexpr const wchar_t* kMenuFolder = L"\\qlx";
inline constexpr const wchar_t* kUninstallPlanName = L"createUninstallShortcut";

// A step made in its place at the end of a plan: no step built, moved in and destroyed at each call. The
// texts are copied once the step is made, so neither may lie in the plan itself.
InstallStep& addStep(std::vector<InstallStep>& plan, StepKind kind, const std::wstring& path);
// With a destination; the one above makes no empty string for a step without one.
InstallStep& addStep(std::vector<InstallStep>& plan, StepKind kind, const std::wstring& path,
                     const std::wstring& destination);

// Every step of one install, in the order they are performed.
std::vector<InstallStep> buildInstallPlan(const InstallRequest& request, const InstallEnvironment& environment);

}  // namespace qlx
