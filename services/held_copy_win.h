// The held copy's use of rights, through each held handle: a seam, since wine keeps no descriptors (it shows
// and sets mode bits), so that the tests can show what the copy does with a folder whose rights are inherited.
#pragma once

#include <windows.h>

#include "services/folder_rights_win.h"
#include "services/held_copy.h"

namespace qlx {

struct HandleRights {
    virtual ~HandleRights() = default;
    virtual std::optional<FolderRights> read(HANDLE held) { return rightsOfHandle(held); }
    virtual bool reset(HANDLE held, const wchar_t* sddl) { return setRightsOfHandle(held, sddl); }
};

HeldCopyResult copyFolderHeld(const std::wstring& source, const std::wstring& destination, CopyDecider& decider,
                              HandleRights& rights);

}  // namespace qlx
