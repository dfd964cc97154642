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
    virtual ~CopyDecider() = default;
    // `relative`: below the destination directory ("server\data\qlx.ini"); `onMachine`: nothing when the
    // machine has no file there (or only a link or second name, which the copy removes first).
    virtual FileAction decide(const std::wstring& relative, const FileFacts& distribution,
                              const std::optional<FileFacts>& onMachine) = 0;
    // The copy had to reset the rights of a folder a user could write: what it holds now may be theirs.
    virtual void distrust() {}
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
    bool rightsReset = false;               // a folder's rights were reset to a program folder's
};

#ifdef _WIN32
// Copies source (a folder) into the existing destination directory under its own name.
HeldCopyResult copyFolderHeld(const std::wstring& source, const std::wstring& destination, CopyDecider& decider);
#endif

}  // namespace qlx
