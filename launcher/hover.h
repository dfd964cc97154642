// When a main-menu button reports that the mouse came over it.
#pragma once

#include <cstdint>

namespace qlx {

// Private message from a main-menu button to the launcher: WM_USER + 9; wParam the hover index.
inline constexpr std::uint32_t UM_BUTTON_HOVER = 0x0400 + 9;

// Hover indexes of the five reporting buttons.
inline constexpr std::int32_t kHoverDriver = 0;
inline constexpr std::int32_t kHoverDvrSystem = 1;
inline constexpr std::int32_t kHoverCms = 2;
inline constexpr std::int32_t kHoverPlayer = 3;
inline constexpr std::int32_t kHoverIeControl = 4;

// A mouse move over the button with this index: true when it is to be reported, and then
// remembered as the last report. Leaving for the background forgets nothing.
bool takeHoverReport(std::int32_t& lastHoverIndex, std::int32_t buttonIndex);

}  // namespace qlx
