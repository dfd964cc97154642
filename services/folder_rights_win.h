// Reading and resetting the rights of a folder or file through a handle that was checked.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "services/folder_rights.h"

namespace qlx {

// What the handle's DACL (READ_CONTROL) says; nothing when it cannot be read.
std::optional<FolderRights> rightsOfHandle(HANDLE held);
// Replaces the DACL through the handle (WRITE_DAC) with the protected one of `sddl`.
bool setRightsOfHandle(HANDLE held, const wchar_t* sddl);
// The folders isNeverResetFolder takes, read from this system.
struct SystemFolders {
    std::vector<std::wstring> folders;
    std::wstring profiles;
};
SystemFolders systemFolders();

}  // namespace qlx
