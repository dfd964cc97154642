// Putting a program at a place where users may create files (the drive root's uninstaller).
#pragma once

#include <string>
#include <string_view>

namespace qlx {

// Where a new file ended up.
enum class Placement {
    Placed,          // at its path now
    PendingRestart,  // the file there is in use: the new one waits beside it and replaces it at the next start
    Failed,          // what was there stays
};

#ifdef _WIN32
// Moves staged (a file of ours in target's folder) over target in one step. When target is in use (a
// running program) the move is registered for the next start and staged stays; otherwise a failed
// move leaves target as it was and staged for the caller to remove. `writeThrough`: the move is on the disk
// when this returns (one file at the drive root; a folder's thousands are not flushed one by one, as the shell
// copy does not).
Placement placeStagedFile(const std::wstring& staged, const std::wstring& target, bool writeThrough);

// Writes a copy of source under a new name beside target (the same folder, so that the move is a rename), created with
// the rights of kProgramFileSddl and shared with no one while it is written, then moves it over target in one step
// (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH): there is never a moment without a file at
// target, and what was there stays when the copy or the move fails. A directory or a link at target is
// left alone and fails.
Placement replaceProgramFile(const std::wstring& source, const std::wstring& target);

// Writes bytes into a new file of ours beside target (created with the rights of `sddl`, or the folder's when it is
// null) and moves it over target in one step: a link or second name at target is replaced, never written through.
bool placeBytes(const std::wstring& target, std::string_view bytes, const wchar_t* sddl);
#endif

}  // namespace qlx
