// A dialog program with nothing behind its template: the floor that the setup program's
// start-up is measured against. It starts as the setup program does and paints the skin as the
// main menu does, through the same code.
//   qlx_bench_floor.exe [close-after-ms]
#include <windows.h>

#include "launcher/launcher_ids.h"
#include "res/resource.h"
#include "ui/common_controls.h"
#include "ui/skin.h"

namespace {

constexpr UINT_PTR kCloseTimer = 1;
UINT g_closeAfterMs = 0;

INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            // The main menu's two card types; the bare template has no combo box and ignores them.
            SendDlgItemMessageW(dialog, IDC_CARD_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"USB DVR"));
            SendDlgItemMessageW(dialog, IDC_CARD_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L" PCI_CARD"));
            SendDlgItemMessageW(dialog, IDC_CARD_TYPE, CB_SETCURSEL, 1, 0);
            if (g_closeAfterMs) SetTimer(dialog, kCloseTimer, g_closeAfterMs, nullptr);
            return TRUE;
        case WM_PAINT: {
            const qlx::ui::PaintContext paint(dialog);
            qlx::ui::paintSkin(paint.dc(), dialog, IDB_SKIN);
            return TRUE;
        }
        case WM_CTLCOLORSTATIC:
            return reinterpret_cast<INT_PTR>(qlx::ui::skinnedControlColor(
                dialog, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), CTLCOLOR_STATIC));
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
    return FALSE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    for (const wchar_t* c = commandLine; *c >= L'0' && *c <= L'9'; ++c)
        g_closeAfterMs = g_closeAfterMs * 10 + static_cast<UINT>(*c - L'0');
    qlx::ui::initCommonControls();
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_LAUNCHER), nullptr, &dialogProc, 0);
    return 0;
}
