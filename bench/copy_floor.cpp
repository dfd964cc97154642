// The copies that an install's copying is measured against, each in a program of its own:
//   qlx_bench_copy.exe shell <destination> <folder>...  one shell copy request per folder, with the
//                                                       install's flags and relative sources
//   qlx_bench_copy.exe walk <destination> <folder>...   CreateDirectoryW and CopyFileW, file by file
//   qlx_bench_copy.exe held <destination> <folder>...   the install's own copy through held folders, each
//                                                       file hashed as it is copied, every file written
//   qlx_bench_copy.exe hash <folder>...                 every file read and hashed as that copy hashes it,
//                                                       nothing written: the hashing's share of the copy
// The folders are named relative to the current directory, as the install names them. No COM: none of
// them needs it, so none starts wine's desktop. Exit code 0 when every folder was copied (or read).
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "services/dir_walk.h"
#include "services/file_facts_win.h"
#include "services/handles_win.h"
#include "services/held_copy.h"

namespace {

bool shellCopy(const std::wstring& folder, const std::wstring& destination) {
    // Lists of one path, each ended by two zeros.
    const std::wstring from = L".\\" + folder + std::wstring(2, L'\0');
    const std::wstring to = destination + std::wstring(2, L'\0');
    SHFILEOPSTRUCTW request = {};
    request.wFunc = FO_COPY;
    request.pFrom = from.c_str();
    request.pTo = to.c_str();
    request.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    return SHFileOperationW(&request) == 0 && !request.fAnyOperationsAborted;
}

bool walkCopy(const std::wstring& source, const std::wstring& copy) {
    if (!CreateDirectoryW(copy.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW((source + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring from = source + L"\\" + name, to = copy + L"\\" + name;
        ok = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? walkCopy(from, to)
                                                                 : CopyFileW(from.c_str(), to.c_str(), FALSE) != FALSE;
    } while (ok && FindNextFileW(find, &entry));
    FindClose(find);
    return ok;
}

// Every file written, as a fresh install decides.
struct WriteAll : qlx::CopyDecider {
    qlx::FileAction decide(const std::wstring&, const qlx::FileFacts&, const std::optional<qlx::FileFacts>&) override {
        return qlx::FileAction::Write;
    }
};

bool heldCopy(const std::wstring& folder, const std::wstring& destination) {
    WriteAll decider;
    const qlx::HeldCopyResult copied = qlx::copyFolderHeld(L".\\" + folder, destination, decider);
    return copied.whole && !copied.files.empty();
}

// Reads and hashes as the held copy does: one provider, the same chunk.
bool hashAll(const std::wstring& folder) {
    qlx::FileHasher hasher;
    std::vector<char> buffer(256 * 1024);
    bool ok = hasher.ok();
    const qlx::WalkResult walked = qlx::walkFolder(L".\\" + folder, [&](const qlx::WalkEntry& entry) {
        if (entry.directory) return qlx::WalkStep::Continue;
        const qlx::unique_file file(CreateFileW((L".\\" + folder + L"\\" + entry.relative).c_str(), GENERIC_READ,
                                                FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                                                nullptr));
        ok = file && hasher.begin();
        for (DWORD got = 1; ok && got;)
            ok = ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) &&
                 (got == 0 || hasher.add(buffer.data(), got));
        ok = ok && hasher.finish().has_value();
        return ok ? qlx::WalkStep::Continue : qlx::WalkStep::Stop;
    });
    return ok && walked.listed;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    const std::wstring how = argv[1];
    if (how == L"hash") {
        for (int i = 2; i < argc; ++i)
            if (!hashAll(argv[i])) return 1;
        return 0;
    }
    if (how != L"shell" && how != L"walk" && how != L"held") return 2;
    const std::wstring destination = argv[2];
    if (!CreateDirectoryW(destination.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return 1;
    for (int i = 3; i < argc; ++i) {
        const bool copied = how == L"shell"  ? shellCopy(argv[i], destination)
                            : how == L"held" ? heldCopy(argv[i], destination)
                                             : walkCopy(L".\\" + std::wstring(argv[i]), destination + L"\\" + argv[i]);
        if (!copied) return 1;
    }
    return 0;
}
