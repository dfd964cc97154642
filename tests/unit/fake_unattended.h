// What the command line's runs are handed in the unit tests: a distribution whose component folders are
// there and empty, and a log that keeps its lines.
#pragma once

#include <string>
#include <vector>

#include "cmdline/unattended.h"

namespace qlx::test {

struct NoDistribution : DistributionProbe {
    // An empty folder's deepest entry is its own name (".\\cms" gives "cms").
    std::wstring deepestEntry(const std::wstring& folder) override { return folder.substr(folder.rfind(L'\\') + 1); }
};

struct Lines : LineSink {
    std::vector<std::wstring> lines;
    bool writeLine(const std::wstring& line) override {
        lines.push_back(line);
        return true;
    }
};

}  // namespace qlx::test
