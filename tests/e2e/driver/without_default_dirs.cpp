// Linked into a test build of the setup program in place of its kernel lookup: the system it then sees
// lacks SetDefaultDllDirectories, as XP, Vista and Windows 7 without its update do. Never shipped.
#include "app/dll_search_win.h"

namespace qlx {

KernelDllSearchFunctions kernelDllSearchFunctions() {
    KernelDllSearchFunctions functions;
    functions.setDllDirectoryW = reinterpret_cast<decltype(functions.setDllDirectoryW)>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "SetDllDirectoryW")));
    return functions;
}

}  // namespace qlx
