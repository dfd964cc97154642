#include "app/dll_search.h"

#include "services/paths.h"
#include "services/strings.h"

namespace qlx {

namespace {
// Traced under wine through every window, the folder browser, the shortcut writer and /S (version, imm32,
// uxtheme, dwmapi, msimg32, ole32, oleaut32, combase, rpcrt4, shlwapi, shcore, shell32, setupapi, userenv,
// cryptbase, and what the security packages pull in), and what Windows XP to 7 load for the same windows, folder
// browser and shell links: theme and text services, COM, the shell namespace and its network shares, the
// security and profile helpers.
// The names without ".dll", one space apart: a fifth of the bytes of a table of wide names.
constexpr char kLoadedByName[] =
    "version imm32 uxtheme dwmapi msimg32 msctf lpk usp10 oleacc ole32 oleaut32 combase rpcrt4 sechost "
    "clbcatq comres shlwapi shcore shell32 shfolder propsys linkinfo ntshrui cscapi srvcli netapi32 "
    "netutils wkscli samcli mpr ws2_32 nsi iphlpapi dnsapi setupapi cfgmgr32 devobj userenv profapi "
    "cryptbase cryptsp rsaenh bcrypt crypt32 msasn1 wintrust sspicli secur32 kerberos msv1_0 ntmarta "
    "apphelp winmm msacm32 winsta wtsapi32 explorerframe duser windowscodecs actxprxy";

// The next name of the list, taken off its front.
std::string_view takeName(std::string_view& rest) {
    const std::size_t end = rest.find(' ');
    const std::string_view name = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return name;
}

}  // namespace

DllSearchDefence chooseDllSearchDefence(const VersionReport& version, bool hasSetDefaultDllDirectories,
                                        bool hasSetDllDirectory) {
    const bool vista = version.platformId == kPlatformWin32Nt && version.major == 6 && version.minor == 0;
    if (hasSetDefaultDllDirectories && !vista) return DllSearchDefence::SystemDirectoryOnly;
    if (hasSetDllDirectory) return DllSearchDefence::EmptyDllDirectory;
    return DllSearchDefence::None;
}

std::vector<std::wstring> dllsLoadedByName() {
    std::vector<std::wstring> names;
    for (std::string_view rest = kLoadedByName; !rest.empty();) names.push_back(joined({takeName(rest), ".dll"}));
    return names;
}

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
        // Each path made as it is loaded: no list of the names built first.
        for (std::string_view rest = kLoadedByName; !rest.empty();)
            system.loadByFullPath(joined({directory, "\\", takeName(rest), ".dll"}));
    return defence;
}

}  // namespace qlx
