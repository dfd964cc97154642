// The /LOG file on the real machine.
#pragma once

#include <memory>
#include <string>

#include "cmdline/unattended.h"

namespace qlx {

// Text as the log and a redirected output carry it.
std::string utf8(const std::wstring& text);

// Opens (or creates) the log once for the whole run, so that it cannot be swapped for another file
// between two lines: while it is open no one may rename or delete it. Nothing, with the reason in
// `fault`, when it cannot be opened or is not a plain file with one name on a disk.
std::unique_ptr<LineSink> openLogFile(const std::wstring& path, bool englishUi, std::wstring& fault);

}  // namespace qlx
