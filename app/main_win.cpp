// Process entry: the DLL-search defence comes before anything can load a DLL.
#include <windows.h>

#include <cstddef>
#include <cstdlib>

#include "app/application.h"
#include "app/dll_search.h"
#include "cmdline/command_line_win.h"
#include "launcher/launcher.h"
#include "ui/common_controls.h"

namespace qlx {

bool CQLX_DVR_SETUPApp::InitInstance() {
    ui::initCommonControls();

    runLauncher();  // its result is not looked at
    return false;
}

}  // namespace qlx

namespace {
qlx::CQLX_DVR_SETUPApp theApp;
}

// The runtime's default terminate handler prints the exception's demangled name to a
// console this GUI program does not have; it alone pulls a demangler and printf into the exe.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

// The runtime's throw helpers for the errors a program of this size only meets when out of memory
// or through a bug. Their own versions build exception objects around copy-on-write strings and bring
// some 55 KB of string and exception code into the exe; nothing here catches them, so the program
// ends as it would have with the exception uncaught.
namespace std {
void __throw_bad_exception() { std::abort(); }
void __throw_bad_alloc() { std::abort(); }
void __throw_bad_array_new_length() { std::abort(); }
void __throw_bad_cast() { std::abort(); }
void __throw_bad_typeid() { std::abort(); }
void __throw_logic_error(const char*) { std::abort(); }
void __throw_domain_error(const char*) { std::abort(); }
void __throw_invalid_argument(const char*) { std::abort(); }
void __throw_length_error(const char*) { std::abort(); }
void __throw_out_of_range(const char*) { std::abort(); }
void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }
void __throw_runtime_error(const char*) { std::abort(); }
void __throw_range_error(const char*) { std::abort(); }
void __throw_overflow_error(const char*) { std::abort(); }
void __throw_underflow_error(const char*) { std::abort(); }
void __throw_bad_function_call() { std::abort(); }
}  // namespace std

// Allocation that ends the program when memory runs out, as the runtime's own would with its
// exception uncaught, without bringing the exception machinery and its unwinder into the exe.
namespace {
void* allocate(std::size_t size) {
    if (void* p = std::malloc(size ? size : 1)) return p;
    std::abort();
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

// Thread keys with destructors: only the runtime's thread-local callback runs them, and this exe has none
// (its entry is its own). Nothing here registers one; should a later change do so, the program ends at once
// instead of leaving the destructor unrun.
extern "C" {
int ___w64_mingwthr_add_key_dtor(DWORD, void (*)(void*)) { std::abort(); }
int ___w64_mingwthr_remove_key_dtor(DWORD) { std::abort(); }
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    qlx::hardenDllSearch();
    // With arguments the program is run by a deployment tool: no main menu, an exit code.
    const qlx::CommandLineOptions options = qlx::parseCommandLine(qlx::argumentsOf(GetCommandLineW()));
    if (options.mode != qlx::RunMode::Dialogs) return qlx::runCommandLine(options);
    theApp.InitInstance();
    return 0;
}
