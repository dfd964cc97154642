// What the drivers read and write on disk to check an install.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/driver/expected.h"
#include "tests/e2e/driver/report.h"

namespace e2e {

std::wstring fromUtf8(const std::string& bytes);
// The text's lines, split at CRLF; a last line without one counts too.
std::vector<std::wstring> linesOf(const std::wstring& text);
bool writeBytes(const std::wstring& path, const std::string& bytes);
std::uint64_t fileSize(const std::wstring& path);  // 0 when there is no such file
std::wstring specialFolder(int csidl);
// The letter of the drive the system is on.
std::wstring systemDriveLetter();
// Where an install into `dir` with the shortcut name `name` puts things on this machine.
Places placesFor(const std::wstring& dir, const std::wstring& name, bool english);
// Every file below `from` + `relative`, as paths relative to `from` (each beginning with a backslash).
void listFiles(const std::wstring& from, const std::wstring& relative, std::vector<std::wstring>& out);

// The uninstall log's records for `paths`: each path's UTF-16LE code units, zeros behind them up to 256 bytes.
std::string recordsOf(const std::vector<std::wstring>& paths);
// What an install appends to a log that held `before`: the records of `paths` that it did not hold, in
// order, a path twice in `paths` twice (a run never appends what the log held before it).
std::string newRecordsOf(const std::string& before, const std::vector<std::wstring>& paths);
// The log without any record of `paths`.
std::string withoutRecords(const std::string& log, const std::vector<std::wstring>& paths);

// A shortcut as the shell reads it back, with the show command and hotkey from the file's own header.
struct LinkFields {
    bool loaded = false;
    std::wstring target, workingDirectory, description;
    bool header = false;  // a shell-link header, from which the next two are read
    DWORD showCommand = 0;
    WORD hotkey = 0;
};
// COM must be initialised on the calling thread.
LinkFields readLink(const std::wstring& path);

// The UTF-16 parts of a link file, read from its bytes: the target spelled by its item-ID list (the drive, then
// each item's UTF-16 name as this platform's shell writes it) and the Unicode strings. `parsed` is false when the
// file is not a Unicode shell link with an item-ID list of that shape.
struct LinkUnicodeParts {
    bool parsed = false;
    std::wstring idListTarget, description, workingDirectory;
};
LinkUnicodeParts readLinkUnicodeParts(const std::wstring& path);

std::wstring hex(unsigned value);  // 0x%04X
// One value of a registry key as any tool reads it.
struct RegistryRead {
    DWORD type = REG_NONE;
    std::wstring text;  // REG_SZ
    DWORD number = 0;   // REG_DWORD
};
using RegistryReads = std::vector<std::pair<std::wstring, RegistryRead>>;
inline constexpr REGSAM kView32 = 0x0200, kView64 = 0x0100;  // KEY_WOW64_32KEY, KEY_WOW64_64KEY
inline const std::wstring kUninstallList = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// The values of the list of installed programs' key (HKLM, that view) by name; false when it is not there.
bool readUninstallKey(const std::wstring& key, REGSAM view, RegistryReads& values);
// Every shortcut of `plan` on disk with its fields, hotkey and show command; none where it must not be.
// COM must be initialised on the calling thread. `unicodeParts`: the target from the item-ID list and the strings
// from the file's Unicode parts as well, and the shell's target only noted (wine gives it from the link's ANSI path,
// with ? for what the code page cannot spell).
void checkShortcuts(Report& report, const ExpectedInstall& plan, bool unicodeParts = false);

}  // namespace e2e
