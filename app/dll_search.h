// Keeps an elevated setup program from loading DLLs planted beside it.
#pragma once

#include <string>
#include <vector>

#include "services/environment.h"

namespace qlx {

enum class DllSearchDefence {
    SystemDirectoryOnly,  // SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)
    EmptyDllDirectory,    // SetDllDirectoryW(L""), every DLL loaded by name first loaded by its full path
    None,                 // only the DLLs loaded by their full paths
};

// Vista's SetDefaultDllDirectories breaks CoCreateInstance(CLSID_ShellLink), so 6.0
// takes the fallback even where the function exists.
DllSearchDefence chooseDllSearchDefence(const VersionReport& version, bool hasSetDefaultDllDirectories,
                                        bool hasSetDllDirectory);

// What the program and the system DLLs under it load by name once it runs, through every window, the
// folder browser, the shortcut writer and /S (wine's +loaddll, and what Windows XP to 7 load for the same
// calls). Without SetDefaultDllDirectories the exe's own folder is searched first whatever else is set; a
// DLL already loaded is found by its name before any search, so each is loaded by its full system path
// first. Not comctl32.dll: the manifest takes it from the side-by-side store.
std::vector<std::wstring> dllsLoadedByName();

// The system's side of the defence.
struct DllSearchSystem {
    virtual VersionReport version() = 0;
    virtual bool hasSetDefaultDllDirectories() = 0;
    virtual bool hasSetDllDirectory() = 0;
    // SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32); false when it failed.
    virtual bool searchSystemDirectoryOnly() = 0;
    // SetDllDirectoryW(L"").
    virtual void emptyDllDirectory() = 0;
    // No trailing backslash; empty when unknown.
    virtual std::wstring systemDirectory() = 0;
    // Loads the DLL at `path` for the rest of the process, its own imports found from its folder first;
    // false when there is none there.
    virtual bool loadByFullPath(const std::wstring& path) = 0;

protected:
    ~DllSearchSystem() = default;  // never destroyed through the interface: no destructor in each vtable
};

// Applies the defence; the first thing the program does, before any window or shell call.
DllSearchDefence applyDllSearchDefence(DllSearchSystem& system);

#ifdef _WIN32
DllSearchDefence hardenDllSearch();
#endif

}  // namespace qlx
