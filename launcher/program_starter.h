// The real program starter: CreateProcessW, shown, handles closed.
#pragma once

#include "launcher/launches.h"

namespace qlx {

#ifdef _WIN32
ProgramStarter& win32ProgramStarter();
#endif

}  // namespace qlx
