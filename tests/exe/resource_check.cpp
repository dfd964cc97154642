// Reads the shipped exe's resources the way Windows does and checks what they must hold:
// version 1.0.0.1 and its names, the manifest's rights and common controls, the skin,
// the icon and string 101.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>
#include <string>

namespace {
// Raised by check alone; wmain turns it into the exit code.
int failures = 0;

// Hands `ok` back so that a caller can stop where later checks depend on this one; a failure by
// itself only counts and the run goes on.
bool check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok) ++failures;
    return ok;
}

// Finds a version string in two steps: the first language and code page pair of the translation
// table gives the key of the string table, then the name is looked up in it. Language 0x0804 with
// code page 0x04b0 makes "\StringFileInfo\080404b0\InternalName". The queries return pointers into
// `data`, so that block must outlive them. A missing table or name gives an empty string, which
// then fails the caller's comparison.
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
// A dialog template as compiled (DLGTEMPLATEEX), read field by field.
struct TemplateItem {
    DWORD style = 0, exStyle = 0, id = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::wstring windowClass, text;
};
struct Template {
    DWORD style = 0, exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::wstring title, face;
    WORD points = 0, weight = 0;
    std::vector<TemplateItem> items;
};

// A cursor over the template's bytes. Each read moves it on, so fields must be taken in the order
// in which the template stores them, the unneeded ones included.
class Reader {
public:
    explicit Reader(const BYTE* at) : at_(at), start_(at) {}
    WORD word() { return take<WORD>(); }
    DWORD dword() { return take<DWORD>(); }
    short shortValue() { return take<short>(); }
    BYTE byte() { return take<BYTE>(); }
    std::wstring text() {
        std::wstring s;
        // Reads UTF-16 units up to the zero and consumes the zero too, which leaves the cursor at
        // the next field.
        for (WORD c = word(); c != 0; c = word()) s += static_cast<wchar_t>(c);
        return s;
    }
    // A string, or an ordinal spelled "#n" (standard control classes by their names).
    std::wstring textOrOrdinal() {
        // Looks at the first word without moving. Zero is an empty string of one word, 0xFFFF
        // announces an ordinal in the next word, and anything else is the first character, which
        // text() then reads again.
        const WORD first = *reinterpret_cast<const WORD*>(at_);
        if (first == 0) return word(), std::wstring();
        if (first != 0xFFFF) return text();
        word();
        const WORD ordinal = word();
        switch (ordinal) {
            case 0x80:
                return L"Button";
            case 0x81:
                return L"Edit";
            case 0x82:
                return L"Static";
            case 0x85:
                return L"ComboBox";
            default:
                return L"#" + std::to_wstring(ordinal);
        }
    }
    // Alignment counts from the start of the template, not from the address: offset 26 moves to
    // 28, and 28 stays.
    void alignDword() {
        while ((at_ - start_) % 4) ++at_;
    }
    void skip(size_t n) { at_ += n; }

private:
    template <typename T>
    T take() {
        T value;
        // Copied rather than read through a cast pointer, because a DWORD here may lie at an
        // address that is not a multiple of four.
        std::memcpy(&value, at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    const BYTE* at_;
    const BYTE* start_;
};

// Fills `t` from the dialog resource (type 5) with this id in exactly this language. False means
// there is no such resource or it is not in the extended format; `t` then keeps its defaults.
bool readTemplate(HMODULE module, int id, WORD language, Template& t) {
    HRSRC info = FindResourceExW(module, MAKEINTRESOURCEW(5), MAKEINTRESOURCEW(id), language);
    if (!info) return false;
    Reader r(static_cast<const BYTE*>(LockResource(LoadResource(module, info))));
    // An extended template begins with version 1 and signature 0xFFFF; an old-style one has its
    // style bits there and would be misread from here on.
    if (r.word() != 1 || r.word() != 0xFFFF) return false;  // DLGTEMPLATEEX
    r.dword();                                              // help id
    t.exStyle = r.dword();
    t.style = r.dword();
    const WORD count = r.word();
    t.x = r.shortValue(), t.y = r.shortValue(), t.cx = r.shortValue(), t.cy = r.shortValue();
    r.textOrOrdinal();  // menu
    r.textOrOrdinal();  // class
    t.title = r.text();
    // The font fields are stored only when the style asks for a font. Reading them without that
    // would take the first control's bytes for a font.
    if (t.style & (DS_SETFONT | DS_SHELLFONT)) {
        t.points = r.word();
        t.weight = r.word();
        // Italic flag and character set, passed over to reach the face name.
        r.byte(), r.byte();
        t.face = r.text();
    }
    for (WORD i = 0; i < count; ++i) {
        // Controls begin on DWORD boundaries, while the strings before them may end on any word.
        r.alignDword();
        TemplateItem item;
        r.dword();
        item.exStyle = r.dword();
        item.style = r.dword();
        item.x = r.shortValue(), item.y = r.shortValue(), item.cx = r.shortValue(), item.cy = r.shortValue();
        item.id = r.dword();
        item.windowClass = r.textOrOrdinal();
        item.text = r.textOrOrdinal();
        // The last field is the byte count of the creation data, which follows it and is stepped
        // over.
        r.skip(r.word());
        t.items.push_back(item);
    }
    return true;
}

// Templates 100 and 102 may be missing without stopping the rest, but without 130 there is nothing
// to compare the control table with, so that ends the function.
void checkTemplates(HMODULE module) {
    const WORD chinese = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
    Template about, launcher, install;
    check(readTemplate(module, 100, chinese, about), "template 100 in Chinese (PRC)");
    check(readTemplate(module, 102, chinese, launcher), "template 102 in Chinese (PRC)");
    if (!check(readTemplate(module, 130, chinese, install), "template 130 in Chinese (PRC)")) return;

    bool versionLine = false;
    for (const TemplateItem& item : about.items)
        if (item.text == L"QLX_DVR_SETUP，1.0 版")
            versionLine = item.style == (WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX);
    check(versionLine, "template 100: the version text is a left-aligned group static without prefix");

    check(install.style == (WS_POPUP | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS) && install.exStyle == 0,
          "template 130: popup, modal frame, font, no caption, no system menu, no extended style");
    check(install.x == 0 && install.y == 0 && install.cx == 356 && install.cy == 244, "template 130: 356 x 244 at 0,0");
    check(install.title.empty() && install.face == L"MS Shell Dlg" && install.points == 8 && install.weight == 400,
          "template 130: no title, MS Shell Dlg 8 points, weight 400");

    constexpr DWORD kStatic = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT;
    constexpr DWORD kEdit = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
    constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    // Listed in template order, since the comparison below goes by position. That order is also
    // the dialog's tab order, so two swapped controls count as a difference.
    const TemplateItem expected[] = {
        {kStatic, 0, 1011, 89, 7, 199, 29, L"Static", L"安装程序将要安装"},
        {kStatic, 0, 1012, 19, 46, 154, 11, L"Static", L"请选择将被安装到的文件夹:"},
        {kEdit, 0, 1008, 36, 64, 212, 14, L"Edit", L""},
        {kButton, 0, 1000, 253, 62, 82, 18, L"Button", L"更改文件夹"},
        {kStatic, 0, 1013, 21, 94, 92, 8, L"Static", L"请指定将创建的快捷方式:"},
        {kEdit, 0, 1009, 36, 113, 211, 14, L"Edit", L""},
        {kStatic, 0, 1014, 28, 157, 36, 8, L"Static", L"安装进度:"},
        {WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 1010, 36, 173, 267, 14, L"msctls_progress32", L""},
        {kButton, 0, 1001, 54, 204, 50, 14, L"Button", L"安装"},
        {kButton, 0, 1003, 219, 205, 50, 14, L"Button", L"退出"},
    };
    check(install.items.size() == std::size(expected), "template 130: ten controls");
    // Bounded by both lengths: a wrong count has been reported above, and the controls present on
    // both sides are still compared.
    for (size_t i = 0; i < std::size(expected) && i < install.items.size(); ++i) {
        const TemplateItem &a = install.items[i], &e = expected[i];
        // Window class names ignore case in Windows, so "EDIT" matches "Edit". Standard classes
        // stored as ordinals were already turned into names by textOrOrdinal.
        const bool same = a.id == e.id && a.style == e.style && a.exStyle == e.exStyle && a.x == e.x && a.y == e.y &&
                          a.cx == e.cx && a.cy == e.cy && _wcsicmp(a.windowClass.c_str(), e.windowClass.c_str()) == 0 &&
                          a.text == e.text;
        const std::string what = "template 130: control " + std::to_string(i) + " (id " + std::to_string(e.id) +
                                 "): id, kind, style, place and text";
        check(same, what.c_str());
        if (!same)
            std::printf("    got id %lu style %08lx ex %08lx at %d,%d %dx%d class %ls, %u text units\n", a.id, a.style,
                        a.exStyle, a.x, a.y, a.cx, a.cy, a.windowClass.c_str(), unsigned(a.text.size()));
    }
}

}  // namespace

// Exit code 0 means every check passed, 1 that some failed or the exe did not load, 2 a wrong
// command line.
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
    // MAKELONG takes the low word first: MAKELONG(0, 1) is 0x00010000, the "1.0" half, and
    // MAKELONG(1, 0) is 0x00000001, the "0.1" half.
    check(hasFixed && fixed->dwFileVersionMS == MAKELONG(0, 1) && fixed->dwFileVersionLS == MAKELONG(1, 0),
          "file version 1.0.0.1");
    check(hasFixed && fixed->dwProductVersionMS == MAKELONG(0, 1) && fixed->dwProductVersionLS == MAKELONG(1, 0),
          "product version 1.0.0.1");
    check(versionString(version.data(), L"InternalName") == L"QLX_DVR_SETUP.exe", "InternalName");
    check(versionString(version.data(), L"OriginalFilename") == L"QLX_DVR_SETUP.exe", "OriginalFilename");

