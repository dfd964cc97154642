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

// The runtime's start-up patches data that the exe imports from DLLs without an import slot of
// its own (pseudo-relocations); the linker made none for this exe. Its relocator, the section
// walk behind it and its error printer are 3.5 KB; should a later change bring such an import in,
// the program ends at once instead of running with the data unpatched.
extern "C" {
extern const char __RUNTIME_PSEUDO_RELOC_LIST__;
extern const char __RUNTIME_PSEUDO_RELOC_LIST_END__;
void _pei386_runtime_relocator() {
    if (&__RUNTIME_PSEUDO_RELOC_LIST__ != &__RUNTIME_PSEUDO_RELOC_LIST_END__) std::abort();
}

// The runtime's handler of errors in the floating-point functions prints them to the standard
// error and brings fprintf in; the program calls none of those functions, so none is installed.
struct _exception;
int _matherr(_exception*) { return 0; }
void __mingw_setusermatherr(int (*)(_exception*)) {}

// The runtime's filter of unhandled exceptions turns them into the C library's signals; the
// program installs no signal handler, so with every signal at its default the filter only passes
// the exception on to the one that was there before, as this one does, without signal() in the exe.
LPTOP_LEVEL_EXCEPTION_FILTER __mingw_oldexcpt_handler = nullptr;
LONG WINAPI _gnu_exception_handler(EXCEPTION_POINTERS* exception) {
    return __mingw_oldexcpt_handler ? __mingw_oldexcpt_handler(exception) : EXCEPTION_CONTINUE_SEARCH;
}

// The runtime's thread-local support: a TLS directory whose callback runs the destructors of
// thread keys and resets the floating-point unit of each new thread. Nothing here has thread
// keys or thread-local data, nor does any floating-point arithmetic. Without the callback a key's
// destructor would never run: the program ends at once instead, should one be registered.
int __mingw_initltsdrot_force = 0;
int __mingw_initltsdyn_force = 0;
int __mingw_initltssuo_force = 0;
extern const PIMAGE_TLS_CALLBACK __dyn_tls_init_callback = nullptr;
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
