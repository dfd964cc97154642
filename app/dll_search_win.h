// The two kernel32 functions the DLL-search defence rests on, looked up at run time (XP lacks both before
// SP1, and SetDefaultDllDirectories until Windows 7's update).
#pragma once

#include <windows.h>

#include "app/dll_search.h"

namespace qlx {

struct KernelDllSearchFunctions {
    BOOL(WINAPI* setDefaultDllDirectories)(DWORD) = nullptr;
    BOOL(WINAPI* setDllDirectoryW)(LPCWSTR) = nullptr;
};

// Defined apart from the defence, in a file of its own, so that a test build of the program can stand
// for a system that lacks them; the shipped program has no other way to be told so.
KernelDllSearchFunctions kernelDllSearchFunctions();

// The defence on the real system with these functions.
DllSearchDefence hardenDllSearch(const KernelDllSearchFunctions& functions);

}  // namespace qlx
