/*
 * Turns an install's plan, its results and its verification into text lines for people and JSON
 * for tools, handed back as strings and not printed here. The steps come in through an
 * InstallReport or a VerifyReport; listedStep picks the ones shown, and workItem supplies the
 * words and fields of their kind. Step numbers count listed steps only, from one, so a number
 * means the same step in a plan, a result line and a verify. The JSON is put together piece by
 * piece: the helpers leave objects open or begin with a comma, so their order matters. Text lines
 * end in CR LF, JSON lines in LF alone.
 */
#include "cmdline/plan_listing.h"

#include "cmdline/command_line.h"
#include "installer/install_texts.h"
#include "installer/work_items.h"
#include "services/strings.h"
#include "services/shortcut.h"
#include "services/uninstall_log.h"

namespace qlx {

namespace {

std::wstring jsonString(const std::wstring& text) {
    // The characters escaped by a letter, and their letters: one table, not a case each.
    static constexpr char kEscaped[] = "\"\\\n\r\t";
    // Read at the index found in kEscaped, so both tables must keep the same order: a line feed is
    // found at index 2, which gives the letter n here.
    static constexpr char kLetter[] = "\"\\nrt";
    std::wstring out(1, L'"');
    for (const wchar_t c : text) {
        std::size_t i = 0;
        while (kEscaped[i] && static_cast<wchar_t>(kEscaped[i]) != c) ++i;
        // Without a match the scan stops at the table's terminator, where kEscaped[i] is 0. A null
        // character ends there too and takes the numeric form like other control characters; from
        // 0x20 up, characters without a letter pass unchanged, non-ASCII ones included.
        if (kEscaped[i] || static_cast<std::uint32_t>(c) < 0x20) {
            out += L'\\';
            if (kEscaped[i])
                out += static_cast<wchar_t>(kLetter[i]);
            else
                append(out, {"u", std::wstring_view(hexText(static_cast<unsigned>(c), 4)).substr(2)});
        } else {
            out += c;
        }
    }
    return out += L'"';
}

// Only an absent value becomes null; an empty text that is present stays an empty JSON string,
// unlike in jsonOrNull.
std::wstring jsonOptional(const std::optional<std::wstring>& value) { return value ? jsonString(*value) : L"null"; }

// Begins with a comma, so it can only follow a member already written, as the kind is after
// jsonStepHead. The name goes out unescaped; only the value passes through jsonString.
std::wstring jsonField(const ListedField& f) {
    std::wstring value;
    switch (f.type) {
        case ListedField::Type::Text:
        case ListedField::Type::OptionalText:
            value = jsonOptional(f.text);
            break;
        case ListedField::Type::Flag:
            value = f.number ? L"true" : L"false";
            break;
        case ListedField::Type::Number:
            value = decimalText(f.number);
            break;
    }
    return joined({", \"", f.name, "\": ", value});
}

// Nothing to escape in these names.
const char* scopeName(ShortcutScope scope) {
    // Has no word for CurrentUser, which would come out as all-users: planJson asks only after
    // ruling that scope out.
    return scope == ShortcutScope::SystemAccount ? "all-users-system-account" : "all-users";
}

// The fields both schemas begin with.
// The schema and the component's name hold nothing to escape.
std::wstring jsonHead(const char* schema, const InstallRequest& request, bool englishUi,
                      const std::optional<std::wstring>& refusal) {
    // The outer object stays open and the text ends in a comma, so the caller must add at least
    // one more member and the closing brace.
    return joined({"{\n  \"schema\": \"", schema, "\",\n  \"component\": \"", componentSwitchName(request.type),
                   "\",\n  \"installDir\": ", jsonString(request.installDir),
                   ",\n  \"shortcutName\": ", jsonString(request.shortcutName),
                   englishUi ? ",\n  \"language\": \"en\"" : ",\n  \"language\": \"zh\"",
                   ",\n  \"refused\": ", jsonOptional(refusal), ",\n"});
}

// A step's object begun, as the plan and the verify list it: its number (from one) and its kind. A kind name
// is letters and dashes: nothing in it to escape.
void jsonStepHead(std::wstring& json, std::size_t before, const InstallStep& s) {
    // `before` is the number of steps already written: 0 gives no comma and step 1, 2 gives a
    // comma and step 3. The step's brace is left for the caller to close.
    append(json, {before ? ",\n    {\"step\": " : "\n    {\"step\": ", decimalText(before + 1), ", \"kind\": \"",
                  workItem(s).kindName(), "\""});
}

TextPart shown(const std::wstring& value) { return value.empty() ? TextPart("(none)") : TextPart(value); }

// For values where empty means there is none, such as a finding's found and planned.
std::wstring jsonOrNull(const std::wstring& value) { return value.empty() ? L"null" : jsonString(value); }

// The uninstall log's verdict, as the text and the JSON give it.
const char* logWord(const LogVerdict& log) { return !log.present ? "missing" : log.whole() ? "ok" : "differs"; }

// The size is given in records only when the log is whole: 512 bytes read as 2 records, while a
// log that is not whole keeps its byte count. A missing log has no size to tell.
std::wstring logLine(const LogVerdict& log, const std::wstring& path) {
    std::wstring line = joined({logWord(log), " uninstall log ", path});
    if (!log.present) return line;
    return append(line, {": ", decimalText(log.whole() ? log.size / kUninstallRecordSize : log.size),
                         log.whole() ? " records" : " bytes, not whole 256-byte records"});
}

}  // namespace

// The verb has to bring its own trailing blank, as in "Install ".
std::wstring requestLine(const char* verb, const InstallRequest& request) {
    return joined({verb, componentSwitchName(request.type), " into \"", request.installDir, "\", shortcut name \"",
                   request.shortcutName, "\""});
}

// The one test for what gets a number. A listing that chose its steps in another way would number
// them differently from the rest.
bool listedStep(const InstallStep& s) { return workItem(s).listed(); }

std::wstring stepLine(const InstallStep& s) { return joined({workItem(s).kindName(), " ", workItem(s).line(s)}); }

// The order decides: Present and PendingRestart keep their own words whatever done() says of them,
// and an unknown folder turns only a step that was not done from FAILED into skipped.
const char* outcomeWord(const StepResult& r) {
    if (r.outcome == StepOutcome::Present) return "present";
    if (r.outcome == StepOutcome::PendingRestart) return "pending-restart";
    if (r.done()) return "ok";
    if (r.step.folderUnknown) return "skipped";
    return "FAILED";
}

namespace {

// A step's line under its number, after the word of what became of it: the run's and the verify's alike.
std::wstring numberedLine(const char* word, std::size_t n, const InstallStep& s) {
    return joined({word, " ", decimalText(n), ". ", stepLine(s)});
}

}  // namespace

std::wstring resultLine(const StepResult& r, std::size_t n) { return numberedLine(outcomeWord(r), n, r.step); }

// The number goes up only past the listed test, so unlisted steps leave no gap. The detail starts
// on a fresh line and must end its own lines, since the next step follows directly.
void appendListedSteps(std::wstring& text, const InstallReport& planned) {
    std::size_t n = 0;
    for (const StepResult& r : planned.steps) {
        const InstallStep& s = r.step;
        if (!listedStep(s)) continue;
        append(text,
               {decimalText(++n), ". ", stepLine(s),
                s.folderUnknown ? " (not done: the system gives no such folder)" : "", "\r\n", workItem(s).detail(s),
                r.outcome == StepOutcome::Present ? "    present: the uninstall log holds it already\r\n" : ""});
    }
}

// A refused plan still lists its steps, with the reason last; verifyText stops at the refusal
// instead.
std::wstring planText(const InstallRequest& request, const InstallReport& planned,
                      const std::optional<std::wstring>& refusal) {
    std::wstring text = joined({requestLine("Install ", request), "\r\n"});
    appendListedSteps(text, planned);
    if (refusal) append(text, {"Refused: ", *refusal, "\r\n"});
    return text;
}

std::wstring planJson(const InstallRequest& request, bool englishUi, ShortcutScope scope, const InstallReport& planned,
                      const std::optional<std::wstring>& refusal) {
    std::wstring json = jsonHead("qlx-install-plan/2", request, englishUi, refusal);
    // Only when not the user's own, so that a plain plan reads as it always did.
    if (scope != ShortcutScope::CurrentUser) append(json, {"  \"shortcutFolders\": \"", scopeName(scope), "\",\n"});
    append(json, {"  \"steps\": ["});
    std::size_t n = 0;
    // The path of the shortcut plan a step is in, in the report's own step: no copy.
    const std::wstring* plan = nullptr;
    for (const StepResult& r : planned.steps) {
        const InstallStep& s = r.step;
        // Both markers are looked at before the listed test, so the plan is tracked even where a
        // marker is not listed itself. The beginning step already counts as inside its plan, the
        // ending one no longer does.
        if (s.kind == StepKind::BeginShortcutPlan) plan = &s.path;
        if (s.kind == StepKind::EndShortcutPlan) plan = nullptr;
        if (!listedStep(s)) continue;
        jsonStepHead(json, n++, s);
        for (const ListedField& f : workItem(s).fields(s)) json += jsonField(f);
        append(json, {", \"failureReported\": ", stepCanFail(s) ? "true" : "false"});
        // The members from here on are written only when they apply, so a reader has to take a
        // missing one as no.
        if (plan && !plan->empty()) append(json, {", \"plan\": ", jsonString(*plan)});
        if (s.folderUnknown) append(json, {", \"folderUnknown\": true"});
        if (r.outcome == StepOutcome::Present) append(json, {", \"present\": true"});
        append(json, {"}"});
    }
    // Without a listed step the bracket closes on the same line, giving an empty array.
    append(json, {n ? "\n  ]\n}\n" : "]\n}\n"});
    return json;
}

const char* verdictWord(VerifyOutcome outcome) {
    return outcome == VerifyOutcome::Ok ? "ok" : outcome == VerifyOutcome::Missing ? "missing" : "differs";
}

std::wstring findingLine(const VerifyFinding& f) {
    // What is listed but counts as planned: one sentence a field, else a file kept.
    static constexpr struct {
        const wchar_t* field;
        const char* text;
    } kAsPlanned[] = {
        {L"pending restart", ": pending restart, replaced when the computer restarts (counts as planned)"},
        {L"rights", ": rights, an explicit grant lets other accounts write here (the site's, kept)"},
        {L"source", ": checked against the install manifest, the distribution is not at hand"},
    };
    // Findings that do not count against the verdict come first, as their wording differs; the
    // field name picks the sentence and must match the table exactly.
    if (!f.counts) {
        for (const auto& a : kAsPlanned)
            if (f.field == a.field) return joined({f.item, a.text});
        return joined({f.item, ": kept, ", f.found, f.planned.empty() ? "" : ", distribution ", f.planned,
                       " (counts as planned)"});
    }
    if (f.missing()) return joined({f.field, " missing: ", f.item});
    std::wstring line = joined({f.item, ": ", f.field, " ", shown(f.found)});
    if (f.field == L"content") append(line, {" at byte ", decimalText(f.offset)});
    // The planned value is left out only for the field "file" with nothing planned; any other
    // field with an empty plan says "planned (none)".
    if (!f.planned.empty() || f.field != L"file") append(line, {", planned ", shown(f.planned)});
    return line;
}

// Turns an index into the whole plan, from zero, into the number shown. With the middle one of
// three steps unlisted, index 2 gives 2. An index past the end gives the count of all listed
// steps.
std::size_t listedNumber(const std::vector<InstallStep>& plan, std::size_t index) {
    std::size_t n = 0;
    for (std::size_t i = 0; i <= index && i < plan.size(); ++i) n += listedStep(plan[i]);
    return n;
}

std::wstring verdictLines(const VerifyReport& report, const std::wstring& logPath, bool everyStep,
                          const std::wstring& lead) {
    std::wstring text;
    std::size_t n = 0;
    for (const StepVerdict& v : report.steps) {
        if (!listedStep(*v.step)) continue;
        // Counted before ok steps are left out, so a shortened listing keeps the full one's
        // numbers: if only the third listed step differs, its line still says 3.
        ++n;
        if (!everyStep && v.outcome == VerifyOutcome::Ok) continue;
        append(text, {lead, numberedLine(verdictWord(v.outcome), n, *v.step), "\r\n"});
        for (const VerifyFinding& f : v.findings) append(text, {lead, "    ", findingLine(f), "\r\n"});
    }
    // The shortened listing names the uninstall log only when it is missing or not whole.
    if (everyStep || !report.log.present || !report.log.whole())
        append(text, {lead, logLine(report.log, logPath), "\r\n"});
    return text;
}

std::wstring verifyText(const InstallRequest& request, const VerifyReport& report, const std::wstring& logPath,
                        const std::optional<std::wstring>& refusal) {
    std::wstring text = joined({requestLine("Verify ", request), "\r\n"});
    if (refusal) return append(text, {"Refused: ", *refusal, "\r\n"});
    text += verdictLines(report, logPath, true, L"");
    // The exit codes are spelled out in these sentences and must stay equal to kExitInstalled and
    // kExitDiffers.
    if (report.asPlanned()) return append(text, {"installed as planned (exit code 0)\r\n"});
    return append(text, {"not as planned: ", decimalText(report.notOkCount()), " steps are not ok (exit code 4)\r\n"});
}

std::wstring verifyJson(const InstallRequest& request, bool englishUi, const VerifyReport& report,
                        const std::wstring& logPath, const std::optional<std::wstring>& refusal) {
    std::wstring json = jsonHead("qlx-verify/2", request, englishUi, refusal);
    const LogVerdict& log = report.log;
    // After a refusal nothing counts as compared: asPlanned is false whatever the report holds,
    // the log is null and the steps stay an empty array.
    append(json, {"  \"asPlanned\": ", !refusal && report.asPlanned() ? "true" : "false", ",\n  \"uninstallLog\": "});
    if (refusal)
        json += L"null";
    else
        append(json, {"{\"path\": ", jsonString(logPath), ", \"outcome\": \"", logWord(log),
                      "\", \"size\": ", decimalText(log.size), "}"});
    append(json, {",\n  \"steps\": ["});
    std::size_t n = 0;
    for (const StepVerdict& v : report.steps) {
        const InstallStep& s = *v.step;
        if (refusal || !listedStep(s)) continue;
        jsonStepHead(json, n, s);
        append(json, {", \"path\": ", jsonString(createdPath(s)), ", \"outcome\": \"", verdictWord(v.outcome),
                      "\", \"findings\": ["});
        ++n;
        // Opens the first finding without a comma and is swapped after it for the form with one; a
        // step without findings gets an empty array.
        const char* separator = "{\"item\": ";
        for (const VerifyFinding& f : v.findings) {
            append(json, {separator, jsonString(f.item), ", \"field\": ", jsonString(f.field),
                          ", \"found\": ", jsonOrNull(f.found), ", \"planned\": ", jsonOrNull(f.planned)});
            if (f.field == L"content") append(json, {", \"offset\": ", decimalText(f.offset)});
            json += L"}";
            separator = ", {\"item\": ";
        }
        json += L"]}";
    }
    append(json, {n ? "\n  ]\n}\n" : "]\n}\n"});
    return json;
}

}  // namespace qlx
