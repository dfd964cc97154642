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

// Runs a Linux program (wine starts those too) and waits until `done` says it has acted: the handle of a
// Linux process is not signalled when it ends.
template <typename Done>
bool runLinux(const wchar_t* program, std::wstring command, Done done) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        Sleep(10);
    }
    return false;
}

inline std::wstring quotedUnixPath(const std::wstring& path) {
    const std::string text = unixPath(path);
    return L"\"" + std::wstring(text.begin(), text.end()) + L"\"";
}

// A symbolic link at `link` to `target`; true once wine sees it.
inline bool makeUnixLink(const std::wstring& target, const std::wstring& link) {
    if (unixPath(target).empty() || unixPath(link).empty()) return false;
    return runLinux(L"Z:\\bin\\ln", L"/bin/ln -s " + quotedUnixPath(target) + L" " + quotedUnixPath(link),
                    [&] { return GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES; });
}

// Removes the link itself (a Win32 removal under wine would reach what it leads to).
inline bool removeUnixLink(const std::wstring& link) {
    return runLinux(L"Z:\\bin\\rm", L"/bin/rm -f " + quotedUnixPath(link),
                    [&] { return GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES; });
}

// A link planted for one test and taken away after it, before its folder is removed.
class PlantedLink {
public:
    PlantedLink(const std::wstring& target, const std::wstring& link)
        : m_link(link), m_made(makeUnixLink(target, link)) {}
    ~PlantedLink() {
        if (m_made) removeUnixLink(m_link);
    }
    PlantedLink(const PlantedLink&) = delete;
    PlantedLink& operator=(const PlantedLink&) = delete;
    bool made() const { return m_made; }

private:
    std::wstring m_link;
    bool m_made;
};

}  // namespace qlx::test
