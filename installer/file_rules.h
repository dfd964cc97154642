// What an install, a repair and a verify do with one file of a component folder, judged from the
// distribution's file, the machine's and the install manifest's entry. One table for all three, so
// that what a verify calls "ok" or "kept" is what a repair leaves alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/file_facts.h"
#include "services/held_copy.h"
#include "services/install_manifest.h"

namespace qlx {

enum class FileVerdict {
    Missing,
    Ok,
    Differs,
    Kept,  // other bytes that stay: a newer version, or data the site changed (counts as planned)
};

enum class FileReason {
    Missing,
    SameBytes,
    NotNewer,           // versioned, the machine's version not above the distribution's
    Newer,              // versioned, the machine's version above the distribution's (or the manifest's)
    Program,            // a program with other bytes: put back
    DistributionNewer,  // unversioned data as the install wrote it: the distribution's is newer
    ChangedBySite,      // unversioned data changed on the machine since its install
    Unknown,            // neither the distribution nor a manifest entry to judge by
};

struct FileDecision {
    FileVerdict verdict = FileVerdict::Missing;
    FileAction action = FileAction::Write;  // for an install or a repair
    FileReason reason = FileReason::Missing;
    bool operator==(const FileDecision&) const = default;
};

struct FileRuleInput {
    std::wstring_view relative;               // below the install directory
    const FileFacts* distribution = nullptr;  // nothing: a verify against the manifest alone
    const FileFacts* machine = nullptr;       // nothing: no file there
    const ManifestFile* listed = nullptr;     // the trusted manifest's entry, if any
    // The install directory's rights were reset: what a user could write before is not trusted, so
    // neither is the manifest nor a program file found there.
    bool rightsReset = false;
};

FileDecision decideFile(const FileRuleInput& input);

// A program, whatever its version resource says: a PE image on either side (or so listed), or a
// name Windows runs as code.
bool isProgramFile(std::wstring_view relative, const FileFacts* distribution, const FileFacts* machine,
                   const ManifestFile* listed);

// The manifest's entry for a path below its install directory (letters without case), or nothing.
const ManifestFile* findManifestFile(const InstallManifest& manifest, std::wstring_view relative);

// Why a file is what it is, for logs and listings: "newer version", "changed on this machine", ...
const char* fileReasonText(FileReason reason);  // ASCII

// The copy's decisions by the table, each recorded for the log ("kept" lines) and the manifest.
class RuleCopyDecider : public CopyDecider {
public:
    // `manifest`: the previous install's, when one was read and trusted; it must outlive the decider.
    RuleCopyDecider(const InstallManifest* manifest, bool rightsReset);
    RuleCopyDecider(const RuleCopyDecider&) = delete;
    RuleCopyDecider& operator=(const RuleCopyDecider&) = delete;
    FileAction decide(const std::wstring& relative, const FileFacts& distribution,
                      const std::optional<FileFacts>& onMachine) override;
    void distrust() override;

    struct Decided {
        std::wstring relative;
        FileDecision decision;
    };
    const std::vector<Decided>& decided() const { return m_decided; }
    // The manifest's entry for a path, or nothing (never when the rights were reset).
    const ManifestFile* listed(std::wstring_view relative) const;

private:
    const InstallManifest* m_manifest;
    bool m_rightsReset;
    const std::vector<ManifestFile> m_noFiles;  // what is looked up without a manifest
    FileLookup m_lookup;
    std::vector<Decided> m_decided;
};

}  // namespace qlx
