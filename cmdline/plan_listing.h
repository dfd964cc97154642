// An install plan written out: as text for people, as JSON for programs, and as log lines.
#pragma once

#include <optional>
#include <string>

#include "installer/install_runner.h"

namespace qlx {

// Plan brackets are how the host works, not something the install does: listings leave them out.
bool listedStep(const InstallStep& step);

// One step on one line, the same in every language: "copy-folder .\server into C:\qlxdvr".
std::wstring stepLine(const InstallStep& step);

// "ok", "FAILED", "absent" (an old file that was not there to delete), "skipped" (a special folder
// the platform did not give).
const wchar_t* outcomeWord(const StepResult& result);

// The listed steps, numbered from 1, each with its fields; then the refusal when there is one.
std::wstring planText(const InstallRequest& request, const InstallReport& planned,
                      const std::optional<std::wstring>& refusal);

// Schema "qlx-install-plan/1" (documented in the README).
std::wstring planJson(const InstallRequest& request, bool englishUi, ShortcutScope scope, const InstallReport& planned,
                      const std::optional<std::wstring>& refusal);

}  // namespace qlx
