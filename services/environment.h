// What the setup program knows about the machine it runs on, gathered once at start.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace qlx {

enum OsClass : std::int32_t {
    OsClassOther = 0,
    OsClassXp = 2,
    OsClass2003 = 3,
    OsClassVista = 4,
    OsClass7 = 5,
};

struct EnvironmentInfo {
    std::int32_t englishUi = 0;
    std::int32_t osClass = OsClassOther;
    std::int32_t wow64 = 0;
    std::int32_t usbMarker = 0;
};

struct VersionReport {
    std::uint32_t platformId = 0;
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
};

constexpr std::uint32_t kPlatformWin32Nt = 2;
constexpr std::uint16_t kLangChinesePrc = 2052;
constexpr const char* kUsbMarkerFile = "usbinstall";

// The four questions the probe puts to the platform.
struct EnvironmentQuery {
    virtual std::uint16_t systemDefaultLangId() = 0;
    virtual VersionReport version() = 0;
    // The flag IsWow64Process leaves for this process (preset 0), or nothing
    // when the system has no such function.
    virtual std::optional<std::int32_t> isWow64Process() = 0;
    virtual bool markerFileOpens() = 0;

protected:
    ~EnvironmentQuery() = default;  // never destroyed through the interface: no destructor in each vtable
};

std::int32_t classifyOs(const VersionReport& version);
std::int32_t classifyOs(EnvironmentQuery& query);
std::int32_t detectWow64(EnvironmentQuery& query);
// The probe's answers, without touching the process-wide record.
EnvironmentInfo gatherEnvironment(EnvironmentQuery& query);

// True when the file can be opened for reading, as the C library's fopen "r" does on
// Windows: a directory of that name does not count.
bool fileOpensForReading(const char* name);

// The process-wide record; all zero until probeEnvironment() has run.
const EnvironmentInfo& environmentInfo();
// Fills the process-wide record from the given query; the launcher calls it once.
void probeEnvironment(EnvironmentQuery& query);

// The special folders that shortcuts are written into.
enum class SpecialFolder {
    Programs,        // the user's Start menu Programs folder
    Desktop,         // the user's desktop
    CommonPrograms,  // the Start menu Programs folder of all users
    CommonDesktop,   // the desktop of all users
};

// A security identifier as its parts: S-<revision>-<authority>-<sub-authority>-...
struct SidParts {
    static constexpr std::size_t kMaxSubAuthorities = 15;
    std::uint8_t revision = 0;
    std::uint64_t authority = 0;
    std::uint8_t subAuthorityCount = 0;
    std::array<std::uint32_t, kMaxSubAuthorities> subAuthorities{};
};

// The local system account, S-1-5-18: deployment tools run installs as this account.
bool isSystemAccount(const SidParts& sid);

// What an install asks of the account it runs as.
struct AccountQuery {
    // Empty when the platform does not give the folder.
    virtual std::wstring specialFolderPath(SpecialFolder folder) = 0;
    // The user of this process's token; nothing when the token cannot be read.
    virtual std::optional<SidParts> processUser() = 0;

protected:
    ~AccountQuery() = default;  // never destroyed through the interface: no destructor in each vtable
};

// False as well when the account cannot be told.
bool runsAsSystemAccount(AccountQuery& query);

#ifdef _WIN32
// The real machine's answers.
AccountQuery& win32AccountQuery();
EnvironmentQuery& win32EnvironmentQuery();
// Probes the real machine into the process-wide record.
void probeEnvironment();
#endif

}  // namespace qlx
