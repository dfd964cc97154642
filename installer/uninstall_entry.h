// The component's entry in the system's list of installed programs: its key, its values, and what an
// entry found there says of an install.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "installer/install_types.h"
#include "services/file_facts.h"
#include "services/install_manifest.h"
#include "services/uninstall_registry.h"

namespace qlx {

// The key below the list's root, one per component: "QLX_DVR_SETUP.dvr".
std::wstring uninstallEntryKey(InstallType component);
std::wstring uninstallEntryKey(ManifestComponent component);
// The copy of the setup program that every install leaves in the install directory.
std::wstring setupCopyPath(const std::wstring& installDir);
// The program the entry's icon and version come from.
std::wstring mainProgramPath(InstallType component, const std::wstring& installDir);

// What a version resource says of its program.
struct ProgramVersion {
    std::optional<FileVersion> version;
    std::wstring publisher;  // CompanyName of the first string table; empty without one
};
// Nothing when the bytes are no version resource.
std::optional<ProgramVersion> programVersionOf(std::string_view resource);

// "20270103"
std::wstring installDateText(unsigned year, unsigned month, unsigned day);
// Whole KB, rounded up, as the list shows sizes.
std::uint32_t estimatedSizeKb(std::uint64_t bytes);

struct EntryFacts {
    InstallType component = InstallDvrSystem;
    bool englishUi = false;
    std::wstring installDir;
    ProgramVersion version;  // of the main program, else of the setup program
    std::wstring installDate;
    std::uint64_t bytes = 0;  // what the copies brought
};
RegistryValues uninstallEntryValues(const EntryFacts& facts);

const RegistryValue* findValue(const RegistryValues& values, std::wstring_view name);
// Which values a verify compares with the plan; the others (date, size, version) need only be there.
bool entryValueIsPlanned(std::wstring_view name);

// Where the entry says the component is installed; nothing without an entry or a location.
std::optional<std::wstring> installedDirectory(const std::optional<RegistryValues>& entry);
// The same directory however it is spelled (case, trailing backslashes).
bool sameDirectory(const std::wstring& a, const std::wstring& b);

}  // namespace qlx

namespace qlx {

// The component is in the list already, in another directory than the one asked for.
std::wstring installedElsewhereText(bool englishUi, InstallType component, const std::wstring& installedAt);
// The folder the setup reads its distribution from (the current directory or the one given) is the install
// directory itself.
std::wstring sourceIsInstallDirectoryText(bool englishUi, const std::wstring& installDir);

}  // namespace qlx
