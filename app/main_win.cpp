// Process entry: the DLL-search defence comes before anything can load a DLL.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>

#include "app/application.h"
#include "app/dll_search.h"
#include "launcher/launcher.h"

namespace qlx {

namespace {
// comctl32 is loaded here, after the DLL-search defence, not imported: what it loads on its own
// start (uxtheme and others) would otherwise be looked for beside the program first. It goes by
// name, not by system path, so that the manifest's activation context gives version 6.
void initCommonControls() {
    using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    HMODULE comctl = LoadLibraryW(L"comctl32.dll");
    auto init = comctl
                    ? reinterpret_cast<InitFn>(reinterpret_cast<void*>(GetProcAddress(comctl, "InitCommonControlsEx")))
                    : nullptr;
    if (!init) return;
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof icc;  // 8
    icc.dwICC = ICC_WIN95_CLASSES;
    init(&icc);
}
}  // namespace

bool CQLX_DVR_SETUPApp::InitInstance() {
    initCommonControls();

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
