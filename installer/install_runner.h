// Performs an install plan through one host and collects every step's outcome.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "installer/install_plan.h"
#include "services/copy_compare.h"
#include "services/held_copy.h"
#include "services/program_file.h"
#include "services/removal.h"
#include "services/install_manifest.h"
#include "services/shortcut.h"
#include "installer/uninstall_entry.h"

namespace qlx {

// What the runner asks of the platform to uninstall. `base` is a folder the path lies in: every level from
// there down is held and checked while the path goes. Lines for the log go to `notes`.
struct RemovalHost {
    // With `unlessChanged`, a data file the site changed since its install stays (Kept).
    virtual Removal removeFile(const std::wstring& path, const std::wstring& base, const ListedBytes* unlessChanged,
                               std::vector<std::wstring>& notes) = 0;
    // Inside a shortcut plan's apartment; the link's own folder is its base.
    virtual Removal removeLink(const ShortcutEntry& link, std::vector<std::wstring>& notes) = 0;
    virtual Removal removeFolder(const std::wstring& path, const std::wstring& base,
                                 std::vector<std::wstring>& notes) = 0;
    // The uninstall log without these records, whole records only, replaced in one move.
    virtual bool dropRecords(const std::vector<std::wstring>& records) = 0;
    // The component's key out of the list of installed programs; true when it is not there (any more).
    virtual bool removeUninstallEntry(const std::wstring& key) = 0;

protected:
    ~RemovalHost() = default;  // never destroyed through the interface: no destructor in each vtable
};

// What the runner asks of the platform to install; each call reports whether it was done.
struct InstallHost {
    // A question, not a step: whether a shortcut may start the program at path as it stands (a plain
    // file of one link, owned by SYSTEM, Administrators or the account running the setup).
    virtual bool isTrustedProgram(const std::wstring& path) = 0;
    virtual bool makeDirectoryTree(const std::wstring& path) = 0;
    // Each file of the folder as the decider says; what each file came to, for the log and the manifest.
    virtual HeldCopyResult copyFolder(const std::wstring& source, const std::wstring& destination,
                                      CopyDecider& decider) = 0;
    // Puts a copy of source at target in place of what is there, in one move.
    virtual Placement copyFile(const std::wstring& source, const std::wstring& target, bool failIfExists) = 0;
    // The COM apartment of one shortcut plan, on the calling thread.
    virtual void beginShortcutPlan() = 0;
    virtual void endShortcutPlan() = 0;
    virtual bool writeShortcut(const ShortcutEntry& shortcut) = 0;
    virtual bool appendRecord(const std::wstring& path) = 0;
    // The uninstall log's bytes before the run: a record it holds is not appended again.
    virtual std::optional<std::string> readUninstallLog() = 0;
    // The manifest an earlier run left, accepted only as its rules say.
    virtual ManifestRead readManifest(const std::wstring& installDir, ManifestComponent component) = 0;
    // Writes it in one move, with the setup program's own version in it.
    virtual bool writeManifest(const std::wstring& path, InstallManifest manifest) = 0;
    // Puts a copy of the running setup program at target, as copyFile does.
    virtual Placement copySetupProgram(const std::wstring& source, const std::wstring& target) = 0;
    // A program's version resource, read as data; nothing without one.
    virtual std::optional<ProgramVersion> programVersion(const std::wstring& path) = 0;
    // Today, as the list of installed programs spells dates.
    virtual std::wstring installDate() = 0;
    // The component's key in the list of installed programs, created or updated.
    virtual bool writeUninstallEntry(const std::wstring& key, const RegistryValues& values) = 0;
    // The removal role; nothing from a host that cannot remove (its removal steps fail).
    virtual RemovalHost* removal() { return nullptr; }

protected:
    ~InstallHost() = default;  // never destroyed through the interface: no destructor in each vtable
};

// What a verify asks of the platform; none of it changes anything.
struct VerifyHost {
    // The COM apartment of one shortcut plan, for reading its links.
    virtual void beginShortcutPlan() = 0;
    virtual void endShortcutPlan() = 0;
    virtual CopyComparison compareFolder(const std::wstring& source, const std::wstring& copy) = 0;
    virtual CopyComparison compareFile(const std::wstring& source, const std::wstring& copy) = 0;
    // Nothing when there is no link file the shell can load. Inside a shortcut plan's apartment.
    virtual std::optional<ShortcutFields> readShortcut(const std::wstring& linkPath) = 0;
    virtual bool directoryExists(const std::wstring& path) = 0;
    // Whether a file waits to be replaced at the next start (an install found it in use).
    virtual bool pendingReplacement(const std::wstring& path) = 0;
    // Whether an explicit grant on a folder lets others than SYSTEM, Administrators and this account write in it
    // (the site's choice, kept by the copy).
    virtual bool siteGrant(const std::wstring& folder) = 0;
    // Whether a folder of the distribution is at hand (relative ones against the current directory).
    virtual bool sourceFolderExists(const std::wstring& source) = 0;
    // A file's facts, read through a handle that follows no link; nothing when there is no plain file.
    virtual std::optional<FileFacts> fileFacts(const std::wstring& path) = 0;
    virtual ManifestRead readManifest(const std::wstring& installDir, ManifestComponent component) = 0;
    // The uninstall log's bytes; nothing when there is no log.
    virtual std::optional<std::string> readUninstallLog() = 0;
    // The values of the component's key in the list of installed programs; nothing without the key.
    virtual std::optional<RegistryValues> readUninstallEntry(const std::wstring& key) = 0;

protected:
    ~VerifyHost() = default;  // never destroyed through the interface: no destructor in each vtable
};

enum class StepOutcome {
    Failed,
    Done,
    Present,         // nothing to do: a record the uninstall log held before the run
    PendingRestart,  // done but for a file in use, which the next start puts in place
};

struct StepResult {
    InstallStep step;
    StepOutcome outcome = StepOutcome::Failed;
    std::vector<std::wstring> notes;  // lines for the log: a file kept, a link removed
    bool done() const { return outcome != StepOutcome::Failed; }
    bool failed() const { return !done() && stepCanFail(step); }
};

struct InstallReport {
    std::vector<StepResult> steps;
    std::size_t failureCount() const;
    bool complete() const { return failureCount() == 0; }
    // A file in use waits for the next start to take its place.
    bool restartPending() const;
};

// Told of each step as soon as it has been performed.
struct StepObserver {
    virtual void stepPerformed(const StepResult& result) = 0;

protected:
    ~StepObserver() = default;  // never destroyed through the interface: no destructor in each vtable
};

// Performs every step in order; a failed step never stops the ones after it.
InstallReport runInstallSteps(const std::vector<InstallStep>& plan, InstallHost& host,
                              StepObserver* observer = nullptr);

// A step as the user reads it in a report.
std::wstring stepName(const InstallStep& step, bool englishUi);

// How many failed steps a report names before it only counts the rest.
inline constexpr std::size_t kFailedStepsNamed = 5;

// The system's own completion text when every step was done; otherwise what failed.
std::wstring completionMessage(const InstallReport& report, bool englishUi);
// `header`, then the failed steps, one a line, as many as a message shows, and how many more.
std::wstring failedStepsText(std::wstring header, const InstallReport& report, bool englishUi);

// Performs nothing and answers every step done: what /PLAN performs a plan on to list it. It reads the
// log it is given, so that the listing shows the records that are there already.
class ListingInstallHost final : public InstallHost, public RemovalHost {
public:
    explicit ListingInstallHost(std::optional<std::string> log = std::nullopt) : m_log(std::move(log)) {}
    bool isTrustedProgram(const std::wstring&) override { return true; }
    bool makeDirectoryTree(const std::wstring&) override { return true; }
    HeldCopyResult copyFolder(const std::wstring&, const std::wstring&, CopyDecider&) override {
        HeldCopyResult done;
        done.whole = true;
        return done;
    }
    Placement copyFile(const std::wstring&, const std::wstring&, bool) override { return Placement::Placed; }
    void beginShortcutPlan() override {}
    void endShortcutPlan() override {}
    bool writeShortcut(const ShortcutEntry&) override { return true; }
    bool appendRecord(const std::wstring&) override { return true; }
    std::optional<std::string> readUninstallLog() override { return m_log; }
    ManifestRead readManifest(const std::wstring&, ManifestComponent) override { return {}; }
    bool writeManifest(const std::wstring&, InstallManifest) override { return true; }
    Placement copySetupProgram(const std::wstring&, const std::wstring&) override { return Placement::Placed; }
    std::optional<ProgramVersion> programVersion(const std::wstring&) override { return std::nullopt; }
    std::wstring installDate() override { return {}; }
    bool writeUninstallEntry(const std::wstring&, const RegistryValues&) override { return true; }
    RemovalHost* removal() override { return this; }
    Removal removeFile(const std::wstring&, const std::wstring&, const ListedBytes*,
                       std::vector<std::wstring>&) override {
        return Removal::Removed;
    }
    Removal removeLink(const ShortcutEntry&, std::vector<std::wstring>&) override { return Removal::Removed; }
    Removal removeFolder(const std::wstring&, const std::wstring&, std::vector<std::wstring>&) override {
        return Removal::Removed;
    }
    bool dropRecords(const std::vector<std::wstring>&) override { return true; }
    bool removeUninstallEntry(const std::wstring&) override { return true; }

private:
    std::optional<std::string> m_log;
};

}  // namespace qlx
