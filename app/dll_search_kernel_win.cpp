/*
 * Fetches the two DLL-search functions from kernel32 by name, so that the exe does not import them
 * and still starts where they do not exist.
 */
#include "app/dll_search_win.h"

namespace qlx {

namespace {
template <typename Fn>
Fn kernelFunction(HMODULE kernel, const char* name) {
    // A missing module or export gives null, which callers test.
    return kernel ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(kernel, name))) : nullptr;
}
}  // namespace

KernelDllSearchFunctions kernelDllSearchFunctions() {
    HMODULE kernel = GetModuleHandleW(L"kernel32");
    KernelDllSearchFunctions functions;
    functions.setDefaultDllDirectories =
        kernelFunction<decltype(functions.setDefaultDllDirectories)>(kernel, "SetDefaultDllDirectories");
    functions.setDllDirectoryW = kernelFunction<decltype(functions.setDllDirectoryW)>(kernel, "SetDllDirectoryW");
    return functions;
}

}  // namespace qlx
