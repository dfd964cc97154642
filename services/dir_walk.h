// Walking the tree below a folder: one walk for every caller, one depth limit, and a linked folder
// never entered (it could lead back into itself, or anywhere else on the machine).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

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

// "." and "..", as a listing names the folder itself and the one above it.
inline bool isDotEntry(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

enum class WalkStep {
    Continue,  // and enter this folder
    Skip,      // do not enter this folder
    Stop,      // end the walk
};

struct WalkResult {
    bool listed = true;    // every folder the walk entered could be listed
    bool stopped = false;  // a visit asked to stop
};

// The visit of a walk: the caller's callable, called through a plain function, neither copied nor kept
// (std::function would bring a manager for each lambda into the exe). It lives as long as the walk's call.
class WalkVisit {
public:
    template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, WalkVisit>) WalkVisit(F&& visit)  // NOLINT: a lambda stands for it
        : m_callable(const_cast<void*>(static_cast<const void*>(std::addressof(visit)))),
          m_call([](void* callable, const WalkEntry& entry) {
              return static_cast<WalkStep>((*static_cast<std::remove_reference_t<F>*>(callable))(entry));
          }) {}
    WalkStep operator()(const WalkEntry& entry) const { return m_call(m_callable, entry); }

private:
    void* m_callable;
    WalkStep (*m_call)(void*, const WalkEntry&);
};

#ifdef _WIN32
// Visits every entry below folder, a folder before what it holds. A folder that is a reparse point is
// visited but never entered, whatever the visit answers.
WalkResult walkFolder(const std::wstring& folder, WalkVisit visit);
#endif

}  // namespace qlx
