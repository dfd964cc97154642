#include <windows.h>

#include <vector>

#include "installer/install_host_win.h"
#include "services/dirtree.h"
#include "services/paths.h"
#include "services/program_file.h"
#include "services/security.h"
#include "services/shortcut.h"
#include "services/uninstall_log.h"

namespace qlx {

namespace {

// The longer of `best` and the deepest path below `relative` (spelled from `spelled`).
void walk(const std::wstring& relative, const std::wstring& spelled, std::wstring& best, int depth) {
    if (spelled.size() > best.size()) best = spelled;
    if (depth > 64) return;
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW((relative + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring child = spelled + L"\\" + name;
        // A linked folder is not followed: it could lead back into itself.
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            walk(relative + L"\\" + name, child, best, depth + 1);
        else if (child.size() > best.size())
            best = child;
    } while (FindNextFileW(find, &entry));
    FindClose(find);
}

// The file version of this program's own version resource; 0 without one.
FileVersion setupProgramVersion() {
    const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16));  // RT_VERSION
    const HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const auto* bytes = static_cast<const unsigned char*>(loaded ? LockResource(loaded) : nullptr);
    const DWORD size = found ? SizeofResource(nullptr, found) : 0;
    // The fixed part begins with its signature, DWORD-aligned, after the header and its key.
    for (DWORD at = 0; bytes && at + 16 <= size; at += 4) {
        DWORD word[4];
        CopyMemory(word, bytes + at, sizeof word);
        if (word[0] == 0xFEEF04BD) return (static_cast<FileVersion>(word[2]) << 32) | word[3];
    }
    return 0;
}

}  // namespace

InstallEnvironment win32InstallEnvironment(bool englishUi, bool allUsersAsked) {
    InstallEnvironment environment;
    environment.englishUi = englishUi ? 1 : 0;
    environment.driveLetter = systemDriveLetter();
    environment.setupFolder = setupProgramFolder();
    readShortcutFolders(environment, win32AccountQuery(), allUsersAsked);
    return environment;
}

bool Win32InstallHost::isTrustedProgram(const std::wstring& path) {
    return programFileFault(pathFacts(path)) == PathFault::None;
}

bool Win32InstallHost::makeDirectoryTree(const std::wstring& path) { return createDirectoryTree(path); }

HeldCopyResult Win32InstallHost::copyFolder(const std::wstring& source, const std::wstring& destination,
                                            CopyDecider&) {
    HeldCopyResult copy;
    copy.whole = m_folder.CopyFolder(source, destination) == 1;
    return copy;
}

ManifestRead Win32InstallHost::readManifest(const std::wstring& installDir, ManifestComponent component) {
    return qlx::readManifest(installDir, component);
}

bool Win32InstallHost::writeManifest(const std::wstring& path, InstallManifest manifest) {
    manifest.setupVersion = setupProgramVersion();
    return qlx::writeManifest(path, manifest) == ManifestFault::None;
}

bool Win32InstallHost::sourceFolderExists(const std::wstring& source) { return directoryExists(source); }

std::optional<FileFacts> Win32InstallHost::fileFacts(const std::wstring&) { return std::nullopt; }

bool Win32InstallHost::copyFile(const std::wstring& source, const std::wstring& target, bool failIfExists) {
    if (failIfExists && GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    return replaceProgramFile(source, target);
}

void Win32InstallHost::beginShortcutPlan() { m_apartment.emplace(); }

void Win32InstallHost::endShortcutPlan() { m_apartment.reset(); }

bool Win32InstallHost::writeShortcut(const ShortcutEntry& s) {
    if (s.playWriter) return writePlayShortcut(s.target, s.folder, s.fileName, s.workingDirectory);
    return qlx::writeShortcut(s.target, s.folder, s.fileName, s.workingDirectory, s.description);
}

bool Win32InstallHost::appendRecord(const std::wstring& path) { return appendUninstallRecord(path); }

CopyComparison Win32InstallHost::compareFolder(const std::wstring& source, const std::wstring& copy) {
    return compareFolderCopy(source, copy);
}

CopyComparison Win32InstallHost::compareFile(const std::wstring& source, const std::wstring& copy) {
    return compareFileCopy(source, copy);
}

std::optional<ShortcutFields> Win32InstallHost::readShortcut(const std::wstring& linkPath) {
    return qlx::readShortcut(linkPath);
}

bool Win32InstallHost::directoryExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::string> Win32InstallHost::readUninstallLog() {
    const HANDLE file = CreateFileW(uninstallLogPath(systemDriveLetter()).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    const ui::unique_handle owned(file);
    // Read to its end in pieces: the size is whatever the reads give, so a log that grows meanwhile
    // is read as far as it had come.
    std::string bytes;
    char piece[4096];
    DWORD got = 0;
    while (ReadFile(file, piece, sizeof piece, &got, nullptr) && got > 0) bytes.append(piece, got);
    return bytes;
}

std::wstring Win32DistributionProbe::deepestEntry(const std::wstring& folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
    std::wstring best;
    walk(folder, copiedFolderName(folder), best, 0);
    return best;
}

PathFacts Win32DistributionProbe::facts(const std::wstring& path) { return pathFacts(path); }

std::wstring Win32DistributionProbe::linkBelow(const std::wstring& folder) {
    std::vector<std::wstring> pending{folder};
    while (!pending.empty()) {
        const std::wstring at = pending.back();
        pending.pop_back();
        WIN32_FIND_DATAW entry;
        const HANDLE find = FindFirstFileW((at + L"\\*").c_str(), &entry);
        if (find == INVALID_HANDLE_VALUE) continue;
        std::wstring link;
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") continue;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                link = at + L"\\" + name;
            else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                pending.push_back(at + L"\\" + name);
        } while (link.empty() && FindNextFileW(find, &entry));
        FindClose(find);
        if (!link.empty()) return link;
    }
    return {};
}

}  // namespace qlx
