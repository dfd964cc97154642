// /DRIVER: the main menu's driver command for this machine, run for a deployment tool.
#pragma once

#include "cmdline/unattended.h"
#include "launcher/launches.h"

namespace qlx {

// /PLAN /DRIVER: what would be started, in order; nothing is.
UnattendedOutcome printDriverPlan(const DriverLaunches& launches);

// Starts what the menu's command starts, but waits for each program: exit 0 when every installer started
// ended with 0, 3 when one did not or could not be started, 2 when the command refuses (nothing started).
// The batch's own code is reported and, as in the menu, stops nothing. The warning goes to `prompter` when
// there is one (a person started it), else only to the output and the log.
UnattendedOutcome runDriverUnattended(const DriverLaunches& launches, ProgramStarter& starter, Prompter* prompter,
                                      LineSink* log);

}  // namespace qlx
