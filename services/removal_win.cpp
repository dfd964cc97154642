#include <windows.h>

#include "services/dir_walk.h"
#include "services/file_facts_win.h"
#include "services/held_copy_win.h"
#include "services/program_file.h"
#include "services/removal.h"
#include "services/security.h"
#include "services/shortcut.h"
#include "services/strings.h"
#include "services/uninstall_log.h"

namespace qlx {

namespace {

// A view: most uses only compare it.
std::wstring_view bare(std::wstring_view path) {
    while (path.size() > 3 && path.back() == L'\\') path.remove_suffix(1);
    return path;
}

bool isDriveRoot(const std::wstring& path) { return path.size() == 3 && path[1] == L':' && path[2] == L'\\'; }

std::wstring joinedPath(const std::wstring& folder, const std::wstring& name) {
    return joined({folder, folder.back() == L'\\' ? "" : "\\", name});
}

// The note's parts are passed, not a text built at each call.
void note(std::vector<std::wstring>& notes, std::initializer_list<TextPart> parts) { notes.push_back(joined(parts)); }
// Most notes are a name between two pieces: the parts made here once, not at each call.
void note(std::vector<std::wstring>& notes, const char* before, const std::wstring& name, const char* after = "") {
    note(notes, {before, name, after});
}

enum class Hold { Held, Absent, Refused };

// Every level from base down to the folder path lies in, each held while the removal is made.
class HeldLevels {
public:
    Hold hold(const std::wstring& path, const std::wstring& base, std::vector<std::wstring>& notes) {
        const std::wstring_view root = bare(base);
        if (equalNoCase(bare(path), root)) return Hold::Held;
        // Below root: root and a backslash (a drive root's own) begin the path.
        const std::size_t below = root.size() + (root.back() == L'\\' ? 0 : 1);
        if (path.size() <= below || path[below - 1] != L'\\' ||
            !equalNoCase(std::wstring_view(path).substr(0, root.size()), root)) {
            note(notes, {"not removed, it lies outside ", root, ": ", path});
            return Hold::Refused;
        }
        std::wstring level(root);
        for (std::size_t at = below;;) {
            const Hold held = holdLevel(level, notes);
            if (held != Hold::Held) return held;
            const std::size_t next = path.find(L'\\', at);
            if (next == std::wstring::npos) return Hold::Held;
            level.assign(path, 0, next);
            at = next + 1;
        }
    }

private:
    Hold holdLevel(const std::wstring& level, std::vector<std::wstring>& notes) {
        unique_file held;
        // A drive root's owner is the system's business; below it, ours or nobody's.
        const Standing standing = holdFolder(level, held, isDriveRoot(level));
        if (standing == Standing::Plain) {
            m_levels.push_back(std::move(held));
            return Hold::Held;
        }
        if (standing == Standing::Missing) return Hold::Absent;
        if (standing == Standing::Unopened)
            note(notes, "cannot hold the folder ", level);
        else if (standing == Standing::UntrustedOwner)
            note(notes, "nothing removed below ", level, ": its owner is not trusted");
        else if (standing == Standing::Link)
            note(notes, "nothing removed through the link ", level, " (not followed)");
        else
            note(notes, "nothing removed below ", level, ": it is not a folder");
        return Hold::Refused;
    }

