// The component folders' own copy: file by file, through folder handles held while their files are
// written, each level checked on its handle at the moment it is used.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/file_facts.h"

namespace qlx {

// What happens to one file of the source; asked once the machine's file (if any) is known.
enum class FileAction {
    Write,  // put the distribution's file in place
    Leave,  // leave the machine's file as it is (the same bytes, newer, or changed by the site)
};

struct CopyDecider {
    // `relative`: below the destination directory ("server\data\qlx.ini"); `onMachine`: nothing when the
    // machine has no file there (or only a link or second name, which the new file replaces: Leave then fails).
    virtual FileAction decide(const std::wstring& relative, const FileFacts& distribution,
                              const std::optional<FileFacts>& onMachine) = 0;
    // The copy had to reset the rights of a folder a user could write: what it holds now may be theirs.
    virtual void distrust() {}

protected:
    ~CopyDecider() = default;  // never destroyed through the interface: no destructor in each vtable
};

struct CopiedFile {
    enum class Outcome {
        Written,         // the distribution's file is in place
        Left,            // the decider kept the machine's file
        PendingRestart,  // in use: the new file waits beside it and replaces it at the next start
        Failed,
    };
    std::wstring relative;  // below the destination directory
    Outcome outcome = Outcome::Failed;
    FileFacts facts;         // of what is now at the path (for PendingRestart: of the file that waits)
    FileFacts distribution;  // of the source file
};

struct HeldCopyResult {
    bool whole = false;  // every file of the source is Written, Left or PendingRestart, every folder there
    std::vector<CopiedFile> files;
    std::vector<std::wstring> madeFolders;  // relative to the destination directory, made by this copy
    std::vector<std::wstring> notes;        // for the log: a link or second name removed, rights reset, ...
    std::wstring failure;                   // why it stopped, when it did
    // Folders that stood with rights letting users write only through what they inherit (a drive root's) got
    // the program-folder rights: what a user could write there before is not to be trusted.
    bool rightsReset = false;
    // Folders (relative to the destination directory, "" for the directory itself) whose explicit grant lets
    // users write: the site's choice, kept.
    std::vector<std::wstring> siteGrants;
};

// One file found below an installed folder, for a verify against the install manifest.
struct InstalledFile {
    enum class Standing {
        Plain,       // a file with one name: `facts` are its own
        Link,        // a link (to a file or a folder): not followed, no facts
        SecondName,  // a file that has another name elsewhere: its bytes are not only ours, no facts
        Unreadable,  // could not be opened or read (held by a program without read sharing, ...)
    };
    std::wstring relative;  // as the copy names it: the folder's own name first ("server\data\qlx.ini")
    Standing standing = Standing::Unreadable;
    std::optional<FileFacts> facts;
};

struct InstalledFolder {
    bool found = false;   // the folder is there, a plain folder
    bool listed = false;  // every folder below it could be listed
    std::vector<InstalledFile> files;
};

#ifdef _WIN32
// Every file below folder (never through a link), each read through a handle checked to be the file itself.
InstalledFolder readInstalledFolder(const std::wstring& folder);
// One file (the name given as its relative path).
InstalledFile readInstalledFile(const std::wstring& path);

// Copies source (a folder) into the existing destination directory under its own name.
HeldCopyResult copyFolderHeld(const std::wstring& source, const std::wstring& destination, CopyDecider& decider);
#endif

}  // namespace qlx
