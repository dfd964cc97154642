/*
 * Turns raw answers about the system into the flags and classes the program decides by. The
 * queries come through interfaces, and probeEnvironment stores one gathered result that
 * environmentInfo hands out by reference; before the first probe it holds only the default values.
 */
#include "services/environment.h"

#include <cstdio>

namespace qlx {

// Version 6.1 gives OsClass7, while 6.2 and 10.0 both fall to OsClassOther.
std::int32_t classifyOs(const VersionReport& v) {
    if (v.platformId != kPlatformWin32Nt) return OsClassOther;
    if (v.major == 5) {
        if (v.minor == 1) return OsClassXp;
        if (v.minor == 2) return OsClass2003;
        return OsClassOther;
    }
    if (v.major == 6) {
        if (v.minor == 0) return OsClassVista;
        if (v.minor == 1) return OsClass7;
        return OsClassOther;
    }
    return OsClassOther;
}

std::int32_t classifyOs(EnvironmentQuery& query) { return classifyOs(query.version()); }

std::int32_t detectWow64(EnvironmentQuery& query) {
    // No answer counts as not running under WOW64.
    const auto flag = query.isWow64Process();
    return flag && *flag != 0 ? 1 : 0;
}

EnvironmentInfo gatherEnvironment(EnvironmentQuery& query) {
    EnvironmentInfo info;
    info.englishUi = query.systemDefaultLangId() != kLangChinesePrc ? 1 : 0;
    info.osClass = classifyOs(query);
    info.wow64 = detectWow64(query);
    info.usbMarker = query.markerFileOpens() ? 1 : 0;
    return info;
}

bool fileOpensForReading(const char* name) {
    std::FILE* f = std::fopen(name, "r");
    if (!f) return false;
#ifndef _WIN32
    // POSIX opens a directory for reading; Windows does not. Reading tells them apart.
    std::fgetc(f);
    // An empty file only reaches its end without an error, so it still counts as opening.
    const bool isDirectory = std::ferror(f) != 0;
    std::fclose(f);
    return !isDirectory;
#else
    std::fclose(f);
    return true;
#endif
}

bool isSystemAccount(const SidParts& sid) {
    constexpr std::uint64_t kNtAuthority = 5;
    constexpr std::uint32_t kLocalSystemRid = 18;
    // Matches S-1-5-18 exactly; the count is tested before the first sub-authority is read.
    return sid.revision == 1 && sid.authority == kNtAuthority && sid.subAuthorityCount == 1 &&
           sid.subAuthorities[0] == kLocalSystemRid;
}

bool runsAsSystemAccount(AccountQuery& query) {
    const std::optional<SidParts> user = query.processUser();
    // An account that cannot be determined is not taken for the system account.
    return user && isSystemAccount(*user);
}

namespace {
EnvironmentInfo g_environment;
}

const EnvironmentInfo& environmentInfo() { return g_environment; }

void probeEnvironment(EnvironmentQuery& query) { g_environment = gatherEnvironment(query); }

}  // namespace qlx
