// The command line's uninstall, as an engine runs the quiet uninstall command (uninstall_scenario.cpp).
#pragma once

namespace e2e {

int scenarioUninstall();

}  // namespace e2e
