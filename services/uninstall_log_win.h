// The uninstall log's open on Windows, with the open itself as a parameter: wine follows a link to a
// file whatever it is asked, so what the open asks for is checked where it is asked.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "services/uninstall_log.h"

namespace qlx {

// CreateFileW's shape.
using OpenFileFunction = HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);

// openUninstallLog through `open`.
std::unique_ptr<UninstallLogFile> openUninstallLogWith(const std::wstring& logPath, OpenFileFunction open);

}  // namespace qlx
