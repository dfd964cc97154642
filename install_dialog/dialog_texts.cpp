#include "install_dialog/dialog_texts.h"

#include <array>

#include "install_dialog/install_ids.h"

namespace qlx {

namespace {

constexpr std::array<ControlText, 6> kEnglishControlTexts{{
    {IDC_DIR_LABEL, " Please select the installation directory"},
    {IDC_NAME_LABEL, " Please enter the shortcut name"},
    {IDC_PROGRESS_LABEL, " Installation Progress"},
    {IDC_BROWSE_BUTTON, " Select Directory"},
    {IDC_INSTALL_BUTTON, "SET UP"},
    {IDC_QUIT_BUTTON, " EXIT"},
}};

}  // namespace

std::span<const ControlText> installEnglishControlTexts() { return kEnglishControlTexts; }

}  // namespace qlx
