#include "app/dll_search.h"

#include <array>

namespace qlx {

namespace {
// Traced under wine through every window, the folder browser, the shortcut writer and /S (version, imm32,
// uxtheme, dwmapi, msimg32, ole32, oleaut32, combase, rpcrt4, shlwapi, shcore, shell32, setupapi, userenv,
// cryptbase, and what the security packages pull in), and what Windows XP to 7 load for the same windows, folder
// browser and shell links: theme and text services, COM, the shell namespace and its network shares, the
// security and profile helpers.
constexpr std::array<const wchar_t*, 60> kLoadedByName{
    L"version.dll",  L"imm32.dll",    L"uxtheme.dll",       L"dwmapi.dll",    L"msimg32.dll",       L"msctf.dll",
    L"lpk.dll",      L"usp10.dll",    L"oleacc.dll",        L"ole32.dll",     L"oleaut32.dll",      L"combase.dll",
    L"rpcrt4.dll",   L"sechost.dll",  L"clbcatq.dll",       L"comres.dll",    L"shlwapi.dll",       L"shcore.dll",
    L"shell32.dll",  L"shfolder.dll", L"propsys.dll",       L"linkinfo.dll",  L"ntshrui.dll",       L"cscapi.dll",
    L"srvcli.dll",   L"netapi32.dll", L"netutils.dll",      L"wkscli.dll",    L"samcli.dll",        L"mpr.dll",
    L"ws2_32.dll",   L"nsi.dll",      L"iphlpapi.dll",      L"dnsapi.dll",    L"setupapi.dll",      L"cfgmgr32.dll",
    L"devobj.dll",   L"userenv.dll",  L"profapi.dll",       L"cryptbase.dll", L"cryptsp.dll",       L"rsaenh.dll",
    L"bcrypt.dll",   L"crypt32.dll",  L"msasn1.dll",        L"wintrust.dll",  L"sspicli.dll",       L"secur32.dll",
    L"kerberos.dll", L"msv1_0.dll",   L"ntmarta.dll",       L"apphelp.dll",   L"winmm.dll",         L"msacm32.dll",
    L"winsta.dll",   L"wtsapi32.dll", L"explorerframe.dll", L"duser.dll",     L"windowscodecs.dll", L"actxprxy.dll",
};
}  // namespace

DllSearchDefence chooseDllSearchDefence(const VersionReport& version, bool hasSetDefaultDllDirectories,
                                        bool hasSetDllDirectory) {
    const bool vista = version.platformId == kPlatformWin32Nt && version.major == 6 && version.minor == 0;
    if (hasSetDefaultDllDirectories && !vista) return DllSearchDefence::SystemDirectoryOnly;
    if (hasSetDllDirectory) return DllSearchDefence::EmptyDllDirectory;
    return DllSearchDefence::None;
}

std::span<const wchar_t* const> dllsLoadedByName() { return kLoadedByName; }

DllSearchDefence applyDllSearchDefence(DllSearchSystem& system) {
    const bool hasDir = system.hasSetDllDirectory();
    DllSearchDefence defence = chooseDllSearchDefence(system.version(), system.hasSetDefaultDllDirectories(), hasDir);
    if (defence == DllSearchDefence::SystemDirectoryOnly) {
        if (system.searchSystemDirectoryOnly()) return defence;
        defence = hasDir ? DllSearchDefence::EmptyDllDirectory : DllSearchDefence::None;
    }
    if (defence == DllSearchDefence::EmptyDllDirectory) system.emptyDllDirectory();
    const std::wstring directory = system.systemDirectory();
    if (!directory.empty())
        for (const wchar_t* name : dllsLoadedByName()) system.loadByFullPath(directory + L"\\" + name);
    return defence;
}

}  // namespace qlx
