// The directory tree: only prefixes of the path, each longer than the one before, the whole path last.
#include <cstdlib>
#include <vector>

#include "services/dirtree.h"
#include "tests/fuzz/fuzz_input.h"

namespace {
struct Recorder : qlx::DirectoryMaker {
    std::vector<std::wstring> made;
    void makeDirectory(const std::wstring& path) override { made.push_back(path); }
    bool isDirectory(const std::wstring&) override { return true; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring path = qlx::fuzz::pathOf(data, size);
    Recorder maker;
    const bool made = qlx::createDirectoryTree(path, maker);
    if (path.empty() && (made || !maker.made.empty())) std::abort();
    std::size_t previous = 0;
    for (const std::wstring& dir : maker.made) {
        if (dir.empty() || dir.size() <= previous || path.compare(0, dir.size(), dir) != 0) std::abort();
        if (dir.size() < path.size() && path[dir.size()] != L'\\') std::abort();  // cut at a backslash
        previous = dir.size();
    }
    if (!path.empty() && path.back() != L'\\' && (maker.made.empty() || maker.made.back() != path)) std::abort();
    return 0;
}
