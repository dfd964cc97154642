#include "installer/file_rules.h"

namespace qlx {

namespace {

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
    // Images that lost their header still name a program; scripts run as code without one. One byte a
    // character, each behind a space: no table of wide texts and their pointers.
    static constexpr char kCode[] = " exe dll sys ocx cpl scr com drv bat cmd ps1 vbs js wsf hta msi";
    for (const char* code = kCode; *code++;) {
        std::size_t n = 0;
        while (code[n] > ' ') ++n;
        bool same = n == extension.size();
        for (std::size_t i = 0; same && i < n; ++i) {
            const wchar_t c = extension[i];  // ASCII letters without case, as paths compare
            same = (c >= L'A' && c <= L'Z' ? c + (L'a' - L'A') : c) == static_cast<wchar_t>(code[i]);
        }
        if (same) return true;
        code += n;
    }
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
    // Without a manifest only the times tell: written after its creation, or after the distribution's
    // file was (wine keeps no creation time of its own: it reads back as the last write).
    const bool changedBySite = listed ? !sameBytes(*machine, listed->size, listed->sha256)
                                      : machine->lastWrite > machine->creation || machine->lastWrite > source.lastWrite;
    return changedBySite ? decision(FileVerdict::Kept, FileReason::ChangedBySite)
                         : decision(FileVerdict::Differs, FileReason::DistributionNewer);
}

const ManifestFile* findManifestFile(const InstallManifest& manifest, std::wstring_view relative) {
    // One look for each differing file: a scan, no sorted index built for it.
    for (const ManifestFile& f : manifest.files)
        if (comparePaths(f.path, relative) == 0) return &f;
    return nullptr;
}

const char* fileReasonText(FileReason reason) {
    switch (reason) {
        case FileReason::Missing:
            return "missing";
        case FileReason::SameBytes:
            return "the same bytes";
        case FileReason::NotNewer:
            return "a version not above the distribution's";
        case FileReason::Newer:
            return "a newer version";
        case FileReason::Program:
            return "a program with other bytes";
        case FileReason::DistributionNewer:
            return "as installed, the distribution's is newer";
        case FileReason::ChangedBySite:
            return "changed on this machine since its install";
        case FileReason::Unknown:
            break;
    }
    return "not in the install manifest";
}

RuleCopyDecider::RuleCopyDecider(const InstallManifest* manifest, bool rightsReset)
    : m_manifest(rightsReset ? nullptr : manifest),
      m_rightsReset(rightsReset),
      m_lookup(m_manifest ? m_manifest->files : m_noFiles) {}

void RuleCopyDecider::distrust() {
    m_manifest = nullptr;
    m_rightsReset = true;
}

const ManifestFile* RuleCopyDecider::listed(std::wstring_view relative) const {
    if (!m_manifest) return nullptr;  // distrusted: its lookup is not asked again
    const std::optional<std::size_t> at = m_lookup.find(relative);
    return at ? &m_manifest->files[*at] : nullptr;
}

FileAction RuleCopyDecider::decide(const std::wstring& relative, const FileFacts& distribution,
                                   const std::optional<FileFacts>& onMachine) {
    const FileDecision d =
        decideFile({relative, &distribution, onMachine ? &*onMachine : nullptr, listed(relative), m_rightsReset});
    m_decided.push_back({relative, d});
    return d.action;
}

}  // namespace qlx
