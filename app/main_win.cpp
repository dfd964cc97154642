// The application: prepares the common controls and runs the launcher until it closes.
#include <windows.h>
#include <commctrl.h>

#include "app/dll_search.h"
#include "launcher/launcher.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    qlx::hardenDllSearch();

    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof icc;  // 8
    icc.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&icc);

    qlx::runLauncher();
    return 0;
}
