// Which component an install dialog and its worker install, and how the worker reports back.
#pragma once

#include <cstdint>

namespace qlx {

// The values are the ones the launcher's install buttons pass; no other value occurs.
enum InstallType : std::int32_t {
    InstallDvrSystem = 0,
    InstallCmsClient = 1,
    InstallPlayer = 3,
};

// Sent (synchronously) by the install worker to its dialog when it is done: WM_USER + 91.
// Both parameters are 0: the report is stored in the dialog before the message is sent.
inline constexpr std::uint32_t UM_INSTALL_DONE = 0x0400 + 91;

}  // namespace qlx
