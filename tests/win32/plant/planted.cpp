// A DLL that an attacker could drop beside the setup program.
#include <windows.h>

extern "C" __declspec(dllexport) int qlxPlanted() { return 42; }

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
