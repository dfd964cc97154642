// /UNINSTALL: a component's removal from its install manifest, through the same runner as an install.
#pragma once

#include <string>

#include "cmdline/unattended.h"
#include "installer/uninstall_plan.h"

namespace qlx {

// The install directory an uninstall works on: /DIR when given, else the setup program's own folder when it
// holds the component's manifest (the copy an uninstall entry starts), else the default.
std::wstring uninstallDirectory(const CommandLineOptions& options, const std::wstring& ownFolder,
                                bool ownFolderHoldsManifest, const std::wstring& driveLetter);

// The question a person at the desktop answers before anything goes.
std::wstring uninstallQuestion(InstallType type, const std::wstring& directory, bool englishUi);

// Reads the component's manifest and the other components' in the same directory, builds the removal and
// performs it through `host` (or, `listOnly`, lists it). Exit 0 removed or not installed, 3 a step failed
// or no manifest (an older setup's install: the folders found are named), 3010 a file in use goes at the
// next start. `result`, when given, gets the closing text alone (it may hold several lines), for a box.
UnattendedOutcome uninstallComponent(InstallType type, const std::wstring& directory,
                                     const UninstallEnvironment& environment, bool englishUi, InstallHost& host,
                                     VerifyHost& questions, bool listOnly, PlanFormat format, LineSink* log,
                                     std::wstring* result = nullptr);

}  // namespace qlx
