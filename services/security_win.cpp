#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "services/security.h"

namespace qlx {

std::wstring sidText(void* sid) {
    LPWSTR text = nullptr;
    if (!sid || !ConvertSidToStringSidW(sid, &text)) return {};
    std::wstring result = text;
    LocalFree(text);
    return result;
}

std::wstring runningAccountSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    // Room for the structure and the largest SID, which the call places behind it in the same
    // buffer; the SID must be turned into text before the function returns.
    alignas(TOKEN_USER) unsigned char buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD size = 0;
    const bool read = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
    CloseHandle(token);
    return read ? sidText(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid) : std::wstring();
}

bool hasTrustedOwner(void* handle) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return false;
    // owner points into descriptor, so the descriptor is freed only after the comparison.
    const bool trusted = isTrustedOwner(sidText(owner), runningAccountSid());
    LocalFree(descriptor);
    return trusted;
}

PathFacts pathFacts(const std::wstring& path) {
    PathFacts facts;
    // The link itself, not what it leads to; a directory opens only with backup semantics.
    const HANDLE file = CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Only the two not-found errors count as absent. With access denied, for one, the path is
        // taken as existing but unreadable, which both fault checks refuse.
        facts.exists = error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
        facts.readable = !facts.exists;
        return facts;
    }
    facts.exists = true;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(file, &info)) {
        facts.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        facts.reparsePoint = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        facts.links = info.nNumberOfLinks;
        // Uses the handle already open, so owner and attributes describe the same object; it needs
        // the READ_CONTROL asked for above.
        facts.trustedOwner = hasTrustedOwner(file);
    } else {
        facts.readable = false;
    }
    CloseHandle(file);
    // Some systems report a link only in the attributes of its name.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // Only ever sets the flag, so a link seen through the handle is kept.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) facts.reparsePoint = true;
    return facts;
}

SecurityAttributes::SecurityAttributes(const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // No descriptor asked for: null attributes, the folder's inherited rights.
    if (!sddl || !ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr))
        return;
    m_attributes = std::make_unique<SECURITY_ATTRIBUTES>();
    m_attributes->nLength = sizeof(SECURITY_ATTRIBUTES);
    m_attributes->lpSecurityDescriptor = descriptor;
    m_attributes->bInheritHandle = FALSE;
}

SecurityAttributes::~SecurityAttributes() {
    if (m_attributes) LocalFree(m_attributes->lpSecurityDescriptor);
}

}  // namespace qlx
