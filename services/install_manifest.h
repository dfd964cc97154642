// What an install left on the machine, kept beside it in the install directory: the files its copy
// brought (with the facts they had as installed), the shortcuts, the uninstall log's records and the
// folders it made. A verify can judge the machine against it without the distribution, a repair can
// tell a file the site changed from one the install wrote, and an uninstall knows what to remove.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/file_facts.h"
#include "services/held_copy.h"

namespace qlx {

inline constexpr const char* kManifestSchema = "qlx-install-manifest/1";

enum class ManifestComponent { Dvr, Cms, Player };

// "dvr", "cms", "player"
std::wstring componentName(ManifestComponent component);
// The same name, one byte a character.
const char* componentWord(ManifestComponent component);

struct ManifestFile {
    std::wstring path;  // relative to the install directory: "server\data\qlx.ini"
    std::uint64_t size = 0;
    Sha256 sha256{};
    std::optional<FileVersion> version;  // when it carries a version resource
    std::uint64_t lastWrite = 0;         // FILETIME as installed
    bool program = false;                // a PE image
    bool operator==(const ManifestFile&) const = default;
};

struct ManifestShortcut {
    std::wstring link;  // the link file's full path
    std::wstring target;
    bool operator==(const ManifestShortcut&) const = default;
};

struct InstallManifest {
    ManifestComponent component = ManifestComponent::Dvr;
    std::wstring directory;      // the install directory, full path without a trailing backslash
    bool madeDirectory = false;  // the install created it (an uninstall may remove it once empty)
    std::wstring shortcutName;
    FileVersion setupVersion = 0;  // of the setup program that wrote the manifest
    std::vector<ManifestFile> files;
    std::vector<ManifestShortcut> shortcuts;
    std::vector<std::wstring> records;          // the paths appended to the uninstall log
    std::vector<std::wstring> shortcutFolders;  // full paths
    std::vector<std::wstring> madeFolders;      // relative to the install directory
    bool operator==(const InstallManifest&) const = default;
};

// The lists of paths written one line each, in the order they are written: each line's kind, the list, and
// whether its paths are full ones (otherwise they lie below the install directory).
struct ManifestPathList {
    const char* kind;
    std::vector<std::wstring> InstallManifest::*paths;
    bool full;
};
inline constexpr ManifestPathList kManifestPathLists[] = {
    {"record", &InstallManifest::records, true},
    {"shortcut-folder", &InstallManifest::shortcutFolders, true},
    {"folder", &InstallManifest::madeFolders, false},
};

// Why a manifest is not used. Any of them refuses the whole manifest.
enum class ManifestFault {
    None,
    Missing,     // no manifest there
    Unreadable,  // it could not be opened or read whole
    NotAFile,    // a directory, a link or a file with a second name
    Untrusted,   // someone but SYSTEM and Administrators may write it, or owns it
    TooLarge,
    Schema,        // not this schema (first line)
    Malformed,     // a line that is not one of the kinds, a field that does not read
    BadPath,       // an entry that is not where it must be (see parseManifest)
    Duplicate,     // the same file, shortcut or header twice
    Truncated,     // no end line, or not the number of entries it says
    OtherInstall,  // another component's or another directory's manifest
    CannotEncode,  // (writing) a text that is no sequence of code points
    CannotWrite,   // (writing) the new file could not be made, written whole or moved into place
};

// Short ASCII names for logs and listings: "untrusted", "bad-path", ...
const char* manifestFaultName(ManifestFault fault);

struct ManifestParse {
    std::optional<InstallManifest> manifest;
    ManifestFault fault = ManifestFault::None;
    std::size_t line = 0;  // 1-based, of the line that refused it (0: the whole text)
};

// UTF-8 text, one line per item, tab-separated fields (the README's "The install manifest").
// Nothing when it would not read back as it is: a text that is no sequence of code points (a lone
// surrogate), a path parseManifest refuses, an entry twice.
std::optional<std::string> serializeManifest(const InstallManifest& manifest);

// Strict: a line that does not read, an install directory that is not a full path, a file or made
// folder whose path is not relative, holds an empty part, a "." or ".." part, a ':', a '/', a wildcard,
// a part ending in a dot or a space or a device name, and a shortcut, record or shortcut folder that is
// not a full path or holds such a part (empty parts aside) refuse the whole manifest.
ManifestParse parseManifest(std::string_view text);

// True when `relative` is a path the manifest may list under its install directory.
bool isPlainRelativePath(std::wstring_view relative);
// True when `path` is "X:\..." or "\\server\share..." and its parts are plain, empty ones aside.
bool isPlainFullPath(std::wstring_view path);

// Paths compare as Windows compares the names we install: ASCII letters without case (<0, 0, >0).
int comparePaths(std::wstring_view a, std::wstring_view b);

// The files of a manifest by path, found in logarithmic time (a component has thousands). The
// vector must outlive the lookup and keep its entries while it is used.
class FileLookup {
public:
    explicit FileLookup(const std::vector<ManifestFile>& files);
    // The index in the vector of the entry for `path`, or nothing.
    std::optional<std::size_t> find(std::wstring_view path) const;
    // The later of two entries with the same path, or nothing.
    std::optional<std::size_t> duplicate() const;

private:
    const std::vector<ManifestFile>& m_files;
    std::vector<std::size_t> m_sorted;
};

// <directory>\qlx-<component>.manifest
std::wstring manifestPath(const std::wstring& installDirectory, ManifestComponent component);
// The manifest names this component and directory (letters without case, a trailing backslash aside).
bool isManifestOf(const InstallManifest& manifest, ManifestComponent component, std::wstring_view directory);

// The manifest of a new run. `previous` is the last run's trusted manifest (or nothing), `current`
// what this run knows of itself (header, shortcuts, records, folders; its files are ignored) and
// `copied` what its copies did. A file the copy left keeps the entry the install first wrote (or, when
// there is none, the distribution's facts: a file the site had before is still not the install's);
// one written or waiting for the restart takes its new facts; one the copy failed keeps its old entry;
// one a new distribution no longer brings stays listed, so that an uninstall removes it. Shortcuts,
// records and folders are the union of both. A previous manifest of another component or directory
// is not used.
InstallManifest mergeManifest(const std::optional<InstallManifest>& previous, const InstallManifest& current,
                              const std::vector<CopiedFile>& copied);

// The rights of a manifest file as read from its security descriptor.
struct AccessEntry {
    enum class Type { Allow, Deny, Other } type = Type::Allow;
    std::wstring sid;
    std::uint32_t mask = 0;
    bool inheritOnly = false;  // applies only to what is created below, not to the file itself
};

struct FileRights {
    bool readable = false;  // the owner and the DACL could be read
    std::wstring owner;     // SID as text
    bool hasDacl = false;   // no DACL at all lets everyone do anything
    std::vector<AccessEntry> dacl;
    // The account running the setup: an administrator (the program runs elevated), trusted as SYSTEM and
    // Administrators are, as it is for the owner of what the install uses.
    std::wstring runningAccount;
};

// A file only SYSTEM, Administrators and the (elevated) account running the setup may change: one of them
// owns it, and no entry allows anyone else to write, append, delete, change its rights or its owner.
bool onlyAdministratorsMayWrite(const FileRights& rights);

// A manifest file as read: the rights its handle reported and its bytes.
struct ManifestFileRead {
    ManifestFault fault = ManifestFault::None;
    FileRights rights;
    std::string bytes;
};

struct ManifestRead {
    std::optional<InstallManifest> manifest;
    ManifestFault fault = ManifestFault::None;
    std::size_t line = 0;
};

// The manifest of `component` in `installDirectory` when the file read is one only SYSTEM and
// Administrators may write, its text parses and it names that component and directory.
ManifestRead acceptManifest(const ManifestFileRead& file, ManifestComponent component,
                            std::wstring_view installDirectory);

#ifdef _WIN32
// Writes the manifest to a new file beside `path` (created with program-file rights, no sharing,
// flushed), then moves it over `path`. Refuses (NotAFile) a link, a folder or a file with a second
// name at `path`.
ManifestFault writeManifest(const std::wstring& path, const InstallManifest& manifest);

// The file at `path`, opened without following a link and shared for reading only: nothing (NotAFile)
// when it is a directory, a link or a file with a second name.
ManifestFileRead readManifestFile(const std::wstring& path);
// readManifestFile of the component's manifest path, then acceptManifest.
ManifestRead readManifest(const std::wstring& installDirectory, ManifestComponent component);
#endif

}  // namespace qlx
