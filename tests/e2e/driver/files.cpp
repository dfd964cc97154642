#include "tests/e2e/driver/files.h"

#include <objbase.h>
#include <shlobj.h>

#include <algorithm>

#include "tests/e2e/driver/session.h"

namespace e2e {

std::wstring fromUtf8(const std::string& bytes) {
    // One UTF-16 unit per input byte is enough: one to three UTF-8 bytes become one unit, four
    // become two. The resize then cuts the buffer to the count really written, 0 for empty input.
    std::wstring text(bytes.size(), L'\0');
    text.resize(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()),
                                                        text.data(), static_cast<int>(text.size()))));
    return text;
}

std::vector<std::wstring> linesOf(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t begin = 0;
    for (size_t end; (end = text.find(L"\r\n", begin)) != std::wstring::npos; begin = end + 2)
        lines.push_back(text.substr(begin, end - begin));
    // "a\r\nb" and "a\r\nb\r\n" both give two lines: a closing CRLF adds no empty one.
    if (begin < text.size()) lines.push_back(text.substr(begin));
    return lines;
}

bool writeBytes(const std::wstring& path, const std::string& bytes) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    return ok;
}

std::uint64_t fileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::wstring specialFolder(int csidl) {
    // Zeroed so that a failed lookup returns an empty string.
    wchar_t path[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE);
    return path;
}

std::wstring systemDriveLetter() {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    return std::wstring(1, system[0]);
}

Places placesFor(const std::wstring& dir, const std::wstring& name, bool english) {
    // Positional: the order must follow the declaration of Places.
    return {dir,    name, specialFolder(CSIDL_PROGRAMS) + L"\\qlx", specialFolder(CSIDL_DESKTOP), systemDriveLetter(),
            english};
}

// Appends to `out` without clearing it. Folders are descended into but not listed, so an empty one
// leaves no trace.
void listFiles(const std::wstring& from, const std::wstring& relative, std::vector<std::wstring>& out) {
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW((from + relative + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            listFiles(from, relative + L"\\" + name, out);
        else
            out.push_back(relative + L"\\" + name);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
}

std::string newRecordsOf(const std::string& before, const std::vector<std::wstring>& paths) {
    std::string bytes;
    for (const std::wstring& path : paths) {
        const std::string record = recordsOf({path});
        bool held = false;
        for (size_t at = 0; !held && at + record.size() <= before.size(); at += record.size())
            held = before.compare(at, record.size(), record) == 0;
        if (!held) bytes += record;
    }
    return bytes;
}

std::string recordsOf(const std::vector<std::wstring>& paths) {
    std::string bytes;
    for (const std::wstring& path : paths) {
        std::string record(256, '\0');
        // Low byte first: 0x5378 is stored as 78 53. A path of 128 units fills its record with no
        // zero behind it, and a longer one is cut there.
        for (size_t i = 0; i < path.size() && i < 128; ++i) {
            record[2 * i] = static_cast<char>(path[i] & 0xFF);
            record[2 * i + 1] = static_cast<char>(path[i] >> 8);
        }
        bytes += record;
    }
    return bytes;
}

std::string withoutRecords(const std::string& log, const std::vector<std::wstring>& paths) {
    std::string kept;
    for (size_t at = 0; at + 256 <= log.size(); at += 256) {
        const std::string record = log.substr(at, 256);
        if (std::none_of(paths.begin(), paths.end(), [&](const std::wstring& p) { return recordsOf({p}) == record; }))
            kept += record;
    }
    return kept;
}

LinkFields readLink(const std::wstring& path) {
    LinkFields fields;
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
        fields.loaded = true;
        wchar_t buffer[MAX_PATH] = {};
        link->GetPath(buffer, MAX_PATH, nullptr, SLGP_RAWPATH);
        fields.target = buffer;
        // Emptied before each getter, so that one that fails cannot pass off the previous field's
        // text as its own.
        buffer[0] = 0;
        link->GetWorkingDirectory(buffer, MAX_PATH);
        fields.workingDirectory = buffer;
        buffer[0] = 0;
        link->GetDescription(buffer, MAX_PATH);
        fields.description = buffer;
    }
    if (file) file->Release();
    if (link) link->Release();
    // Show command and hotkey straight from the file's header, not through the shell that wrote them.
    const std::string bytes = readBytes(path);
    const auto dword = [&](size_t at) {
        DWORD value = 0;
        // Little-endian, built from the highest byte down: 4C 00 00 00 gives 0x4C. The unsigned
        // cast keeps bytes from 0x80 up from sign-extending over the others.
        for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    // The size test comes first because dword does not check bounds; it also covers the reads at
    // 0x3C and 0x40.
    if (bytes.size() >= 0x4C && dword(0) == 0x4C) {
        fields.header = true;
        fields.showCommand = dword(0x3C);
        fields.hotkey = static_cast<WORD>(dword(0x40) & 0xFFFF);
    }
    return fields;
}

LinkUnicodeParts readLinkUnicodeParts(const std::wstring& path) {
    LinkUnicodeParts parts;
    const std::string bytes = readBytes(path);
    const auto byteAt = [&](size_t at) { return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0u; };
    const auto word = [&](size_t at) { return byteAt(at) | byteAt(at + 1) << 8; };
    const auto dword = [&](size_t at) { return word(at) | word(at + 2) << 16; };
    // A zero-terminated UTF-16 string inside [at, end).
    const auto utf16 = [&](size_t at, size_t end) {
        std::wstring text;
        for (; at + 1 < end && word(at) != 0; at += 2) text += static_cast<wchar_t>(word(at));
        return text;
    };
    constexpr unsigned kHasIdList = 0x1, kHasLinkInfo = 0x2, kHasName = 0x4, kHasRelativePath = 0x8,
                       kHasWorkingDir = 0x10, kUnicode = 0x80;
    if (bytes.size() < 0x4E || dword(0) != 0x4C) return parts;
    const unsigned flags = dword(0x14);
    if (!(flags & kHasIdList) || !(flags & kUnicode)) return parts;
    size_t at = 0x4C;
    const size_t listEnd = at + 2 + word(at);
    bool drive = false;
    for (at += 2; at + 2 <= listEnd;) {
        const size_t size = word(at);
        if (size == 0) break;
        if (size < 3 || at + size > listEnd) return parts;
        const unsigned type = byteAt(at + 2);
        if (type == 0x23 || type == 0x2F) {  // a drive, in ASCII: "C:\"
            for (size_t i = at + 3; i < at + size && byteAt(i) != 0; ++i) parts.idListTarget += wchar_t(byteAt(i));
            drive = true;
        } else if ((type == 0x31 || type == 0x32) && drive) {
            // A folder or file: its last word gives where the UTF-16 block sits; the long name 20 bytes into it.
            const size_t block = at + word(at + size - 2);
            const std::wstring name = utf16(block + 20, at + size - 2);
            if (name.empty()) return parts;
            if (!parts.idListTarget.ends_with(L"\\")) parts.idListTarget += L"\\";
            parts.idListTarget += name;
        }
        at += size;
    }
    at = listEnd;
    if (flags & kHasLinkInfo) at += dword(at);
    // Each string: its length in UTF-16 units, then the units (this platform counts a terminating zero).
    const auto next = [&]() {
        const size_t count = word(at);
        std::wstring text = utf16(at + 2, at + 2 + 2 * count);
        at += 2 + 2 * count;
        return text;
    };
    if (flags & kHasName) parts.description = next();
    if (flags & kHasRelativePath) next();
    if (flags & kHasWorkingDir) parts.workingDirectory = next();
    parts.parsed = drive && at <= bytes.size();
    return parts;
}

std::wstring hex(unsigned value) {
    wchar_t text[16];
    swprintf(text, 16, L"0x%04X", value);
    return text;
}

bool readUninstallKey(const std::wstring& key, REGSAM view, RegistryReads& values) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (kUninstallList + L"\\" + key).c_str(), 0, KEY_READ | view, &opened) !=
        ERROR_SUCCESS)
        return false;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        BYTE data[8192] = {};
        DWORD nameSize = 256, size = sizeof data - 2, type = 0;
        if (RegEnumValueW(opened, i, name, &nameSize, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
        RegistryRead v;
        v.type = type;
        if (type == REG_DWORD) v.number = *reinterpret_cast<DWORD*>(data);
        if (type == REG_SZ) v.text = reinterpret_cast<const wchar_t*>(data);
        values.emplace_back(name, v);
    }
    RegCloseKey(opened);
    return true;
}

