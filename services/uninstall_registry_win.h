// The list of installed programs in HKEY_LOCAL_MACHINE.
#pragma once

#include "services/uninstall_registry.h"

namespace qlx {

UninstallRegistry& win32UninstallRegistry();

}  // namespace qlx
