#include "tests/e2e/driver/setup_run.h"

#include <tlhelp32.h>

#include <algorithm>

#include "tests/e2e/driver/files.h"
#include "tests/e2e/driver/session.h"

namespace e2e {

namespace {

bool runsSetup(DWORD processId) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    bool setup = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !setup; more = Process32NextW(snapshot, &entry))
        setup = entry.th32ProcessID == processId && lstrcmpiW(entry.szExeFile, L"QLX_DVR_SETUP.exe") == 0;
    CloseHandle(snapshot);
    return setup;
}

// The processes that `parent` started.
std::vector<DWORD> childrenOf(DWORD parent) {
    std::vector<DWORD> children;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return children;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == parent && entry.th32ProcessID != parent)
            children.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return children;
}

BOOL CALLBACK collectSetups(HWND window, LPARAM param) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (IsWindowVisible(window) && runsSetup(owner)) reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
}

}  // namespace

SetupRun runSetup(const std::wstring& folder, const std::wstring& exe, const std::wstring& arguments,
                  const std::wstring& work, const SetupRunOptions& options) {
    SetupRun run;
    if (!options.keepInstalled) forgetComponentsInstalledElsewhere(arguments);
    const std::wstring outPath = work + L"stdout-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    DeleteFileW(outPath.c_str());
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out = INVALID_HANDLE_VALUE;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;  // without captureOutput: no standard handles at all
    if (options.captureOutput) {
        out = CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
        startup.hStdOutput = startup.hStdError = out;
    }
    const std::wstring path = folder + exe;
    std::wstring commandLine = L"\"" + path + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                       options.noConsole ? DETACHED_PROCESS : 0, nullptr, folder.c_str(), &startup, &process);
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    if (!started) {
        run.output = L"CreateProcessW error " + std::to_wstring(GetLastError());
        return run;
    }
    const DWORD start = GetTickCount();
    // A box stays visible for a while after its OK: it is read and answered once, or the empty text of
    // its closing would replace the good reading.
    std::vector<HWND> answered;
    while (WaitForSingleObject(process.hProcess, 5) == WAIT_TIMEOUT) {
        std::vector<HWND> windows = topWindows(process.dwProcessId);
        if (options.watchSetups) EnumWindows(collectSetups, reinterpret_cast<LPARAM>(&windows));
        if (options.watchChildren)
            for (const DWORD child : childrenOf(process.dwProcessId)) {
                const std::vector<HWND> theirs = topWindows(child);
                windows.insert(windows.end(), theirs.begin(), theirs.end());
            }
        for (HWND window : windows) {
            const std::wstring seen = className(window) + L" \"" + windowText(window) + L"\"";
            if (std::find(run.shown.begin(), run.shown.end(), seen) == run.shown.end()) run.shown.push_back(seen);
            if ((options.answerBoxes || options.onBox) && GetDlgItem(window, 0xFFFF) &&
                std::find(answered.begin(), answered.end(), window) == answered.end()) {
                answered.push_back(window);
                const std::wstring text = messageBoxText(window);
                if (options.boxText && options.boxText->empty()) *options.boxText = text;
                if (options.onBox)
                    options.onBox(window, text);
                else
                    PostMessageW(window, WM_COMMAND, IDOK, 0);
            }
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (options.watchSetups && owner != process.dwProcessId) {
                if (const HANDLE other = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, owner)) {
                    TerminateProcess(other, 99);
                    WaitForSingleObject(other, 10000);
                    CloseHandle(other);
                }
            }
        }
        if ((options.stopWhen && options.stopWhen()) || GetTickCount() - start > 60000) {
            TerminateProcess(process.hProcess, 99);
            WaitForSingleObject(process.hProcess, 10000);
            break;
        }
    }
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (options.captureOutput) run.output = fromUtf8(readBytes(outPath));
    DeleteFileW(outPath.c_str());
    return run;
}

void checkQuiet(Report& report, const SetupRun& run, const std::wstring& what) {
    std::wstring seen;
    for (const std::wstring& w : run.shown) seen += L"\n        " + w;
    report.check(run.shown.empty(), what + L": no window ever shown", L"it showed:" + seen);
}

std::wstring installArguments(const std::wstring& component, const std::wstring& dir, const std::wstring& name) {
    // The quotes enclose the whole switch, so a folder or name with spaces stays one argument:
    // "/DIR=C:\My Dir".
    return L"/COMPONENT=" + component + L" \"/DIR=" + dir + L"\" \"/NAME=" + name + L"\"";
}

std::vector<std::wstring> foldersOf(const std::wstring& component, bool english) {
    if (component == L"dvr") return {L"server", L"driver", english ? L"document_english" : L"document_说明文档"};
    if (component == L"cms") return {L"cms"};
    // Whatever is neither dvr nor cms counts as the player.
    return {L"PLAY"};
}

TextPlan parsePlan(const std::wstring& text) {
    TextPlan plan;
    for (const std::wstring& line : linesOf(text)) {
        if (!line.empty() && line[0] >= L'1' && line[0] <= L'9') {
            plan.steps.push_back(line);
            // "3. record C:\a" gives the body "record C:\a", and dropping its first 7 characters
            // leaves "C:\a".
            const std::wstring body = line.substr(line.find(L". ") + 2);
            if (body.starts_with(L"record ")) plan.records.push_back(body.substr(7));
            if (body.starts_with(L"shortcut ")) plan.shortcuts.push_back({body.substr(9), {}, {}, {}});
        } else if (!plan.shortcuts.empty() && line.starts_with(L"    ")) {
            const auto field = [&](const wchar_t* name, std::wstring& into) {
                const std::wstring prefix = std::wstring(L"    ") + name + L": ";
                if (line.starts_with(prefix)) into = line.substr(prefix.size());
            };
            field(L"target", plan.shortcuts.back().target);
            field(L"working directory", plan.shortcuts.back().workingDirectory);
            field(L"description", plan.shortcuts.back().description);
        }
    }
    return plan;
}

}  // namespace e2e
