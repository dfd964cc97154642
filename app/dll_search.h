// Keeps an elevated setup program from loading DLLs planted beside it.
#pragma once

#include "services/environment.h"

namespace qlx {

enum class DllSearchDefence {
    SystemDirectoryOnly,  // SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)
    EmptyDllDirectory,    // SetDllDirectoryW(L"")
    None,
};

// Vista's SetDefaultDllDirectories breaks CoCreateInstance(CLSID_ShellLink), so 6.0
// takes the fallback even where the function exists.
DllSearchDefence chooseDllSearchDefence(const VersionReport& version, bool hasSetDefaultDllDirectories,
                                        bool hasSetDllDirectory);

#ifdef _WIN32
// Applies the defence; the first thing the program does.
DllSearchDefence hardenDllSearch();
#endif

}  // namespace qlx
