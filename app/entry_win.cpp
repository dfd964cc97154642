// The process starts here, not in the runtime's start-up: that code exists to hand main its
// arguments, run constructors of static objects, flush the C library's streams at exit and set
// the floating-point unit (3 KB with its tables and imports). This program takes its command line
// from Windows itself, has no static object with a constructor or destructor, writes no C stream
// and does no floating-point arithmetic; msvcrt.dll readies itself when it loads.
#include <windows.h>

#include <cstdlib>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int);

extern "C" {
// Data imported from a DLL without an import slot of its own (pseudo-relocations), which only the
// runtime's start-up would patch, and constructors of static objects: the linker made none for this
// program. Should a later change bring one in, the program ends at once instead of running with
// the data unpatched or the object unmade.
extern const char __RUNTIME_PSEUDO_RELOC_LIST__;
extern const char __RUNTIME_PSEUDO_RELOC_LIST_END__;
extern void (*const __CTOR_LIST__[])();  // -1, the constructors, 0

void WINAPI qlxStart() {
    if (&__RUNTIME_PSEUDO_RELOC_LIST__ != &__RUNTIME_PSEUDO_RELOC_LIST_END__ || __CTOR_LIST__[1]) std::abort();
    ExitProcess(static_cast<UINT>(wWinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOWDEFAULT)));
}
}
