#include <windows.h>

#include "app/dll_search.h"

namespace qlx {

namespace {
template <typename Fn>
Fn kernelFunction(const char* name) {
    HMODULE kernel = GetModuleHandleW(L"kernel32");
    return kernel ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(kernel, name))) : nullptr;
}
}  // namespace

DllSearchDefence hardenDllSearch() {
    using SetDefaultDirs = BOOL(WINAPI*)(DWORD);
    using SetDirW = BOOL(WINAPI*)(LPCWSTR);
    constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
    auto setDefault = kernelFunction<SetDefaultDirs>("SetDefaultDllDirectories");
    auto setDir = kernelFunction<SetDirW>("SetDllDirectoryW");
    const auto defence =
        chooseDllSearchDefence(win32EnvironmentQuery().version(), setDefault != nullptr, setDir != nullptr);
    switch (defence) {
        case DllSearchDefence::SystemDirectoryOnly:
            setDefault(kSearchSystem32);
            break;
        case DllSearchDefence::EmptyDllDirectory:
            setDir(L"");
            break;
        case DllSearchDefence::None:
            break;
    }
    return defence;
}

}  // namespace qlx
