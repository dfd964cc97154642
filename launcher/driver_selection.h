// Which capture-card driver installer fits the card type and the system.
#pragma once

#include <cstdint>

namespace qlx {

// The combo box's choice by index; every index but 0, including none (-1), is the PCI card.
enum CardType : std::int32_t {
    CardUsb = 0,
    CardPci = 1,
};

struct DriverPlan {
    const char* installerPath;  // relative to the distribution folder, ASCII
    std::int32_t prepare64;     // 1: warn, then run the 64-bit preparation batch first
};

DriverPlan selectDriverInstaller(std::int32_t cardIndex, std::int32_t osClass, std::int32_t wow64);

}  // namespace qlx
