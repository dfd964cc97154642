// Performs an install plan through one host and collects every step's outcome.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "installer/install_plan.h"
#include "services/copy_compare.h"
#include "services/shortcut.h"

namespace qlx {

// What the runner asks of the platform; each call reports whether it was done.
struct InstallHost {
    virtual ~InstallHost() = default;
    // A question, not a step: whether a shortcut may start the program at path as it stands (a plain
    // file of one link, owned by SYSTEM, Administrators or the account running the setup).
    virtual bool isTrustedProgram(const std::wstring& path) = 0;
    virtual bool makeDirectoryTree(const std::wstring& path) = 0;
    virtual bool copyFolder(const std::wstring& source, const std::wstring& destination) = 0;
    // Puts a copy of source at target in place of what is there, in one move.
    virtual bool copyFile(const std::wstring& source, const std::wstring& target, bool failIfExists) = 0;
    // The COM apartment of one shortcut plan, on the calling thread.
    virtual void beginShortcutPlan() = 0;
    virtual void endShortcutPlan() = 0;
    virtual bool writeShortcut(const ShortcutEntry& shortcut) = 0;
    virtual bool appendRecord(const std::wstring& path) = 0;

    // Questions of a verify; none of them changes anything.
    virtual CopyComparison compareFolder(const std::wstring& source, const std::wstring& copy) = 0;
    virtual CopyComparison compareFile(const std::wstring& source, const std::wstring& copy) = 0;
    // Nothing when there is no link file the shell can load. Inside a shortcut plan's apartment.
    virtual std::optional<ShortcutFields> readShortcut(const std::wstring& linkPath) = 0;
    virtual bool directoryExists(const std::wstring& path) = 0;
    // The uninstall log's bytes; nothing when there is no log.
    virtual std::optional<std::string> readUninstallLog() = 0;
};

struct StepResult {
    InstallStep step;
    bool done = false;
    bool failed() const { return !done && stepCanFail(step); }
};

struct InstallReport {
    std::vector<StepResult> steps;
    std::size_t failureCount() const;
    bool complete() const { return failureCount() == 0; }
};

// Told of each step as soon as it has been performed.
struct StepObserver {
    virtual ~StepObserver() = default;
    virtual void stepPerformed(const StepResult& result) = 0;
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

// Performs nothing and answers every step done: what /PLAN performs a plan on to list it. A verify's
// questions find nothing. The recording host below answers the same with no failures asked of it,
// and its verify side, which only the tests need, stays out of the exe.
class ListingInstallHost final : public InstallHost {
public:
    bool isTrustedProgram(const std::wstring&) override { return true; }
    bool makeDirectoryTree(const std::wstring&) override { return true; }
    bool copyFolder(const std::wstring&, const std::wstring&) override { return true; }
    bool copyFile(const std::wstring&, const std::wstring&, bool) override { return true; }
    void beginShortcutPlan() override {}
    void endShortcutPlan() override {}
    bool writeShortcut(const ShortcutEntry&) override { return true; }
    bool appendRecord(const std::wstring&) override { return true; }
    CopyComparison compareFolder(const std::wstring&, const std::wstring&) override { return {}; }
    CopyComparison compareFile(const std::wstring&, const std::wstring&) override { return {}; }
    std::optional<ShortcutFields> readShortcut(const std::wstring&) override { return std::nullopt; }
    bool directoryExists(const std::wstring&) override { return false; }
    std::optional<std::string> readUninstallLog() override { return std::nullopt; }
};

// Performs nothing: lists each call it gets and answers each with success, except the calls whose
// index (counted from 0 over all calls, plan brackets included) is in failAt. A verify reads the
// machine that the successful calls made; a test damages it by editing `calls` (before any call
// fails) or `differences`.
class RecordingInstallHost final : public InstallHost {
public:
    struct Call {
        StepKind kind;
        std::wstring path;
        std::wstring destination;
        bool failIfExists = false;
        ShortcutEntry shortcut;
        bool operator==(const Call&) const = default;
    };

    std::vector<Call> calls;
    std::vector<std::size_t> failAt;
    std::vector<std::wstring> untrustedPrograms;  // what isTrustedProgram denies; it is not a call
    std::vector<std::wstring> missingSources;     // what a compare finds missing in the distribution
    std::vector<FileDifference> differences;      // of the copies; a successful copy over them clears them
    std::size_t logTail = 0;                      // bytes behind the last whole record of the log

    bool isTrustedProgram(const std::wstring& path) override;
    bool makeDirectoryTree(const std::wstring& path) override {
        return take({StepKind::MakeDirectoryTree, path, {}, false, {}});
    }
    bool copyFolder(const std::wstring& source, const std::wstring& destination) override;
    bool copyFile(const std::wstring& source, const std::wstring& target, bool failIfExists) override;
    void beginShortcutPlan() override { take({StepKind::BeginShortcutPlan, {}, {}, false, {}}); }
    void endShortcutPlan() override { take({StepKind::EndShortcutPlan, {}, {}, false, {}}); }
    bool writeShortcut(const ShortcutEntry& shortcut) override {
        return take({StepKind::WriteShortcut, {}, {}, false, shortcut});
    }
    bool appendRecord(const std::wstring& path) override { return take({StepKind::AppendRecord, path, {}, false, {}}); }
    CopyComparison compareFolder(const std::wstring& source, const std::wstring& copy) override {
        return comparison(source, copy, true);
    }
    CopyComparison compareFile(const std::wstring& source, const std::wstring& copy) override {
        return comparison(source, copy, false);
    }
    std::optional<ShortcutFields> readShortcut(const std::wstring& linkPath) override;
    bool directoryExists(const std::wstring& path) override { return made(path, StepKind::MakeDirectoryTree); }
    std::optional<std::string> readUninstallLog() override;

private:
    bool take(Call call);
    bool done(std::size_t call) const;
    // The differences below a copy are gone once it is made again.
    bool mended(const std::wstring& copy, bool folder);
    static bool below(const std::wstring& path, const std::wstring& copy, bool folder);
    // The last successful call that made `path`; null for none.
    const Call* lastMaking(const std::wstring& path) const;
    bool made(const std::wstring& path, StepKind kind) const;
    CopyComparison comparison(const std::wstring& source, const std::wstring& copy, bool folder);
    std::vector<std::size_t> m_failed;  // the calls that failed when they were made
};

}  // namespace qlx
