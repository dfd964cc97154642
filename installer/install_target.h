// What the install finds where it is to write: checked before anything is done.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "installer/install_plan.h"
#include "services/security.h"

namespace qlx {

struct DistributionProbe;

// The folders of a full directory below its root, outermost first: "C:\a\b\" gives C:\a and C:\a\b;
// "\\server\share\a" gives \\server\share\a.
std::vector<std::wstring> folderLevels(const std::wstring& directory);

// Why the install must not write where it is asked to, in the UI language; nothing when it may.
// Every level of the install directory that exists already must be a plain directory of a trusted
// owner (a user's folder could be renamed away and replaced after the install), and so must every
// component folder that a copy would write into, with no link anywhere below it: the copy would
// follow one.
std::optional<std::wstring> installTargetFault(const InstallRequest& request, const std::vector<InstallStep>& plan,
                                               DistributionProbe& probe, bool englishUi);

}  // namespace qlx
