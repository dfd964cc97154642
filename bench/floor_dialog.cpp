// A dialog program with nothing behind its template: the floor that the setup program's
// start-up is measured against. It starts as the setup program does (comctl32 loaded by name,
// InitCommonControlsEx) and paints the skin as the main menu does: the bitmap loaded for each
// paint, stretched with halftone to the outer window size, static texts white on it.
//   qlx_bench_floor.exe [close-after-ms]
#include <windows.h>
#include <commctrl.h>

#include "launcher/launcher_ids.h"
#include "res/resource.h"

namespace {

constexpr UINT_PTR kCloseTimer = 1;
UINT g_closeAfterMs = 0;

void initCommonControls() {
    using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    HMODULE comctl = LoadLibraryW(L"comctl32.dll");
    auto init = comctl
                    ? reinterpret_cast<InitFn>(reinterpret_cast<void*>(GetProcAddress(comctl, "InitCommonControlsEx")))
                    : nullptr;
    if (!init) return;
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof icc;
    icc.dwICC = ICC_WIN95_CLASSES;
    init(&icc);
}

void paintSkin(HWND window) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    HBITMAP bitmap = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_SKIN));
    if (bitmap) {
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        if (HDC memory = CreateCompatibleDC(dc)) {
            HGDIOBJ old = SelectObject(memory, bitmap);
            RECT outer{};
            GetWindowRect(window, &outer);
            SetStretchBltMode(dc, HALFTONE);
            SetBrushOrgEx(dc, 0, 0, nullptr);
            StretchBlt(dc, 0, 0, outer.right - outer.left, outer.bottom - outer.top, memory, 0, 0, info.bmWidth,
                       info.bmHeight, SRCCOPY);
            SelectObject(memory, old);
            DeleteDC(memory);
        }
        DeleteObject(bitmap);
    }
    EndPaint(window, &paint);
}

INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            // The main menu's two card types; the bare template has no combo box and ignores them.
            SendDlgItemMessageW(dialog, IDC_CARD_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"USB DVR"));
            SendDlgItemMessageW(dialog, IDC_CARD_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L" PCI_CARD"));
            SendDlgItemMessageW(dialog, IDC_CARD_TYPE, CB_SETCURSEL, 1, 0);
            if (g_closeAfterMs) SetTimer(dialog, kCloseTimer, g_closeAfterMs, nullptr);
            return TRUE;
        case WM_PAINT:
            paintSkin(dialog);
            return TRUE;
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, RGB(255, 255, 255));
            return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
        }
        case WM_TIMER:
            if (wParam == kCloseTimer) EndDialog(dialog, IDCANCEL);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDC_EXIT_BUTTON || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
            return TRUE;
        case WM_CLOSE:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
    }
    (void)lParam;
    return FALSE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    for (const wchar_t* c = commandLine; *c >= L'0' && *c <= L'9'; ++c)
        g_closeAfterMs = g_closeAfterMs * 10 + static_cast<UINT>(*c - L'0');
    initCommonControls();
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_LAUNCHER), nullptr, &dialogProc, 0);
    return 0;
}
