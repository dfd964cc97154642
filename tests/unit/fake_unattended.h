// What the command line's runs are handed in the unit tests: a distribution with nothing in it and a log
// that keeps its lines.
#pragma once

#include <string>
#include <vector>

#include "cmdline/unattended.h"

namespace qlx::test {

struct NoDistribution : DistributionProbe {
    std::wstring deepestEntry(const std::wstring&) override { return {}; }
};

struct Lines : LineSink {
    std::vector<std::wstring> lines;
    bool writeLine(const std::wstring& line) override {
        lines.push_back(line);
        return true;
    }
};

}  // namespace qlx::test
