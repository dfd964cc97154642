/*
 * Tells a new hover from further moves over the same button.
 */
#include "launcher/hover.h"

namespace qlx {

bool takeHoverReport(std::int32_t& lastHoverIndex, std::int32_t buttonIndex) {
    if (buttonIndex == lastHoverIndex) return false;
    lastHoverIndex = buttonIndex;
    return true;
}

}  // namespace qlx
