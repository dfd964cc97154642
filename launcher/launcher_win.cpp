// Interim main menu: the launcher dialog with the probe and nothing more.
#include <windows.h>

#include "app/environment.h"
#include "launcher/launcher.h"
#include "res/resource.h"

namespace qlx {

namespace {
INT_PTR CALLBACK interimProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            probeEnvironment();
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
            return TRUE;
    }
    return FALSE;
}
}  // namespace

void runLauncher() {
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_LAUNCHER), nullptr, interimProc, 0);
}

}  // namespace qlx
