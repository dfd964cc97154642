// Stands in for another install holding the machine's install lock, or for a standard user's squatter:
//   qlx_lock_holder hold|foreign|abandon <ready file> <release file>
// hold: takes the lock as an elevated install makes it; foreign: makes an object of the lock's name owned by
// Users and open to everyone, not taken; abandon: a thread takes the lock and ends without releasing it.
// Writes <ready file> once it is in place, then keeps it until <release file> exists (two minutes at most).
#include <windows.h>
#include <sddl.h>

#include <string>

#include "services/install_lock.h"

namespace {

HANDLE makeMutex(const wchar_t* sddl, BOOL owned) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr))
        return nullptr;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    const HANDLE mutex = CreateMutexW(&attributes, owned, qlx::kInstallLockGlobalName);
    const bool fresh = mutex && GetLastError() != ERROR_ALREADY_EXISTS;
    LocalFree(descriptor);
    if (mutex && !fresh) CloseHandle(mutex);
    return fresh ? mutex : nullptr;
}

DWORD WINAPI takeAndLeave(LPVOID mutex) { return WaitForSingleObject(static_cast<HANDLE>(mutex), 10000); }

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) return 2;
    // This stands in for the lock of systems without private namespaces (XP, and wine, which offers none).
    if (GetProcAddress(GetModuleHandleW(L"kernel32"), "CreatePrivateNamespaceW")) return 77;
    const std::wstring mode = argv[1];
    HANDLE mutex = nullptr;
    if (mode == L"hold") {
        mutex = makeMutex(qlx::kInstallLockSddl, TRUE);
    } else if (mode == L"foreign") {
        mutex = makeMutex(L"O:BUD:P(A;;GA;;;WD)", FALSE);
    } else if (mode == L"abandon") {
        mutex = makeMutex(qlx::kInstallLockSddl, FALSE);
        const HANDLE thread = mutex ? CreateThread(nullptr, 0, takeAndLeave, mutex, 0, nullptr) : nullptr;
        if (!thread || WaitForSingleObject(thread, 10000) != WAIT_OBJECT_0) return 3;
        DWORD taken = 1;
        GetExitCodeThread(thread, &taken);
        CloseHandle(thread);
        if (taken != WAIT_OBJECT_0) return 3;
    }
    if (!mutex) return 3;
    const HANDLE ready = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (ready == INVALID_HANDLE_VALUE) return 4;
    CloseHandle(ready);
    for (int i = 0; i < 2400 && GetFileAttributesW(argv[3]) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
    if (mode == L"hold") ReleaseMutex(mutex);
    CloseHandle(mutex);
    return 0;
}
