// Painting a dialog over a skin picture.
#pragma once

#include <windows.h>

namespace qlx::ui {

// BeginPaint and EndPaint around one WM_PAINT.
class PaintContext {
public:
    explicit PaintContext(HWND window) : m_window(window) { m_dc = BeginPaint(window, &m_paint); }
    ~PaintContext() { EndPaint(m_window, &m_paint); }
    PaintContext(const PaintContext&) = delete;
    PaintContext& operator=(const PaintContext&) = delete;
    HDC dc() const { return m_dc; }

private:
    HWND m_window;
    PAINTSTRUCT m_paint{};
    HDC m_dc;
};

// Draws the whole bitmap resource at the client area's origin, stretched (halftone) to the
// size of the window's outer rectangle; what falls beyond the client area is clipped.
// The bitmap is loaded for this paint and released after it.
void paintSkin(HDC dc, HWND window, int bitmapId);

// WM_CTLCOLOR* of a skinned dialog: static texts stand in white straight on the skin, every other
// control keeps its default colours. kind is a CTLCOLOR_ value.
HBRUSH skinnedControlColor(HWND dialog, HDC dc, HWND child, UINT kind);

// A minimized window's picture: the icon background, then the icon in the middle of the client area.
void paintMinimizedIcon(HDC dc, HWND window, HICON icon);

}  // namespace qlx::ui
