// The control of the planting test: a program without any DLL-search defence, beside the planted DLLs.
// It imports only kernel32 and user32, so what it takes from its folder before it runs is what the
// platform loads into every GUI program; then it loads each name on its command line by its bare name,
// as careless code would.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) {
    std::wstring names = arguments;
    names += L' ';
    for (size_t begin = 0, end; (end = names.find(L' ', begin)) != std::wstring::npos; begin = end + 1)
        if (end > begin) LoadLibraryW(names.substr(begin, end - begin).c_str());
    return GetSystemMetrics(SM_CXSCREEN) > 0 ? 0 : 1;  // user32 in use, as in any GUI program
}
