#include "cmdline/log_file_win.h"

#include <windows.h>

#include <vector>

#include "installer/install_target.h"
#include "services/security.h"
#include "ui/handles.h"

namespace qlx {

namespace {

// Each line is written at once, so a killed run keeps the lines of what it did.
class Win32LogFile final : public LineSink {
public:
    Win32LogFile(HANDLE file, std::vector<unique_file> folders) : m_file(file), m_folders(std::move(folders)) {}
    bool heldFolders() const { return !m_folders.empty(); }
    bool writeLine(const std::wstring& line) override {
        const std::string bytes = utf8(line + L"\r\n");
        DWORD written = 0;
        return WriteFile(m_file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
               written == bytes.size();
    }

private:
    ui::unique_handle m_file;
    std::vector<unique_file> m_folders;  // the folders on its way, held as long as the file
};

}  // namespace

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
    return bytes;
}

FinalPathOfHandle systemFinalPathOfHandle() {
    HMODULE kernel = GetModuleHandleW(L"kernel32");
    return kernel ? reinterpret_cast<FinalPathOfHandle>(
                        reinterpret_cast<void*>(GetProcAddress(kernel, "GetFinalPathNameByHandleW")))
                  : nullptr;
}

namespace {

struct Identity {
    DWORD volume = 0, high = 0, low = 0;
    bool operator==(const Identity&) const = default;
};

Identity identityOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// What a path names now, following links: nothing when it cannot be opened.
std::optional<Identity> identityAt(const std::wstring& path) {
    const HANDLE handle =
        CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    const ui::unique_handle owned(handle);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
    return identityOf(info);
}

std::wstring fullPathOf(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0) return {};
        if (n < full.size()) return full.substr(0, n);
        full.resize(n);
    }
}

// The file and its folder as the handle's final path names them, compared with the ones opened.
bool finalPathLeadsElsewhere(FinalPathOfHandle finalPath, HANDLE file, const Identity& fileIdentity,
                             const Identity& folderIdentity) {
    std::wstring final(1024, L'\0');
    const unsigned long n = finalPath(file, final.data(), static_cast<unsigned long>(final.size()), 0);
    if (n == 0 || n >= final.size()) return true;  // it cannot be told: not taken as the same
    final.resize(n);
    const auto slash = final.find_last_of(L'\\');
    if (slash == std::wstring::npos) return true;
    return identityAt(final) != fileIdentity || identityAt(final.substr(0, slash + 1)) != folderIdentity;
}

// The log opened and its facts gathered for the checks; nothing when it cannot be opened, or when a folder on
// its way is a link (named in the facts).
std::unique_ptr<Win32LogFile> openedLog(const std::wstring& path, LogFileFacts& facts, FinalPathOfHandle finalPath) {
    const std::wstring full = fullPathOf(path);
    const auto slash = full.find_last_of(L'\\');
    if (full.empty() || slash == std::wstring::npos) return nullptr;
    // Each folder on the way, held until the run ends: without delete sharing nobody can rename it and put
    // a link in its place once it has been checked. A link is opened as itself, and some systems show it
    // only in the attributes of its name.
    std::vector<unique_file> folders;
    BY_HANDLE_FILE_INFORMATION folderInfo{};
    for (const std::wstring& level : folderLevels(full.substr(0, slash + 1))) {
        const HANDLE folder =
            CreateFileW(level.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        const DWORD named = GetFileAttributesW(level.c_str());
        const bool opened = folder != INVALID_HANDLE_VALUE;
        if (opened) folders.push_back(unique_file(folder));
        if (!opened || !GetFileInformationByHandle(folder, &folderInfo)) {
            if (named != INVALID_FILE_ATTRIBUTES && (named & FILE_ATTRIBUTE_REPARSE_POINT)) facts.linkedFolder = level;
            return nullptr;
        }
        const DWORD attributes = folderInfo.dwFileAttributes | (named == INVALID_FILE_ATTRIBUTES ? 0 : named);
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            facts.linkedFolder = level;
            return nullptr;
        }
    }
    // Appends only; a link is opened as itself, so that it can be refused; no one may rename, delete or
    // write the file while the run holds it.
    const HANDLE file =
        CreateFileW(full.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE, FILE_SHARE_READ,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    facts.existed = GetLastError() == ERROR_ALREADY_EXISTS;
    auto log = std::make_unique<Win32LogFile>(file, std::move(folders));
    facts.onDisk = GetFileType(file) == FILE_TYPE_DISK;
    BY_HANDLE_FILE_INFORMATION info{};
    if (facts.onDisk && GetFileInformationByHandle(file, &info)) {
        const DWORD named = GetFileAttributesW(full.c_str());
        facts.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        facts.reparsePoint = ((info.dwFileAttributes | (named == INVALID_FILE_ATTRIBUTES ? 0 : named)) &
                              FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        facts.links = info.nNumberOfLinks;
        facts.trustedOwner = hasTrustedOwner(file);
        if (finalPath) {
            // The folder opened last, or the root for a log at the root.
            const std::optional<Identity> folder = log->heldFolders() ? std::optional<Identity>(identityOf(folderInfo))
                                                                      : identityAt(full.substr(0, slash + 1));
            facts.elsewhere = !folder || finalPathLeadsElsewhere(finalPath, file, identityOf(info), *folder);
        }
    }
    return log;
}

}  // namespace

std::unique_ptr<LineSink> openLogFile(const std::wstring& path, bool englishUi, std::wstring& fault,
                                      FinalPathOfHandle finalPath) {
    LogFileFacts facts;
    std::unique_ptr<Win32LogFile> log;
    // A device is never opened: opening a port or a printer may already do something.
    std::optional<std::wstring> refused = logPathFault(path, englishUi);
    if (!refused) {
        log = openedLog(path, facts, finalPath);
        refused = log || !facts.linkedFolder.empty() ? logFileFault(path, facts, englishUi)
                                                     : std::optional<std::wstring>(logNotWritableText(englishUi, path));
    }
    if (!refused) return log;
    fault = std::move(*refused);
    return nullptr;
}

}  // namespace qlx