    // Mapped as data: the resources can be read, but no code of the exe runs.
    HMODULE module = LoadLibraryExW(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    check(module != nullptr, "exe loads as a data file");
    if (!module) return 1;

    // Type 24 is a manifest, and id 1 is the one Windows applies to a process started from the
    // exe.
    HRSRC manifestInfo = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    std::string manifest;
    if (manifestInfo)
        manifest.assign(static_cast<const char*>(LockResource(LoadResource(module, manifestInfo))),
                        SizeofResource(module, manifestInfo));
    check(manifest.find("level=\"requireAdministrator\"") != std::string::npos, "manifest: requireAdministrator");
    check(manifest.find("uiAccess=\"false\"") != std::string::npos, "manifest: uiAccess false");
    const auto controls = manifest.find("name=\"Microsoft.Windows.Common-Controls\"");
    const auto identityEnd = manifest.find("/>", controls);
    // The version is looked for only between the name and the end of that same element, so another
    // assembly's version cannot satisfy the check. The attribute must therefore stand after the
    // name.
    check(controls != std::string::npos &&
              manifest.substr(controls, identityEnd - controls).find("version=\"6.0.0.0\"") != std::string::npos,
          "manifest: common controls 6.0.0.0");
    check(manifest.find("supportedOS") == std::string::npos, "manifest declares no newer system");

    HRSRC skinInfo = FindResourceW(module, MAKEINTRESOURCEW(129), MAKEINTRESOURCEW(2));
    const auto* skin =
        skinInfo ? static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(module, skinInfo))) : nullptr;
    // A bitmap resource (type 2) starts at the info header, without the file header a .bmp has. A
    // negative height marks rows stored top-down, hence std::abs.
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

    checkTemplates(module);

    FreeLibrary(module);
    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
