#include <windows.h>

#include "services/paths.h"
#include "services/security.h"
#include "services/uninstall_log.h"
#include "services/uninstall_log_win.h"

namespace qlx {
namespace {

// Finding the end and writing there is not atomic between processes: two setup programs appending at
// once would write over each other's record. Each append holds an exclusive lock on one byte far
// beyond any real size, which no reader of the records ever touches.
OVERLAPPED appendLockRegion() {
    OVERLAPPED region{};
    region.OffsetHigh = 0x40000000;
    return region;
}

// Another append takes a moment; one that holds the log longer belongs to a hung program, and the
// record is given up (and reported) rather than written unguarded or waited for without end.
constexpr DWORD kLockWaitMs = 10000;

struct Win32LockAttempts final : AppendLockAttempts {
    explicit Win32LockAttempts(HANDLE file) : file(file) {}
    Result tryLock() override {
        OVERLAPPED region = appendLockRegion();
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &region)) return Locked;
        return GetLastError() == ERROR_LOCK_VIOLATION ? HeldByAnother : Failed;
    }
    std::uint32_t elapsedMs() override { return GetTickCount() - start; }
    void pause() override { Sleep(10); }
    HANDLE file;
    DWORD start = GetTickCount();
};

// The open handle is what is written: a plain file of one link and a trusted owner. Asked of the
// handle, so nothing can be put in its place between the question and the write.
bool isPlainLogFile(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(file, &info) &&
           !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
           info.nNumberOfLinks == 1 && hasTrustedOwner(file);
}

class Win32LogFile final : public UninstallLogFile {
public:
    // The file comes locked for this append.
    explicit Win32LogFile(HANDLE file) : file_(file) {}
    ~Win32LogFile() override {
        OVERLAPPED region = appendLockRegion();
        UnlockFileEx(file_, 0, 1, 0, &region);
        CloseHandle(file_);
    }
    Win32LogFile(const Win32LogFile&) = delete;
    Win32LogFile& operator=(const Win32LogFile&) = delete;

    std::optional<std::uint64_t> size() override {
        LARGE_INTEGER size;
        if (!GetFileSizeEx(file_, &size)) return std::nullopt;
        return static_cast<std::uint64_t>(size.QuadPart);
    }

    std::size_t append(const std::uint8_t* data, std::size_t count) override {
        LARGE_INTEGER zero = {};
        if (!SetFilePointerEx(file_, zero, nullptr, FILE_END)) return 0;
        DWORD written = 0;
        WriteFile(file_, data, static_cast<DWORD>(count), &written, nullptr);
        return written;
    }

    bool truncate(std::uint64_t size) override {
        LARGE_INTEGER end;
        end.QuadPart = static_cast<LONGLONG>(size);
        return SetFilePointerEx(file_, end, nullptr, FILE_BEGIN) && SetEndOfFile(file_);
    }

private:
    HANDLE file_;
};

}  // namespace

std::unique_ptr<UninstallLogFile> openUninstallLog(const std::wstring& logPath) {
    return openUninstallLogWith(logPath, &CreateFileW);
}

std::unique_ptr<UninstallLogFile> openUninstallLogWith(const std::wstring& logPath, OpenFileFunction open) {
    SecurityAttributes rights(kUninstallLogSddl);
    if (!rights.get()) return nullptr;
    // A link is opened itself, never followed: the check below then sees it and refuses it.
    const HANDLE file =
        open(logPath.c_str(), GENERIC_WRITE | READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
             rights.get(), OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    Win32LockAttempts attempts(file);
    if (!isPlainLogFile(file) || !takeAppendLock(attempts, kLockWaitMs)) {
        CloseHandle(file);
        return nullptr;
    }
    return std::make_unique<Win32LogFile>(file);
}

bool appendUninstallRecordTo(const std::wstring& logPath, const std::wstring& path) {
    const auto record = makeUninstallRecord(path);
    if (!record) return false;
    const auto file = openUninstallLog(logPath);
    return file && appendRecord(*file, *record);
}

bool appendUninstallRecord(const std::wstring& path) {
    return appendUninstallRecordTo(uninstallLogPath(systemDriveLetter()), path);
}

std::optional<std::string> readUninstallLogBytes(const std::wstring& logPath) {
    // Opened as the append opens it: a link is the link itself, and only a plain file of a trusted owner is read.
    const HANDLE file = CreateFileW(logPath.c_str(), GENERIC_READ | READ_CONTROL,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<std::string> bytes;
    if (isPlainLogFile(file)) {
        // Read to its end in pieces: a log that grows meanwhile is read as far as it had come.
        bytes.emplace();
        char piece[4096];
        DWORD got = 0;
        while (ReadFile(file, piece, sizeof piece, &got, nullptr) && got > 0) bytes->append(piece, got);
    }
    CloseHandle(file);
    return bytes;
}

}  // namespace qlx
