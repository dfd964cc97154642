// The machine-wide install lock for the command line's installs and repairs.
#pragma once

#include <optional>

#include "cmdline/unattended.h"
#include "services/install_lock.h"

namespace qlx {

// Takes the lock before the run's steps, waiting up to `waitMs` for another install (the log says so):
// nothing when it is held, else the outcome to end with (exit code 1618, the reason in the output and log).
std::optional<UnattendedOutcome> lockForRun(InstallLock& lock, std::uint32_t waitMs, bool englishUi, LineSink* log);

}  // namespace qlx
