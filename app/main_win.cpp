// Process entry: the DLL-search defence comes before anything can load a DLL.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>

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

// The runtime's default terminate handler prints the exception's demangled name to a
// console this GUI program does not have; it alone pulls a demangler and printf into the exe.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    qlx::hardenDllSearch();
    theApp.InitInstance();
    return 0;
}
