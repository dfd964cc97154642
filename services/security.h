// The rights of what the install creates, and what it asks of what it finds already there.
//
// The setup program runs elevated, often from a download folder, and writes at the system drive's
// root, where every user may create folders and files: whatever it finds there may have been
// prepared by a standard user, and whatever it creates there must not stay writable by one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#ifdef _WIN32
struct _SECURITY_ATTRIBUTES;  // <windows.h>
#endif

namespace qlx {

// Security descriptors as SDDL. Protected (P): nothing is inherited from the drive root, which lets
// every authenticated user modify what is created below it.
// A program folder: SYSTEM and Administrators full control, Users read and execute, inherited below.
inline constexpr const wchar_t* kProgramFolderSddl = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";
// A program at the drive root (the uninstaller): the same rights for one file.
inline constexpr const wchar_t* kProgramFileSddl = L"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;BU)";
// The uninstall log: SYSTEM and Administrators full control, Users read.
inline constexpr const wchar_t* kUninstallLogSddl = L"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FR;;;BU)";

// Owners whose files and folders the install uses as they are: SYSTEM, Administrators, the
// system's installer service (it owns the system's own folders) and the account running the setup.
bool isTrustedOwner(std::wstring_view ownerSid, std::wstring_view runningAccountSid);

// What stands at a path, read without following a link.
struct PathFacts {
    bool exists = false;
    bool readable = true;  // its attributes and owner could be read
    bool directory = false;
    bool reparsePoint = false;  // a junction, a symbolic link or a mount point
    std::uint32_t links = 1;    // hard links of a file
    bool trustedOwner = false;
};

// Why the install does not use what stands at a path.
enum class PathFault {
    None,
    NotADirectory,  // a folder is needed
    NotAFile,       // a file is needed
    ReparsePoint,
    HardLinked,
    UntrustedOwner,  // also an owner that cannot be read
};

// A folder the install writes into: absent, or a plain directory of a trusted owner.
PathFault folderFault(const PathFacts& facts);
// A program a shortcut may start: a plain file with one link and a trusted owner (absent is a fault).
PathFault programFileFault(const PathFacts& facts);

#ifdef _WIN32

PathFacts pathFacts(const std::wstring& path);
// A SID (PSID) as text ("S-1-5-18"); empty for none.
std::wstring sidText(void* sid);
// The SID, as text, of the account this process runs as; empty when it cannot be read.
std::wstring runningAccountSid();
// The owner test on an open handle (READ_CONTROL), against the account running this program.
bool hasTrustedOwner(void* handle);

// A SECURITY_ATTRIBUTES built from SDDL; get() is null when the descriptor could not be built, and
// then nothing must be created with it (or, for a null SDDL, when none was asked for).
class SecurityAttributes {
public:
    explicit SecurityAttributes(const wchar_t* sddl);
    ~SecurityAttributes();
    SecurityAttributes(const SecurityAttributes&) = delete;
    SecurityAttributes& operator=(const SecurityAttributes&) = delete;
    _SECURITY_ATTRIBUTES* get() { return m_attributes.get(); }

private:
    std::unique_ptr<_SECURITY_ATTRIBUTES> m_attributes;
};
#endif

}  // namespace qlx
