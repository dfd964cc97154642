// The uninstall's Windows side: the run from a temporary copy.
#pragma once

#include <optional>
#include <string>

namespace qlx {

// Started from the install directory, the program cannot remove its own file while it runs: its image moves
// to a temporary file (a fresh copy taking its place), that file is started with the same arguments (and
// /DIR when they gave none), waited for, and left for the next start. Its exit code; nothing when no
// temporary copy could be started.
std::optional<int> runFromTemporaryCopy(const std::wstring& directory, bool directoryGiven);

}  // namespace qlx
