// Loaded into the program under test by the driver, for what can only be read from inside the process:
// a window's window menu (handed back through shared memory) and which icon a message box shows; and a
// system directory on another drive than wine's C.
#include <windows.h>

#include <cstdint>
#include <cwchar>

namespace {
constexpr DWORD kMappingBytes = 64 * 1024;
}

// One line per item: "<id>\t<type flags>\t<text>\n". Returns the number of items; -1 when the shared
// memory is missing, -2 when the window has no window menu.
extern "C" __declspec(dllexport) DWORD WINAPI qlxDumpWindowMenu(void* window) {
    wchar_t name[64];
    swprintf(name, 64, L"qlx_e2e_menu_%lu", GetCurrentProcessId());
    HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, name);
    if (!mapping) return static_cast<DWORD>(-1);
    auto* out = static_cast<wchar_t*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, kMappingBytes));
    if (!out) {
        CloseHandle(mapping);
        return static_cast<DWORD>(-1);
    }
    const size_t capacity = kMappingBytes / sizeof(wchar_t);
    size_t used = 0;
    out[0] = L'\0';
    HMENU menu = GetSystemMenu(static_cast<HWND>(window), FALSE);
    const int count = menu ? GetMenuItemCount(menu) : -2;
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
        item.dwTypeData = text;
        item.cch = 256;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &item)) text[0] = L'\0';
        const int n = swprintf(out + used, capacity - used, L"%u\t%u\t%ls\n", item.wID, item.fType, text);
        if (n < 0) break;
        used += static_cast<size_t>(n);
    }
    UnmapViewOfFile(out);
    CloseHandle(mapping);
    return static_cast<DWORD>(count);
}

// 1 when the icon static shows the system's exclamation icon, 0 when another icon, 2 when none. Icon handles
// are the process's own, so only a comparison made here tells which icon it is.
extern "C" __declspec(dllexport) DWORD WINAPI qlxIsExclamationIcon(void* iconStatic) {
    const LRESULT shown = SendMessageW(static_cast<HWND>(iconStatic), STM_GETICON, 0, 0);
    if (!shown) return 2;
    return reinterpret_cast<HICON>(shown) == LoadIconW(nullptr, IDI_EXCLAMATION) ? 1 : 0;
}

namespace {
wchar_t pretendedDrive = L'C';

// GetSystemDirectoryW as on a system installed on another drive.
UINT WINAPI pretendedSystemDirectory(LPWSTR buffer, UINT size) {
    const wchar_t path[] = L"?:\\windows\\system32";
    const UINT length = sizeof path / sizeof path[0] - 1;
    if (!buffer || size <= length) return length + 1;
    for (UINT i = 0; i <= length; ++i) buffer[i] = path[i];
    buffer[0] = pretendedDrive;
    return length;
}
}  // namespace

// From now on the program's own calls of GetSystemDirectoryW (through its import table) answer with a system
// directory on drive `letter` (the argument's value). Returns how many import slots were redirected.
extern "C" __declspec(dllexport) DWORD WINAPI qlxPretendSystemDrive(void* letter) {
    pretendedDrive = static_cast<wchar_t>(reinterpret_cast<uintptr_t>(letter));
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* nt =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress) return 0;
    DWORD redirected = 0;
    for (auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); module->Name;
         ++module) {
        const auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
            base + (module->OriginalFirstThunk ? module->OriginalFirstThunk : module->FirstThunk));
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (lstrcmpA(reinterpret_cast<const char*>(byName->Name), "GetSystemDirectoryW") != 0) continue;
            DWORD was = 0;
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &was)) continue;
            slots->u1.Function = reinterpret_cast<uintptr_t>(&pretendedSystemDirectory);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, was, &was);
            ++redirected;
        }
    }
    return redirected;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
