/*
 * Judges and replaces the DACL of a folder or file through an open handle, so both act on the same
 * object whatever its name leads to meanwhile. Reading goes through SDDL text, which daclFromSddl
 * parses and folderRightsFor judges. The system's folders are gathered apart, for the check that
 * exempts them before any reset.
 */
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include "services/folder_rights_win.h"
#include "services/security.h"

namespace qlx {

std::optional<FolderRights> rightsOfHandle(HANDLE held) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(held, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return std::nullopt;
    LPWSTR text = nullptr;
    const bool converted = ConvertSecurityDescriptorToStringSecurityDescriptorW(
        descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr);
    // Freed before the check, so a failed conversion does not leak it.
    LocalFree(descriptor);
    if (!converted) return std::nullopt;
    const auto dacl = daclFromSddl(text);
    LocalFree(text);
    if (!dacl) return std::nullopt;
    return folderRightsFor(*dacl, runningAccountSid());
}

bool setRightsOfHandle(HANDLE held, const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    // A text without a DACL part fails here. The protected flag stops entries inherited from the
    // parent; dacl points into descriptor, which must outlive this call.
    bool set = GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) && present &&
               SetSecurityInfo(held, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                               nullptr, nullptr, dacl, nullptr) == ERROR_SUCCESS;
    LocalFree(descriptor);
    return set;
}

SystemFolders systemFolders() {
    SystemFolders found;
    wchar_t path[MAX_PATH];
    if (GetWindowsDirectoryW(path, MAX_PATH)) found.folders.push_back(path);
    // A folder this system lacks is left out, not an error.
    for (const int id : {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86, CSIDL_PROGRAM_FILES_COMMON, CSIDL_COMMON_APPDATA,
                         CSIDL_SYSTEM, CSIDL_SYSTEMX86})
        if (SUCCEEDED(SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, path))) found.folders.push_back(path);
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, path))) {
        found.profiles = path;
        // "C:\Users\me" becomes "C:\Users"; without a backslash the text ends up empty.
        found.profiles.erase(found.profiles.rfind(L'\\') == std::wstring::npos ? 0 : found.profiles.rfind(L'\\'));
        found.folders.push_back(path);
    }
    return found;
}

}  // namespace qlx
