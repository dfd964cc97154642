// The two roots every path is built from, and the paths built from them.
// Paths are joined by plain concatenation: each literal carries its own backslashes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qlx {

// The folder part of a program's full path, trailing backslash kept; a path without
// a backslash stays whole. Reading stops at the first zero.
std::wstring folderOfProgram(const std::wstring& programPath);

// The program file's name without its extension, e.g. "QLX_DVR_SETUP": the application's
// name, which titles its message boxes.
std::wstring programNameOf(const std::wstring& programPath);

// Where the running program's full path is read from, as GetModuleFileNameW gives it: the number of
// characters written into `buffer` of `size`, `size` itself when the path was cut to fit, 0 on failure.
struct ModulePathSource {
    virtual std::uint32_t read(wchar_t* buffer, std::uint32_t size) = 0;

protected:
    ~ModulePathSource() = default;  // never destroyed through the interface: no destructor in each vtable
};
// The longest path Windows handles, in UTF-16 units without the ending zero.
inline constexpr std::uint32_t kLongestPath = 32767;
// The program's whole path, read into a buffer grown until the path fits, up to the longest path; empty when
// it cannot be read whole (a cut path names another folder).
std::wstring wholeModulePath(ModulePathSource& source);

// `name` below `folder`, one backslash between: one call where each + would build a string of its own.
std::wstring childPath(const std::wstring& folder, const std::wstring& name);

// The first character of the system directory, or empty when there is none.
std::wstring driveLetterOf(const std::wstring& systemDirectory);

// CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9, LPT0-9 and COM/LPT with a superscript 1-3, whatever the
// case and extension: a file or folder of that name is a device to Windows.
bool isReservedDeviceName(std::wstring_view name);

// Where the folder names of a full directory begin: past "X:\" or "\\server\share\"; the size of a share
// path that has no folder part.
std::size_t firstFolderAt(const std::wstring& directory);

// Paths at the root of the system drive (letter without colon).
std::wstring defaultInstallDirectory(const std::wstring& driveLetter);
std::wstring uninstallLogPath(const std::wstring& driveLetter);
std::wstring uninstallerCopyPath(const std::wstring& driveLetter);
std::wstring driveRoot(const std::wstring& driveLetter);

// Programs of the distribution found through the setup program's own folder.
std::wstring ieSetupPath(const std::wstring& setupFolder);
std::wstring distributionUninstallerPath(const std::wstring& setupFolder);

#ifdef _WIN32
// The running setup program's folder, with its trailing backslash; empty when its path cannot be read whole.
std::wstring setupProgramFolder();
// The running setup program's full path; empty when it cannot be read whole.
std::wstring setupProgramPath();
// The system directory's drive letter, or empty when it cannot be read.
std::wstring systemDriveLetter();
// The system directory itself (no trailing backslash), or empty.
std::wstring systemDirectory();
#endif

}  // namespace qlx
