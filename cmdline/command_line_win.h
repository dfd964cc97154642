// The command line's requests on the real machine, without the main menu.
#pragma once

#include "cmdline/command_line.h"

namespace qlx {

// The process's exit code.
int runCommandLine(const CommandLineOptions& options);

}  // namespace qlx
