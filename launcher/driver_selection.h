// Which capture-card driver installer fits the card type and the system.
#pragma once

#include <cstdint>

namespace qlx {

// The combo box's choice; every index but 0, including none (-1), is the PCI card.
inline constexpr std::int32_t kCardUsb = 0;
inline constexpr std::int32_t kCardPci = 1;

struct DriverPlan {
    const wchar_t* installerPath;  // relative to the distribution folder
    std::int32_t prepare64;        // 1: warn, then run the 64-bit preparation batch first
};

DriverPlan selectDriverInstaller(std::int32_t cardIndex, std::int32_t osClass, std::int32_t wow64);

}  // namespace qlx
