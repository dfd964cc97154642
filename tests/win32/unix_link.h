// Links as a standard user of the machine can plant them: wine keeps no reparse data of its own (its
// CreateSymbolicLinkW does nothing, measured), but shows a Linux symbolic link as a reparse point, so the
// test starts the Linux ln for it.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <string>

namespace qlx::test {

// The Linux path of a Windows one, as wine maps it.
inline std::string unixPath(const std::wstring& path) {
    using Convert = char*(__cdecl*)(const wchar_t*);
    const auto convert = reinterpret_cast<Convert>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!convert) return {};
    char* text = convert(path.c_str());
    if (!text) return {};
    std::string result = text;
    HeapFree(GetProcessHeap(), 0, text);
    return result;
}

// A symbolic link at `link` to `target`; true once wine sees it.
inline bool makeUnixLink(const std::wstring& target, const std::wstring& link) {
    const std::string from = unixPath(target), at = unixPath(link);
    if (from.empty() || at.empty()) return false;
    std::wstring command = L"/bin/ln -s \"" + std::wstring(from.begin(), from.end()) + L"\" \"" +
                           std::wstring(at.begin(), at.end()) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The handle of a Linux process is not signalled when it ends: wait for the link instead.
    for (int i = 0; i < 500; ++i) {
        if (GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
        Sleep(10);
    }
    return false;
}

}  // namespace qlx::test
