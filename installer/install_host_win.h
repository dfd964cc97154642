// The install plan's host on the real machine, and what a plan needs to know of it.
#pragma once

#include <optional>

#include "installer/install_check.h"
#include "installer/install_runner.h"
#include "services/folder.h"
#include "ui/handles.h"

namespace qlx {

// The language, the system drive, the setup folder and the special folders of the shortcut scope,
// read now. Run as the system account, the shortcuts go to all users even when not asked: a person
// at a dialog shown by that account does not see its own folders either.
InstallEnvironment win32InstallEnvironment(bool englishUi, bool allUsersAsked = false);

// Where the list of installed programs has the component and, from its manifest there, the shortcut name.
void readInstalledComponent(InstallEnvironment& environment, InstallType component);

// Performs the steps with the installation services; one instance is one install run.
class Win32InstallHost final : public InstallHost, public VerifyHost, public RemovalHost {
public:
    bool isTrustedProgram(const std::wstring& path) override;
    bool makeDirectoryTree(const std::wstring& path) override;
    HeldCopyResult copyFolder(const std::wstring& source, const std::wstring& destination,
                              CopyDecider& decider) override;
    Placement copyFile(const std::wstring& source, const std::wstring& target, bool failIfExists) override;
    void beginShortcutPlan() override;
    void endShortcutPlan() override;
    bool writeShortcut(const ShortcutEntry& shortcut) override;
    bool appendRecord(const std::wstring& path) override;
    CopyComparison compareFolder(const std::wstring& source, const std::wstring& copy) override;
    CopyComparison compareFile(const std::wstring& source, const std::wstring& copy) override;
    std::optional<ShortcutFields> readShortcut(const std::wstring& linkPath) override;
    bool directoryExists(const std::wstring& path) override;
    std::optional<std::string> readUninstallLog() override;
    ManifestRead readManifest(const std::wstring& installDir, ManifestComponent component) override;
    bool writeManifest(const std::wstring& path, InstallManifest manifest) override;
    bool sourceFolderExists(const std::wstring& source) override;
    bool pendingReplacement(const std::wstring& path) override;
    bool siteGrant(const std::wstring& folder) override;
    std::optional<FileFacts> fileFacts(const std::wstring& path) override;
    Placement copySetupProgram(const std::wstring& source, const std::wstring& target) override;
    std::optional<ProgramVersion> programVersion(const std::wstring& path) override;
    std::wstring installDate() override;
    bool writeUninstallEntry(const std::wstring& key, const RegistryValues& values) override;
    std::optional<RegistryValues> readUninstallEntry(const std::wstring& key) override;
    RemovalHost* removal() override { return this; }
    Removal removeFile(const std::wstring& path, const std::wstring& base, const ListedBytes* unlessChanged,
                       std::vector<std::wstring>& notes) override;
    Removal removeLink(const ShortcutEntry& link, std::vector<std::wstring>& notes) override;
    Removal removeFolder(const std::wstring& path, const std::wstring& base, std::vector<std::wstring>& notes) override;
    bool dropRecords(const std::vector<std::wstring>& records) override;
    bool removeUninstallEntry(const std::wstring& key) override;

private:
    std::optional<ui::ComApartment> m_apartment;
};

// Walks the distribution's folders, relative to the current directory.
class Win32DistributionProbe final : public DistributionProbe {
public:
    std::wstring deepestEntry(const std::wstring& folder) override;
    PathFacts facts(const std::wstring& path) override;
    std::wstring linkBelow(const std::wstring& folder) override;
    std::optional<FileIdentity> identity(const std::wstring& path) override;
};

}  // namespace qlx
