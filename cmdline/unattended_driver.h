// /DRIVER: the main menu's driver command for this machine, run for a deployment tool.
#pragma once

#include "cmdline/unattended.h"
#include "launcher/launches.h"

namespace qlx {

// Starts what the menu's command starts, but waits for each program and prints its exit code: exit 0 when
// the installer ended with 0, 3 when it did not or could not be started, 2 when the command refuses (nothing
// started). The batch's own code is told and, as in the menu, stops nothing. Without a starter (/PLAN) it
// only names the programs. The warning goes to `prompter` when there is one (a person started it), and always
// to the output and the log.
UnattendedOutcome runDriverUnattended(const DriverLaunches& launches, ProgramStarter* starter, Prompter* prompter,
                                      LineSink* log);

}  // namespace qlx
