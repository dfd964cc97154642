// Each step kind in one place: how a step of it is performed, judged by a verify, checked before an
// install, named in a report and listed. A new kind is one more work item.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "installer/install_plan.h"
#include "services/held_copy.h"
#include "services/install_manifest.h"

namespace qlx {

struct InstallHost;
enum class StepOutcome;
struct VerifyHost;
struct StepVerdict;
struct DistributionProbe;

// What one run has done so far that a later step depends on.
struct RunState {
    explicit RunState(std::optional<std::string> log) : logBefore(std::move(log)) {}
    std::vector<std::wstring> placed;         // files this run has put in place
    std::optional<std::string> logBefore;     // the uninstall log as the run found it
    std::optional<InstallManifest> previous;  // the trusted manifest an earlier run left
    bool rightsReset = false;                 // a folder's rights had to be reset: trust nothing found
    // What the manifest of this run lists.
    std::vector<CopiedFile> copied;
    std::vector<std::wstring> madeFolders;
    std::vector<ManifestShortcut> shortcuts;
    std::vector<std::wstring> records;
    std::vector<std::wstring> notes;  // of the step being performed, for its log lines
    bool stepFailed = false;          // a step before this one failed
};

// What a verify's judgement reads besides the host.
struct JudgeContext {
    VerifyHost& host;
    const std::optional<std::string>& log;  // the uninstall log's bytes, read once
    const ManifestRead& manifest;           // the component's manifest, read once
    bool againstManifest = false;           // none of the component's folders is at hand: judged by the manifest alone
};

// One field of a listed step, as the JSON plan gives it.
struct ListedField {
    enum class Type { Text, OptionalText, Flag, Number };
    const char* name;  // ASCII
    Type type = Type::Text;
    std::optional<std::wstring> text;
    std::uint64_t number = 0;  // Number, and Flag as 0 or 1
};

// How a step takes part in a repair.
enum class RepairRole : unsigned char {
    Plain,      // done again when not as planned
    OpensPlan,  // a shortcut plan's bracket, done again with the first of its steps that is
    ClosesPlan,
    OncePerPath,       // a record: done again once however often the plan holds it
    Always,            // the manifest: written at the end of every repair
    CopyWithManifest,  // a folder copy: done again also when the manifest is not as planned, to list its files
};

// How a report names a step: these words before the path it makes exist, in the UI language; in English
// some words after it too.
struct StepWords {
    const char* english;  // ASCII
    const wchar_t* chinese;
    const char* englishAfter = "";
};

// The one path a step makes exist.
enum class MadePath : unsigned char {
    Path,
    Destination,
    Link,          // the shortcut's link file
    CopiedFolder,  // the source folder's name in the destination
    EntryKey,      // the component's key in the list of installed programs
    None,
};

// Where a field of a listed step takes its value from.
struct ListedFrom {
    enum Value : unsigned char {
        Path,
        Destination,
        Made,  // the path the step makes exist
        LinkFolder,
        LinkFileName,
        LinkTarget,
        LinkWorkingDirectory,
        LinkDescription,
        Hotkey,
        ShowCommand,
        FailIfExists,
        KeptIfChanged,  // a data file's removal judges its bytes
        RecordCount,
        Records,  // a field of this name for each record
    };
    const char* name = nullptr;  // ASCII; none ends a kind's list
    Value value = Path;
};

// What sets a kind apart besides how it performs and judges.
struct WorkItemTraits {
    const char* kind;  // the word every listing gives the kind: "copy-folder"
    StepWords words = {"", L""};
    // The install must not start when the path the step makes exist would not fit the shell's limit.
    bool pathChecked = false;
    MadePath made = MadePath::Path;
    RepairRole role = RepairRole::Plain;
    const ListedFrom* fields = nullptr;  // the JSON plan's fields; none: the path alone
};

class WorkItem {
protected:
    // Never destroyed through this type: the items are static and live as long as the program.
    ~WorkItem() = default;

public:
    constexpr explicit WorkItem(const WorkItemTraits& traits) : m_traits(traits) {}

    // The word every listing gives the kind: "copy-folder".
    const char* kindName() const { return m_traits.kind; }
    // Plan brackets are how the host works, not something the install does: not listed, never failed.
    bool listed() const { return m_traits.role != RepairRole::OpensPlan && m_traits.role != RepairRole::ClosesPlan; }
    RepairRole repairRole() const { return m_traits.role; }
    // The one path the step makes exist.
    std::wstring created(const InstallStep& s) const;
    // Before the first step of a run: what the step needs to know of the machine as the run found it.
    virtual void prepare(const InstallStep&, InstallHost&, RunState&) const {}
    virtual StepOutcome perform(const InstallStep& s, InstallHost& host, RunState& run) const = 0;
    virtual void judge(const InstallStep& s, JudgeContext& context, StepVerdict& verdict) const = 0;
    // Why the install must not start because of this step (a path that would not fit); nothing when it may.
    virtual std::optional<std::wstring> check(const InstallStep& s, DistributionProbe& distribution,
                                              bool englishUi) const;
    // The step as a report names it, in the UI language.
    virtual std::wstring name(const InstallStep& s, bool englishUi) const;
    // What follows the kind word on the step's line, the same in every language.
    virtual std::wstring line(const InstallStep& s) const { return created(s); }
    // The JSON plan's fields after "step" and "kind".
    std::vector<ListedField> fields(const InstallStep& s) const;
    // Lines below the step in the text plan, each ending in CRLF.
    virtual std::wstring detail(const InstallStep&) const { return {}; }

private:
    WorkItemTraits m_traits;
};

const WorkItem& workItem(StepKind kind);
inline const WorkItem& workItem(const InstallStep& step) { return workItem(step.kind); }

}  // namespace qlx
