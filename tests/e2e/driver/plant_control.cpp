// The control of the planting test: a program without any DLL-search defence, beside the planted DLLs.
// It imports what the setup program imports (kernel32, user32, gdi32, advapi32, ole32, shell32, msvcrt), so
// what it takes from its folder before it runs is what the platform loads into such a program before its
// first instruction, where no defence of its own can reach; then it loads each name on its command line by
// its bare name, as careless code would.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) {
    std::wstring names = arguments;
    names += L' ';
    for (size_t begin = 0, end; (end = names.find(L' ', begin)) != std::wstring::npos; begin = end + 1)
        if (end > begin) LoadLibraryW(names.substr(begin, end - begin).c_str());
    if (names == L"never given ") {  // the setup program's other imports, never called
        CoTaskMemFree(nullptr);
        DragFinish(nullptr);
        RegCloseKey(nullptr);
        DeleteObject(nullptr);
    }
    return GetSystemMetrics(SM_CXSCREEN) > 0 ? 0 : 1;  // user32 in use, as in any GUI program
}
