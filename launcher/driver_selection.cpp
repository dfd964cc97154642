#include "launcher/driver_selection.h"

#include "services/environment.h"
#include "services/distribution.h"

namespace qlx {

DriverPlan selectDriverInstaller(std::int32_t cardIndex, std::int32_t osClass, std::int32_t wow64) {
    const bool usb = cardIndex == CardUsb;
    // WOW64 only matters from Vista on; 64-bit XP and Server 2003 take the 2003 installers.
    if (osClass == OsClass2003) return {usb ? dist::kDriver2003Usb : dist::kDriver2003Pci, 0};
    if (osClass < OsClassVista) return {usb ? dist::kDriverXpUsb : dist::kDriverXpPci, 0};
    if (wow64 == 0) return {usb ? dist::kDriver7Usb : dist::kDriver7Pci, 0};
    if (usb) return {dist::kDriverX64Usb, 0};
    return {dist::kDriverX64Pci, 1};
}

}  // namespace qlx
