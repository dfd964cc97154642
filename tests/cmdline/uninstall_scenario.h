// The command line's uninstall, as an engine runs the quiet uninstall command (uninstall_scenario.cpp).
#pragma once

namespace e2e {

int scenarioUninstall();
// Without /S: the confirmation and the result in message boxes, answered No, then Yes; with /S none.
int scenarioUninstallBoxes();

}  // namespace e2e
