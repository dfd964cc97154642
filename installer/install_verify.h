// An installed machine compared with its install plan, and the repair that does again only what
// is not as planned, through the same runner and host as the install.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "installer/install_runner.h"
#include "services/uninstall_log.h"

namespace qlx {

enum class VerifyOutcome { Ok, Missing, Differs };

// One thing that is not as planned: a file of a copy, a field of a shortcut, a folder, a record.
// Empty `found` and `planned` together: the item is missing; one of them empty: not set there.
struct VerifyFinding {
    std::wstring item;   // the path it is about
    std::wstring field;  // "file", "folder", "record", "size", "content", "target", ...
    std::wstring found, planned;
    std::uint64_t offset = 0;  // "content": the first byte that differs
    // False for what is listed but counts as planned: a file kept ("kept"), the manifest checked against ("source").
    bool counts = true;
    bool missing() const { return counts && found.empty() && planned.empty(); }
    bool operator==(const VerifyFinding&) const = default;
};

struct StepVerdict {
    const InstallStep* step;  // in the plan verified, which outlives the report
    VerifyOutcome outcome = VerifyOutcome::Ok;
    std::vector<VerifyFinding> findings;
    // A finding, and the outcome it brings: a missing item outweighs a differing one.
    void add(VerifyOutcome found, const std::wstring& item, const wchar_t* field, const std::wstring& value,
             const std::wstring& planned = {}, std::uint64_t offset = 0);
    // Without the values.
    void add(VerifyOutcome found, const std::wstring& item, const wchar_t* field);
    // A finding that differs, its values set by the caller in its place.
    VerifyFinding& differs(const std::wstring& item, const wchar_t* field);
    // What a removal should have taken is there still: it differs, present where removed was planned.
    void addStillPresent(const std::wstring& item, const wchar_t* field);
    // Listed, but counted as planned: a file waiting for the restart, the site's grant, what was checked against.
    VerifyFinding& addAsPlanned(const std::wstring& item, const wchar_t* field, const wchar_t* found = L"");
};

// The uninstall log as a whole: a log that is not whole records is a finding of its own.
struct LogVerdict {
    bool present = false;
    std::uint64_t size = 0;
    bool whole() const { return size % kUninstallRecordSize == 0; }
};

struct VerifyReport {
    std::vector<StepVerdict> steps;  // one per plan step, plan brackets included (always ok)
    LogVerdict log;
    bool againstManifest = false;  // the distribution was not at hand: the copies judged by the manifest
    std::size_t notOkCount() const;
    // A file that differs waits to be replaced at the next start.
    bool restartPending() const;
    bool asPlanned() const { return notOkCount() == 0 && (!log.present || log.whole()); }
};

// Compares the machine with every step of the plan; changes nothing.
VerifyReport verifyInstall(const std::vector<InstallStep>& plan, VerifyHost& host);

// Whether the uninstall log's bytes hold the record of path at a record's place.
bool logHoldsRecord(const std::optional<std::string>& log, const std::wstring& path);

// The steps a repair does again, in plan order: each step that is not ok, a missing record once
// however often the plan records it, none onto a log that is not whole records (a record behind a
// cut one would be read shifted), and the brackets of each shortcut plan that holds one of them.
std::vector<InstallStep> repairSteps(const VerifyReport& found);

struct RepairReport {
    VerifyReport before;
    InstallReport repair;
    VerifyReport after;
};

// Told what the first verify found before anything is done, then of each step as it is done.
struct RepairObserver : StepObserver {
    virtual void found(const VerifyReport& before) = 0;

protected:
    ~RepairObserver() = default;
};

// Verify, the repair steps through the runner, verify again.
RepairReport repairInstall(const std::vector<InstallStep>& plan, InstallHost& host, VerifyHost& questions,
                           RepairObserver* observer = nullptr);

}  // namespace qlx
