// The /LOG file on the real machine.
#pragma once

#include <memory>
#include <string>

#include "cmdline/unattended.h"

namespace qlx {

// Text as the log and a redirected output carry it.
std::string utf8(const std::wstring& text);

// GetFinalPathNameByHandleW's shape; the system has it from Vista on.
using FinalPathOfHandle = unsigned long(__stdcall*)(void* file, wchar_t* path, unsigned long size, unsigned long flags);
// The system's own, looked up at run time; null where it is missing (XP).
FinalPathOfHandle systemFinalPathOfHandle();

// Opens (or creates) the log once for the whole run, so that it cannot be swapped for another file
// between two lines: while it is open no one may rename, delete or write it, nor rename a folder on its
// way. Nothing, with the reason in `fault`, when it cannot be opened, is not a plain file with one name on
// a disk, lies behind a link, or was there already with an owner that is not trusted. With `finalPath`
// the file and its folder reached by the handle's final path must be the ones opened and checked.
std::unique_ptr<LineSink> openLogFile(const std::wstring& path, bool englishUi, std::wstring& fault,
                                      FinalPathOfHandle finalPath = systemFinalPathOfHandle());

}  // namespace qlx
