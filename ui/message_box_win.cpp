#include "ui/message_box.h"

namespace qlx::ui {

std::wstring programNameOf(const std::wstring& programPath) {
    std::wstring name = programPath.substr(0, programPath.find(L'\0'));
    const auto slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) name.erase(0, slash + 1);
    const auto dot = name.rfind(L'.');
    if (dot != std::wstring::npos) name.resize(dot);
    return name;
}

std::wstring applicationName() {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return programNameOf(std::wstring(path, n < MAX_PATH ? n : MAX_PATH));
}

UINT messageBoxStyle(UINT type) {
    if ((type & MB_TYPEMASK) == MB_OK && (type & MB_ICONMASK) == 0) type |= MB_ICONEXCLAMATION;
    return type;
}

int messageBox(HWND owner, const std::wstring& text, UINT type) {
    return MessageBoxW(owner, text.c_str(), applicationName().c_str(), messageBoxStyle(type));
}

}  // namespace qlx::ui
