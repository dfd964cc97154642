/*
 * Loads comctl32 at run time, looks up InitCommonControlsEx and registers the classes in
 * ICC_WIN95_CLASSES, or returns quietly when either lookup fails; the module then stays loaded.
 */
#include "ui/common_controls.h"

#include <windows.h>
#include <commctrl.h>

namespace qlx::ui {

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

}  // namespace qlx::ui
