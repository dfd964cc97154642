// The program's message boxes: titled with the application's name.
#pragma once

#include <windows.h>

#include <string>

namespace qlx::ui {

// The running program's file name without its extension, e.g. "QLX_DVR_SETUP".
std::wstring applicationName();

// A plain OK box without an icon of its own gets the exclamation icon.
UINT messageBoxStyle(UINT type);

// Modal; returns the button the user chose.
int messageBox(HWND owner, const std::wstring& text, UINT type = MB_OK);

}  // namespace qlx::ui
