// The held copy's use of rights, through each held handle: a seam, since wine keeps no descriptors (it shows
// and sets mode bits), so that the tests can show what the copy does with a folder whose rights are inherited.
#pragma once

#include <windows.h>

#include "services/folder_rights_win.h"
#include "services/handles_win.h"
#include "services/held_copy.h"

namespace qlx {

struct HandleRights {
    virtual ~HandleRights() = default;
    virtual std::optional<FolderRights> read(HANDLE held) { return rightsOfHandle(held); }
    virtual bool reset(HANDLE held, const wchar_t* sddl) { return setRightsOfHandle(held, sddl); }
};

// A folder level held so that nobody can rename, move or replace it; the link itself, never what it leads to.
unique_file openHeldFolder(const std::wstring& path);
// The name opened with `access`, the link itself, a folder too, shared with readers and writers but no delete.
unique_file openHeldName(const std::wstring& path, DWORD access);
enum class Standing { Missing, Plain, Link, NotAFolder, UntrustedOwner, Unreadable, Unopened };
// What the handle and the name show: a link, a second name (for a file), the wrong kind, or plain. `info`
// gets the attributes, links, times and size, not the volume's serial number nor the file index.
Standing standingOf(HANDLE handle, const std::wstring& path, bool wantFolder, BY_HANDLE_FILE_INFORMATION& info);
// The folder at path opened with openHeldFolder and checked on that handle: Missing when nothing is there,
// Unopened when it cannot be opened, UntrustedOwner for a plain folder whose owner is not trusted unless
// `anyOwner`; `held` keeps the handle.
Standing holdFolder(const std::wstring& path, unique_file& held, bool anyOwner);
// The name opened for deletion, the link itself, sharing it with everyone.
unique_file openToRemove(const std::wstring& path);
// The link at path itself, never its target, through a handle that shows it is the link.
bool removeLinkItself(const std::wstring& path);
// Marks what the handle (opened with DELETE) holds for deletion when it closes.
bool removeThroughHandle(HANDLE handle);
// A file made where nothing stood, at stem followed by `format` filled with our process id and the attempt,
// the next attempt when that name cannot be made (up to 100), or with `onlyPastTaken` only when it stands; a
// null format: stem itself, tried once. `made` gets the last name tried.
unique_file makeFreshFile(std::wstring& made, const std::wstring& stem, const wchar_t* format, DWORD access,
                          SECURITY_ATTRIBUTES* rights = nullptr, bool onlyPastTaken = false);

HeldCopyResult copyFolderHeld(const std::wstring& source, const std::wstring& destination, CopyDecider& decider,
                              HandleRights& rights);

}  // namespace qlx
