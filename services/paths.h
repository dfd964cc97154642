// The two roots every path is built from, and the paths built from them.
// Paths are joined by plain concatenation: each literal carries its own backslashes.
#pragma once

#include <string>

namespace qlx {

// The folder part of a program's full path, trailing backslash kept; a path without
// a backslash stays whole. Reading stops at the first zero.
std::wstring folderOfProgram(const std::wstring& programPath);

// The program file's name without its extension, e.g. "QLX_DVR_SETUP": the application's
// name, which titles its message boxes.
std::wstring programNameOf(const std::wstring& programPath);

// The first character of the system directory, or empty when there is none.
std::wstring driveLetterOf(const std::wstring& systemDirectory);

// Paths at the root of the system drive (letter without colon).
std::wstring defaultInstallDirectory(const std::wstring& driveLetter);
std::wstring uninstallLogPath(const std::wstring& driveLetter);
std::wstring uninstallerCopyPath(const std::wstring& driveLetter);
std::wstring driveRoot(const std::wstring& driveLetter);

// Programs of the distribution found through the setup program's own folder.
std::wstring ieSetupPath(const std::wstring& setupFolder);
std::wstring distributionUninstallerPath(const std::wstring& setupFolder);

#ifdef _WIN32
// The running setup program's folder, with its trailing backslash.
std::wstring setupProgramFolder();
// The system directory's drive letter, or empty when it cannot be read.
std::wstring systemDriveLetter();
// The system directory itself (no trailing backslash), or empty.
std::wstring systemDirectory();
#endif

}  // namespace qlx
