// Process entry: the DLL-search defence comes before anything can load a DLL.
#include <windows.h>
#include <commctrl.h>

#include "app/application.h"
#include "app/dll_search.h"
#include "launcher/launcher.h"

namespace qlx {

bool CQLX_DVR_SETUPApp::InitInstance() {
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof icc;  // 8
    icc.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&icc);

    runLauncher();  // its result is not looked at
    return false;
}

}  // namespace qlx

namespace {
qlx::CQLX_DVR_SETUPApp theApp;
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    qlx::hardenDllSearch();
    theApp.InitInstance();
    return 0;
}
