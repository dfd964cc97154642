// The main menu: runs modally until the user leaves it.
#pragma once

namespace qlx {

#ifdef _WIN32
void runLauncher();
#endif

}  // namespace qlx
