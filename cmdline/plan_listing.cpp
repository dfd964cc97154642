#include "cmdline/plan_listing.h"

#include "cmdline/command_line.h"
#include "installer/install_texts.h"
#include "services/shortcut.h"

namespace qlx {

namespace {

std::wstring hex4(unsigned value) {
    const wchar_t* digits = L"0123456789ABCDEF";
    std::wstring out = L"0x";
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(value >> shift) & 0xF];
    return out;
}

std::wstring orNone(const std::optional<std::wstring>& value) { return value ? *value : L"(none)"; }

std::wstring jsonString(const std::wstring& text) {
    std::wstring out = L"\"";
    for (const wchar_t c : text) {
        switch (c) {
            case L'"':
                out += L"\\\"";
                break;
            case L'\\':
                out += L"\\\\";
                break;
            case L'\n':
                out += L"\\n";
                break;
            case L'\r':
                out += L"\\r";
                break;
            case L'\t':
                out += L"\\t";
                break;
            default:
                if (static_cast<std::uint32_t>(c) < 0x20)
                    out += L"\\u" + hex4(static_cast<unsigned>(c)).substr(2);
                else
                    out += c;
        }
    }
    return out + L"\"";
}

std::wstring jsonOptional(const std::optional<std::wstring>& value) { return value ? jsonString(*value) : L"null"; }

const wchar_t* kindName(StepKind kind) {
    switch (kind) {
        case StepKind::MakeDirectoryTree:
            return L"make-dir";
        case StepKind::CopyFolder:
            return L"copy-folder";
        case StepKind::CopyFile:
            return L"copy-file";
        case StepKind::BeginShortcutPlan:
            return L"begin-plan";
        case StepKind::EndShortcutPlan:
            return L"end-plan";
        case StepKind::WriteShortcut:
            return L"shortcut";
        case StepKind::AppendRecord:
            return L"record";
    }
    return L"";
}

const wchar_t* scopeName(ShortcutScope scope) {
    return scope == ShortcutScope::SystemAccount ? L"all-users-system-account" : L"all-users";
}

}  // namespace

bool listedStep(const InstallStep& s) {
    return s.kind != StepKind::BeginShortcutPlan && s.kind != StepKind::EndShortcutPlan;
}

std::wstring stepLine(const InstallStep& s) {
    std::wstring line = kindName(s.kind);
    line += L' ';
    switch (s.kind) {
        case StepKind::CopyFolder:
            line += s.path + L" into " + s.destination;
            break;
        case StepKind::CopyFile:
            line += s.path + L" to " + s.destination + (s.failIfExists ? L" unless it exists" : L" overwriting");
            break;
        case StepKind::WriteShortcut:
            line += s.shortcut.linkPath();
            break;
        default:
            line += s.path;
    }
    return line;
}

const wchar_t* outcomeWord(const StepResult& r) {
    if (r.done) return L"ok";
    if (r.step.folderUnknown) return L"skipped";
    return L"FAILED";
}

std::wstring planText(const InstallRequest& request, const InstallReport& planned,
                      const std::optional<std::wstring>& refusal) {
    std::wstring text = L"Install " + std::wstring(componentSwitchName(request.type)) + L" into \"" +
                        request.installDir + L"\", shortcut name \"" + request.shortcutName + L"\"\r\n";
    std::size_t n = 0;
    for (const StepResult& r : planned.steps) {
        const InstallStep& s = r.step;
        if (!listedStep(s)) continue;
        text += decimalText(++n) + L". " + stepLine(s);
        if (s.folderUnknown) text += L" (not done: the system gives no such folder)";
        text += L"\r\n";
        if (s.kind != StepKind::WriteShortcut) continue;
        text += L"    target: " + s.shortcut.target + L"\r\n";
        text += L"    working directory: " + orNone(s.shortcut.workingDirectory) + L"\r\n";
        text += L"    description: " + orNone(s.shortcut.description) + L"\r\n";
        text += L"    hotkey: Ctrl+F12 (" + hex4(kShortcutHotkey) + L"), show command: " +
                decimalText(kShortcutShowCommand) + L"\r\n";
    }
    if (refusal) text += L"Refused: " + *refusal + L"\r\n";
    return text;
}

std::wstring planJson(const InstallRequest& request, bool englishUi, ShortcutScope scope, const InstallReport& planned,
                      const std::optional<std::wstring>& refusal) {
    std::wstring json = L"{\n  \"schema\": \"qlx-install-plan/1\",\n";
    json += L"  \"component\": " + jsonString(componentSwitchName(request.type)) + L",\n";
    json += L"  \"installDir\": " + jsonString(request.installDir) + L",\n";
    json += L"  \"shortcutName\": " + jsonString(request.shortcutName) + L",\n";
    json += L"  \"language\": " + jsonString(englishUi ? L"en" : L"zh") + L",\n";
    json += L"  \"refused\": " + jsonOptional(refusal) + L",\n";
    // Only when not the user's own, so that a plain plan reads as it always did.
    if (scope != ShortcutScope::CurrentUser) json += L"  \"shortcutFolders\": " + jsonString(scopeName(scope)) + L",\n";
    json += L"  \"steps\": [";
    std::size_t n = 0;
    std::wstring plan;
    for (const StepResult& r : planned.steps) {
        const InstallStep& s = r.step;
        if (s.kind == StepKind::BeginShortcutPlan) plan = s.path;
        if (s.kind == StepKind::EndShortcutPlan) plan.clear();
        if (!listedStep(s)) continue;
        json += n ? L",\n    {" : L"\n    {";
        json += L"\"step\": " + decimalText(++n) + L", \"kind\": " + jsonString(kindName(s.kind));
        switch (s.kind) {
            case StepKind::CopyFolder:
                json += L", \"source\": " + jsonString(s.path) + L", \"destination\": " + jsonString(s.destination) +
                        L", \"creates\": " + jsonString(createdPath(s));
                break;
            case StepKind::CopyFile:
                json += L", \"source\": " + jsonString(s.path) + L", \"destination\": " + jsonString(s.destination) +
                        L", \"failIfExists\": " + (s.failIfExists ? L"true" : L"false");
                break;
            case StepKind::WriteShortcut:
                json += L", \"path\": " + jsonString(s.shortcut.linkPath()) + L", \"folder\": " +
                        jsonString(s.shortcut.folder) + L", \"fileName\": " + jsonString(s.shortcut.fileName) +
                        L", \"target\": " + jsonString(s.shortcut.target) + L", \"workingDirectory\": " +
                        jsonOptional(s.shortcut.workingDirectory) + L", \"description\": " +
                        jsonOptional(s.shortcut.description) + L", \"hotkey\": " + decimalText(kShortcutHotkey) +
                        L", \"showCommand\": " + decimalText(kShortcutShowCommand);
                break;
            default:
                json += L", \"path\": " + jsonString(s.path);
        }
        json += L", \"failureReported\": " + std::wstring(stepCanFail(s) ? L"true" : L"false");
        if (!plan.empty()) json += L", \"plan\": " + jsonString(plan);
        if (s.folderUnknown) json += L", \"folderUnknown\": true";
        json += L"}";
    }
    json += n ? L"\n  ]\n}\n" : L"]\n}\n";
    return json;
}

}  // namespace qlx
