// A program on the shipped exe's own process entry. Its exit code is what wWinMain returns;
// built with a static object that has a constructor, it must end at once instead of running
// without that object made.
#include <windows.h>

#ifdef QLX_PROBE_STATIC_CONSTRUCTOR
namespace {
struct Made {
    Made() { OutputDebugStringW(L"made"); }
} made;
}  // namespace
#endif

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return 7; }
