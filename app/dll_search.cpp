#include "app/dll_search.h"

namespace qlx {

DllSearchDefence chooseDllSearchDefence(const VersionReport& version, bool hasSetDefaultDllDirectories,
                                        bool hasSetDllDirectory) {
    const bool vista = version.platformId == kPlatformWin32Nt && version.major == 6 && version.minor == 0;
    if (hasSetDefaultDllDirectories && !vista) return DllSearchDefence::SystemDirectoryOnly;
    if (hasSetDllDirectory) return DllSearchDefence::EmptyDllDirectory;
    return DllSearchDefence::None;
}

}  // namespace qlx
