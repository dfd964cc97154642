// Every text the main menu sets in code, in Chinese and English.
// The dialog template holds the Chinese control texts; the English ones are set over them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "ui/control_text.h"

namespace qlx {

const wchar_t* launcherCaption(bool englishUi);
std::wstring initialDescription(bool englishUi);
// The description of the button with this hover index (0..4), or empty for any other index.
std::wstring hoverDescription(std::int32_t hoverIndex, bool englishUi);
// The card-type combo's items in order: index 0 USB, index 1 PCI.
std::span<const wchar_t* const> cardTypeItems(bool englishUi);
std::wstring x64DriverWarning(bool englishUi);
// The preparation batch is not run from a folder whose path holds a percent sign.
std::wstring batchPathRefusedText(bool englishUi);
// The setup program's own path could not be read whole, so no program of its distribution is started.
std::wstring setupFolderUnknownText(bool englishUi);

// The controls that get English texts over the template's Chinese ones.
std::span<const ControlText> englishControlTexts();

}  // namespace qlx
