// Scenarios that install a component through the install dialog (install.cpp).
#pragma once

#include "tests/e2e/driver/session.h"

namespace e2e {

// install <en|zh> <dvr|cms|player> [broken-setup] [elsewhere] [hold-uninstaller] [hold-log]
int scenarioInstall(const Args& args);
// refuse <en|zh>: inputs that Install refuses, with nothing changed on disk
int scenarioRefuse(const Args& args);
int scenarioProgressBorder(const Args& args);
// default-drive <en|zh> <letter>: the install dialog's default directory on a system installed on that drive
int scenarioDefaultDrive(const Args& args);
// install-shot <en|zh> [picture tag]: the install dialog and its completion message held up for screenshot.sh
int scenarioInstallShot(const Args& args);
// demo-install: a DVR system install with the defaults, then what it created
int scenarioDemoInstall(const Args& args);

}  // namespace e2e
