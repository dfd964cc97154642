#include <windows.h>

#include "services/environment.h"

namespace qlx {

namespace {

struct Win32EnvironmentQuery final : EnvironmentQuery {
    std::uint16_t systemDefaultLangId() override { return GetSystemDefaultLangID(); }

    VersionReport version() override {
        OSVERSIONINFOW v{};
        v.dwOSVersionInfoSize = sizeof v;  // 276
        if (!GetVersionExW(&v)) return {};
        return {v.dwPlatformId, v.dwMajorVersion, v.dwMinorVersion};
    }

    std::optional<std::int32_t> isWow64Process() override {
        using Fn = BOOL(WINAPI*)(HANDLE, PBOOL);
        HMODULE kernel = GetModuleHandleW(L"kernel32");
        auto fn =
            kernel ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process"))) : nullptr;
        if (!fn) return std::nullopt;
        BOOL flag = FALSE;
        fn(GetCurrentProcess(), &flag);
        return static_cast<std::int32_t>(flag);
    }

    bool markerFileOpens() override { return fileOpensForReading(kUsbMarkerFile); }
};

// Stateless; a namespace-scope object needs no guarded first-use initialisation.
Win32EnvironmentQuery query;

}  // namespace

EnvironmentQuery& win32EnvironmentQuery() { return query; }

void probeEnvironment() { probeEnvironment(win32EnvironmentQuery()); }

}  // namespace qlx
