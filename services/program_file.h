// Putting a program at a place where users may create files (the drive root's uninstaller).
#pragma once

#include <string>

namespace qlx {

#ifdef _WIN32
// Writes a copy of source under a new name beside target (the same folder, so that the move is a rename), created with
// the rights of kProgramFileSddl and shared with no one while it is written, then moves it over target in one step
// (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH): there is never a moment without a file at
// target, and what was there stays when the copy or the move fails. A directory or a link at target is
// left alone and fails. True when the copy is at target.
bool replaceProgramFile(const std::wstring& source, const std::wstring& target);
#endif

}  // namespace qlx
