/*
 * Connects the DLL-search defence to the real system: the steps and their order lie in
 * applyDllSearchDefence, and the class here only answers its questions and carries out its calls
 * through the looked-up kernel32 pointers.
 */
#include "app/dll_search_win.h"

#include "services/paths.h"

namespace qlx {

namespace {

class Win32DllSearchSystem final : public DllSearchSystem {
public:
    explicit Win32DllSearchSystem(const KernelDllSearchFunctions& functions) : m_functions(functions) {}
    VersionReport version() override { return win32EnvironmentQuery().version(); }
    bool hasSetDefaultDllDirectories() override { return m_functions.setDefaultDllDirectories != nullptr; }
    bool hasSetDllDirectory() override { return m_functions.setDllDirectoryW != nullptr; }
    // Calls the pointer without a null test: applyDllSearchDefence comes here only after
    // hasSetDefaultDllDirectories() returned true.
    bool searchSystemDirectoryOnly() override {
        constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
        return m_functions.setDefaultDllDirectories(kSearchSystem32) != FALSE;
    }
    // Also unchecked, as the defence chooses EmptyDllDirectory only where hasSetDllDirectory()
    // returned true.
    void emptyDllDirectory() override { m_functions.setDllDirectoryW(L""); }
    std::wstring systemDirectory() override { return qlx::systemDirectory(); }
    bool loadByFullPath(const std::wstring& path) override {
        // Its imports are looked for in its own folder first, not beside the exe; never freed.
        return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH) != nullptr;
    }

private:
    KernelDllSearchFunctions m_functions;
};

}  // namespace

DllSearchDefence hardenDllSearch(const KernelDllSearchFunctions& functions) {
    Win32DllSearchSystem system(functions);
    return applyDllSearchDefence(system);
}

DllSearchDefence hardenDllSearch() { return hardenDllSearch(kernelDllSearchFunctions()); }

}  // namespace qlx
