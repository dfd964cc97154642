#include <windows.h>

#include "services/paths.h"
#include "services/strings.h"
#include "services/dir_walk.h"
#include "services/file_facts_win.h"
#include "services/folder.h"
#include "services/folder_rights_win.h"
#include "services/handles_win.h"
#include "services/held_copy_win.h"
#include "services/program_file.h"
#include "services/security.h"

namespace qlx {

namespace {

constexpr DWORD kChunk = 256 * 1024;

}  // namespace

// The handle's own disposition (SetFileInformationByHandle is Vista+; ntdll has it on every system): what
// goes is what the handle was checked to be, whatever its name leads to now.
bool removeThroughHandle(HANDLE handle) {
    using SetInformation = LONG(WINAPI*)(HANDLE, void*, void*, ULONG, int);
    const auto set = reinterpret_cast<SetInformation>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtSetInformationFile")));
    struct {
        LONG_PTR status;
        ULONG_PTR information;
    } io{};                           // IO_STATUS_BLOCK
    BOOLEAN removeIt = TRUE;          // FILE_DISPOSITION_INFORMATION
    constexpr int kDisposition = 13;  // FileDispositionInformation
    return set && set(handle, &io, &removeIt, sizeof removeIt, kDisposition) >= 0;
}

// Opened so that nobody can rename, move or replace it while we hold it; the link itself, never what it
// leads to. A handle with attribute access only takes no part in sharing (on Windows as under wine,
// measured): the listing access makes the missing delete sharing count. WRITE_DAC for a reset of its rights.
unique_file openHeldFolder(const std::wstring& path) {
    return openHeldName(path, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL | WRITE_DAC | SYNCHRONIZE);
}

unique_file openHeldName(const std::wstring& path, DWORD access) {
    return unique_file(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

namespace {

// GetFileInformationByHandle's attributes, links and times, without the volume's serial number, which wine
// asks of its mount manager (another process) on every call: a round trip per file, half a verify's time
// against the manifest. ntdll has the two queries on every system.
bool queryHandle(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
    using Query = LONG(WINAPI*)(HANDLE, void*, void*, ULONG, int);
    const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
    struct {
        LONG_PTR status;
        ULONG_PTR information;
    } io{};  // IO_STATUS_BLOCK
    struct {
        LARGE_INTEGER creation, access, write, change;
        ULONG attributes;
    } basic{};  // FILE_BASIC_INFORMATION
    struct {
        LARGE_INTEGER allocation, end;
        ULONG links;
        BOOLEAN deletePending, directory;
    } standard{};  // FILE_STANDARD_INFORMATION
    constexpr int kBasic = 4, kStandard = 5;
    if (!query || query(handle, &io, &basic, sizeof basic, kBasic) < 0 ||
        query(handle, &io, &standard, sizeof standard, kStandard) < 0)
        return false;
    info = {};
    info.dwFileAttributes = basic.attributes;
    info.nNumberOfLinks = standard.links;
    info.ftCreationTime = {basic.creation.LowPart, static_cast<DWORD>(basic.creation.HighPart)};
    info.ftLastWriteTime = {basic.write.LowPart, static_cast<DWORD>(basic.write.HighPart)};
    info.ftLastAccessTime = {basic.access.LowPart, static_cast<DWORD>(basic.access.HighPart)};
    info.nFileSizeHigh = static_cast<DWORD>(standard.end.HighPart);
    info.nFileSizeLow = standard.end.LowPart;
    return true;
}

}  // namespace

// What the handle shows, and what the name shows (some systems mark a link only on its name): the name
// stands for the handle once the handle is held.
Standing standingOf(HANDLE handle, const std::wstring& path, bool wantFolder, BY_HANDLE_FILE_INFORMATION& info) {
    if (!queryHandle(handle, info)) return Standing::Unreadable;
    const DWORD named = GetFileAttributesW(path.c_str());
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        (named != INVALID_FILE_ATTRIBUTES && (named & FILE_ATTRIBUTE_REPARSE_POINT)))
        return Standing::Link;
    if (((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != wantFolder) return Standing::NotAFolder;
    if (!wantFolder && info.nNumberOfLinks > 1) return Standing::Link;
    return Standing::Plain;
}

Standing holdFolder(const std::wstring& path, unique_file& held, bool anyOwner) {
    held = openHeldFolder(path);
    if (!held) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Standing::Missing : Standing::Unopened;
    }
    BY_HANDLE_FILE_INFORMATION info;
    const Standing standing = standingOf(held.get(), path, true, info);
    return standing == Standing::Plain && !anyOwner && !hasTrustedOwner(held.get()) ? Standing::UntrustedOwner
                                                                                    : standing;
}

unique_file makeFreshFile(std::wstring& made, const std::wstring& stem, const wchar_t* format, DWORD access,
                          SECURITY_ATTRIBUTES* rights, bool onlyPastTaken) {
    for (unsigned attempt = 0; attempt < (format ? 100 : 1); ++attempt) {
        wchar_t name[40] = {};
        if (format) wsprintfW(name, format, GetCurrentProcessId(), attempt);
        made = stem + name;
        unique_file file(CreateFileW(made.c_str(), access, 0, rights, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file || (onlyPastTaken && GetLastError() != ERROR_FILE_EXISTS)) return file;
    }
    return {};
}

unique_file openToRemove(const std::wstring& path) {
    return unique_file(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Removes the link at path itself, through a handle that shows it is the link: some systems (wine, measured)
// open what a link leads to even when asked for the link, and remove that when asked by name.
bool removeLinkItself(const std::wstring& path) {
    const unique_file link = openToRemove(path);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!link || !queryHandle(link.get(), info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    return removeThroughHandle(link.get());
}

namespace {

class HeldCopy {
public:
    HeldCopy(CopyDecider& decider, HandleRights& rights, HeldCopyResult& result)
        : m_decider(decider), m_rights(rights), m_result(result) {}

    bool run(const std::wstring& source, const std::wstring& destination) {
        if (!m_hasher.ok()) return fail({"no SHA-256 provider"});
        unique_file destinationHeld;
        if (!holdExisting(destination, destinationHeld, false)) return false;
        const SystemFolders system = systemFolders();
        FolderRights rights = FolderRights::NeverTouched;
        if (!isNeverResetFolder(destination, system.folders, system.profiles) &&
            !settle(destinationHeld.get(), destination, L"", false, rights))
            return false;
        const std::wstring name = copiedFolderName(source);
        return copyLevel(withoutTrailingBackslashes(source), childPath(withoutTrailingBackslashes(destination), name),
                         name, 0, rights == FolderRights::SiteGrant);
    }

private:
    // The parts of the text are passed, not a text built at each call: the first failure is the one kept.
    bool fail(std::initializer_list<TextPart> why) {
        if (m_result.failure.empty()) append(m_result.failure, why);
        return false;
    }
    // Most texts are a name between two pieces: the parts made here once, not at each call.
    bool fail(const char* before, const std::wstring& name, const char* after = "") {
        return fail({before, name, after});
    }
    void note(std::initializer_list<TextPart> parts) { m_result.notes.push_back(joined(parts)); }
    void note(const char* before, const std::wstring& name, const char* after = "") { note({before, name, after}); }

    // Holds the folder at path, which must be a plain folder of a trusted owner. `mayRemoveLink`: a link
    // there is removed (itself, never what it leads to) and `missing` set, so that the caller makes the folder.
    bool holdExisting(const std::wstring& path, unique_file& held, bool mayRemoveLink, bool* missing = nullptr) {
        const Standing standing = holdFolder(path, held, false);
        if (standing == Standing::Plain) return true;
        if (standing == Standing::Missing && missing) {
            *missing = true;
            return true;
        }
        if (standing == Standing::Missing || standing == Standing::Unopened)
            return fail("cannot hold the folder ", path);
        if (standing == Standing::UntrustedOwner) return fail("the folder ", path, " has an owner that is not trusted");
        if (standing == Standing::NotAFolder) return fail("a file stands where the folder ", path, " goes");
        if (standing != Standing::Link) return fail("cannot read the folder ", path);
        held.reset();
        if (!mayRemoveLink) return fail("the folder ", path, " is a link");
        if (!removeLinkItself(path)) return fail("a link stands at ", path, " and cannot be removed by itself");
        note("removed the link ", path, " (not what it led to); the folder made afresh");
        *missing = true;
        return true;
    }

    // The rights of a folder that stood before: reset when users may write in it only through what it inherits
    // (unless that is a site's grant further up), kept and reported when the site granted it. `file`: a file kept
    // in a folder whose rights were reset, judged as a folder is and given a program file's.
    bool settle(HANDLE held, const std::wstring& path, const std::wstring& relative, bool underGrant,
                FolderRights& verdict, bool file = false) {
        const auto rights = m_rights.read(held);
        if (!rights) return fail("cannot read the rights of ", path);
        verdict = *rights;
        if (verdict == FolderRights::SiteGrant) m_result.siteGrants.push_back(relative);
        if (verdict != FolderRights::Reset) return true;
        if (underGrant) {
            verdict = FolderRights::SiteGrant;
            return true;
        }
        if (!m_rights.reset(held, file ? kProgramFileSddl : kProgramFolderSddl))
            return fail("cannot set the rights of ", path);
        if (!file) {
            m_result.rightsReset = true;
            m_decider.distrust();  // what a user could write there before is the user's, not the install's
        }
        note(file ? "rights reset to a program file's: " : "rights reset to a program folder's: ", path);
        return true;
    }

    bool copyLevel(const std::wstring& source, const std::wstring& target, const std::wstring& relative, int depth,
                   bool underGrant) {
        if (depth > kMaxWalkDepth) return fail("folders nested too deep below ", source);
        unique_file held;
        bool missing = false;
        if (!holdExisting(target, held, depth > 0, &missing)) return false;
        FolderRights rights = FolderRights::Fine;
        if (missing) {
            SecurityAttributes programRights(kProgramFolderSddl);
            if (!programRights.get() || !CreateDirectoryW(target.c_str(), programRights.get()))
                return fail("cannot make the folder ", target);
            m_result.madeFolders.push_back(relative);
            missing = false;
            if (!holdExisting(target, held, false, &missing) || missing) return fail("cannot hold the folder ", target);
        } else if (!settle(held.get(), target, relative, underGrant, rights)) {
            return false;
        }
        const bool resetHere = rights == FolderRights::Reset;
        bool ok = true;
        const WalkResult walked = walkFolder(source, [&](const WalkEntry& entry) {
            const std::wstring from = childPath(source, entry.name), to = childPath(target, entry.name),
                               below = childPath(relative, entry.name);
            if (entry.reparsePoint) {
                ok = fail("the distribution holds a link: ", from);
            } else if (entry.directory) {
                ok = copyLevel(from, to, below, depth + 1, rights == FolderRights::SiteGrant);
            } else {
                // Staged and moved even in a folder this copy made: a copy ended half way (a killed install)
                // leaves a staged name, never a cut file at the real one that the next run, without a
                // manifest, would take for the site's.
                ok = copyFile(from, to, below, resetHere, false);
            }
            return ok ? WalkStep::Skip : WalkStep::Stop;
        });
        if (ok && !walked.listed) return fail("cannot list the folder ", source);
        return ok;
    }

    void record(CopiedFile::Outcome outcome, const std::wstring& relative, const FileFacts& now,
                const FileFacts& distribution) {
        m_result.files.push_back({relative, outcome, now, distribution});
    }

    // The machine's file at target: its facts through a handle kept open (without delete sharing) until the
    // decision is made; a link or second name is removed first.
    bool inspect(const std::wstring& target, const std::wstring& relative, bool resetRights, unique_file& held,
                 std::optional<FileFacts>& facts, bool& readOnly) {
        held = openHeldName(target, GENERIC_READ | (resetRights ? WRITE_DAC : 0));
        if (!held) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
            return fail({"cannot read the file ", target, " (", decimalText(error), ")"});
        }
        BY_HANDLE_FILE_INFORMATION info{};
        switch (standingOf(held.get(), target, false, info)) {
            case Standing::Plain:
                break;
            case Standing::Link: {
                // Not ours to read or keep: the new file replaces this name in one move, which takes the name
                // (a link itself, or a second name) and never touches what it leads to or shares its bytes with.
                const bool second = !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && info.nNumberOfLinks > 1;
                held.reset();
                if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return fail("a linked folder stands at ", target);
                note(second ? "replaced a second name of another file: " : "replaced a link: ", relative,
                     " (what it led to is untouched); the file copied fresh");
                return true;
            }
            case Standing::NotAFolder:
                return fail("a folder stands where the file ", target, " goes");
            default:
                return fail("cannot read the file ", target);
        }
        facts = readFileFacts(held.get(), target, m_hasher, m_buffer);
        if (!facts) return fail("cannot read the file ", target);
        readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
        return true;
    }

    // A copy of source under a fresh name in the held folder, its facts (the hash in the same loop) in `facts`.
    // `exact`: the copy is made at that name itself (in a folder this copy made, where nothing stands); when
    // something does stand there, false with m_nameTaken set.
    bool stage(const std::wstring& source, const std::wstring& folder, std::wstring& staged, FileFacts& facts,
               const std::wstring* exact = nullptr) {
        const unique_file from(CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                           FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        if (!from || !queryHandle(from.get(), info)) return fail("cannot read ", source);
        // The query's end of file, as GetFileSizeEx gives it.
        const std::uint64_t size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        if (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))
            return fail("the distribution holds a link: ", source);
        // A name that stands already (anyone may have put anything there) is never opened: the next is tried.
        unique_file to = makeFreshFile(staged, exact ? *exact : folder, exact ? nullptr : L"\\~qlx%lx-%u.new",
                                       GENERIC_READ | GENERIC_WRITE);
        m_nameTaken = exact && !to && GetLastError() == ERROR_FILE_EXISTS;
        if (m_nameTaken) return false;
        if (!to) return fail("cannot write in the folder ", folder);
        FileFacts read;
        LARGE_INTEGER written{};
        // As the shell copy does, the file keeps its last-write time: it was written then, not now.
        bool copied = hashContents(from.get(), m_hasher, m_buffer, read, to.get()) && read.size == size &&
                      GetFileSizeEx(to.get(), &written) && static_cast<std::uint64_t>(written.QuadPart) == size &&
                      SetFileTime(to.get(), nullptr, nullptr, &info.ftLastWriteTime);
        FILETIME creation{}, access{}, write{};
        if (copied) copied = GetFileTime(to.get(), &creation, &access, &write) != FALSE;
        if (copied) {
            facts = read;
            facts.lastWrite = fileTimeValue(info.ftLastWriteTime);
            facts.creation = fileTimeValue(info.ftCreationTime);
        }
        to.reset();
        if (!copied) {
            DeleteFileW(staged.c_str());
            return fail("cannot copy ", source, " at its full size");
        }
        if (facts.program) facts.version = fileVersionOf(staged);
        m_stagedCreation = fileTimeValue(creation);
        return true;
    }

    // `resetRights`: its folder's rights were reset; a file kept there gets a program file's.
    // `freshFolder`: its folder was made by this copy, so nothing stands at target: it is written there at once.
    bool copyFile(const std::wstring& source, const std::wstring& target, const std::wstring& relative,
                  bool resetRights, bool freshFolder) {
        FileFacts distribution, now;
        const CopiedFile::Outcome outcome =
            place(source, target, relative, resetRights, freshFolder, distribution, now);
        record(outcome, relative, now, distribution);
        return outcome != CopiedFile::Outcome::Failed;
    }

    // What copyFile came to; `now` gets the facts of what is at target then (of a kept file whose rights could
    // not be set, too), nothing for another failure.
    CopiedFile::Outcome place(const std::wstring& source, const std::wstring& target, const std::wstring& relative,
                              bool resetRights, bool freshFolder, FileFacts& distribution, FileFacts& now) {
        using Outcome = CopiedFile::Outcome;
        const std::wstring folder = target.substr(0, target.rfind(L'\\'));
        std::wstring staged;
        unique_file machine;
        std::optional<FileFacts> onMachine;
        bool readOnly = false;
        // Something put at the name meanwhile in a folder this copy made is inspected as anywhere else.
        const bool atTarget = freshFolder && stage(source, folder, staged, distribution, &target);
        if (!atTarget &&
            ((freshFolder && !m_nameTaken) || !inspect(target, relative, resetRights, machine, onMachine, readOnly) ||
             !stage(source, folder, staged, distribution)))
            return Outcome::Failed;
        if (m_decider.decide(relative, distribution, onMachine) == FileAction::Leave) {
            DeleteFileW(staged.c_str());
            if (!onMachine) {
                fail("nothing to leave at ", target);
                return Outcome::Failed;
            }
            now = *onMachine;
            // Windows carries the folder's reset down to what inherits; a kept file is judged as a folder is.
            FolderRights rights;
            return resetRights && !settle(machine.get(), target, relative, false, rights, true) ? Outcome::Failed
                                                                                                : Outcome::Left;
        }
        Placement placed = Placement::Placed;
        if (!atTarget) {
            machine.reset();
            if (readOnly) SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
            placed = placeStagedFile(staged, target, false);
            if (placed == Placement::Failed) {
                DeleteFileW(staged.c_str());
                fail("cannot put the file in place: ", target);
                return Outcome::Failed;
            }
        }
        now = distribution;
        now.creation = m_stagedCreation;
        if (placed == Placement::Placed) return Outcome::Written;
        note("in use: ", relative, " is replaced at the next start");
        return Outcome::PendingRestart;
    }

    CopyDecider& m_decider;
    HandleRights& m_rights;
    HeldCopyResult& m_result;
    FileHasher m_hasher;
    std::vector<char> m_buffer = std::vector<char>(kChunk);
    std::uint64_t m_stagedCreation = 0;
    bool m_nameTaken = false;
};

InstalledFile readInstalledFile(const std::wstring& path, const std::wstring& relative, FileHasher& hasher,
                                std::vector<char>& buffer) {
    InstalledFile file;
    file.relative = relative;
    const unique_file held = openHeldName(path, GENERIC_READ);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!held) return file;
    switch (standingOf(held.get(), path, false, info)) {
        case Standing::Plain:
            file.facts = readFileFacts(held.get(), path, hasher, buffer);
            file.standing = file.facts ? InstalledFile::Standing::Plain : InstalledFile::Standing::Unreadable;
            break;
        case Standing::Link:
            file.standing = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || info.nNumberOfLinks <= 1
                                ? InstalledFile::Standing::Link
                                : InstalledFile::Standing::SecondName;
            break;
        default:
            break;
    }
    return file;
}

}  // namespace

InstalledFile readInstalledFile(const std::wstring& path) {
    FileHasher hasher;
    std::vector<char> buffer(kChunk);
    return readInstalledFile(path, path, hasher, buffer);
}

InstalledFolder readInstalledFolder(const std::wstring& folder) {
    InstalledFolder found;
    const PathFacts facts = pathFacts(folder);
    if (!facts.exists || !facts.directory || facts.reparsePoint) return found;
    found.found = true;
    FileHasher hasher;
    std::vector<char> buffer(kChunk);
    const std::wstring name = copiedFolderName(folder), root = withoutTrailingBackslashes(folder);
    const WalkResult walked = walkFolder(root, [&](const WalkEntry& entry) {
        const std::wstring relative = childPath(name, entry.relative);
        if (entry.directory && entry.reparsePoint)
            found.files.push_back({relative, InstalledFile::Standing::Link, std::nullopt});
        else if (!entry.directory)
            found.files.push_back(readInstalledFile(childPath(root, entry.relative), relative, hasher, buffer));
        return WalkStep::Continue;
    });
    found.listed = walked.listed;
    return found;
}

HeldCopyResult copyFolderHeld(const std::wstring& source, const std::wstring& destination, CopyDecider& decider,
                              HandleRights& rights) {
    HeldCopyResult result;
    HeldCopy copy(decider, rights, result);
    result.whole = copy.run(source, destination);
    return result;
}

HeldCopyResult copyFolderHeld(const std::wstring& source, const std::wstring& destination, CopyDecider& decider) {
    HandleRights rights;
    return copyFolderHeld(source, destination, decider, rights);
}

}  // namespace qlx
