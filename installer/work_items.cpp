/*
 * Gives each kind of plan step its behaviour: performing it through the InstallHost, judging later
 * whether its result is there, checking path lengths beforehand, and wording it for people and for
 * the JSON plan. workItem() picks one constant object per StepKind; these objects hold only their
 * traits, so whatever differs between two steps of a kind comes in with the InstallStep.
 * Performing steps pass data on through RunState: folder copies, placed files, shortcuts and
 * records add to its lists, and the uninstall entry and the manifest read them, so those two have
 * to run after the steps they report on. Judging sees no RunState; it reads the machine through
 * JudgeContext and adds findings to a StepVerdict. Removals run through RemovalItem, which holds
 * back the steps marked onlyAfterSuccess once an earlier step has failed.
 */
#include "installer/work_items.h"

#include <algorithm>
#include <cstring>

#include "installer/file_rules.h"
#include "installer/install_check.h"
#include "installer/install_runner.h"
#include "installer/install_texts.h"
#include "installer/install_verify.h"
#include "services/folder.h"
#include "services/strings.h"
#include "services/shortcut.h"
#include "services/strings.h"
#include "services/uninstall_log.h"
#include "installer/uninstall_entry.h"

namespace qlx {

namespace {

StepOutcome done(bool performed) { return performed ? StepOutcome::Done : StepOutcome::Failed; }

// Paths that must fit `limit` UTF-16 units.
std::optional<std::wstring> tooLong(std::initializer_list<const std::wstring*> paths, std::size_t limit,
                                    bool englishUi) {
    // Stops at the first path over the limit, so the order of the list decides which one the text
    // names. A path of exactly `limit` units passes. The pointers are read without a test: a
    // caller with nothing to check passes an empty string, not null.
    for (const std::wstring* path : paths)
        if (pathUnits(*path) > limit) return pathTooLongText(englishUi, *path, pathUnits(*path), limit);
    return std::nullopt;
}

// The path below the directory, or empty when it is not below it: a view of `path`, no copy.
std::wstring_view belowDirectory(const std::wstring& path, const std::wstring& directory) {
    // With the directory `D:\QLX` (6 units), `D:\QLX\bin\a.dll` has its backslash at index 6 and
    // gives `bin\a.dll`; `D:\QLX2\a.dll` has a `2` there and gives nothing. The view points into
    // `path`, so `path` has to outlive it.
    const std::wstring_view whole(path);
    // The size test comes first because it also guards the index after it. It asks for at least
    // one unit past the backslash, so the directory itself is not below itself. A directory passed
    // with a trailing backslash would match nothing, which is why callers strip it.
    if (whole.size() <= directory.size() + 1 || whole[directory.size()] != L'\\' ||
        !equalNoCase(whole.substr(0, directory.size()), directory))
        return {};
    return whole.substr(directory.size() + 1);
}

// A file that is not the distribution's but stays: listed, and counted as planned.
void keep(StepVerdict& v, const std::wstring& path, const FileDecision& d, const FileFacts& found,
          const FileFacts* planned) {
    const auto version = [](const FileFacts& f) { return f.version ? versionText(*f.version) : std::wstring(); };
    VerifyFinding& f = v.addAsPlanned(path, L"kept");
    // Only a newer file is explained by numbers, its own version here and the planned one below;
    // for the other reasons the reason's text takes the place of a found value.
    f.found = d.reason == FileReason::Newer ? version(found) : toWide(fileReasonText(d.reason));
    if (d.reason == FileReason::Newer && planned) f.planned = version(*planned);
}

// Turns a comparison into findings. A missing source or copy is reported alone, since there is
// nothing to compare then. An empty `installDir`, as judgeFileCopy passes it, leaves a path on a
// drive without a relative form, so the manifest is not asked about it.
void judgeCopy(StepVerdict& v, const CopyComparison& c, const std::wstring& source, const std::wstring& copy,
               bool folder, const JudgeContext& context, const std::wstring& installDir) {
    if (!c.sourceFound) return v.add(VerifyOutcome::Missing, source, folder ? L"source folder" : L"source file");
    if (!c.copyFound) return v.add(VerifyOutcome::Missing, copy, folder ? L"folder" : L"file");
    const InstallManifest* manifest = context.manifest.manifest ? &*context.manifest.manifest : nullptr;
    for (const FileDifference& d : c.differences) {
        using Kind = FileDifference::Kind;
        // The replacement is due at the next restart, so the old bytes still lying there count as
        // planned and are not compared further. A missing folder is left out of this question and
        // always goes on to be reported.
        if (d.kind != Kind::MissingFolder && context.host.pendingReplacement(d.path)) {
            v.addAsPlanned(d.path, L"pending restart");
            continue;
        }
        // Facts are looked up by exact path, and the first match is taken. A difference without
        // facts skips the file rules and is reported as it stands.
        const DifferingFacts* facts = nullptr;
        for (const DifferingFacts& f : c.facts)
            if (!facts && f.path == d.path) facts = &f;
        if (facts) {
            // Manifest entries are relative to the install directory, so only a path below it can
            // be looked up. Outside it, or without a manifest, `listed` stays null and the
            // decision rests on the planned and the found facts.
            const auto relative = belowDirectory(d.path, installDir);
            const ManifestFile* listed =
                manifest && !relative.empty() ? findManifestFile(*manifest, relative) : nullptr;
            // The copy itself goes by file rules too, so a file they keep must not be reported
            // here as a difference. Only Kept is acted on; any other verdict falls through to the
            // finding below, which says what kind of difference it was.
            const FileDecision decision =
                decideFile({relative.empty() ? d.path : relative, &facts->planned, &facts->found, listed});
            if (decision.verdict == FileVerdict::Kept) {
                keep(v, d.path, decision, facts->found, &facts->planned);
                continue;
            }
        }
        const bool content = d.kind == Kind::Content;
        // The word names what differs. An unreadable file shares the plain `file` with the
        // remaining kinds and is told apart by the found text set further down.
        VerifyFinding& f = v.differs(d.path, d.kind == Kind::Size            ? L"size"
                                             : content                       ? L"content"
                                             : d.kind == Kind::MissingFolder ? L"folder"
                                                                             : L"file");
        // Set for every kind of difference; the found and planned texts are filled only where the
        // comparison has values to show, such as 1024 against 2048 for a size, or two hex digits
        // for each of two bytes.
        f.offset = d.offset;
        // The values made in their places.
        if (d.kind == Kind::Size) {
            f.found = decimalText(d.size);
            f.planned = decimalText(d.plannedSize);
        } else if (content) {
            f.found = hexText(d.byte, 2);
            f.planned = hexText(d.plannedByte, 2);
        } else if (d.kind == Kind::Unreadable) {
            f.found = L"unreadable";
        }
    }
}

// A single file's copy: compared with its source, or only there when nothing is at hand to compare it with.
void judgeFileCopy(const InstallStep& s, JudgeContext& c, StepVerdict& v, bool presenceOnly) {
    // The empty last argument stands for the install directory: a single file is compared with its
    // source without asking the manifest.
    if (!presenceOnly)
        return judgeCopy(v, c.host.compareFile(s.path, s.destination), s.path, s.destination, false, c, {});
    if (!c.host.fileFacts(s.destination)) v.add(VerifyOutcome::Missing, s.destination, L"file");
}

// A single file put in place: the run knows it is its own.
StepOutcome placedFile(Placement placed, const InstallStep& s, RunState& run) {
    // A failed copy is not listed. One that waits for a restart is, so a later shortcut to that
    // file still finds its target in run.placed.
    if (placed == Placement::Failed) return StepOutcome::Failed;
    run.placed.push_back(s.destination);
    return placed == Placement::PendingRestart ? StepOutcome::PendingRestart : StepOutcome::Done;
}

// Each field set in its place in the list, made whole beforehand: no field built, moved in and destroyed, and the
// list never grown.
ListedField& listField(ListedField*& at, const char* name, ListedField::Type type) {
    // `at` is the caller's own cursor, taken by reference and moved on by one. Nothing here knows
    // where the list ends: WorkItem::fields must have counted exactly as many fields as it then
    // fills.
    ListedField& f = *at++;
    f.name = name;
    f.type = type;
    return f;
}

void listText(ListedField*& at, const char* name, const std::wstring& text) {
    listField(at, name, ListedField::Type::Text).text = text;
}

// Keeps an absent text distinct from an empty one, which listText could not do.
void listOptionalText(ListedField*& at, const char* name, const std::optional<std::wstring>& text) {
    listField(at, name, ListedField::Type::OptionalText).text = text;
}

// Flags travel as numbers too, 0 or 1, with the type telling the reader which is meant.
void listNumber(ListedField*& at, const char* name, std::uint64_t number,
                ListedField::Type type = ListedField::Type::Number) {
    listField(at, name, type).number = number;
}

// Makes a folder with whatever parents it lacks. It leaves RunState alone: run.madeFolders, which
// the manifest step reads, gets its entries from the folder copy and not from here.
class MakeDirectoryItem final : public WorkItem {
public:
    using WorkItem::WorkItem;
    StepOutcome perform(const InstallStep& s, InstallHost& host, RunState&) const override {
        return done(host.makeDirectoryTree(s.path));
    }
    void judge(const InstallStep& s, JudgeContext& c, StepVerdict& v) const override {
        if (!c.host.directoryExists(s.path)) v.add(VerifyOutcome::Missing, s.path, L"folder");
    }
};

// The files of a copied folder against the manifest alone: the distribution is not at hand.
void judgeAgainstManifest(StepVerdict& v, JudgeContext& c, const InstallManifest& manifest, const std::wstring& copy,
                          const std::wstring& installDir) {
    // The manifest speaks only of paths below the install directory. For a copy that is not below
    // it there is nothing left to judge by, so the step is reported as lacking its source.
    if (belowDirectory(copy, installDir).empty()) return v.add(VerifyOutcome::Missing, copy, L"source folder");
    // Tells the reader of the result that the files were held against the manifest's record and
    // not against the distribution.
    v.addAsPlanned(copy, L"source", L"the install manifest");
    for (const ManifestFile& f : manifest.files) {
        const std::wstring path = joined({installDir, "\\", f.path});
        // One manifest lists the files of the whole install, so those outside this step's folder
        // are passed over. With the copy at `D:\QLX\DVR`, the entry `DVR\a.exe` is judged here and
        // `tools\b.exe` is not.
        if (belowDirectory(path, copy).empty()) continue;
        const std::optional<FileFacts> found = c.host.fileFacts(path);
        // The planned facts are null because no source file can be read; the manifest entry takes
        // their place. The branches for Differs and Kept read `*found` without a test, so they
        // rely on decideFile answering Missing for a null found file.
        const FileDecision d = decideFile({f.path, nullptr, found ? &*found : nullptr, &f});
        if (d.verdict == FileVerdict::Missing)
            v.add(VerifyOutcome::Missing, path, L"file");
        else if (d.verdict == FileVerdict::Differs)
            v.add(VerifyOutcome::Differs, path, L"sha256", sha256Hex(found->sha256), sha256Hex(f.sha256));
        else if (d.verdict == FileVerdict::Kept) {
            // keep() reads nothing but the version from the planned facts, so the other fields can
            // stay at their defaults.
            FileFacts planned;
            planned.version = f.version;
            keep(v, path, d, *found, &planned);
        }
    }
}

// A folder of the copy that the site lets others write in (a DVR running as a standard user writing its data): the
// site's choice, listed, counting as planned. The copied folder and the folders the install made below it.
void listSiteGrants(StepVerdict& v, JudgeContext& c, const std::wstring& copy, const std::wstring& installDir) {
    // A folder without such a grant adds nothing to the verdict, so the list stays empty on an
    // install nobody changed the rights of.
    const auto list = [&](const std::wstring& folder) {
        if (c.host.siteGrant(folder)) v.addAsPlanned(folder, L"rights");
    };
    list(copy);
    // Without a manifest the folders below are not known, and the copied folder is the only one
    // asked about.
    if (c.manifest.manifest)
        for (const std::wstring& made : c.manifest.manifest->madeFolders) {
            const std::wstring folder = joined({installDir, "\\", made});
            // The manifest's folders cover the whole install, so those outside this copy are
            // dropped. The copied folder itself, if listed, gives an empty view too and is not
            // listed a second time.
            if (!belowDirectory(folder, copy).empty()) list(folder);
        }
}

// Copies a distribution folder into the install directory and hands the result of each file to the
// run. `destination` is the install directory here, while created() names the copied folder
// itself; the two must not be mixed up when paths are made relative.
class CopyFolderItem final : public WorkItem {
public:
    using WorkItem::WorkItem;
    StepOutcome perform(const InstallStep& s, InstallHost& host, RunState& run) const override {
        // The decider takes the manifest of the install before, or null when none was read, along
        // with whether an earlier copy of this run already reset rights. That is why the manifest
        // step's prepare has to come before this.
        RuleCopyDecider decider(run.previous ? &*run.previous : nullptr, run.rightsReset);
        HeldCopyResult copy = host.copyFolder(s.path, s.destination, decider);
        // What a user could write before a reset is not trusted for the rest of the run either.
        if (copy.rightsReset) run.rightsReset = true;
        // Only files left in place get a note; the decider has remembered each decision it made
        // during the copy.
        for (const RuleCopyDecider::Decided& d : decider.decided())
            if (d.decision.verdict == FileVerdict::Kept)
                run.notes.push_back(joined({"kept ", d.relative, " (", fileReasonText(d.decision.reason), ")"}));
        for (std::wstring& note : copy.notes) run.notes.push_back(std::move(note));
        bool pending = false;
        // The outcome is read before the file is moved away. Failed files go into run.copied as
        // well, so a reader of that list has to look at the outcome, as the uninstall entry does
        // for its size.
        for (CopiedFile& f : copy.files) {
            pending = pending || f.outcome == CopiedFile::Outcome::PendingRestart;
            run.copied.push_back(std::move(f));
        }
        for (std::wstring& made : copy.madeFolders) run.madeFolders.push_back(std::move(made));
        // Tested last on purpose: files and folders that did arrive before a failure are in the
        // run's lists by now, and the manifest step can account for them. A failure outweighs a
        // pending restart.
        if (!copy.whole) return StepOutcome::Failed;
        return pending ? StepOutcome::PendingRestart : StepOutcome::Done;
    }
    void judge(const InstallStep& s, JudgeContext& c, StepVerdict& v) const override {
        // belowDirectory needs the directory without its trailing backslash, and a drive or folder
        // given by hand may well carry one.
        const std::wstring installDir = withoutTrailingBackslashes(s.destination);
        const std::wstring copy = created(s);
        // `againstManifest` may be set only when a manifest was read, since the optional is opened
        // here without a test. The rights are not listed on this path.
        if (c.againstManifest) return judgeAgainstManifest(v, c, *c.manifest.manifest, copy, installDir);
        judgeCopy(v, c.host.compareFolder(s.path, copy), s.path, copy, true, c, installDir);
        listSiteGrants(v, c, copy, installDir);
    }
    std::optional<std::wstring> check(const InstallStep& s, DistributionProbe& distribution,
                                      bool englishUi) const override {
        // The deepest file of the folder as it will land under the install directory.
        const std::wstring deepest = distribution.deepestEntry(s.path);
        // The deepest entry is joined straight to the destination, so it has to be relative to it:
        // `D:\QLX\` and `DVR\lang\a.ini` give `D:\QLX\DVR\lang\a.ini`. An empty folder has no
        // deepest entry, and then the destination alone is measured.
        const std::wstring landed =
            deepest.empty() ? s.destination : joined({withoutTrailingBackslashes(s.destination), "\\", deepest});
        return tooLong({&s.destination, &landed}, kMaxShellPath, englishUi);
    }
    // Replaces the default wording because a folder copy needs both its source and its destination
    // named; its traits therefore carry no words.
    std::wstring name(const InstallStep& s, bool englishUi) const override {
        return joined({inUiLanguage(englishUi, "copy ", L"复制 "), s.path, inUiLanguage(englishUi, " into ", L" 到 "),
                       s.destination});
    }
    std::wstring line(const InstallStep& s) const override { return joined({s.path, " into ", s.destination}); }
};

// Puts one file in place. Unlike a folder copy it consults no file rules: `failIfExists` alone
// tells the host how to treat a file already there. The result reaches the run through run.placed,
// not run.copied, so its size does not count in the uninstall entry.
class CopyFileItem final : public WorkItem {
public:
    using WorkItem::WorkItem;
    StepOutcome perform(const InstallStep& s, InstallHost& host, RunState& run) const override {
        return placedFile(host.copyFile(s.path, s.destination, s.failIfExists), s, run);
    }
    void judge(const InstallStep& s, JudgeContext& c, StepVerdict& v) const override {
        // Without the distribution there is nothing to compare the uninstaller with: that it is there is all.
        judgeFileCopy(s, c, v, c.againstManifest);
    }
    std::wstring line(const InstallStep& s) const override {
        return joined({s.path, " to ", s.destination, s.failIfExists ? " unless it exists" : " overwriting"});
    }
};

// The brackets of a shortcut plan: its COM apartment, on the calling thread.
class ShortcutPlanBracket final : public WorkItem {
public:
    // One class serves both ends of the bracket. The flag is not stored; it is turned into the
    // repair role, and opens() reads it back from there, so changing these roles changes what the
    // step does.
    explicit constexpr ShortcutPlanBracket(bool opens)
        : WorkItem({.kind = opens ? "begin-plan" : "end-plan",
                    .made = MadePath::None,
                    .role = opens ? RepairRole::OpensPlan : RepairRole::ClosesPlan}) {}
    StepOutcome perform(const InstallStep&, InstallHost& host, RunState&) const override {
        opens() ? host.beginShortcutPlan() : host.endShortcutPlan();
        return StepOutcome::Done;
    }
    // Judging the links between the brackets loads them through the shell, which needs the same
    // apartment as writing them did. The bracket steps therefore act here too and add no finding.
    void judge(const InstallStep&, JudgeContext& c, StepVerdict&) const override {
        opens() ? c.host.beginShortcutPlan() : c.host.endShortcutPlan();
    }
    // For these steps `path` holds the plan's label, such as `removeShortcuts`, and no path on
    // disk.
    std::wstring name(const InstallStep& s, bool) const override { return s.path; }
    std::wstring line(const InstallStep& s) const override { return s.path; }

private:
    bool opens() const { return repairRole() == RepairRole::OpensPlan; }
};

// Writes one link and later reads it back field by field. It belongs between the two bracket
// steps, both when performed and when judged.
class ShortcutItem final : public WorkItem {
public:
    using WorkItem::WorkItem;
    StepOutcome perform(const InstallStep& s, InstallHost& host, RunState& run) const override {
        // A target outside the install directory is linked to only if this run put it there or the
        // host vouches for it; otherwise the step fails before a link exists. The run's own list
        // is asked first, so the host is not asked about a file just placed.
        if (s.targetOutsideInstall && !listHolds(run.placed, s.shortcut.target) &&
            !host.isTrustedProgram(s.shortcut.target))
            return StepOutcome::Failed;
        if (!host.writeShortcut(s.shortcut)) return StepOutcome::Failed;
        // Added only after the link was written. The manifest step takes its list of links and
        // their folders from here, and the uninstall plan can remove no link that is not in that
        // list.
        run.shortcuts.push_back({s.shortcut.linkPath(), s.shortcut.target});
        return StepOutcome::Done;
    }
    void judge(const InstallStep& s, JudgeContext& c, StepVerdict& v) const override {
        const std::wstring link = s.shortcut.linkPath();
        const auto found = c.host.readShortcut(link);
        // A file there that the shell cannot load as a link is no shortcut either.
        if (!found) return v.add(VerifyOutcome::Missing, link, L"file");
        // The comparison is exact, so a target that differs only in letter case counts as
        // different.
        const auto field = [&](const wchar_t* name, const std::wstring& value, const std::wstring& planned) {
            if (value != planned) v.add(VerifyOutcome::Differs, link, name, value, planned);
        };
        // What the plan leaves unset reads back empty.
        const std::wstring unset;
        // The plan's optional fields are compared with the empty string when unset: a link that
        // came back with a description the plan did not ask for is reported.
        const auto& planned = s.shortcut;
        field(L"target", found->target, planned.target);
        field(L"workingDirectory", found->workingDirectory,
              planned.workingDirectory ? *planned.workingDirectory : unset);
        field(L"description", found->description, planned.description ? *planned.description : unset);
        // The numbers compared as they are shown: each text names one number.
        field(L"showCommand", decimalText(found->showCommand), decimalText(kShortcutShowCommand));
        // Four digits, so both sides always have the same form and the same text means the same
        // number.
        field(L"hotkey", hexText(found->hotkey, 4), hexText(kShortcutHotkey, 4));
    }
    std::optional<std::wstring> check(const InstallStep& s, DistributionProbe&, bool englishUi) const override {
        // A link has its own limit, kMaxLinkPath, applied to the link, its target and its working
        // directory alike. `none` has zero units and stands in when no working directory is set.
        const std::wstring link = s.shortcut.linkPath();
        const std::wstring none;
        return tooLong({&link, &s.shortcut.target, s.shortcut.workingDirectory ? &*s.shortcut.workingDirectory : &none},
                       kMaxLinkPath, englishUi);
    }
    // The key's name is written out in the text while its number comes from kShortcutHotkey, so
    // whoever changes the constant has to change the words with it.
    std::wstring detail(const InstallStep& s) const override {
        const auto orNone = [](const std::optional<std::wstring>& value) {
            return value ? TextPart(*value) : "(none)";
        };
        return joined({"    target: ", s.shortcut.target,
                       "\r\n    working directory: ", orNone(s.shortcut.workingDirectory),
                       "\r\n    description: ", orNone(s.shortcut.description), "\r\n    hotkey: Ctrl+F12 (",
                       hexText(kShortcutHotkey, 4), "), show command: ", decimalText(kShortcutShowCommand), "\r\n"});
    }
};

// Adds one path to the uninstall log. A step that finds its record already there ends as Present
// and still counts as the install's own.
class RecordItem final : public WorkItem {
public:
    using WorkItem::WorkItem;
    StepOutcome perform(const InstallStep& s, InstallHost& host, RunState& run) const override {
        // Reinstalls and repairs never grow the log; within one run the plan's records stay as they are.
        const StepOutcome outcome =
            logHoldsRecord(run.logBefore, s.path) ? StepOutcome::Present : done(host.appendRecord(s.path));
        // Records that were present already are listed too, because the manifest must name them
        // for the uninstall to drop them. A path the plan records twice is looked up in the log as
        // it was before the run, so it may be appended twice, yet it is listed once.
        if (outcome != StepOutcome::Failed && !listHolds(run.records, s.path)) run.records.push_back(s.path);
        return outcome;
    }
    void judge(const InstallStep& s, JudgeContext& c, StepVerdict& v) const override {
        if (!logHoldsRecord(c.log, s.path)) v.add(VerifyOutcome::Missing, s.path, L"record");
    }
    // The limit is what fits in one fixed-size log record, not the shell's path limit.
    // makeUninstallRecord itself is the test, so check and perform cannot disagree on which paths
    // fit.
    std::optional<std::wstring> check(const InstallStep& s, DistributionProbe&, bool englishUi) const override {
        if (makeUninstallRecord(s.path)) return std::nullopt;
        return pathTooLongText(englishUi, s.path, pathUnits(s.path), kUninstallRecordUnits);
    }
};

// What the install left, for the next repair and the uninstall; written last.
class ManifestItem final : public WorkItem {
public:
    using WorkItem::WorkItem;
    // Has to run before any step is performed: the folder copy's decider, the entry's size and the
    // merge below all read run.previous. Here `destination` is the install directory and `path`
    // the manifest file. When none can be read, run.previous is left as it was.
    void prepare(const InstallStep& s, InstallHost& host, RunState& run) const override {
        ManifestRead found = host.readManifest(s.destination, manifestComponentOf(s.component));
        if (found.manifest) run.previous = std::move(found.manifest);
    }
    StepOutcome perform(const InstallStep& s, InstallHost& host, RunState& run) const override {
        // Copies made in place: no assignment of whole lists instantiated.
        InstallManifest current{.component = manifestComponentOf(s.component),
                                .directory = s.destination,
                                .shortcutName = s.shortcutName,
                                .files = {},
                                .shortcuts = run.shortcuts,
                                .records = run.records,
                                .shortcutFolders = {},
                                .madeFolders = run.madeFolders};
        // Each folder that holds a link is listed once, in the order the links were written. The
        // uninstall plan removes a link only from one of these folders or from below the install
        // directory, so a folder left out here would leave its links behind.
        for (const ManifestShortcut& link : run.shortcuts) {
            const std::wstring folder = link.link.substr(0, link.link.rfind(L'\\'));
            if (!listHolds(current.shortcutFolders, folder)) current.shortcutFolders.push_back(folder);
        }
        // Nothing an earlier run listed is trusted once a user could have written where it lies.
        const std::optional<InstallManifest> none;
        // `current` goes in without files: run.copied is handed over beside it for the merge to
        // work from. After a reset the empty optional takes the place of the earlier manifest, as
        // on a first install.
        return done(
            host.writeManifest(s.path, mergeManifest(run.rightsReset ? none : run.previous, current, run.copied)));
    }
    void judge(const InstallStep& s, JudgeContext& c, StepVerdict& v) const override {
        // Only asks whether a manifest could be read; its contents are judged by the other steps.
        // A plain absence leaves the found text empty, while any other fault, such as a file that
        // is there but not usable, is named.
        if (!c.manifest.manifest)
            v.add(VerifyOutcome::Missing, s.path, L"manifest",
                  c.manifest.fault == ManifestFault::None || c.manifest.fault == ManifestFault::Missing
                      ? std::wstring()
                      : toWide(manifestFaultName(c.manifest.fault)));
    }
};

// The removals: each through the host's removal role, each path held from its base down while it goes.
class RemovalItem : public WorkItem {
public:
    using WorkItem::WorkItem;
    // Decides whether the removal happens at all and translates its answer; the subclasses supply
    // only remove(). It is final so that none of them can go round the test for an earlier
    // failure.
    StepOutcome perform(const InstallStep& s, InstallHost& host, RunState& run) const final {
        // What a second uninstall needs (the manifest, the setup copy the entry starts) outlives a failed removal.
        if (s.onlyAfterSuccess && run.stepFailed) {
            run.notes.push_back(joined({"kept ", s.path, " for a second uninstall: a step before it failed"}));
            // The skipped step itself counts as failed, so the run cannot end looking like a
            // complete uninstall.
            return StepOutcome::Failed;
        }
        RemovalHost* r = host.removal();
        // A host without a removal role makes the step fail, and remove() is not called.
        switch (r ? remove(s, *r, run.notes) : Removal::Failed) {
            case Removal::Removed:
            // Something already gone, or kept on purpose, is no failure. This lets an uninstall be
            // repeated, and it lets the onlyAfterSuccess steps go ahead when a file the site
            // changed stays behind.
            case Removal::Absent:
            case Removal::Kept:
                return StepOutcome::Done;
            case Removal::PendingRestart:
                return StepOutcome::PendingRestart;
            case Removal::Failed:
                break;
        }
        return StepOutcome::Failed;
    }

protected:
    // Protected, so code outside cannot delete an item through this base; the items are constants
    // that live as long as the program.
    ~RemovalItem() = default;
    // Called only once perform() has found a removal role and no reason to hold back. What the
    // user should know is appended to `notes`, which is the run's own list.
    virtual Removal remove(const InstallStep& s, RemovalHost& host, std::vector<std::wstring>& notes) const = 0;
};

// A removal the host answers done or not.
Removal removedIf(bool done) { return done ? Removal::Removed : Removal::Failed; }

// Serves two kinds of step: ordinary files, and the manifest, whose step the uninstall plan builds
// without a condition on its contents.
class RemoveFileItem final : public RemovalItem {
public:
    using RemovalItem::RemovalItem;
    Removal remove(const InstallStep& s, RemovalHost& host, std::vector<std::wstring>& notes) const override {
        // `destination` is the base directory that the path must lie in. A null third argument
        // means that the file goes whatever its bytes; otherwise its planned size and hash go
        // along for the host to compare.
        return host.removeFile(s.path, s.destination, s.unlessChanged ? &*s.unlessChanged : nullptr, notes);
    }
    void judge(const InstallStep& s, JudgeContext& c, StepVerdict& v) const override {
        // Judged by presence alone, so a file that was kept because it changed is listed here as
        // well.
        if (c.host.fileFacts(s.path)) v.addStillPresent(s.path, L"file");
    }
    std::wstring detail(const InstallStep& s) const override {
        return s.unlessChanged ? L"    kept if changed on this machine since its install\r\n" : std::wstring();
    }
};

class RemoveLinkItem final : public RemovalItem {
public:
    using RemovalItem::RemovalItem;
    Removal remove(const InstallStep& s, RemovalHost& host, std::vector<std::wstring>& notes) const override {
        // The whole shortcut is passed, not just its path, because the link may go only while it
        // still points at the planned target.
        return host.removeLink(s.shortcut, notes);
    }
    void judge(const InstallStep& s, JudgeContext& c, StepVerdict& v) const override {
        const std::wstring link = s.shortcut.linkPath();
        const auto found = c.host.readShortcut(link);
        // A link of the same name that now points elsewhere is somebody else's and is not
        // reported, and neither is one that cannot be read as a link.
        if (found && found->target == s.shortcut.target) v.addStillPresent(link, L"shortcut");
    }
    std::wstring detail(const InstallStep& s) const override {
        return joined({"    while it points at: ", s.shortcut.target, "\r\n"});
    }
};

class RemoveFolderItem final : public RemovalItem {
public:
    using RemovalItem::RemovalItem;
    Removal remove(const InstallStep& s, RemovalHost& host, std::vector<std::wstring>& notes) const override {
        return host.removeFolder(s.path, s.destination, notes);
    }
    // Deliberately empty: a folder goes only once nothing is left in it, so one that still stands,
    // holding the site's files for instance, is no finding.
    void judge(const InstallStep&, JudgeContext&, StepVerdict&) const override {}
};

class DropRecordsItem final : public RemovalItem {
public:
    using RemovalItem::RemovalItem;
    Removal remove(const InstallStep& s, RemovalHost& host, std::vector<std::wstring>&) const override {
        // The records go in a single call with a single answer, so a failure does not tell which
        // of them are left; the judge below looks for each one separately.
        return removedIf(host.dropRecords(s.records));
    }
    void judge(const InstallStep& s, JudgeContext& c, StepVerdict& v) const override {
        for (const std::wstring& path : s.records)
            if (logHoldsRecord(c.log, path)) v.addStillPresent(path, L"record");
    }
    // This kind makes no path, so created() is empty and the default name would end in nothing.
    // The number of records is shown instead.
    std::wstring name(const InstallStep& s, bool englishUi) const override {
        return joined({inUiLanguage(englishUi, "remove ", L"从卸载日志删除 "), decimalText(s.records.size()),
                       inUiLanguage(englishUi, " records from the uninstall log", L" 条记录")});
    }
    std::wstring line(const InstallStep& s) const override {
        return joined({decimalText(s.records.size()), " records"});
    }
    std::wstring detail(const InstallStep& s) const override {
        std::wstring text;
        for (const std::wstring& path : s.records) append(text, {"    record: ", path, "\r\n"});
        return text;
    }
};

// The running setup program, kept in the install directory for the entry's uninstall commands.
class SetupCopyItem final : public WorkItem {
public:
    using WorkItem::WorkItem;
    StepOutcome perform(const InstallStep& s, InstallHost& host, RunState& run) const override {
        // Started as that copy: it is in place already.
        if (equalNoCase(s.path, s.destination)) return StepOutcome::Present;
        return placedFile(host.copySetupProgram(s.path, s.destination), s, run);
    }
    void judge(const InstallStep& s, JudgeContext& c, StepVerdict& v) const override {
        // Comparing the copy with itself would prove nothing, and an empty source path leaves
        // nothing to compare with; in both cases only its presence is asked.
        judgeFileCopy(s, c, v, equalNoCase(s.path, s.destination) || s.path.empty());
    }
    std::wstring line(const InstallStep& s) const override { return joined({s.path, " to ", s.destination}); }
};

// The component's entry in the list of installed programs.
class UninstallEntryItem final : public WorkItem {
public:
    using WorkItem::WorkItem;
    // Has to come after the copies, whose sizes it adds up, and after the setup program's copy,
    // whose version it falls back on. `path` is the key below the list's root, and `destination`
    // is the install directory.
    StepOutcome perform(const InstallStep& s, InstallHost& host, RunState& run) const override {
        EntryFacts facts{s.component, s.englishUi, s.destination, {}, host.installDate(), 0};
        // The main program's version, else the setup copy's: each moved into its place, none copied.
        if (auto version = host.programVersion(mainProgramPath(s.component, s.destination)))
            facts.version = std::move(*version);
        else if (auto own = host.programVersion(setupCopyPath(s.destination)))
            facts.version = std::move(*own);
        // Files waiting for a restart count, failed ones do not: sizes of 1000 and 500 with a
        // failed 300 give 1500 bytes.
        for (const CopiedFile& f : run.copied)
            if (f.outcome != CopiedFile::Outcome::Failed) facts.bytes += f.facts.size;
        // A repair that copied nothing: what the install brought, as its manifest lists it.
        if (run.copied.empty() && run.previous)
            for (const ManifestFile& f : run.previous->files) facts.bytes += f.size;
        return done(host.writeUninstallEntry(s.path, uninstallEntryValues(facts)));
    }
    void judge(const InstallStep& s, JudgeContext& c, StepVerdict& v) const override {
        const std::optional<RegistryValues> found = c.host.readUninstallEntry(s.path);
        const std::wstring key = created(s);
        if (!found) return v.add(VerifyOutcome::Missing, key, L"entry");
        // The planned values are built again from the step alone. Version, date and size are left
        // blank, because they are not known here and entryValueIsPlanned exempts them from the
        // comparison below.
        for (const RegistryValue& planned :
             uninstallEntryValues({s.component, s.englishUi, s.destination, {}, {}, 0})) {
            const RegistryValue* value = findValue(*found, planned.name);
            if (!value) {
                // A missing value is reported whether or not its contents are planned; only a
                // value that is there gets as far as the comparison.
                v.add(VerifyOutcome::Missing, key, planned.name.c_str());
            } else if (entryValueIsPlanned(planned.name) && !(*value == planned)) {
                // A registry value is either a number or a text, so the field that applies is the
                // one shown.
                const auto shown = [](const RegistryValue& r) { return r.number ? decimalText(r.value) : r.text; };
                v.add(VerifyOutcome::Differs, key, planned.name.c_str(), shown(*value), shown(planned));
            }
        }
    }
};

// The component's entry out of the list; it stays with the setup copy for a second uninstall.
class RemoveUninstallEntryItem final : public RemovalItem {
public:
    using RemovalItem::RemovalItem;
    Removal remove(const InstallStep& s, RemovalHost& host, std::vector<std::wstring>&) const override {
        return removedIf(host.removeUninstallEntry(s.path));
    }
    // Any entry still readable under the key is reported; its values are not looked at.
    void judge(const InstallStep& s, JudgeContext& c, StepVerdict& v) const override {
        if (c.host.readUninstallEntry(s.path)) v.addStillPresent(created(s), L"entry");
    }
};

}  // namespace

// The path or key a step brings into being or takes away, used for names, listings and findings.
// Which field of the step holds it depends on the kind's traits, and kinds that make nothing give
// an empty string.
std::wstring WorkItem::created(const InstallStep& s) const {
    switch (m_traits.made) {
        case MadePath::Path:
            break;
        case MadePath::Destination:
            return s.destination;
        case MadePath::Link:
            return s.shortcut.linkPath();
        case MadePath::CopiedFolder:
            return copiedFolderPath(s.path, s.destination);
        case MadePath::EntryKey:  // both entry steps name the key alike
            // For showing only: the host is handed the bare `path`. joined() puts no separator
            // between its parts, so kUninstallKeyRoot has to end in a backslash for
            // `QLX_DVR_SETUP.dvr` to become a proper key.
            return joined({"HKLM\\", kUninstallKeyRoot, s.path});
        case MadePath::None:
            return {};
    }
    return s.path;
}

// The default for kinds with one path to measure. It does nothing unless the traits ask for it, so
// a new kind whose path can grow too long has to set pathChecked or bring its own check().
std::optional<std::wstring> WorkItem::check(const InstallStep& s, DistributionProbe&, bool englishUi) const {
    if (!m_traits.pathChecked) return std::nullopt;
    const std::wstring path = created(s);
    return tooLong({&path}, kMaxShellPath, englishUi);
}

// The words after the path exist in English only: a folder's removal reads `remove the folder
// D:\QLX\DVR once empty`, while the Chinese wording says it all before the path.
std::wstring WorkItem::name(const InstallStep& s, bool englishUi) const {
    return joined({inUiLanguage(englishUi, m_traits.words.english, m_traits.words.chinese), created(s),
                   englishUi ? m_traits.words.englishAfter : ""});
}

// Lists the step for the JSON plan in two passes over the kind's table: the first counts the
// fields, the second fills them in place. Both have to agree on how many fields an entry gives, or
// the cursor would run past the list's end.
std::vector<ListedField> WorkItem::fields(const InstallStep& s) const {
    // The nameless last entry ends the table; every table needs one, because the loops stop at
    // nothing else.
    static constexpr ListedFrom kPathOnly[] = {{"path", ListedFrom::Path}, {}};
    using Type = ListedField::Type;
    const ListedFrom* const table = m_traits.fields ? m_traits.fields : kPathOnly;
    std::size_t count = 0;
    // An entry gives one field, except Records, which gives one per record and none for an empty
    // list. Dropping three records makes 1 for the count and 3 for the records, 4 in all.
    for (const ListedFrom* f = table; f->name; ++f) count += f->value == ListedFrom::Records ? s.records.size() : 1;
    std::vector<ListedField> fields(count);
    ListedField* at = fields.data();
    for (const ListedFrom* f = table; f->name; ++f) {
        // A case either points `text` at a string of the step or sets `number`, and the code after
        // the switch lists it. Cases that list their own fields use `continue`, so that nothing is
        // added twice.
        const std::wstring* text = nullptr;
        std::uint64_t number = 0;
        Type type = Type::Number;
        switch (f->value) {
            case ListedFrom::Path:
                text = &s.path;
                break;
            case ListedFrom::Destination:
                text = &s.destination;
                break;
            case ListedFrom::Made:
                // created() returns a new string that `text` could only point at after its end, so
                // it is listed at once.
                listText(at, f->name, created(s));
                continue;
            case ListedFrom::LinkFolder:
                text = &s.shortcut.folder;
                break;
            case ListedFrom::LinkFileName:
                text = &s.shortcut.fileName;
                break;
            case ListedFrom::LinkTarget:
                text = &s.shortcut.target;
                break;
            case ListedFrom::LinkWorkingDirectory:
                // Listed apart from the other texts to let an unset value stay unset in the plan.
                listOptionalText(at, f->name, s.shortcut.workingDirectory);
                continue;
            case ListedFrom::LinkDescription:
                listOptionalText(at, f->name, s.shortcut.description);
                continue;
            case ListedFrom::Hotkey:
                number = kShortcutHotkey;
                break;
            case ListedFrom::ShowCommand:
                number = kShortcutShowCommand;
                break;
            case ListedFrom::FailIfExists:
                number = s.failIfExists;
                type = Type::Flag;
                break;
            case ListedFrom::KeptIfChanged:
                number = s.unlessChanged.has_value();
                type = Type::Flag;
                break;
            case ListedFrom::RecordCount:
                number = s.records.size();
                break;
            case ListedFrom::Records:
                for (const std::wstring& path : s.records) listText(at, f->name, path);
                continue;
        }
        if (text)
            listText(at, f->name, *text);
        else
            listNumber(at, f->name, number, type);
    }
    return fields;
}

// Compares whole records byte by byte at multiples of the record size, never at offsets in
// between. An incomplete record at the end is ignored: a log of two records and five more bytes is
// tested twice.
bool logHoldsRecord(const std::optional<std::string>& log, const std::wstring& path) {
    const auto record = makeUninstallRecord(path);
    // A path too long for a record cannot be in the log, and a log that was not read holds
    // nothing. RecordItem then tries to append when performing and reports the record missing when
    // judging.
    if (!record || !log) return false;
    for (std::size_t at = 0; at + kUninstallRecordSize <= log->size(); at += kUninstallRecordSize)
        if (std::memcmp(log->data() + at, record->data(), kUninstallRecordSize) == 0) return true;
    return false;
}

namespace {

// The JSON plan's fields of each kind, in order (the kinds not named here list their path).
constexpr ListedFrom kCopyFields[] = {
    {"source", ListedFrom::Path}, {"destination", ListedFrom::Destination}, {"creates", ListedFrom::Made}, {}};
// No `creates` field as for a folder copy: the destination is already the full path of the file.
constexpr ListedFrom kCopyFileFields[] = {{"source", ListedFrom::Path},
                                          {"destination", ListedFrom::Destination},
                                          {"failIfExists", ListedFrom::FailIfExists},
                                          {}};
// `path` is the whole link path; `folder` and `fileName` give the parts it is made from.
constexpr ListedFrom kShortcutFields[] = {{"path", ListedFrom::Made},
                                          {"folder", ListedFrom::LinkFolder},
                                          {"fileName", ListedFrom::LinkFileName},
                                          {"target", ListedFrom::LinkTarget},
                                          {"workingDirectory", ListedFrom::LinkWorkingDirectory},
                                          {"description", ListedFrom::LinkDescription},
                                          {"hotkey", ListedFrom::Hotkey},
                                          {"showCommand", ListedFrom::ShowCommand},
                                          {}};
// `within` is the base directory handed to the host along with the path.
constexpr ListedFrom kRemoveFileFields[] = {{"path", ListedFrom::Path},
                                            {"within", ListedFrom::Destination},
                                            {"kept-if-changed", ListedFrom::KeptIfChanged},
                                            {}};
// The manifest's and a folder's removal: no bytes judged.
constexpr ListedFrom kRemoveFields[] = {{"path", ListedFrom::Path}, {"within", ListedFrom::Destination}, {}};
constexpr ListedFrom kRemoveLinkFields[] = {{"path", ListedFrom::Made}, {"target", ListedFrom::LinkTarget}, {}};
// The one table whose length depends on the step: the name `record` comes once per path, after the
// count.
constexpr ListedFrom kRecordsFields[] = {{"count", ListedFrom::RecordCount}, {"record", ListedFrom::Records}, {}};
constexpr ListedFrom kSetupCopyFields[] = {{"source", ListedFrom::Path}, {"destination", ListedFrom::Destination}, {}};
constexpr ListedFrom kEntryFields[] = {{"key", ListedFrom::Made}, {"installLocation", ListedFrom::Destination}, {}};
// Without an install location, since the uninstall plan gives this step the key and nothing more.
constexpr ListedFrom kRemoveEntryFields[] = {{"key", ListedFrom::Made}, {}};

// Each kind's word, the words its steps are named by, the path they make exist and their part in a repair.
const MakeDirectoryItem makeDirectory({.kind = "make-dir",
                                       .words = {"create the folder ", L"创建文件夹 "},
                                       .pathChecked = true});
// No words and no pathChecked, because the class words its own name and checks its own paths.
const CopyFolderItem copyFolder({.kind = "copy-folder",
                                 .made = MadePath::CopiedFolder,
                                 .role = RepairRole::CopyWithManifest,
                                 .fields = kCopyFields});
// The words speak of the uninstaller, so a step of this kind for any other file would be misnamed
// to the user.
const CopyFileItem copyFile({.kind = "copy-file",
                             .words = {"copy the uninstaller to ", L"复制卸载程序到 "},
                             .made = MadePath::Destination,
                             .fields = kCopyFileFields});
const ShortcutPlanBracket begin(true), end(false);
const ShortcutItem shortcut({.kind = "shortcut",
                             .words = {"write the shortcut ", L"创建快捷方式 "},
                             .made = MadePath::Link,
                             .fields = kShortcutFields});
// `made` is left at its default, and the length check is the class's own, since a record's limit
// differs from the shell's.
const RecordItem record({.kind = "record",
                         .words = {"record ", L"写入卸载记录 ", " in the uninstall log"},
                         .role = RepairRole::OncePerPath});
const ManifestItem manifest({.kind = "write-manifest",
                             .words = {"write the install manifest ", L"写入安装清单 "},
                             .pathChecked = true,
                             .role = RepairRole::Always});
const RemoveFileItem removeFile({.kind = "remove-file",
                                 .words = {"remove the file ", L"删除文件 "},
                                 .pathChecked = true,
                                 .fields = kRemoveFileFields});
// The same class as removeFile under another kind word. Its field table leaves out the
// kept-if-changed flag, which has no meaning for the manifest.
const RemoveFileItem removeManifest({.kind = "remove-manifest",
                                     .words = {"remove the install manifest ", L"删除安装清单 "},
                                     .pathChecked = true,
                                     .fields = kRemoveFields});
const RemoveLinkItem removeLink({.kind = "remove-shortcut",
                                 .words = {"remove the shortcut ", L"删除快捷方式 "},
                                 .made = MadePath::Link,
                                 .fields = kRemoveLinkFields});
const RemoveFolderItem removeFolder({.kind = "remove-folder",
                                     .words = {"remove the folder ", L"删除空文件夹 ", " once empty"},
                                     .pathChecked = true,
                                     .fields = kRemoveFields});
// Acts on a list and not on one path, hence no words, no made path and no length check.
const DropRecordsItem dropRecords({.kind = "drop-records", .made = MadePath::None, .fields = kRecordsFields});
const SetupCopyItem setupCopy({.kind = "copy-setup",
                               .words = {"copy the setup program to ", L"复制安装程序到 "},
                               .pathChecked = true,
                               .made = MadePath::Destination,
                               .fields = kSetupCopyFields});
const UninstallEntryItem uninstallEntry({.kind = "uninstall-entry",
                                         .words = {"register in the list of installed programs: ",
                                                   L"写入已安装程序列表: "},
                                         .made = MadePath::EntryKey,
                                         .fields = kEntryFields});
// Shares EntryKey with the step that writes the entry, so the user sees the same key text when it
// is registered and when it goes.
const RemoveUninstallEntryItem removeUninstallEntry({.kind = "remove-entry",
                                                     .words = {"remove from the list of installed programs: ",
                                                               L"从已安装程序列表中删除: "},
                                                     .made = MadePath::EntryKey,
                                                     .fields = kRemoveEntryFields});

}  // namespace

// The reference stays valid while the program runs. There is no default case, so a compiler that
// warns about unhandled enumerators points at a new StepKind; without its own case it would be
// handled as a record for the uninstall log.
const WorkItem& workItem(StepKind kind) {
    switch (kind) {
        case StepKind::MakeDirectoryTree:
            return makeDirectory;
        case StepKind::CopyFolder:
            return copyFolder;
        case StepKind::CopyFile:
            return copyFile;
        case StepKind::BeginShortcutPlan:
            return begin;
        case StepKind::EndShortcutPlan:
            return end;
        case StepKind::WriteShortcut:
            return shortcut;
        case StepKind::WriteManifest:
            return manifest;
        case StepKind::RemoveFile:
            return removeFile;
        case StepKind::RemoveLink:
            return removeLink;
        case StepKind::RemoveFolder:
            return removeFolder;
        case StepKind::DropRecords:
            return dropRecords;
        case StepKind::RemoveManifest:
            return removeManifest;
        case StepKind::CopySetupProgram:
            return setupCopy;
        case StepKind::WriteUninstallEntry:
            return uninstallEntry;
        case StepKind::RemoveUninstallEntry:
            return removeUninstallEntry;
        case StepKind::AppendRecord:
            break;
    }
    return record;
}

}  // namespace qlx
