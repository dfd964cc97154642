/*
 * Keeps one chronological list of install steps and derives later answers about the machine from
 * it. A step goes through take, which gives it the next index and decides whether it fails.
 * Questions about folders, copies and links search that list backwards for the last successful
 * step on a path, while file contents, the manifest and preset differences live in their own
 * members and change only after a step succeeds. Queries add nothing to the list, so they do not
 * shift the indices a test puts in failAt.
 */
#include "tests/support/recording_host.h"

#include <algorithm>

#include "services/folder.h"
#include "services/uninstall_log.h"

namespace qlx {

bool RecordingInstallHost::isTrustedProgram(const std::wstring& path) {
    return std::find(untrustedPrograms.begin(), untrustedPrograms.end(), path) == untrustedPrograms.end();
}

// The decider sees each file of this source with the machine's facts, or nullopt where the machine
// has none, and only its Write answer changes machineFiles.
HeldCopyResult RecordingInstallHost::copyFolder(const std::wstring& source, const std::wstring& destination,
                                                CopyDecider& decider) {
    HeldCopyResult result;
    // The && order matters: a failed step must not reach mended, or the old differences would
    // vanish without a new copy.
    result.whole = take({StepKind::CopyFolder, source, destination, false, {}}) &&
                   mended(copiedFolderPath(source, destination), true);
    if (!result.whole) return result;
    result.rightsReset = resetsRights;
    // Distrust has to come before the first decide, so that it can affect the decisions on these
    // files.
    if (resetsRights) decider.distrust();
    for (const SourceFile& f : sourceFiles) {
        if (f.source != source) continue;
        const std::wstring full = withoutTrailingBackslashes(destination) + L"\\" + f.relative;
        const auto there = machineFiles.find(full);
        const std::optional<FileFacts> onMachine =
            there == machineFiles.end() ? std::nullopt : std::optional<FileFacts>(there->second);
        CopiedFile copied{f.relative, CopiedFile::Outcome::Left, {}, f.facts};
        if (decider.decide(f.relative, f.facts, onMachine) == FileAction::Write) {
            machineFiles[full] = f.facts;
            copied.outcome = CopiedFile::Outcome::Written;
        }
        copied.facts = machineFiles[full];
        result.files.push_back(copied);
    }
    return result;
}

ManifestRead RecordingInstallHost::readManifest(const std::wstring& installDir, ManifestComponent component) {
    ManifestRead read;
    // A manifest of another component or directory counts as OtherInstall; manifestFault is used
    // only when there is none.
    if (manifest && isManifestOf(*manifest, component, installDir))
        read.manifest = manifest;
    else
        read.fault = manifest ? ManifestFault::OtherInstall : manifestFault;
    return read;
}

bool RecordingInstallHost::writeManifest(const std::wstring& path, InstallManifest written) {
    // The directory is copied into the call before the manifest is moved from, and a failed write
    // leaves the previous manifest in place.
    if (!take({StepKind::WriteManifest, path, written.directory, false, {}})) return false;
    manifest = std::move(written);
    return true;
}

std::optional<FileFacts> RecordingInstallHost::fileFacts(const std::wstring& path) {
    const auto there = machineFiles.find(path);
    if (there != machineFiles.end()) return there->second;
    // A file copied singly without an entry in machineFiles still exists, with default facts.
    // Folder copies do not count here.
    if (made(path, StepKind::CopyFile) || made(path, StepKind::CopySetupProgram)) return FileFacts{};
    return std::nullopt;
}

Placement RecordingInstallHost::copyFile(const std::wstring& source, const std::wstring& target, bool failIfExists) {
    if (!take({StepKind::CopyFile, source, target, failIfExists, {}}) || !mended(target, false))
        return Placement::Failed;
    // A target in use is still a successful call, so made finds it afterwards.
    return std::find(inUse.begin(), inUse.end(), target) != inUse.end() ? Placement::PendingRestart : Placement::Placed;
}

// The constant true lets it stand at the end of an && chain.
bool RecordingInstallHost::mended(const std::wstring& copy, bool folder) {
    std::erase_if(differences, [&](const FileDifference& d) { return below(d.path, copy, folder); });
    return true;
}

// The backslash test keeps siblings apart: for the copy C:\a\bin, C:\a\bin\x matches but
// C:\a\binary does not.
bool RecordingInstallHost::below(const std::wstring& path, const std::wstring& copy, bool folder) {
    return path == copy ||
           (folder && path.size() > copy.size() && path.starts_with(copy) && path[copy.size()] == L'\\');
}

bool RecordingInstallHost::done(std::size_t call) const {
    return std::find(m_failed.begin(), m_failed.end(), call) == m_failed.end();
}

// A later RemoveFile or RemoveFolder on the path is found first, so made then denies the earlier
// copy. The pointer leads into calls and is good only until the next take.
const RecordingInstallHost::Call* RecordingInstallHost::lastMaking(const std::wstring& path) const {
    for (std::size_t i = calls.size(); i-- > 0;) {
        const Call& c = calls[i];
        if (!done(i) || c.kind == StepKind::AppendRecord) continue;
        if (c.kind == StepKind::WriteManifest || c.kind == StepKind::WriteUninstallEntry) continue;
        // Each kind names its result in a different field: folder copies combine source and
        // destination, file copies use the destination, shortcuts their link path.
        if ((c.kind == StepKind::CopyFolder ? copiedFolderPath(c.path, c.destination)
             : c.kind == StepKind::CopyFile || c.kind == StepKind::CopySetupProgram ? c.destination
             : c.kind == StepKind::WriteShortcut                                    ? c.shortcut.linkPath()
                                                                                    : c.path) == path)
            return &c;
    }
    return nullptr;
}

bool RecordingInstallHost::made(const std::wstring& path, StepKind kind) const {
    const Call* c = lastMaking(path);
    return c && c->kind == kind;
}

CopyComparison RecordingInstallHost::comparison(const std::wstring& source, const std::wstring& copy, bool folder) {
    CopyComparison c{std::find(missingSources.begin(), missingSources.end(), source) == missingSources.end(),
                     made(copy, folder ? StepKind::CopyFolder : StepKind::CopyFile) ||
                         (!folder && made(copy, StepKind::CopySetupProgram)),
                     {},
                     {}};
    if (c.sourceFound && c.copyFound) {
        for (const FileDifference& d : differences)
            if (below(d.path, copy, folder)) c.differences.push_back(d);
        for (const SourceFile& f : sourceFiles) {
            if (f.source != source) continue;
            // Cutting the copy's last component avoids naming the folder twice: C:\QLX\server
            // becomes C:\QLX before server\data\qlx.ini is added.
            const std::wstring full = copy.substr(0, copy.rfind(L'\\')) + L"\\" + f.relative;
            const auto there = machineFiles.find(full);
            FileDifference d;
            d.path = full;
            // A missing file keeps the default kind of difference and adds no facts; only
            // differing content reports both sides.
            if (there == machineFiles.end()) {
                c.differences.push_back(d);
            } else if (!(there->second.sha256 == f.facts.sha256 && there->second.size == f.facts.size)) {
                d.kind = FileDifference::Kind::Content;
                c.differences.push_back(d);
                c.facts.push_back({full, there->second, f.facts});
            }
        }
    }
    return c;
}

std::optional<ShortcutFields> RecordingInstallHost::readShortcut(const std::wstring& linkPath) {
    const Call* c = lastMaking(linkPath);
    if (!c || c->kind != StepKind::WriteShortcut) return std::nullopt;
    return ShortcutFields{c->shortcut.target, c->shortcut.workingDirectory.value_or(L""),
                          c->shortcut.description.value_or(L""), shortcutShowCommand, shortcutHotkey};
}

std::optional<std::string> RecordingInstallHost::readUninstallLog() {
    std::string log;
    // Nullopt means no log at all, so a tail alone is enough to make one exist.
    bool any = logTail != 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].kind != StepKind::AppendRecord || !done(i)) continue;
        any = true;
        if (const auto record = makeUninstallRecord(calls[i].path)) log.append(record->begin(), record->end());
    }
    if (!any) return std::nullopt;
    return log.append(logTail, '\x55');
}

// The index is the list's size before the push. Failed calls are listed too, so failAt {0, 1}
// fails the first two calls made.
bool RecordingInstallHost::take(Call call) {
    const bool fail = std::find(failAt.begin(), failAt.end(), calls.size()) != failAt.end();
    if (fail) m_failed.push_back(calls.size());
    calls.push_back(std::move(call));
    return !fail;
}

}  // namespace qlx
