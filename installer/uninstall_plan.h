// A component's removal as data: built from its install manifest, performed by the same runner as an
// install, listed by /PLAN /UNINSTALL.
#pragma once

#include <string>
#include <vector>

#include "installer/install_plan.h"
#include "services/install_manifest.h"

namespace qlx {

// The setup program's copy in the install directory: what the uninstall entries start.
inline constexpr const wchar_t* kSetupCopyName = L"QLX_DVR_SETUP.exe";

struct UninstallEnvironment {
    std::wstring driveLetter;  // of the system directory, no colon: where the shared uninstaller lies
};

// What goes: the links the manifest lists that still point where it made them point, its files, the
// folders it made once empty, its records and its manifest. What another manifest in `others` names
// (a link, a record, a file, a folder) stays; what all components share (the setup program's copy, the
// drive-root uninstaller, the Start-menu folder, the install directory) goes only when `others` is empty.
// Nothing outside the install directory or the manifest's own shortcut folders is planned.
std::vector<InstallStep> buildUninstallPlan(const InstallManifest& manifest, const std::vector<InstallManifest>& others,
                                            const UninstallEnvironment& environment);

}  // namespace qlx
