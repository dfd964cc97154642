#include <windows.h>

#include "installer/install_host_win.h"
#include "services/dir_walk.h"
#include "services/dirtree.h"
#include "services/file_facts.h"
#include "services/folder_rights_win.h"
#include "services/paths.h"
#include "services/program_file.h"
#include "services/removal.h"
#include "services/security.h"
#include "services/shortcut.h"
#include "services/strings.h"
#include "services/uninstall_log.h"
#include "services/uninstall_registry_win.h"

namespace qlx {

namespace {

// The deepest path below `folder`, spelled from `spelled`.
std::wstring deepestBelow(const std::wstring& folder, const std::wstring& spelled) {
    std::wstring best = spelled;
    walkFolder(folder, [&](const WalkEntry& entry) {
        const std::wstring child = joined({spelled, "\\", entry.relative});
        if (child.size() > best.size()) best = child;
        return WalkStep::Continue;
    });
    return best;
}

// The renames the system performs at its next start, as the registry holds them.
std::wstring pendingFileRenames() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0, KEY_QUERY_VALUE,
                      &key) != ERROR_SUCCESS)
        return {};
    DWORD type = 0, size = 0;
    std::wstring moves;
    if (RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_MULTI_SZ && size >= sizeof(wchar_t)) {
        moves.resize(size / sizeof(wchar_t));
        if (RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type, reinterpret_cast<BYTE*>(moves.data()),
                             &size) != ERROR_SUCCESS)
            moves.clear();
        moves.resize(std::min<std::size_t>(moves.size(), size / sizeof(wchar_t)));
    }
    RegCloseKey(key);
    return moves;
}

// The bytes of a module's version resource, as long as the module stays loaded; empty without one.
std::string_view versionResource(HMODULE module) {
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16) /* RT_VERSION */);
    const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    return bytes ? std::string_view(static_cast<const char*>(bytes), SizeofResource(module, found))
                 : std::string_view();
}

}  // namespace

InstallEnvironment win32InstallEnvironment(bool englishUi, bool allUsersAsked) {
    InstallEnvironment environment;
    environment.englishUi = englishUi ? 1 : 0;
    environment.driveLetter = systemDriveLetter();
    environment.setupFolder = setupProgramFolder();
    environment.setupProgram = setupProgramPath();
    readShortcutFolders(environment, win32AccountQuery(), allUsersAsked);
    return environment;
}

void readInstalledComponent(InstallEnvironment& environment, InstallType component) {
    const auto dir = installedDirectory(win32UninstallRegistry().readKey(uninstallEntryKey(component)));
    if (!dir) return;
    environment.installedDir = *dir;
    const ManifestRead found = qlx::readManifest(*dir, manifestComponentOf(component));
    if (found.manifest) environment.installedName = found.manifest->shortcutName;
}

Placement Win32InstallHost::copySetupProgram(const std::wstring& source, const std::wstring& target) {
    // The same program there already is left: a second copy beside it would need its room again.
    const CopyComparison there = compareFileCopy(source, target);
    if (there.sourceFound && there.copyFound && there.differences.empty()) return Placement::Placed;
    return replaceProgramFile(source, target);
}

std::optional<ProgramVersion> Win32InstallHost::programVersion(const std::wstring& path) {
    // As data: nothing of it runs.
    const HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return std::nullopt;
    std::optional<ProgramVersion> version = programVersionOf(versionResource(module));
    FreeLibrary(module);
    return version;
}

std::wstring Win32InstallHost::installDate() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return installDateText(now.wYear, now.wMonth, now.wDay);
}

bool Win32InstallHost::writeUninstallEntry(const std::wstring& key, const RegistryValues& values) {
    return win32UninstallRegistry().writeKey(key, values);
}

bool Win32InstallHost::removeUninstallEntry(const std::wstring& key) { return win32UninstallRegistry().removeKey(key); }

std::optional<RegistryValues> Win32InstallHost::readUninstallEntry(const std::wstring& key) {
    return win32UninstallRegistry().readKey(key);
}

std::optional<FileIdentity> Win32DistributionProbe::identity(const std::wstring& path) {
    const HANDLE opened = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return std::nullopt;
    const ui::unique_handle owned(opened);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(opened, &info)) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}
Win32InstallHost::~Win32InstallHost() = default;

bool Win32InstallHost::isTrustedProgram(const std::wstring& path) {
    return programFileFault(pathFacts(path)) == PathFault::None;
}

bool Win32InstallHost::makeDirectoryTree(const std::wstring& path) { return createDirectoryTree(path); }

HeldCopyResult Win32InstallHost::copyFolder(const std::wstring& source, const std::wstring& destination,
                                            CopyDecider& decider) {
    return copyFolderHeld(source, destination, decider);
}

ManifestRead Win32InstallHost::readManifest(const std::wstring& installDir, ManifestComponent component) {
    return qlx::readManifest(installDir, component);
}

