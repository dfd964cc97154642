/*
 * Judges facts already gathered about a path, without touching the disk; the first fault found is
 * returned.
 */
#include "services/security.h"

namespace qlx {

bool isTrustedOwner(std::wstring_view owner, std::wstring_view runningAccount) {
    for (const wchar_t* trusted :
         {L"S-1-5-18", L"S-1-5-32-544", L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"})
        if (owner == trusted) return true;
    // An empty owner must not match an empty account, which is what two failed reads would give.
    return !owner.empty() && owner == runningAccount;
}

PathFault folderFault(const PathFacts& f) {
    if (!f.exists) return PathFault::None;
    // Tested before the other facts, which hold only defaults when reading failed.
    if (!f.readable) return PathFault::UntrustedOwner;
    // A junction also carries the directory flag, so the link test has to come first.
    if (f.reparsePoint) return PathFault::ReparsePoint;
    if (!f.directory) return PathFault::NotADirectory;
    return f.trustedOwner ? PathFault::None : PathFault::UntrustedOwner;
}

PathFault programFileFault(const PathFacts& f) {
    if (!f.exists) return PathFault::NotAFile;
    if (!f.readable) return PathFault::UntrustedOwner;
    if (f.reparsePoint) return PathFault::ReparsePoint;
    if (f.directory) return PathFault::NotAFile;
    if (f.links > 1) return PathFault::HardLinked;
    return f.trustedOwner ? PathFault::None : PathFault::UntrustedOwner;
}

}  // namespace qlx
