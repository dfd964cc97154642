/*
 * Shows message boxes through MessageBoxW, with a caption derived from the running module's path
 * and a style adjusted on the way.
 */
#include "ui/message_box.h"

#include "services/paths.h"

namespace qlx::ui {

std::wstring applicationName() {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return programNameOf(std::wstring(path, n < MAX_PATH ? n : MAX_PATH));
}

UINT messageBoxStyle(UINT type) {
    // MB_OK is zero, so the masked type is compared, not tested as a bit; MB_YESNO passes
    // unchanged.
    if ((type & MB_TYPEMASK) == MB_OK && (type & MB_ICONMASK) == 0) type |= MB_ICONEXCLAMATION;
    return type;
}

int messageBox(HWND owner, const std::wstring& text, UINT type) {
    return MessageBoxW(owner, text.c_str(), applicationName().c_str(), messageBoxStyle(type));
}

}  // namespace qlx::ui
