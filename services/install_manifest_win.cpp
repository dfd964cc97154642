/*
 * Moves the install manifest between memory and disk through Win32 calls. Writing turns the
 * manifest into text first, looks at what already stands at the target name, and only then hands
 * the bytes to placeBytes. Reading opens one handle and takes the file's kind, size, rights and
 * bytes from it, so that they all describe the same file. The result goes to acceptManifest, which
 * judges the rights and the text; the code here only gathers them. Failures travel as
 * ManifestFault values, not exceptions.
 */
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "services/strings.h"
#include "services/install_manifest.h"
#include "services/program_file.h"
#include "services/security.h"

namespace qlx {

namespace {

// Far more than any component's files need; a bigger file is no manifest of ours.
constexpr std::uint64_t kLargestManifest = 32u << 20;

// Read into the file's own rights: no rights built and moved over.
void readRights(HANDLE file, FileRights& rights) {
    // owner and dacl will point into descriptor's memory, so the one LocalFree at the end releases
    // all three and must come after their last use.
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                        &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return;
    rights.readable = true;
    rights.owner = sidText(owner);
    rights.runningAccount = runningAccountSid();
    // A null DACL and an empty one are opposites: the first grants everyone everything, the second
    // grants nothing. Both leave the list empty, so this flag alone tells them apart.
    rights.hasDacl = dacl != nullptr;
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace)) {
            // An entry that can't be fetched makes the whole reading count as unread, so a partial
            // list isn't taken for the full one.
            rights.readable = false;
            break;
        }
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        AccessEntry entry;
        entry.mask = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(ace)->Mask;  // the same place in every kind
        entry.inheritOnly = (header->AceFlags & INHERIT_ONLY_ACE) != 0;
        switch (header->AceType) {
            case ACCESS_ALLOWED_ACE_TYPE:
            case ACCESS_ALLOWED_CALLBACK_ACE_TYPE:
                entry.sid = sidText(&reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart);
                break;
            case ACCESS_DENIED_ACE_TYPE:
            case ACCESS_DENIED_CALLBACK_ACE_TYPE:
                entry.type = AccessEntry::Type::Deny;
                break;
            default:  // object entries keep their SID elsewhere: judged as someone else's
                entry.type = AccessEntry::Type::Other;
                break;
        }
        rights.dacl.push_back(std::move(entry));
    }
    LocalFree(descriptor);
}

// A hard link shows no attribute of its own; only the link count, above 1, reveals a second name
// for the same data.
bool isPlainFile(const BY_HANDLE_FILE_INFORMATION& info) {
    return !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
           info.nNumberOfLinks == 1;
}

}  // namespace

ManifestFault writeManifest(const std::wstring& path, const InstallManifest& manifest) {
    const std::optional<std::string> text = serializeManifest(manifest);
    if (!text) return ManifestFault::CannotEncode;
    // What stands at the name is replaced by a rename, never written through; one that is not our plain
    // file means someone prepared the place.
    const HANDLE there =
        CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // Backup semantics let this open succeed on a directory, which then ends as NotAFile. Only
    // "file not found" counts as a free place; a missing parent folder ends as CannotWrite.
    if (there != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info;
        const bool plain = GetFileInformationByHandle(there, &info) && isPlainFile(info);
        CloseHandle(there);
        if (!plain) return ManifestFault::NotAFile;
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        return ManifestFault::CannotWrite;
    }
    return placeBytes(path, *text, kProgramFileSddl) ? ManifestFault::None : ManifestFault::CannotWrite;
}

ManifestFileRead readManifestFile(const std::wstring& path) {
    ManifestFileRead read;
    // Shared for reading only: no one changes it while it is read.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Saved first, because GetFileAttributesW may overwrite the last error. The attributes are
        // needed because this open, without backup semantics, fails on a directory with a plain
        // access error.
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (error == ERROR_FILE_NOT_FOUND)
            read.fault = ManifestFault::Missing;
        else if (attributes != INVALID_FILE_ATTRIBUTES &&
                 (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
            read.fault = ManifestFault::NotAFile;
        else
            read.fault = error == ERROR_PATH_NOT_FOUND ? ManifestFault::Missing : ManifestFault::Unreadable;
        return read;
    }
    BY_HANDLE_FILE_INFORMATION info;
    LARGE_INTEGER size;
    if (!GetFileInformationByHandle(file, &info) || !GetFileSizeEx(file, &size)) {
        read.fault = ManifestFault::Unreadable;
    } else if (!isPlainFile(info)) {
        read.fault = ManifestFault::NotAFile;
    } else if (static_cast<std::uint64_t>(size.QuadPart) > kLargestManifest) {
        read.fault = ManifestFault::TooLarge;
    } else {
        readRights(file, read.rights);
        // The size limit checked above, 33,554,432 bytes, also keeps the cast to DWORD below
        // lossless. For a 100-byte file the first read must return 100 and the extra one 0; an
        // empty file skips straight to the extra read.
        read.bytes.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD got = 0;
        // One byte more than its size: a file that grew meanwhile is not read whole.
        char extra = 0;
        if (!read.bytes.empty() &&
            (!ReadFile(file, read.bytes.data(), static_cast<DWORD>(read.bytes.size()), &got, nullptr) ||
             got != read.bytes.size()))
            read.fault = ManifestFault::Unreadable;
        else if (ReadFile(file, &extra, 1, &got, nullptr) && got != 0)
            read.fault = ManifestFault::Unreadable;
    }
    CloseHandle(file);
    if (read.fault != ManifestFault::None) read.bytes.clear();
    return read;
}

// The directory serves twice: it locates the file, and it is compared with the one the manifest
// names, so a manifest copied from another install is refused.
ManifestRead readManifest(const std::wstring& installDirectory, ManifestComponent component) {
    return acceptManifest(readManifestFile(manifestPath(installDirectory, component)), component, installDirectory);
}

}  // namespace qlx
