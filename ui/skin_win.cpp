/*
 * Paints a dialog's skin, colours its controls to match and draws its minimized icon. The GDI
 * objects made for a paint are released by their owners on every return path, while the brushes
 * handed back are not the caller's to delete.
 */
#include "ui/skin.h"

#include "ui/handles.h"

namespace qlx::ui {

void paintSkin(HDC dc, HWND window, int bitmapId) {
    const unique_bitmap bitmap(LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(bitmapId)));
    if (!bitmap) return;
    BITMAP info{};
    GetObjectW(bitmap.get(), sizeof info, &info);
    const unique_dc memory(CreateCompatibleDC(dc));
    if (!memory) return;
    // Declared last, so destroyed first: the bitmap leaves the context before either is deleted.
    const SelectedObject selected(memory.get(), bitmap.get());
    RECT outer{};
    GetWindowRect(window, &outer);
    SetStretchBltMode(dc, HALFTONE);
    // HALFTONE requires the brush origin to be set again after the mode, or the brush pattern is
    // misaligned.
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, 0, 0, outer.right - outer.left, outer.bottom - outer.top, memory.get(), 0, 0, info.bmWidth,
               info.bmHeight, SRCCOPY);
}

HBRUSH skinnedControlColor(HWND dialog, HDC dc, HWND child, UINT kind) {
    const auto message = static_cast<UINT>(WM_CTLCOLORMSGBOX + kind);
    // The default processing also sets the context's colours, so it runs before the static texts'
    // own settings.
    auto* brush = reinterpret_cast<HBRUSH>(
        DefWindowProcW(dialog, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(child)));
    if (kind != CTLCOLOR_STATIC) return brush;
    // The texts are drawn straight onto the skin.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

void paintMinimizedIcon(HDC dc, HWND window, HICON icon) {
    SendMessageW(window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client{};
    GetClientRect(window, &client);
    // The added 1 rounds an odd gap up: width 37 and icon 32 give 3.
    const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, icon);
}

}  // namespace qlx::ui
