/*
 * Answers the probe's and the account's questions from the running Windows machine. Two stateless
 * objects at namespace scope implement the query interfaces and are handed out by reference, so
 * callers share them and never free them. Each answer is read afresh on every call, and a failed
 * platform call comes back as an empty or zero value rather than an error. Filling the
 * process-wide record is left to the overload of probeEnvironment that takes a query.
 */
#include <windows.h>
#include <shlobj.h>

#include "services/environment.h"

namespace qlx {

namespace {

struct Win32EnvironmentQuery final : EnvironmentQuery {
    std::uint16_t systemDefaultLangId() override { return GetSystemDefaultLangID(); }

    VersionReport version() override {
        OSVERSIONINFOW v{};
        // GetVersionExW checks this size and fails without it, so it must be set before the call.
        v.dwOSVersionInfoSize = sizeof v;  // 276
        // A failed call gives all zeros, whose platform id 0 differs from kPlatformWin32Nt.
        if (!GetVersionExW(&v)) return {};
        return {v.dwPlatformId, v.dwMajorVersion, v.dwMinorVersion};
    }

    std::optional<std::int32_t> isWow64Process() override {
        using Fn = BOOL(WINAPI*)(HANDLE, PBOOL);
        HMODULE kernel = GetModuleHandleW(L"kernel32");
        // Looked up at run time, because a direct import would stop the program from loading on a
        // Windows without this export.
        auto fn =
            kernel ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process"))) : nullptr;
        if (!fn) return std::nullopt;
        BOOL flag = FALSE;
        // The return value is not consulted: when the call fails, flag keeps its preset FALSE and
        // the answer is 0, which stays distinct from the nullopt of a missing function.
        fn(GetCurrentProcess(), &flag);
        return static_cast<std::int32_t>(flag);
    }

    bool markerFileOpens() override { return fileOpensForReading(kUsbMarkerFile); }
};

int csidlOf(SpecialFolder folder) {
    switch (folder) {
        case SpecialFolder::Programs:
            return CSIDL_PROGRAMS;
        case SpecialFolder::Desktop:
            return CSIDL_DESKTOP;
        case SpecialFolder::CommonPrograms:
            return CSIDL_COMMON_PROGRAMS;
        case SpecialFolder::CommonDesktop:
            return CSIDL_COMMON_DESKTOPDIRECTORY;
    }
    // Reached only by a value outside the enumeration.
    return CSIDL_PROGRAMS;
}

struct Win32AccountQuery final : AccountQuery {
    std::wstring specialFolderPath(SpecialFolder folder) override {
        LPITEMIDLIST list = nullptr;
        // The shell allocates the item list and the caller owns it, hence CoTaskMemFree on both
        // outcomes of the path lookup below.
        if (SHGetSpecialFolderLocation(nullptr, csidlOf(folder), &list) != S_OK) return {};
        wchar_t path[MAX_PATH] = {};
        const BOOL found = SHGetPathFromIDListW(list, path);
        CoTaskMemFree(list);
        return found ? std::wstring(path) : std::wstring();
    }

    std::optional<SidParts> processUser() override {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::nullopt;
        // TOKEN_USER and the SID behind it; DWORD-aligned as the call wants.
        DWORD buffer[64] = {};
        DWORD size = 0;
        const BOOL read = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
        CloseHandle(token);
        if (!read) return std::nullopt;
        // The SID lies inside buffer, so it stays valid after the token is closed but not beyond
        // this function; its parts are copied out.
        const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid;
        if (!sid || !IsValidSid(sid)) return std::nullopt;
        SidParts parts;
        parts.revision = static_cast<const SID*>(sid)->Revision;
        const SID_IDENTIFIER_AUTHORITY* authority = GetSidIdentifierAuthority(sid);
        // The authority is six bytes, highest first: 0,0,0,0,0,5 shifts up to 5.
        for (const BYTE b : authority->Value) parts.authority = parts.authority << 8 | b;
        const UCHAR count = *GetSidSubAuthorityCount(sid);
        // Keeps the loop below within the fixed array of 15.
        if (count > SidParts::kMaxSubAuthorities) return std::nullopt;
        parts.subAuthorityCount = count;
        for (UCHAR i = 0; i < count; ++i) parts.subAuthorities[i] = *GetSidSubAuthority(sid, i);
        return parts;
    }
};

// Stateless; namespace-scope objects need no guarded first-use initialisation.
Win32EnvironmentQuery query;
Win32AccountQuery account;

}  // namespace

EnvironmentQuery& win32EnvironmentQuery() { return query; }

AccountQuery& win32AccountQuery() { return account; }

void probeEnvironment() { probeEnvironment(win32EnvironmentQuery()); }

}  // namespace qlx
