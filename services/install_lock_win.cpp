#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "services/install_lock_win.h"
#include "services/security.h"

namespace qlx {

namespace {

using CreateBoundaryFn = HANDLE(WINAPI*)(LPCWSTR, ULONG);
using AddSidFn = BOOL(WINAPI*)(HANDLE*, PSID);
using DeleteBoundaryFn = VOID(WINAPI*)(HANDLE);
using CreateNamespaceFn = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, LPVOID, LPCWSTR);
using OpenNamespaceFn = HANDLE(WINAPI*)(LPVOID, LPCWSTR);
using CloseNamespaceFn = BOOLEAN(WINAPI*)(HANDLE, ULONG);

// XP has none of these: there the lock is the global mutex.
struct NamespaceFunctions {
    NamespaceFunctions() {
        const HMODULE kernel = GetModuleHandleW(L"kernel32");
        const char* const names[] = {"CreateBoundaryDescriptorW", "AddSIDToBoundaryDescriptor",
                                     "DeleteBoundaryDescriptor",  "CreatePrivateNamespaceW",
                                     "OpenPrivateNamespaceW",     "ClosePrivateNamespace"};
        void* found[6] = {};
        for (int i = 0; i < 6; ++i)
            if (!kernel || !(found[i] = reinterpret_cast<void*>(GetProcAddress(kernel, names[i])))) return;
        createBoundary = reinterpret_cast<CreateBoundaryFn>(found[0]);
        addSid = reinterpret_cast<AddSidFn>(found[1]);
        deleteBoundary = reinterpret_cast<DeleteBoundaryFn>(found[2]);
        create = reinterpret_cast<CreateNamespaceFn>(found[3]);
        open = reinterpret_cast<OpenNamespaceFn>(found[4]);
        close = reinterpret_cast<CloseNamespaceFn>(found[5]);
    }
    // Set only when every one is there.
    bool present() const { return close != nullptr; }
    CreateBoundaryFn createBoundary = nullptr;
    AddSidFn addSid = nullptr;
    DeleteBoundaryFn deleteBoundary = nullptr;
    CreateNamespaceFn create = nullptr;
    OpenNamespaceFn open = nullptr;
    CloseNamespaceFn close = nullptr;
};

bool ownerTrusted(HANDLE object) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return false;
    LPWSTR text = nullptr;
    const bool trusted = owner && ConvertSidToStringSidW(owner, &text) && trustedLockOwner(text);
    if (text) LocalFree(text);
    LocalFree(descriptor);
    return trusted;
}

class Win32InstallLock final : public InstallLock {
public:
    ~Win32InstallLock() override {
        if (m_held) ReleaseMutex(m_mutex);
        if (m_mutex) CloseHandle(m_mutex);
        // Kept open as long as the mutex: a namespace nobody holds is gone, and the next run would make a new one.
        if (m_namespace) m_functions.close(m_namespace, 0);
    }

    LockAttempt take(std::uint32_t waitMs) override {
        if (!m_mutex) {
            const LockAttempt made = make();
            if (made != LockAttempt::Taken) return made;
        }
        switch (WaitForSingleObject(m_mutex, waitMs)) {
            case WAIT_OBJECT_0:
                m_held = true;
                return LockAttempt::Taken;
            case WAIT_ABANDONED:
                m_held = true;
                return LockAttempt::Abandoned;
            case WAIT_TIMEOUT:
                return LockAttempt::Busy;
        }
        return LockAttempt::Unavailable;
    }

private:
    // The mutex, not yet waited for; Taken when it is there and ours to wait for.
    LockAttempt make() {
        SecurityAttributes attributes(kInstallLockSddl);
        if (!attributes.get()) return LockAttempt::Unavailable;
        const wchar_t* name = kInstallLockGlobalName;
        if (m_functions.present()) {
            if (!openNamespace(attributes)) return LockAttempt::Unavailable;
            name = kInstallLockPrivateName;
        }
        m_mutex = CreateMutexW(attributes.get(), FALSE, name);
        if (!m_mutex) {
            // Denied, or another kind of object under that name: someone else's.
            const DWORD error = GetLastError();
            return error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_HANDLE ? LockAttempt::ForeignOwner
                                                                                 : LockAttempt::Unavailable;
        }
        // An existing mutex keeps the rights its maker gave it.
        return ownerTrusted(m_mutex) ? LockAttempt::Taken : LockAttempt::ForeignOwner;
    }

    bool openNamespace(SecurityAttributes& attributes) {
        HANDLE boundary = m_functions.createBoundary(kInstallLockNamespace, 0);
        if (!boundary) return false;
        alignas(SID) BYTE administrators[SECURITY_MAX_SID_SIZE];
        DWORD size = sizeof administrators;
        if (CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size) &&
            m_functions.addSid(&boundary, administrators)) {
            m_namespace = m_functions.create(attributes.get(), boundary, kInstallLockNamespace);
            if (!m_namespace && GetLastError() == ERROR_ALREADY_EXISTS)
                m_namespace = m_functions.open(boundary, kInstallLockNamespace);
        }
        m_functions.deleteBoundary(boundary);
        return m_namespace != nullptr;
    }

    NamespaceFunctions m_functions;
    HANDLE m_namespace = nullptr;
    HANDLE m_mutex = nullptr;
    bool m_held = false;
};

}  // namespace

std::unique_ptr<InstallLock> win32InstallLock() { return std::make_unique<Win32InstallLock>(); }

std::uint32_t win32InstallLockWait() {
    wchar_t value[16] = {};
    const DWORD n = GetEnvironmentVariableW(kInstallLockWaitVariable, value, 16);
    return installLockWait(n > 0 && n < 16 ? std::optional<std::wstring>(value) : std::nullopt);
}

}  // namespace qlx