void checkShortcuts(Report& report, const ExpectedInstall& plan, bool unicodeParts) {
    for (const ExpectedShortcut& want : plan.shortcuts) {
        const LinkFields got = readLink(want.linkPath);
        if (!report.check(got.loaded, L"shortcut " + escaped(want.linkPath) + L" written and readable")) continue;
        if (unicodeParts) {
            const LinkUnicodeParts parts = readLinkUnicodeParts(want.linkPath);
            if (report.check(parts.parsed, L"  a Unicode link with an item-ID list")) {
                std::wstring target = want.target;
                if (target.size() > 3 && target.ends_with(L"\\")) target.pop_back();  // the list names the folder
                report.equal(parts.idListTarget, target, L"  its target in the item-ID list (UTF-16)");
                report.equal(parts.workingDirectory, want.workingDirectory.value_or(L""),
                             L"  its working directory in the Unicode strings");
                report.equal(parts.description, want.description, L"  its description in the Unicode strings");
            }
            say(L"      note: the shell reads the target " + escaped(got.target) + L" (the link's ANSI path)");
        } else {
            report.equal(got.target, want.target, L"  its target");
        }
        report.equal(got.workingDirectory, want.workingDirectory.value_or(L""),
                     want.workingDirectory ? L"  its working directory" : L"  no working directory");
        report.equal(got.description, want.description, L"  its description");
        if (report.check(got.header, L"  a shell-link header")) {
            report.equal(got.showCommand, SW_SHOWNORMAL, L"  show command (header 0x3C)");
            report.check(got.hotkey == 0x027B, L"  hotkey Ctrl+F12 0x027B (header 0x40)", L"got " + hex(got.hotkey));
        }
    }
    for (const std::wstring& link : plan.notOnDesktop)
        report.check(!fileExists(link), L"no " + escaped(link) + L" on the desktop");
}

}  // namespace e2e
