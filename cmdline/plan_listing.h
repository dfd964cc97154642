// An install plan written out: as text for people, as JSON for programs, and as log lines.
#pragma once

#include <optional>
#include <string>

#include "installer/install_runner.h"
#include "installer/install_verify.h"

namespace qlx {

// Plan brackets are how the host works, not something the install does: listings leave them out.
bool listedStep(const InstallStep& step);

// One step on one line, the same in every language: "copy-folder .\server into C:\qlxdvr".
std::wstring stepLine(const InstallStep& step);

// "ok", "FAILED", "absent" (an old file that was not there to delete), "skipped" (a special folder
// the platform did not give).
const char* outcomeWord(const StepResult& result);
// "<outcome word> <n>. <step line>": a step performed, as the log and the output list it.
std::wstring resultLine(const StepResult& result, std::size_t n);

// The listed steps, numbered from 1, each with its fields below it: the install's plan and the uninstall's.
void appendListedSteps(std::wstring& text, const InstallReport& planned);
// The request, the listed steps, then the refusal when there is one.
std::wstring planText(const InstallRequest& request, const InstallReport& planned,
                      const std::optional<std::wstring>& refusal);

// Schema "qlx-install-plan/2" (documented in the README).
std::wstring planJson(const InstallRequest& request, bool englishUi, ShortcutScope scope, const InstallReport& planned,
                      const std::optional<std::wstring>& refusal);

// "<verb><component> into "<dir>", shortcut name "<name>"": the first line of each listing and log.
std::wstring requestLine(const char* verb, const InstallRequest& request);

// "ok", "missing", "differs".
const char* verdictWord(VerifyOutcome outcome);  // ASCII
// One finding for people: "size 10, planned 200", "record missing: C:\qlxdvr\server\".
std::wstring findingLine(const VerifyFinding& finding);
// The listed steps' verdicts, numbered as /PLAN numbers them, each finding on an indented line below
// its step, then the uninstall log's; `everyStep` false: only what is not ok. Each line after `lead`.
std::wstring verdictLines(const VerifyReport& report, const std::wstring& logPath, bool everyStep,
                          const std::wstring& lead);
// The number /PLAN gives plan[index], counted over the listed steps from 1.
std::size_t listedNumber(const std::vector<InstallStep>& plan, std::size_t index);

// /VERIFY's text: a header, every step's verdict, the result.
std::wstring verifyText(const InstallRequest& request, const VerifyReport& report, const std::wstring& logPath,
                        const std::optional<std::wstring>& refusal);
// Schema "qlx-verify/2" (documented in the README).
std::wstring verifyJson(const InstallRequest& request, bool englishUi, const VerifyReport& report,
                        const std::wstring& logPath, const std::optional<std::wstring>& refusal);

}  // namespace qlx
