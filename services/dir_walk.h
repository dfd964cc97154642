// Walking the tree below a folder: one walk for every caller, one depth limit, and a linked folder
// never entered (it could lead back into itself, or anywhere else on the machine).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qlx {

// Entries deeper than this below the walked folder are not listed.
inline constexpr int kMaxWalkDepth = 64;

struct WalkEntry {
    std::wstring name;
    std::wstring relative;  // below the walked folder: "server\data\qlx.ini"
    int depth = 0;          // 0 for an entry of the walked folder itself
    bool directory = false;
    bool reparsePoint = false;  // a junction, a symbolic link or a mount point
    std::uint64_t size = 0;
};

enum class WalkStep {
    Continue,  // and enter this folder
    Skip,      // do not enter this folder
    Stop,      // end the walk
};

struct WalkResult {
    bool listed = true;    // every folder the walk entered could be listed
    bool stopped = false;  // a visit asked to stop
};

#ifdef _WIN32
// Visits every entry below folder, a folder before what it holds. A folder that is a reparse point is
// visited but never entered, whatever the visit answers.
WalkResult walkFolder(const std::wstring& folder, const std::function<WalkStep(const WalkEntry&)>& visit);
#endif

}  // namespace qlx