bool Win32InstallHost::writeManifest(const std::wstring& path, InstallManifest manifest) {
    // This program's own file version; 0 without one.
    manifest.setupVersion = fixedFileVersion(versionResource(nullptr)).value_or(0);
    return qlx::writeManifest(path, manifest) == ManifestFault::None;
}

bool Win32InstallHost::sourceFolderExists(const std::wstring& source) { return directoryExists(source); }

bool Win32InstallHost::siteGrant(const std::wstring& folder) {
    const HANDLE held = CreateFileW(folder.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (held == INVALID_HANDLE_VALUE) return false;
    const std::optional<FolderRights> rights = rightsOfHandle(held);
    CloseHandle(held);
    return rights == FolderRights::SiteGrant;
}

bool Win32InstallHost::pendingReplacement(const std::wstring& path) {
    const std::wstring moves = pendingFileRenames();
    // Pairs of names, each ending in a zero: "\??\<staged>", then "!\??\<target>" ("!": over what is there).
    for (std::size_t at = 0, pair = 0; at < moves.size(); ++pair) {
        const std::size_t end = std::min(moves.find(L'\0', at), moves.size());
        std::wstring_view name(moves.data() + at, end - at);
        if (pair % 2 == 1) {
            if (name.starts_with(L"!")) name.remove_prefix(1);
            if (name.starts_with(L"\\??\\")) name.remove_prefix(4);
            if (!name.empty() && equalNoCase(name, path)) return true;
        }
        at = end + 1;
    }
    return false;
}

std::optional<FileFacts> Win32InstallHost::fileFacts(const std::wstring& path) {
    InstalledFile file = readInstalledFile(path);
    if (file.standing != InstalledFile::Standing::Plain) return std::nullopt;
    return file.facts;
}

Placement Win32InstallHost::copyFile(const std::wstring& source, const std::wstring& target, bool failIfExists) {
    if (failIfExists && GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) return Placement::Failed;
    return replaceProgramFile(source, target);
}

// The apartment stays in the member until endShortcutPlan, so it outlives the single writeShortcut
// calls.
void Win32InstallHost::beginShortcutPlan() { m_apartment.emplace(); }

void Win32InstallHost::endShortcutPlan() { m_apartment.reset(); }

bool Win32InstallHost::writeShortcut(const ShortcutEntry& s) {
    // This writer takes no description, so the entry's description goes unused here.
    if (s.playWriter) return writePlayShortcut(s.target, s.folder, s.fileName, s.workingDirectory);
    // The qualifier is needed: inside the class the plain name finds this method and hides the
    // free function.
    return qlx::writeShortcut(s.target, s.folder, s.fileName, s.workingDirectory, s.description);
}

bool Win32InstallHost::appendRecord(const std::wstring& path) { return appendUninstallRecord(path); }

CopyComparison Win32InstallHost::compareFolder(const std::wstring& source, const std::wstring& copy) {
    return compareFolderCopy(source, copy);
}

CopyComparison Win32InstallHost::compareFile(const std::wstring& source, const std::wstring& copy) {
    return compareFileCopy(source, copy);
}

std::optional<ShortcutFields> Win32InstallHost::readShortcut(const std::wstring& linkPath) {
    return qlx::readShortcut(linkPath);
}

bool Win32InstallHost::directoryExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::string> Win32InstallHost::readUninstallLog() {
    return readUninstallLogBytes(uninstallLogPath(systemDriveLetter()));
}

Removal Win32InstallHost::removeFile(const std::wstring& path, const std::wstring& base,
                                     const ListedBytes* unlessChanged, std::vector<std::wstring>& notes) {
    return removeFileHeld(path, base, notes, unlessChanged);
}

Removal Win32InstallHost::removeLink(const ShortcutEntry& link, std::vector<std::wstring>& notes) {
    return removeShortcutHeld(link.folder, link.fileName, link.target, notes);
}

Removal Win32InstallHost::removeFolder(const std::wstring& path, const std::wstring& base,
                                       std::vector<std::wstring>& notes) {
    return removeFolderHeld(path, base, notes);
}

bool Win32InstallHost::dropRecords(const std::vector<std::wstring>& records) {
    return dropUninstallRecords(uninstallLogPath(systemDriveLetter()), records);
}

std::wstring Win32DistributionProbe::deepestEntry(const std::wstring& folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
    return deepestBelow(folder, copiedFolderName(folder));
}

PathFacts Win32DistributionProbe::facts(const std::wstring& path) { return pathFacts(path); }

std::wstring Win32DistributionProbe::linkBelow(const std::wstring& folder) {
    std::wstring link;
    walkFolder(folder, [&](const WalkEntry& entry) {
        if (!entry.reparsePoint) return WalkStep::Continue;
        link = joined({folder, "\\", entry.relative});
        return WalkStep::Stop;
    });
    return link;
}

}  // namespace qlx
