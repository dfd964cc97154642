// Texts that only the install dialog's own controls show.
#pragma once

#include <span>

#include "ui/control_text.h"

namespace qlx {

// Set over the template's Chinese texts, in this order.
std::span<const ControlText> installEnglishControlTexts();
inline constexpr const wchar_t* kBrowseTitle = L"Please Select Floder to install ";

}  // namespace qlx
