// One install at a time, and the driver command for deployment tools (lock_scenario.cpp).
#pragma once

#include <string>

namespace e2e {

// Installs side by side, a held, a squatted and an abandoned install lock.
int scenarioLock();
// driver <PCI installer> <USB installer> <batch|no-batch>: /DRIVER and /PLAN /DRIVER on this machine, the
// installers it should pick given relative to the distribution.
int scenarioDriver(const std::wstring& pci, const std::wstring& usb, bool batch);

}  // namespace e2e
