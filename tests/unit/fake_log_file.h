// An in-memory uninstall log that can fail any single operation (unit tests and the append fuzz target).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "services/uninstall_log.h"

namespace qlx::test {

struct FakeLogFile : UninstallLogFile {
    std::vector<std::uint8_t> bytes;
    bool sizeFails = false;
    std::size_t storeAtMost = SIZE_MAX;
    int truncations = 0;
    bool grownByTruncate = false;  // a truncate past the end, which the append never asks for
    std::optional<std::uint64_t> size() override {
        if (sizeFails) return std::nullopt;
        return bytes.size();
    }
    std::size_t append(const std::uint8_t* data, std::size_t count) override {
        const std::size_t stored = std::min(count, storeAtMost);
        bytes.insert(bytes.end(), data, data + stored);
        return stored;
    }
    bool truncate(std::uint64_t size) override {
        ++truncations;
        grownByTruncate = grownByTruncate || size > bytes.size();
        bytes.resize(size);
        return true;
    }
};

}  // namespace qlx::test
