// Reads the shipped exe's resources the way Windows does and checks what they must hold:
// version 1.0.0.1 and its names, the manifest's rights and common controls, the skin,
// the icon and string 101.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {
int failures = 0;

void check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok) ++failures;
}

std::wstring versionString(const void* data, const wchar_t* name) {
    struct Translation {
        WORD language, codepage;
    }* translation = nullptr;
    UINT size = 0;
    if (!VerQueryValueW(data, L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &size) ||
        size < sizeof *translation)
        return {};
    wchar_t key[128];
    std::swprintf(key, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language, translation->codepage, name);
    wchar_t* value = nullptr;
    if (!VerQueryValueW(data, key, reinterpret_cast<void**>(&value), &size)) return {};
    return value;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::printf("usage: resource_check <QLX_DVR_SETUP.exe>\n");
        return 2;
    }
    const wchar_t* exe = argv[1];

    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe, &handle);
    std::string version(size, '\0');
    check(size > 0 && GetFileVersionInfoW(exe, 0, size, version.data()), "version resource present");
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    const bool hasFixed =
        size > 0 && VerQueryValueW(version.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize);
    check(hasFixed && fixed->dwFileVersionMS == MAKELONG(0, 1) && fixed->dwFileVersionLS == MAKELONG(1, 0),
          "file version 1.0.0.1");
    check(hasFixed && fixed->dwProductVersionMS == MAKELONG(0, 1) && fixed->dwProductVersionLS == MAKELONG(1, 0),
          "product version 1.0.0.1");
    check(versionString(version.data(), L"InternalName") == L"QLX_DVR_SETUP.exe", "InternalName");
    check(versionString(version.data(), L"OriginalFilename") == L"QLX_DVR_SETUP.exe", "OriginalFilename");

    HMODULE module = LoadLibraryExW(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    check(module != nullptr, "exe loads as a data file");
    if (!module) return 1;

    HRSRC manifestInfo = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    std::string manifest;
    if (manifestInfo)
        manifest.assign(static_cast<const char*>(LockResource(LoadResource(module, manifestInfo))),
                        SizeofResource(module, manifestInfo));
    check(manifest.find("level=\"requireAdministrator\"") != std::string::npos, "manifest: requireAdministrator");
    check(manifest.find("uiAccess=\"false\"") != std::string::npos, "manifest: uiAccess false");
    const auto controls = manifest.find("name=\"Microsoft.Windows.Common-Controls\"");
    const auto identityEnd = manifest.find("/>", controls);
    check(controls != std::string::npos &&
              manifest.substr(controls, identityEnd - controls).find("version=\"6.0.0.0\"") != std::string::npos,
          "manifest: common controls 6.0.0.0");
    check(manifest.find("supportedOS") == std::string::npos, "manifest declares no newer system");

    HRSRC skinInfo = FindResourceW(module, MAKEINTRESOURCEW(129), MAKEINTRESOURCEW(2));
    const auto* skin =
        skinInfo ? static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(module, skinInfo))) : nullptr;
    check(skin && skin->biWidth == 410 && std::abs(skin->biHeight) == 321 && skin->biBitCount == 24,
          "bitmap 129: 410 x 321, 24 bpp");

    HRSRC groupInfo = FindResourceW(module, MAKEINTRESOURCEW(128), MAKEINTRESOURCEW(14));
    const BYTE* group = groupInfo ? static_cast<const BYTE*>(LockResource(LoadResource(module, groupInfo))) : nullptr;
    // GRPICONDIR: reserved, type, count, then 14-byte entries (width, height, colours, ...).
    check(group && group[4] >= 1 && group[6] == 32 && group[7] == 32 && group[8] == 16,
          "icon 128: 32 x 32, 16 colours");

    wchar_t text[128] = {};
    LoadStringW(module, 101, text, 128);
    check(std::wstring(text) == L"关于 QLX_DVR_SETUP(&A)...", "string 101");

    FreeLibrary(module);
    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
