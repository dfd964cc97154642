// The machine-wide install lock on the real system.
#pragma once

#include <memory>

#include "services/install_lock.h"

namespace qlx {

// Released (and its handles closed) when the object goes, on the thread that took it.
std::unique_ptr<InstallLock> win32InstallLock();
// The wait for this run: the limit, or the shorter one the environment gives.
std::uint32_t win32InstallLockWait();

}  // namespace qlx