    std::vector<unique_file> m_levels;
};

Removal fromHold(Hold held) { return held == Hold::Absent ? Removal::Absent : Removal::Failed; }

bool missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

Removal atNextStart(const std::wstring& path, std::vector<std::wstring>& notes) {
    if (!MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
        note(notes, "in use and cannot be left for the next start: ", path);
        return Removal::Failed;
    }
    note(notes, "in use, removed at the next start: ", path);
    return Removal::PendingRestart;
}

// The handle's final path is not the name opened: a link the system did not show as one (wine shows a Linux
// link to a file as a plain file, and removes what it leads to when asked to remove it by name or handle).
bool leadsElsewhere(HANDLE file, const std::wstring& path) {
    using FinalPath = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
    // Looked up each time: a guarded local static would bring the unwinder in.
    const auto finalPath = reinterpret_cast<FinalPath>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetFinalPathNameByHandleW")));
    if (!finalPath) return false;  // before Vista no file link is anything but a reparse point
    wchar_t final[1024];
    const DWORD n = finalPath(file, final, 1024, 0);
    if (n == 0 || n >= 1024) return true;  // it cannot be told: not taken as the same
    std::wstring_view seen(final, n);
    if (seen.starts_with(L"\\\\?\\UNC\\")) {
        final[6] = L'\\';  // "\\?\UNC\server\share" is "\\server\share"
        seen.remove_prefix(6);
    } else if (seen.starts_with(L"\\\\?\\")) {
        seen.remove_prefix(4);
    }
    return !equalNoCase(seen, path);
}

// A file of ours at name, removed through its handle once that shows it is the name itself.
bool removeOurs(const std::wstring& name) {
    const unique_file ours = openToRemove(name);
    return ours && !leadsElsewhere(ours.get(), name) && removeThroughHandle(ours.get());
}

// A name that leads elsewhere goes by a move: a fresh empty file of ours takes the name (a move replaces the
// name itself, never what it led to), and then goes through its own handle.
Removal replaceThenRemove(const std::wstring& path, std::vector<std::wstring>& notes) {
    std::wstring staged;
    unique_file made = makeFreshFile(staged, path, L".removing%lu-%u", GENERIC_WRITE);
    if (!made) return Removal::Failed;
    made.reset();
    if (!MoveFileExW(staged.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        removeOurs(staged);
        note(notes, "cannot take the name of the link ", path);
        return Removal::Failed;
    }
    if (!removeOurs(path)) return Removal::Failed;
    note(notes, "removed the link ", path, " itself (not what it led to)");
    return Removal::Removed;
}

// A link or a second name at path: that name goes, never what it leads to.
Removal removeOtherName(const std::wstring& path, HANDLE opened, const char* what, std::vector<std::wstring>& notes) {
    if (opened ? removeThroughHandle(opened) : removeLinkItself(path)) {
        note(notes, {"removed the ", what, " ", path, " itself (not what it leads to)"});
        return Removal::Removed;
    }
    // Some systems cannot remove a link to a folder through its handle (wine opens the folder it leads to): a
    // file of ours takes its name by a move, which replaces the link itself.
    if (!opened && replaceThenRemove(path, notes) == Removal::Removed) return Removal::Removed;
    note(notes, {"cannot remove the ", what, " ", path, " by itself"});
    return Removal::Failed;
}

bool inUse(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED; }

enum class Bytes { Listed, Changed, Unreadable };

// Whether the bytes read through `file` are still those the install wrote.
Bytes bytesOf(HANDLE file, const std::wstring& path, const ListedBytes& listed) {
    FileHasher hasher;
    std::vector<char> buffer(64 * 1024);
    const std::optional<FileFacts> facts = readFileFacts(file, path, hasher, buffer);
    if (!facts) return Bytes::Unreadable;
    return facts->size == listed.size && facts->sha256 == listed.sha256 ? Bytes::Listed : Bytes::Changed;
}

// Nothing when the file may go; else what its bytes made of the removal.
std::optional<Removal> keptByBytes(HANDLE file, const std::wstring& path, const ListedBytes& listed,
                                   std::vector<std::wstring>& notes) {
    switch (bytesOf(file, path, listed)) {
        case Bytes::Listed:
            return std::nullopt;
        case Bytes::Changed:
            note(notes, "kept ", path, ": changed on this machine since its install");
            return Removal::Kept;
        case Bytes::Unreadable:
            break;
    }
    note(notes, "cannot read ", path, " to tell whether the site changed it");
    return Removal::Failed;
}

// The file at path (its folders held), removed through its own handle. With `shortcutTarget`, a link file
// that goes only while it points there.
Removal removeNamedFile(const std::wstring& path, std::vector<std::wstring>& notes, const ListedBytes* unlessChanged,
                        const std::wstring* shortcutTarget) {
    const char* const wrongKind = shortcutTarget ? ": not a link file" : ": a folder stands where the file was";
    const DWORD named = GetFileAttributesW(path.c_str());
    if (named == INVALID_FILE_ATTRIBUTES) return missing(GetLastError()) ? Removal::Absent : Removal::Failed;
    if (named & FILE_ATTRIBUTE_REPARSE_POINT) return removeOtherName(path, nullptr, "link", notes);
    if (named & FILE_ATTRIBUTE_DIRECTORY) {
        note(notes, "kept ", path, wrongKind);
        return Removal::Kept;
    }
    // Read before the delete handle is open: the shell's reader shares no delete.
    const std::optional<ShortcutFields> fields = shortcutTarget ? readShortcut(path) : std::nullopt;
    // A file judged by its bytes is read through the handle that removes it, with nobody writing meanwhile.
    // Any other is shared with everyone: a program that holds it without delete sharing (or runs from it)
    // makes it in use.
    unique_file file =
        unlessChanged
            ? unique_file(CreateFileW(path.c_str(), DELETE | FILE_READ_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                      FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr))
            : openToRemove(path);
    if (!file) {
        const DWORD error = GetLastError();
        if (missing(error)) return Removal::Absent;
        if (shortcutTarget || !inUse(error)) return Removal::Failed;
        if (unlessChanged) {
            // Held open for writing (a running server's settings): whatever its bytes now, they may change before
            // the next start, and a removal left for then would take them unjudged.
            note(notes, "kept ", path, ": open for writing, so the site may still change it");
            return Removal::Kept;
        }
        return atNextStart(path, notes);
    }
    BY_HANDLE_FILE_INFORMATION info;
    const Standing standing = standingOf(file.get(), path, false, info);
    if (standing == Standing::Link)
        return (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                   ? removeOtherName(path, nullptr, "link", notes)
                   : removeOtherName(path, file.get(), "second name", notes);
    if (standing != Standing::Plain) {
        if (!shortcutTarget && standing != Standing::NotAFolder) return Removal::Failed;
        note(notes, "kept ", path, wrongKind);  // a folder where the file was
        return Removal::Kept;
    }
    if (leadsElsewhere(file.get(), path)) {
        file.reset();
        return replaceThenRemove(path, notes);
    }
    if (shortcutTarget) {
        if (!fields || !equalNoCase(fields->target, *shortcutTarget)) {
            note(notes, {"kept ", path, ": it points at ", fields ? TextPart(fields->target) : TextPart("nothing"),
                         " now, not at ", *shortcutTarget});
            return Removal::Kept;
        }
        return removeThroughHandle(file.get()) ? Removal::Removed : Removal::Failed;
    }
    if (unlessChanged)
        if (const auto kept = keptByBytes(file.get(), path, *unlessChanged, notes)) return *kept;
    if (removeThroughHandle(file.get())) return Removal::Removed;
    // A running program's image cannot go while it runs.
    return atNextStart(path, notes);
}

}  // namespace

Removal removeFileHeld(const std::wstring& path, const std::wstring& base, std::vector<std::wstring>& notes,
                       const ListedBytes* unlessChanged) {
    HeldLevels levels;
    const Hold held = levels.hold(path, base, notes);
    if (held != Hold::Held) return fromHold(held);
    const Removal removed = removeNamedFile(path, notes, unlessChanged, nullptr);
    if (removed == Removal::Removed && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        note(notes, "still there after its removal: ", path);
        return Removal::Failed;
    }
    return removed;
}

Removal removeFolderHeld(const std::wstring& path, const std::wstring& base, std::vector<std::wstring>& notes) {
    HeldLevels levels;
    const std::wstring folder(bare(path));
    const std::size_t cut = folder.rfind(L'\\');
    if (cut != std::wstring::npos && !equalNoCase(folder, bare(base))) {
        const Hold held = levels.hold(folder, base, notes);
        if (held != Hold::Held) return fromHold(held);
    }
    // Held against renames while it is looked into; the listing needs a handle without delete access.
    unique_file self;
    const Standing standing = holdFolder(folder, self, true);
    if (standing == Standing::Missing) return Removal::Absent;
    if (standing == Standing::Unopened) {
        note(notes, "cannot hold the folder ", folder);
        return Removal::Failed;
    }
    if (standing == Standing::Link) {
        self.reset();
        return removeOtherName(folder, nullptr, "link", notes);
    }
    if (standing == Standing::NotAFolder) {
        note(notes, "kept ", folder, ": a file stands where the folder was");
        return Removal::Kept;
    }
    if (standing != Standing::Plain) return Removal::Failed;
    BY_HANDLE_FILE_INFORMATION info;
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW(joined({folder, "\\*"}).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        note(notes, "cannot list the folder ", folder);
        return Removal::Failed;
    }
    bool empty = true;
    do {
        if (!isDotEntry(found.cFileName)) empty = false;
    } while (empty && FindNextFileW(find, &found));
    FindClose(find);
    if (!empty) {
        note(notes, "kept ", folder, ": it holds what the install did not bring");
        return Removal::Kept;
    }
    self.reset();
    const unique_file removing = openHeldName(folder, DELETE | FILE_READ_ATTRIBUTES);
    if (!removing || standingOf(removing.get(), folder, true, info) != Standing::Plain ||
        !removeThroughHandle(removing.get())) {
        note(notes, {"cannot remove the folder ", folder, " (", decimalText(GetLastError()), ")"});
        return Removal::Failed;
    }
    return Removal::Removed;
}

Removal removeShortcutHeld(const std::wstring& folder, const std::wstring& fileName, const std::wstring& target,
                           std::vector<std::wstring>& notes) {
    HeldLevels levels;
    const std::wstring path = joinedPath(folder, fileName);
    const Hold held = levels.hold(path, folder, notes);
    if (held != Hold::Held) return fromHold(held);
    return removeNamedFile(path, notes, nullptr, &target);
}

bool dropUninstallRecords(const std::wstring& logPath, const std::vector<std::wstring>& paths) {
    std::string bytes;
    {
        const unique_file log(CreateFileW(logPath.c_str(), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!log) return missing(GetLastError());
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(log.get(), &info) ||
            (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
            info.nNumberOfLinks != 1 || !hasTrustedOwner(log.get()))
            return false;
        char piece[4096];
        DWORD got = 0;
        while (ReadFile(log.get(), piece, sizeof piece, &got, nullptr) && got > 0) bytes.append(piece, got);
    }
    const std::optional<std::string> kept = logWithout(bytes, paths);
    if (!kept) return false;
    if (kept->size() == bytes.size()) return true;
    return placeBytes(logPath, *kept, kUninstallLogSddl);
}

}  // namespace qlx
