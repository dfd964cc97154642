#include "installer/file_rules.h"

#include <algorithm>

namespace qlx {

namespace {

wchar_t fold(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// ASCII letters without case, as the names we install compare.
int comparePaths(std::wstring_view a, std::wstring_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (fold(a[i]) != fold(b[i])) return fold(a[i]) < fold(b[i]) ? -1 : 1;
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool sameBytes(const FileFacts& machine, std::uint64_t size, const Sha256& hash) {
    return machine.size == size && machine.sha256 == hash;
}

constexpr FileDecision decision(FileVerdict verdict, FileReason reason) {
    const bool leave = verdict == FileVerdict::Ok || verdict == FileVerdict::Kept;
    return {verdict, leave ? FileAction::Leave : FileAction::Write, reason};
}

}  // namespace

bool isProgramFile(std::wstring_view relative, const FileFacts* distribution, const FileFacts* machine,
                   const ManifestFile* listed) {
    if ((distribution && distribution->program) || (machine && machine->program) || (listed && listed->program))
        return true;
    const std::size_t dot = relative.rfind(L'.');
    if (dot == std::wstring_view::npos || relative.find(L'\\', dot) != std::wstring_view::npos) return false;
    const std::wstring_view extension = relative.substr(dot + 1);
    // Images that lost their header still name a program; scripts run as code without one.
    for (const wchar_t* code : {L"exe", L"dll", L"sys", L"ocx", L"cpl", L"scr", L"com", L"drv", L"bat", L"cmd", L"ps1",
                                L"vbs", L"js", L"wsf", L"hta", L"msi"})
        if (comparePaths(extension, code) == 0) return true;
    return false;
}

FileDecision decideFile(const FileRuleInput& in) {
    const ManifestFile* listed = in.rightsReset ? nullptr : in.listed;
    const FileFacts* machine = in.machine;
    if (!machine) return decision(FileVerdict::Missing, FileReason::Missing);
    const bool program = isProgramFile(in.relative, in.distribution, machine, listed);

    if (!in.distribution) {
        // Against the manifest alone.
        if (!listed) return decision(FileVerdict::Differs, FileReason::Unknown);
        if (sameBytes(*machine, listed->size, listed->sha256)) return decision(FileVerdict::Ok, FileReason::SameBytes);
        if (listed->version && machine->version && *machine->version > *listed->version)
            return decision(FileVerdict::Kept, FileReason::Newer);
        if (program) return decision(FileVerdict::Differs, FileReason::Program);
        return decision(FileVerdict::Kept, FileReason::ChangedBySite);
    }

    const FileFacts& source = *in.distribution;
    if (sameBytes(*machine, source.size, source.sha256)) return decision(FileVerdict::Ok, FileReason::SameBytes);
    if (source.version) {
        if (machine->version && *machine->version > *source.version && !(in.rightsReset && program))
            return decision(FileVerdict::Kept, FileReason::Newer);
        return decision(FileVerdict::Differs, FileReason::NotNewer);
    }
    if (program) return decision(FileVerdict::Differs, FileReason::Program);
    const bool changedBySite =
        listed ? !sameBytes(*machine, listed->size, listed->sha256) : machine->lastWrite > machine->creation;
    return changedBySite ? decision(FileVerdict::Kept, FileReason::ChangedBySite)
                         : decision(FileVerdict::Differs, FileReason::DistributionNewer);
}

RuleCopyDecider::RuleCopyDecider(const InstallManifest* manifest, bool rightsReset)
    : m_manifest(rightsReset ? nullptr : manifest), m_rightsReset(rightsReset) {
    if (!m_manifest) return;
    const std::vector<ManifestFile>& files = m_manifest->files;
    for (std::size_t i = 0; i < files.size(); ++i) m_sorted.push_back(i);
    std::sort(m_sorted.begin(), m_sorted.end(),
              [&](std::size_t a, std::size_t b) { return comparePaths(files[a].path, files[b].path) < 0; });
}

const ManifestFile* RuleCopyDecider::listed(std::wstring_view relative) const {
    if (!m_manifest) return nullptr;
    const std::vector<ManifestFile>& files = m_manifest->files;
    const auto at =
        std::lower_bound(m_sorted.begin(), m_sorted.end(), relative,
                         [&](std::size_t i, std::wstring_view p) { return comparePaths(files[i].path, p) < 0; });
    return at != m_sorted.end() && comparePaths(files[*at].path, relative) == 0 ? &files[*at] : nullptr;
}

FileAction RuleCopyDecider::decide(const std::wstring& relative, const FileFacts& distribution,
                                   const std::optional<FileFacts>& onMachine) {
    const FileDecision d =
        decideFile({relative, &distribution, onMachine ? &*onMachine : nullptr, listed(relative), m_rightsReset});
    m_decided.push_back({relative, d});
    return d.action;
}

}  // namespace qlx
