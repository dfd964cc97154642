// Installing a component through the install dialog: what the dialog shows, how it behaves while the worker
// runs, what it refuses, and what lands on disk (trees, uninstaller, shortcuts, uninstall log).
#include "tests/e2e/driver/install.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "tests/e2e/driver/expected.h"
#include "tests/e2e/driver/files.h"

namespace e2e {
namespace {

// Laid out by stage.sh: the sample distribution, and a copy of it without the cms and PLAY folders.
const std::wstring kSetup = L"C:\\QLX Setup\\";
const std::wstring kBrokenSetup = L"C:\\Broken Setup\\";
const std::wstring kEmptyFolder = kWork + L"plain";

// folder + "\" + name, without doubling a backslash the folder already ends in.
std::wstring join(const std::wstring& folder, const std::wstring& name) {
    return folder.ends_with(L"\\") ? folder + name : folder + L"\\" + name;
}

int languageIndex(const std::wstring& name) { return name == L"en" ? 1 : name == L"zh" ? 0 : -1; }

// Starts the setup program, clicks the component's button and waits for the install dialog; its launcher in
// `launcher`. Null when either does not appear.
HWND openInstallDialog(Report& report, Process& process, const std::wstring& setup, const std::wstring& cwd,
                       const ComponentTexts& component, HWND& launcher) {
    // The dialog's defaults and its refusal of another folder come from the entries earlier tests left.
    forgetInstalledComponents();
    launcher = startLauncher(report, process, setup, cwd);
    if (!launcher) return nullptr;
    click(item(launcher, component.button));
    HWND dialog = process.waitForDialog([](HWND w) {
        HWND bar = GetDlgItem(w, 1010);
        return bar && className(bar) == L"msctls_progress32";
    });
    if (!report.require(dialog != nullptr,
                        L"button " + std::to_wstring(component.button) + L" opens the install dialog"))
        return nullptr;
    sendMessage(dialog, WM_NULL);  // its initialisation is over once it answers
    return dialog;
}

void setText(HWND control, const std::wstring& text) {
    sendMessage(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

int barPosition(HWND dialog) { return static_cast<int>(sendMessage(item(dialog, 1010), PBM_GETPOS)); }

// --- files --------------------------------------------------------------------------------------------

// Every file and folder under root, by relative path; a folder's content is "<folder>".
std::map<std::wstring, std::string> treeUnder(const std::wstring& root) {
    std::map<std::wstring, std::string> tree;
    std::vector<std::wstring> pending{L""};
    while (!pending.empty()) {
        const std::wstring relative = pending.back();
        pending.pop_back();
        WIN32_FIND_DATAW found{};
        HANDLE search = FindFirstFileW((join(root, relative) + L"*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) continue;
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                tree[relative + name] = "<folder>";
                pending.push_back(relative + name + L"\\");
            } else {
                tree[relative + name] = readBytes(join(root, relative + name));
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return tree;
}

std::wstring namesOf(const std::map<std::wstring, std::string>& tree) {
    std::wstring names;
    for (const auto& [name, content] : tree) names += (names.empty() ? L"" : L", ") + name;
    return names.empty() ? L"(nothing)" : names;
}

void removeTree(const std::wstring& root) {
    const auto tree = treeUnder(root);
    for (auto entry = tree.rbegin(); entry != tree.rend(); ++entry) {  // contents before their folders
        const std::wstring path = join(root, entry->first);
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (entry->second == "<folder>")
            RemoveDirectoryW(path.c_str());
        else
            DeleteFileW(path.c_str());
    }
    RemoveDirectoryW(root.c_str());
}

// --- what an install should do ------------------------------------------------------------------------

std::vector<std::wstring> decodeRecords(const std::string& bytes) {
    std::vector<std::wstring> paths;
    for (size_t at = 0; at + 256 <= bytes.size(); at += 256) {
        std::wstring path;
        for (size_t i = 0; i < 128; ++i) {
            const wchar_t unit = static_cast<wchar_t>(static_cast<unsigned char>(bytes[at + 2 * i]) |
                                                      static_cast<unsigned char>(bytes[at + 2 * i + 1]) << 8);
            if (unit == 0) break;
            path += unit;
        }
        paths.push_back(path);
    }
    return paths;
}

std::wstring listed(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const std::wstring& line : lines) text += L"\n        " + escaped(line);
    return text.empty() ? L" (none)" : text;
}

// The completion message for the steps that failed, in the order they ran.
std::wstring completionText(const std::vector<std::wstring>& failed, int language) {
    if (failed.empty()) return kInstallDone[language];
    const FailureTexts& t = kFailureTexts[language];
    std::wstring text = t.heading;
    for (size_t i = 0; i < failed.size() && i < 5; ++i) text += L"\r\n" + failed[i];
    if (failed.size() > 5) text += L"\r\n" + (t.more + std::to_wstring(failed.size() - 5) + t.moreEnd);
    return text;
}

const std::wstring kLogPath = L"C:\\qlxunistall.config";
const std::wstring kUninstallerCopy = L"C:\\uninstall.exe";
const std::string kOldUninstaller = "an older uninstaller, to be replaced\r\n";

// Compares what was appended to the uninstall log that held `before` with the records of `paths` it did
// not hold, byte for byte.
void checkAppended(Report& report, const std::string& before, const std::vector<std::wstring>& paths,
                   const std::wstring& what) {
    const std::string log = readBytes(kLogPath);
    const bool kept = log.compare(0, before.size(), before) == 0;
    const std::string appended = kept ? log.substr(before.size()) : "";
    const std::string expected = newRecordsOf(before, paths);
    report.check(kept, what + L": the log kept what it held");
    report.check(
        appended == expected,
        what + L": " + std::to_wstring(expected.size() / 256) + L" records of 256 bytes appended, byte for byte",
        L"appended " + std::to_wstring(appended.size()) + L" bytes:" + listed(decodeRecords(appended)) +
            L"\n      expected:" + listed(decodeRecords(expected)));
}

// --- one run of Install --------------------------------------------------------------------------------

struct Run {
    HWND box = nullptr;
    std::wstring text;
    DWORD elapsedMs = 0;
    int highest = -1;
    std::vector<std::pair<DWORD, int>> samples;  // tick count, bar position
};

// The shortest time between two samples that lie at least `positions` apart: the bar's fastest stretch. A
// timer of period P moves it by at most t / P + 1 in any time t, however late its ticks come.
std::optional<DWORD> fastestStretch(const Run& run, int positions) {
    std::optional<DWORD> fastest;
    for (size_t i = 0; i < run.samples.size(); ++i)
        for (size_t j = i + 1; j < run.samples.size(); ++j)
            if (run.samples[j].second - run.samples[i].second >= positions) {
                const DWORD took = run.samples[j].first - run.samples[i].first;
                if (!fastest || took < *fastest) fastest = took;
                break;
            }
    return fastest;
}

// Waits for the message box an Install leads to, sampling the bar on the way; `dialog` may be gone by then.
HWND waitForBoxSampling(const Process& process, HWND dialog, Run& run, bool& wentBack, DWORD timeoutMs) {
    int last = -1;
    pollUntil(
        [&] {
            if (IsWindow(dialog)) {
                const int position = barPosition(dialog);
                if (position < last) wentBack = true;
                last = position;
                run.highest = std::max(run.highest, position);
                run.samples.push_back({GetTickCount(), position});
            }
            run.box = findMessageBox(process, 0);
            return run.box != nullptr || !process.running();
        },
        timeoutMs);
    return run.box;
}

// Closing requests of every kind while the worker runs; the dialog must take none of them. False when the
// dialog is gone.
bool tryToClose(Report& report, const Process& process, HWND dialog) {
    HWND install = item(dialog, 1001), exitButton = item(dialog, 1003), name = item(dialog, 1009);
    const auto busy = [&] {
        return IsWindow(dialog) && !IsWindowEnabled(install) && !IsWindowEnabled(exitButton) &&
               !findMessageBox(process, 0);
    };
    const std::wstring nameBefore = windowText(name);
    postKey(item(dialog, 1008), VK_ESCAPE);
    postKey(item(dialog, 1008), VK_RETURN);
    // A character behind the keys in the same queue: once it shows, the keys have been handled.
    PostMessageW(name, WM_CHAR, L'x', 1);
    pollUntil([&] { return !IsWindow(dialog) || windowText(name).size() == nameBefore.size() + 1; });
    const bool keysWhileBusy = busy();
    if (keysWhileBusy) {
        sendMessage(dialog, WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED), reinterpret_cast<LPARAM>(exitButton));
        sendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        sendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        sendMessage(dialog, WM_CLOSE);
        sendMessage(dialog, WM_NULL);
    }
    // The driver leaves the completion message up here, and the dialog stays until it is dismissed even where
    // closing is allowed again under it: a dialog gone now took a request while the worker ran.
    if (!IsWindow(dialog))
        return report.check(false,
                            L"while it runs, Escape, Enter, Exit (BN_CLICKED), IDCANCEL, IDOK and WM_CLOSE leave the "
                            L"dialog up",
                            L"the dialog was gone before its completion message was dismissed");
    if (!keysWhileBusy || (!busy() && findMessageBox(process, 0))) {
        report.skip(L"Exit, Escape, Enter, IDOK and WM_CLOSE while the worker runs",
                    L"the install ended before the requests were handled; this machine was too quick for them");
        return true;
    }
    return report.check(
        IsWindowVisible(dialog),
        L"while it runs, Escape, Enter, Exit (BN_CLICKED), IDCANCEL, IDOK and WM_CLOSE leave the dialog up");
}

// UM_INSTALL_DONE (WM_USER + 91) from another program while the worker runs, posted with 0 and with a made-up
// pointer and sent with another: the dialog must act only on its own worker's end. The worker reports only once
// the bar is at 99, so a bar still below that afterwards shows the install had not ended of itself.
bool strayDoneMessages(Report& report, const Process& process, HWND dialog) {
    HWND install = item(dialog, 1001), exitButton = item(dialog, 1003), name = item(dialog, 1009);
    if (barPosition(dialog) >= 80 || findMessageBox(process, 0)) {
        report.skip(L"stray UM_INSTALL_DONE while the worker runs", L"the install was nearly over before they came");
        return IsWindow(dialog) != FALSE;
    }
    constexpr UINT kInstallDone = WM_USER + 91;
    const std::wstring nameBefore = windowText(name);
    PostMessageW(dialog, kInstallDone, 0, 0);
    PostMessageW(dialog, kInstallDone, 7, static_cast<LPARAM>(0x13572468));
    PostMessageW(dialog, kInstallDone, 0, static_cast<LPARAM>(0x00000010));
    // Sent without waiting for the answer: a dialog that took it for the end would hold a waiting sender under
    // its message box until the bar had run out.
    SendNotifyMessageW(dialog, kInstallDone, 1, static_cast<LPARAM>(0x7FFE0000));
    // A character behind them in the same queue: once it shows, they have been handled.
    PostMessageW(name, WM_CHAR, L'y', 1);
    pollUntil([&] { return !process.running() || windowText(name).size() == nameBefore.size() + 1; });
    const int position = barPosition(dialog);
    if (!report.check(process.running(), L"stray UM_INSTALL_DONE messages do not crash the setup program"))
        return false;
    if (position >= 99 && findMessageBox(process, 0)) {
        report.skip(L"stray UM_INSTALL_DONE while the worker runs", L"the install ended before they were handled");
        return true;
    }
    // A short run may end of itself meanwhile, but only with the bar at 98 or 99 (the worker reports once the
    // counter is at 99, one ahead of the bar); a message over a bar below that came from the stray ones.
    // Read before the wait: a run that ends of itself enables them just before its message comes.
    const bool greyed = !IsWindowEnabled(install) && !IsWindowEnabled(exitButton);
    if (HWND box = findMessageBox(process, 500)) {
        const int shown = barPosition(dialog);
        report.check(shown >= 98, L"stray UM_INSTALL_DONE messages change nothing: a message only at the run's end",
                     L"a message " + escaped(messageBoxText(box)) + L" with the bar at " + std::to_wstring(shown) +
                         L" (" + std::to_wstring(position) + L" when they were handled)");
    } else {
        report.check(greyed,
                     L"stray UM_INSTALL_DONE messages change nothing: no message, Install and Exit still greyed",
                     L"bar at " + std::to_wstring(position));
    }
    sendMessage(name, WM_CHAR, VK_BACK, 1);
    return IsWindow(dialog) != FALSE;
}

Run runInstall(Report& report, const Process& process, HWND dialog, const ComponentTexts& component, bool poke) {
    Run run;
    HWND install = item(dialog, 1001), exitButton = item(dialog, 1003);
    // The lowest the bar stood from the click on; after an earlier install it was at rest at 99.
    int lowest = barPosition(dialog);
    const DWORD start = GetTickCount();
    click(install);
    const bool greyed = pollUntil([&] {
        lowest = std::min(lowest, barPosition(dialog));
        return (!IsWindowEnabled(install) && !IsWindowEnabled(exitButton)) || findMessageBox(process, 0) != nullptr;
    });
    report.check(greyed && IsWindow(dialog) && !findMessageBox(process, 0),
                 L"Install and Exit greyed while the worker runs");
    if (poke && !tryToClose(report, process, dialog)) return run;
    if (poke && !strayDoneMessages(report, process, dialog)) return run;
    // The bar shows the new count from the next tick on; the close requests may have taken the whole of a short
    // run, so any moment since the click counts.
    pollUntil([&] { return (lowest = std::min(lowest, barPosition(dialog))) < 99 || findMessageBox(process, 0); });
    report.check(lowest < 99, L"the bar starts again from the beginning", L"lowest " + std::to_wstring(lowest));
    bool wentBack = false;
    if (!report.require(waitForBoxSampling(process, dialog, run, wentBack, 120000) != nullptr,
                        L"a message box ends the install"))
        return run;
    run.elapsedMs = GetTickCount() - start;
    run.text = messageBoxText(run.box);
    report.check(!wentBack, L"the bar never goes back during the run");
    // Lower bound only: the timer may run slower on a loaded machine, never faster.
    const DWORD least = static_cast<DWORD>(0.75 * 99 * component.periodMs);
    report.check(
        run.elapsedMs >= least,
        L"the install took at least 0.75 x 99 timer periods of " + std::to_wstring(component.periodMs) + L" ms",
        L"it took " + std::to_wstring(run.elapsedMs) + L" ms");
    // Upper bound for the components with a quicker timer than the DVR system's: some stretch of the bar moved
    // faster than that timer could ever move it, with room for late ticks on a loaded machine (a timer of
    // the DVR system's period needs at least 19 periods for 20 positions). The close requests of a poked run
    // take part of its time, so only an undisturbed run is measured.
    const int slowest = kComponents[0].periodMs;
    if (!poke && component.periodMs < slowest) {
        const int stretch = 20;
        const DWORD bound = static_cast<DWORD>(0.75 * (stretch - 1) * slowest);
        const std::optional<DWORD> fastest = fastestStretch(run, stretch);
        report.check(fastest && *fastest < bound,
                     L"the bar moved " + std::to_wstring(stretch) + L" positions in under " + std::to_wstring(bound) +
                         L" ms (a " + std::to_wstring(component.periodMs) + L" ms timer, not one of " +
                         std::to_wstring(slowest) + L" ms)",
                     fastest ? L"its fastest " + std::to_wstring(stretch) + L" positions took " +
                                   std::to_wstring(*fastest) + L" ms"
                             : L"no two samples " + std::to_wstring(stretch) + L" positions apart in " +
                                   std::to_wstring(run.samples.size()) + L" samples");
        say(L"      fastest " + std::to_wstring(stretch) + L" positions: " +
            (fastest ? std::to_wstring(*fastest) + L" ms" : L"none") + L"; the whole install " +
            std::to_wstring(run.elapsedMs) + L" ms");
    }
    // The timer still ticks under the box: the bar comes to rest at 99.
    const bool at99 = pollUntil([&] {
        run.highest = std::max(run.highest, barPosition(dialog));
        return barPosition(dialog) == 99;
    });
    pollUntil([&] { return (run.highest = std::max(run.highest, barPosition(dialog))) > 99; }, 300);
    report.check(at99 && run.highest == 99, L"the bar reaches 99 and never 100",
                 L"highest position " + std::to_wstring(run.highest));
    return run;
}

void checkBox(Report& report, const Process& process, HWND box) {
    report.equal(windowText(box), L"QLX_DVR_SETUP", L"message box titled with the application name");
    int buttons = 0;
    HWND icon = nullptr;
    for (HWND child : childWindows(box)) {
        if (className(child) == L"Button" && IsWindowVisible(child)) ++buttons;
        if (className(child) == L"Static" && (style(child) & SS_TYPEMASK) == SS_ICON) icon = child;
    }
    report.check(item(box, IDOK) && buttons == 1, L"message box has the OK button alone",
                 std::to_wstring(buttons) + L" buttons");
    DWORD exclamation = 0;
    std::wstring error = icon ? L"" : L"no icon control";
    report.check(icon && callProbe(process, "qlxIsExclamationIcon", icon, exclamation, error) && exclamation == 1,
                 L"message box shows the exclamation icon",
                 error.empty() ? (exclamation == 2 ? L"no icon" : L"another icon") : error);
}

void dismiss(Report& report, HWND box) {
    if (HWND ok = item(box, IDOK)) click(ok);
    report.check(pollUntil([&] { return !IsWindow(box); }), L"OK closes the message box");
}

// The style a control has in an extended dialog template of `exe`, as written there; nothing when not found.
std::optional<DWORD> templateStyle(const std::wstring& exe, int dialogId, int controlId) {
    std::optional<DWORD> found;
    HMODULE image = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HRSRC resource = image ? FindResourceW(image, MAKEINTRESOURCEW(dialogId), MAKEINTRESOURCEW(5)) : nullptr;
    HGLOBAL loaded = resource ? LoadResource(image, resource) : nullptr;
    const auto* words = loaded ? static_cast<const WORD*>(LockResource(loaded)) : nullptr;
    const DWORD size = resource ? SizeofResource(image, resource) : 0;
    if (words && size > 26 && words[0] == 1 && words[1] == 0xFFFF) {
        const auto* end = reinterpret_cast<const BYTE*>(words) + size;
        const auto dwordAt = [](const WORD* at) { return DWORD(at[0]) | DWORD(at[1]) << 16; };
        // A name or ordinal field: 0 (none), 0xFFFF + ordinal, or a zero-ended string.
        const auto skipField = [](const WORD* at) {
            if (*at == 0) return at + 1;
            if (*at == 0xFFFF) return at + 2;
            while (*at) ++at;
            return at + 1;
        };
        const DWORD dialogStyle = dwordAt(words + 6);
        const int count = words[8];
        const WORD* at = skipField(skipField(skipField(words + 13)));  // menu, class, title
        if (dialogStyle & DS_SETFONT) at = skipField(at + 3);          // points, weight, italic and charset, face
        for (int i = 0; i < count && reinterpret_cast<const BYTE*>(at) + 24 <= end; ++i) {
            at = reinterpret_cast<const WORD*>((reinterpret_cast<uintptr_t>(at) + 3) & ~uintptr_t(3));
            const DWORD controlStyle = dwordAt(at + 4);
            if (static_cast<int>(dwordAt(at + 10)) == controlId) {
                found = controlStyle;
                break;
            }
            at = skipField(skipField(at + 12));  // class, text
            at = reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(at + 1) + *at);
        }
    }
    if (image) FreeLibrary(image);
    return found;
}

// --- the install dialog as it opens ---------------------------------------------------------------------

struct InstallControl {
    int id;
    const wchar_t* windowClass;
    LONG kindMask, kind;  // style & kindMask must equal kind
    LONG required;        // style bits it must have
    bool border;
    int x, y, width, height;  // dialog units
};

const InstallControl kInstallControls[] = {
    {1011, L"Static", SS_TYPEMASK, SS_LEFT, WS_GROUP, false, 89, 7, 199, 29},
    {1012, L"Static", SS_TYPEMASK, SS_LEFT, WS_GROUP, false, 19, 46, 154, 11},
    {1008, L"Edit", ES_MULTILINE | ES_READONLY | ES_PASSWORD, 0, WS_TABSTOP | ES_AUTOHSCROLL, true, 36, 64, 212, 14},
    {1000, L"Button", BS_TYPEMASK, BS_PUSHBUTTON, WS_TABSTOP, false, 253, 62, 82, 18},
    {1013, L"Static", SS_TYPEMASK, SS_LEFT, WS_GROUP, false, 21, 94, 92, 8},
    {1009, L"Edit", ES_MULTILINE | ES_READONLY | ES_PASSWORD, 0, WS_TABSTOP | ES_AUTOHSCROLL, true, 36, 113, 211, 14},
    {1014, L"Static", SS_TYPEMASK, SS_LEFT, WS_GROUP, false, 28, 157, 36, 8},
    {1010, L"msctls_progress32", PBS_VERTICAL, 0, 0, true, 36, 173, 267, 14},
    {1001, L"Button", BS_TYPEMASK, BS_PUSHBUTTON, WS_TABSTOP, false, 54, 204, 50, 14},
    {1003, L"Button", BS_TYPEMASK, BS_PUSHBUTTON, WS_TABSTOP, false, 219, 205, 50, 14},
};

void checkTemplate(Report& report, HWND dialog, HWND launcher, const std::wstring& exe) {
    const LONG s = style(dialog);
    report.check((s & WS_POPUP) && (s & DS_MODALFRAME), L"install dialog: WS_POPUP, DS_MODALFRAME",
                 L"style " + hex(static_cast<unsigned>(s)));
    report.check((s & WS_CAPTION) != WS_CAPTION && !(s & WS_SYSMENU) && windowText(dialog).empty(),
                 L"install dialog: no caption, no window menu, no caption text");
    report.check(GetWindow(dialog, GW_OWNER) == launcher, L"install dialog owned by the main menu");
    report.check(!IsWindowEnabled(launcher), L"main menu disabled while the install dialog is up (modal)");
    report.check(!(exStyle(launcher) & WS_EX_TOPMOST), L"main menu out of the topmost band meanwhile");

    // 356 x 244 dialog units of "MS Shell Dlg" 8 points.
    RECT client{};
    GetClientRect(dialog, &client);
    const DialogUnits units = dialogBaseUnits(L"MS Shell Dlg", 8);
    const int width = MulDiv(356, units.x, 4), height = MulDiv(244, units.y, 8);
    report.check(std::abs(client.right - width) <= 1 && std::abs(client.bottom - height) <= 1,
                 L"client area 356 x 244 dialog units (" + std::to_wstring(width) + L" x " + std::to_wstring(height) +
                     L" pixels)",
                 L"got " + std::to_wstring(client.right) + L" x " + std::to_wstring(client.bottom));
    const double ux = client.right / 356.0, uy = client.bottom / 244.0;

    std::vector<int> order;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        order.push_back(GetDlgCtrlID(child));
    std::vector<int> expectedOrder;
    for (const InstallControl& control : kInstallControls) expectedOrder.push_back(control.id);
    report.check(order == expectedOrder, L"ten controls in the template's order (tab order)");

    for (const InstallControl& shape : kInstallControls) {
        const std::wstring name = L"control " + std::to_wstring(shape.id);
        HWND control = item(dialog, shape.id);
        if (!report.check(control != nullptr, name + L" exists")) continue;
        const LONG cs = style(control);
        report.equal(className(control), shape.windowClass, name + L" class");
        report.check(
            (cs & shape.kindMask) == shape.kind && (cs & shape.required) == shape.required && IsWindowVisible(control),
            name + L" kind and styles, visible", L"style " + hex(static_cast<unsigned>(cs)));
        const LONG edges = WS_EX_CLIENTEDGE | WS_EX_STATICEDGE;
        if (shape.id == 1010) {
            // wine's themed progress bar drops every border style at creation (the progress-border scenario
            // shows it), so the border is read where the program keeps it.
            const std::optional<DWORD> written = templateStyle(exe, 130, shape.id);
            report.check(written && (*written & WS_BORDER), name + L" has WS_BORDER in template 130 of the exe");
        } else if (shape.border) {
            report.check((cs & WS_BORDER) || (exStyle(control) & edges), name + L" has a border",
                         L"style " + hex(static_cast<unsigned>(cs)) + L", extended style " +
                             hex(static_cast<unsigned>(exStyle(control))));
        }
        RECT r{};
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        const auto closeTo = [](long px, double units_) { return std::abs(px - units_) <= 2.5; };
        report.check(closeTo(r.left, shape.x * ux) && closeTo(r.top, shape.y * uy) &&
                         closeTo(r.right - r.left, shape.width * ux) && closeTo(r.bottom - r.top, shape.height * uy),
                     name + L" at its template place",
                     L"pixels " + std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L" " +
                         std::to_wstring(r.right - r.left) + L"x" + std::to_wstring(r.bottom - r.top));
    }
}

// The component's entry in the list of installed programs (32-bit view) after an install into dir, as an engine
// reads it: every value there, the ones this check can know exactly compared.
void checkEntry(Report& report, const ComponentTexts& component, const std::wstring& dir, int language) {
    RegistryReads values;
    const std::wstring key = L"QLX_DVR_SETUP." + std::wstring(component.name);
    if (!report.check(readUninstallKey(key, kView32, values), L"the entry " + key + L" is in the list")) return;
    const auto find = [&](const wchar_t* name) -> const RegistryRead* {
        for (const auto& [n, v] : values)
            if (n == name) return &v;
        return nullptr;
    };
    const auto text = [&](const wchar_t* name) {
        const RegistryRead* v = find(name);
        return !v ? L"(none)" : v->type == REG_SZ ? v->text : L"(not a string)";
    };
    const auto number = [&](const wchar_t* name) -> long long {
        const RegistryRead* v = find(name);
        return !v ? -1 : v->type == REG_DWORD ? v->number : -2;
    };
    std::wstring displayName = component.shortcutName[language];
    while (!displayName.empty() && displayName.back() == L' ') displayName.pop_back();
    const std::wstring name = component.name, main = name == L"dvr"   ? L"server\\qlxserver.exe"
                                                     : name == L"cms" ? L"cms\\cms_qlx.exe"
                                                                      : L"PLAY\\qlx_play_36.exe";
    const std::wstring uninstall = L"\"" + dir + L"\\QLX_DVR_SETUP.exe\" /UNINSTALL /COMPONENT=" + name;
    report.equal(text(L"DisplayName"), displayName, L"entry: DisplayName in the UI language");
    report.equal(text(L"InstallLocation"), dir, L"entry: InstallLocation");
    report.equal(text(L"DisplayIcon"), dir + L"\\" + main, L"entry: DisplayIcon, the main program");
    report.equal(text(L"UninstallString"), uninstall, L"entry: UninstallString");
    report.equal(text(L"QuietUninstallString"), uninstall + L" /S", L"entry: QuietUninstallString");
    report.check(!text(L"DisplayVersion").empty() && text(L"DisplayVersion") != L"(none)" &&
                     !text(L"Publisher").empty() && text(L"Publisher") != L"(none)",
                 L"entry: DisplayVersion and Publisher", text(L"DisplayVersion") + L" / " + text(L"Publisher"));
    report.check(text(L"InstallDate").size() == 8, L"entry: InstallDate, yyyymmdd", text(L"InstallDate"));
    report.check(number(L"EstimatedSize") > 0, L"entry: EstimatedSize");
    report.equal(number(L"NoModify"), 1, L"entry: NoModify");
    report.equal(number(L"NoRepair"), 1, L"entry: NoRepair");
}

void checkDefaults(Report& report, HWND dialog, const ComponentTexts& component, int language) {
    for (const ControlText& text : kInstallTexts)
        report.equal(windowText(item(dialog, text.id)), language == 1 ? text.english : text.chinese,
                     L"text of " + std::to_wstring(text.id));
    report.equal(windowText(item(dialog, 1011)), component.description[language], L"description (1011)");
    report.equal(windowText(item(dialog, 1008)), systemDriveLetter() + L":\\qlxdvr",
                 L"default install directory (1008)");
    report.equal(windowText(item(dialog, 1009)), component.shortcutName[language], L"default shortcut name (1009)");
    HWND bar = item(dialog, 1010);
    report.check(sendMessage(bar, PBM_GETRANGE, TRUE) == 1 && sendMessage(bar, PBM_GETRANGE, FALSE) == 100,
                 L"progress range 1 to 100");
    for (int id : {1001, 1003, 1000})
        report.check(IsWindowEnabled(item(dialog, id)) != FALSE, L"button " + std::to_wstring(id) + L" enabled");
    const int before = barPosition(dialog);
    report.check(!pollUntil([&] { return barPosition(dialog) != before; }, 400),
                 L"the bar stands still before the first Install");
}

// Holds a file open as a program would that denies others writing and deleting it.
struct HeldFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    explicit HeldFile(const std::wstring& path) {
        handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    ~HeldFile() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};

// Clears what an install of `plan` writes, so that what is there afterwards was written by it.
void clearFor(const ExpectedInstall& plan, const std::wstring& dir) {
    removeTree(dir);
    for (const ExpectedShortcut& shortcut : plan.shortcuts) DeleteFileW(shortcut.linkPath.c_str());
}

// What an install could touch; a refused one must leave all of it as it was.
std::wstring diskState(const Places& places);

}  // namespace

// --- install <en|zh> <dvr|cms|player> [faults] --------------------------------------------------------------

int scenarioInstall(const Args& args) {
    Report report;
    const int language = args.size() >= 2 ? languageIndex(args[0]) : -1;
    const ComponentTexts* component = args.size() >= 2 ? componentOf(args[1]) : nullptr;
    bool brokenSetup = false, elsewhere = false, holdUninstaller = false, holdLog = false, mixedScripts = false,
         known = true;
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == L"broken-setup")
            brokenSetup = true;
        else if (args[i] == L"elsewhere")
            elsewhere = true;
        else if (args[i] == L"hold-uninstaller")
            holdUninstaller = true;
        else if (args[i] == L"hold-log")
            holdLog = true;
        else if (args[i] == L"mixed-scripts")
            mixedScripts = true;
        else
            known = false;
    }
    if (language < 0 || !component || !known)
        return say(L"usage: install <en|zh> <dvr|cms|player> [broken-setup] [elsewhere] [hold-uninstaller] "
                   L"[hold-log] [mixed-scripts]"),
               2;
    const bool faults = args.size() > 2 && !mixedScripts;
    CoInitialize(nullptr);
    const std::wstring setup = brokenSetup ? kBrokenSetup : kSetup;
    const std::wstring cwd = elsewhere ? kEmptyFolder : setup;
    std::wstring tag = component->name;
    for (size_t i = 2; i < args.size(); ++i) tag += L" " + args[i];
    // A blank in the directory, and Chinese in it for the Chinese UI: the records hold it as UTF-16. mixed-scripts:
    // Simplified Chinese, Japanese and Korean at once, which no single ANSI code page spells.
    const std::wstring dir = kWork + (mixedScripts ? std::wstring(L"监控 監視システム 감시 ") + component->name
                                      : language == 1 ? L"install " + tag
                                                      : L"安装 " + tag);
    const std::wstring name = component->shortcutName[language];
    const Places places = placesFor(dir, name, language == 1);
    const ExpectedInstall plan = expectedInstall(*component, places);
    say(L"      install directory " + escaped(dir) + L", Start-menu folder " + escaped(places.menu) + L", desktop " +
        escaped(places.desktop));

    // A component folder missing where the program was started: refused at Install, naming the first one.
    std::wstring missingFolder;
    for (const std::wstring& folder : plan.folders)
        if (missingFolder.empty() && !fileExists(join(cwd, folder))) missingFolder = L".\\" + folder;
    if (!missingFolder.empty()) {
        clearFor(plan, dir);
        report.require(writeBytes(kUninstallerCopy, kOldUninstaller), L"an older uninstaller at " + kUninstallerCopy);
        const std::wstring before = diskState(places);
        Process process;
        HWND launcher = nullptr;
        HWND dialog = openInstallDialog(report, process, setup, cwd, *component, launcher);
        if (!dialog) return report.exitCode();
        setText(item(dialog, 1008), dir);
        click(item(dialog, 1001));
        if (HWND box = findMessageBox(process); report.check(box != nullptr, L"a message box at Install")) {
            const RefusalTexts& r = kRefusalTexts[language];
            report.equal(messageBoxText(box), r.missingFolderStart + missingFolder + r.missingFolderEnd,
                         L"refused, naming " + missingFolder + L" and where to start the program from");
            dismiss(report, box);
        }
        report.check(IsWindow(dialog) && IsWindowEnabled(item(dialog, 1001)) && IsWindowEnabled(item(dialog, 1003)),
                     L"the dialog is ready again");
        report.equal(diskState(places), before, L"nothing changed on disk");
        report.check(!fileExists(dir) && readBytes(kUninstallerCopy) == kOldUninstaller,
                     L"no install directory made, the older uninstaller still there");
        click(item(dialog, 1003));
        report.check(pollUntil([&] { return !IsWindow(dialog); }), L"Exit closes the install dialog");
        CoUninitialize();
        return report.exitCode();
    }

    // What the message must name, in the order the steps run.
    const FailureTexts& t = kFailureTexts[language];
    std::vector<std::wstring> failed;
    // A held uninstaller is replaced at the next start: complete but for the restart, nothing failed.
    const std::wstring restartText =
        std::wstring(language == 1 ? L"The installation is complete once the computer restarts: files in use are "
                                     L"replaced then by these steps:"
                                   : L"重新启动计算机后安装完毕: 以下步骤中正在使用的文件届时替换:") +
        L"\r\n" + t.copyUninstaller + kUninstallerCopy;
    clearFor(plan, dir);
    report.require(writeBytes(kUninstallerCopy, kOldUninstaller), L"an older uninstaller at " + kUninstallerCopy);
    const std::uint64_t logBefore = fileSize(kLogPath);
    const std::string logBytes = readBytes(kLogPath);
    // A record the log holds already is not appended again, so a held log fails only the others.
    if (holdLog)
        for (const std::wstring& record : plan.records)
            if (!newRecordsOf(logBytes, {record}).empty()) failed.push_back(t.record + record + t.recordEnd);
    std::optional<HeldFile> heldUninstaller, heldLog;
    if (holdUninstaller) heldUninstaller.emplace(kUninstallerCopy);
    if (holdLog) heldLog.emplace(kLogPath);
    if (heldUninstaller) report.require(heldUninstaller->handle != INVALID_HANDLE_VALUE, L"hold " + kUninstallerCopy);
    if (heldLog) report.require(heldLog->handle != INVALID_HANDLE_VALUE, L"hold " + kLogPath);

    Process process;
    HWND launcher = nullptr;
    HWND dialog = openInstallDialog(report, process, setup, cwd, *component, launcher);
    if (!dialog) return report.exitCode();
    if (!faults) {
        checkTemplate(report, dialog, launcher, setup + L"QLX_DVR_SETUP.exe");
        checkDefaults(report, dialog, *component, language);
    }

    setText(item(dialog, 1008), dir);
    const Run run = runInstall(report, process, dialog, *component, !faults);
    if (!run.box) return report.exitCode();
    report.equal(run.text, holdUninstaller && failed.empty() ? restartText : completionText(failed, language),
                 holdUninstaller  ? L"message naming the step a restart completes"
                 : failed.empty() ? L"completion message"
                                  : L"message naming the failed steps");
    checkBox(report, process, run.box);
    report.check(IsWindowEnabled(item(dialog, 1001)) && IsWindowEnabled(item(dialog, 1003)),
                 L"Install and Exit enabled again under the message");
    dismiss(report, run.box);
    heldUninstaller.reset();
    heldLog.reset();

    // On disk.
    report.check(fileExists(dir) && (GetFileAttributesW(dir.c_str()) & FILE_ATTRIBUTE_DIRECTORY),
                 L"the install directory exists");
    std::map<std::wstring, std::string> top;
    for (const auto& [path, content] : treeUnder(dir))
        if (path.find(L'\\') == std::wstring::npos) top[path] = content;
    std::map<std::wstring, std::string> expectedTop;
    for (const std::wstring& folder : plan.folders)
        if (fileExists(join(cwd, folder))) {
            expectedTop[folder] = "<folder>";
            const auto source = treeUnder(join(cwd, folder)), copy = treeUnder(dir + L"\\" + folder);
            report.check(source == copy, L"the copy of .\\" + folder + L" equals the distribution's, file for file",
                         L"copied: " + namesOf(copy) + L"\n      source: " + namesOf(source));
        }
    // Beside the copies, the manifest of what this install brought.
    const std::wstring manifest = L"qlx-" + std::wstring(component->name) + L".manifest";
    expectedTop[manifest] = top.count(manifest) ? top[manifest] : "";
    report.check(top.count(manifest) && top[manifest].starts_with("qlx-install-manifest/1\ncomponent\t"),
                 L"the install manifest " + manifest + L" is in the install directory");
    // And the setup program's copy, which the entry's uninstall commands start.
    expectedTop[L"QLX_DVR_SETUP.exe"] = top.count(L"QLX_DVR_SETUP.exe") ? top[L"QLX_DVR_SETUP.exe"] : "";
    report.check(top.count(L"QLX_DVR_SETUP.exe") && top[L"QLX_DVR_SETUP.exe"].starts_with("MZ"),
                 L"the setup program's copy is in the install directory");
    report.equal(namesOf(top), namesOf(expectedTop), L"what the install directory holds");
    checkEntry(report, *component, dir, language);
    const std::string uninstaller = readBytes(kUninstallerCopy);
    if (holdUninstaller)
        report.check(uninstaller == kOldUninstaller, L"the held older uninstaller stayed byte for byte");
    else
        report.check(uninstaller == readBytes(setup + L"server\\uninstall.exe") && !uninstaller.empty(),
                     kUninstallerCopy + L" is the distribution's server\\uninstall.exe");
    // The name field got an "x" while the worker ran; the shortcuts carry the name as it was at Install.
    checkShortcuts(report, plan, mixedScripts);
    if (holdLog)
        report.equal(static_cast<long long>(fileSize(kLogPath)), static_cast<long long>(logBefore),
                     L"the held log did not change");
    else
        checkAppended(report, logBytes, plan.records, L"first install");

    if (!faults) {
        // Again in the same dialog: everything once more, but no record the log holds already.
        for (const ExpectedShortcut& shortcut : plan.shortcuts) DeleteFileW(shortcut.linkPath.c_str());
        writeBytes(kUninstallerCopy, kOldUninstaller);
        const std::string secondBefore = readBytes(kLogPath);
        setText(item(dialog, 1008), dir);
        setText(item(dialog, 1009), name);
        const Run again = runInstall(report, process, dialog, *component, false);
        if (!again.box) return report.exitCode();
        report.equal(again.text, kInstallDone[language], L"second install: completion message");
        dismiss(report, again.box);
        checkAppended(report, secondBefore, plan.records, L"second install");
        report.check(std::all_of(plan.shortcuts.begin(), plan.shortcuts.end(),
                                 [](const ExpectedShortcut& s) { return readLink(s.linkPath).loaded; }),
                     L"second install: every shortcut written again");
        report.check(readBytes(kUninstallerCopy) == readBytes(setup + L"server\\uninstall.exe"),
                     L"second install: the uninstaller copied again");
    }

    click(item(dialog, 1003));
    report.check(pollUntil([&] { return !IsWindow(dialog); }), L"Exit closes the install dialog");
    report.check(pollUntil([&] { return (exStyle(launcher) & WS_EX_TOPMOST) != 0; }),
                 L"the main menu is topmost again (WS_EX_TOPMOST)");
    report.check(IsWindowEnabled(launcher) && process.running(), L"the main menu is enabled again");
    CoUninitialize();
    return report.exitCode();
}

// --- refuse <en|zh>: what Install refuses, with nothing on disk changed ------------------------------------

namespace {

std::wstring diskState(const Places& places) {
    std::wstring state = L"log " + std::to_wstring(fileSize(kLogPath)) + L" bytes; uninstaller " +
                         std::to_wstring(fileSize(kUninstallerCopy)) + L" bytes";
    state += L"\n      Start menu: " + namesOf(treeUnder(places.menu));
    std::map<std::wstring, std::string> links;
    for (const auto& [path, content] : treeUnder(places.desktop))
        if (path.ends_with(L".lnk")) links[path] = content;
    state += L"\n      desktop: " + namesOf(links);
    // Where a relative or rooted directory would lead from the setup folder.
    for (const std::wstring& folder : {kWork, kSetup}) {
        std::map<std::wstring, std::string> names;
        for (const auto& [path, content] : treeUnder(folder))
            if (path.find(L'\\') == std::wstring::npos) names[path] = "";
        state += L"\n      " + folder + L": " + namesOf(names);
    }
    return state;
}

}  // namespace

// --- progress-border: the progress bar's border on screen ------------------------------------------------------

int scenarioProgressBorder(const Args&) {
    Report report;
    Process process;
    HWND launcher = nullptr;
    HWND dialog = openInstallDialog(report, process, kSetup, kSetup, *componentOf(L"dvr"), launcher);
    if (!dialog) return report.exitCode();
    HWND bar = item(dialog, 1010);
    const bool border = (style(bar) & WS_BORDER) || (exStyle(bar) & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
    const std::optional<DWORD> written = templateStyle(kSetup + L"QLX_DVR_SETUP.exe", 130, 1010);
    report.check(written && (*written & WS_BORDER), L"the template gives the progress bar WS_BORDER");
    // With the template's border present, a bar on screen without one is the platform's doing.
    if (!border)
        report.skip(L"the progress bar is drawn with its border",
                    L"this platform's themed progress bar drops WS_BORDER when it is created");
    click(item(dialog, 1003));
    pollUntil([&] { return !IsWindow(dialog); });
    return report.exitCode();
}

// --- default-drive <en|zh> <letter>: wine's system is always on C; the program is told otherwise -----------

int scenarioDefaultDrive(const Args& args) {
    Report report;
    const int language = args.size() == 2 ? languageIndex(args[0]) : -1;
    if (language < 0 || args[1].size() != 1) return say(L"usage: default-drive <en|zh> <letter>"), 2;
    const std::wstring letter = args[1];
    forgetInstalledComponents();  // an entry would give the dialog its directory
    Process process;
    HWND launcher = startLauncher(report, process, kSetup, kSetup);
    if (!launcher) return report.exitCode();
    DWORD redirected = 0;
    std::wstring error;
    const bool told = callProbe(process, "qlxPretendSystemDrive",
                                reinterpret_cast<void*>(static_cast<uintptr_t>(letter[0])), redirected, error);
    if (!report.require(told && redirected > 0,
                        L"the program's GetSystemDirectoryW answers " + letter + L":\\windows\\system32",
                        error.empty() ? L"no import of it redirected" : error))
        return report.exitCode();
    for (const ComponentTexts& component : kComponents) {
        click(item(launcher, component.button));
        HWND dialog = process.waitForDialog([](HWND w) {
            HWND bar = GetDlgItem(w, 1010);
            return bar && className(bar) == L"msctls_progress32";
        });
        if (!report.require(dialog != nullptr, std::wstring(component.name) + L": the install dialog opens")) break;
        sendMessage(dialog, WM_NULL);
        report.equal(windowText(item(dialog, 1008)), letter + L":\\qlxdvr",
                     std::wstring(component.name) + L": the default install directory is on the system drive");
        click(item(dialog, 1003));
        report.check(pollUntil([&] { return !IsWindow(dialog); }), L"Exit closes the install dialog");
    }
    return report.exitCode();
}

int scenarioRefuse(const Args& args) {
    Report report;
    const int language = args.size() == 1 ? languageIndex(args[0]) : -1;
    if (language < 0) return say(L"usage: refuse <en|zh>"), 2;
    CoInitialize(nullptr);
    const RefusalTexts& t = kRefusalTexts[language];
    const ComponentTexts& dvr = kComponents[0];
    const std::wstring goodDir = kWork + L"refused " + args[0], goodName = dvr.shortcutName[language];
    const std::wstring longDir = kWork + std::wstring(120, L'd');
    struct Case {
        std::wstring what, dir, name, message;
        bool prefixOnly;
    };
    std::vector<Case> cases = {
        {L"an empty directory", L"", goodName, t.noDirectory, false},
        {L"a relative directory", L"qlx-e2e\\refused", goodName, t.relativeDirectory, false},
        {L"a directory relative to drive C's current folder", L"C:qlx-e2e", goodName, t.relativeDirectory, false},
        {L"a directory without its drive", L"\\qlx-e2e\\rooted", goodName, t.relativeDirectory, false},
        {L"a directory with a slash", L"C:\\qlx-e2e\\fs/deep", goodName, t.badDirectoryCharacter, false},
        {L"a directory climbing out with ..", L"C:\\qlx-e2e\\..\\Windows", goodName, t.dotFolderStart, true},
        {L"an empty shortcut name", goodDir, L"", t.noName, false},
        {L"a name with a tab", goodDir, L"qlx\tdvr", t.badName, false},
        {L"a directory too long for the uninstall log", longDir, goodName, t.tooLongStart, true},
        {L"a name too long for the uninstall log", goodDir, std::wstring(110, L'n'), t.tooLongStart, true},
        {L"a directory with a lone surrogate", kWork + L"lone\xD800", goodName, t.loneSurrogateDirectory, false},
        {L"a name with a lone surrogate", goodDir, L"cam\xDC00", t.loneSurrogateName, false},
    };
    for (wchar_t c : std::wstring(L"\\/:*?\"<>|"))
        cases.push_back({L"a name with " + escaped(std::wstring(1, c)), goodDir, L"qlx" + std::wstring(1, c) + L"dvr",
                         t.badName, false});

    report.require(writeBytes(kUninstallerCopy, kOldUninstaller), L"an older uninstaller at " + kUninstallerCopy);
    const Places places = placesFor(goodDir, goodName, language == 1);
    removeTree(goodDir);
    const std::wstring before = diskState(places);
    Process process;
    HWND launcher = nullptr;
    HWND dialog = openInstallDialog(report, process, kSetup, kSetup, dvr, launcher);
    if (!dialog) return report.exitCode();
    for (const Case& refused : cases) {
        setText(item(dialog, 1008), refused.dir);
        setText(item(dialog, 1009), refused.name);
        click(item(dialog, 1001));
        HWND box = findMessageBox(process);
        if (!report.check(box != nullptr, refused.what + L": a message box")) break;
        const std::wstring text = messageBoxText(box);
        if (refused.prefixOnly)
            report.check(text.starts_with(refused.message),
                         refused.what + L": refused, " + escaped(refused.message) + L"...", L"got " + escaped(text));
        else
            report.equal(text, refused.message, refused.what + L": refused");
        dismiss(report, box);
        report.check(IsWindow(dialog) && IsWindowEnabled(item(dialog, 1001)) && IsWindowEnabled(item(dialog, 1003)) &&
                         windowText(item(dialog, 1008)) == refused.dir &&
                         windowText(item(dialog, 1009)) == refused.name,
                     refused.what + L": the dialog is ready again, the fields as typed");
        report.equal(diskState(places), before, refused.what + L": nothing changed on disk");
    }
    {
        // Another install holds the machine's install lock (tests/standins): Install says so, changes nothing.
        const wchar_t* const anotherInstall[2] = {
            L"另一个安装程序正在运行，未做任何更改。请等它结束后再试。",
            L"Another install is running on this computer; nothing was changed. Try again when it has ended."};
        const std::wstring ready = kWork + L"traces\\lock-holder.ready",
                           release = kWork + L"traces\\lock-holder.release";
        CreateDirectoryW((kWork + L"traces").c_str(), nullptr);
        DeleteFileW(ready.c_str());
        DeleteFileW(release.c_str());
        Process holder;
        const bool held = holder.start(moduleFolder() + L"..\\standins\\qlx_lock_holder.exe", kWork,
                                       L" hold \"" + ready + L"\" \"" + release + L"\"") &&
                          pollUntil([&] { return fileExists(ready) || !holder.running(); }) && fileExists(ready);
        if (report.require(held, L"another install holds the install lock")) {
            setText(item(dialog, 1008), goodDir);
            setText(item(dialog, 1009), goodName);
            click(item(dialog, 1001));
            HWND box = findMessageBox(process);
            if (report.check(box != nullptr, L"another install running: a message box")) {
                report.equal(messageBoxText(box), anotherInstall[language], L"another install running: refused");
                dismiss(report, box);
            }
            report.check(IsWindow(dialog) && IsWindowEnabled(item(dialog, 1001)) && IsWindowEnabled(item(dialog, 1003)),
                         L"another install running: the dialog is ready again");
            report.equal(diskState(places), before, L"another install running: nothing changed on disk");
        }
        writeBytes(release, "");
        holder.waitForEnd();
    }
    report.check(readBytes(kUninstallerCopy) == kOldUninstaller, L"the older uninstaller is still there");
    click(item(dialog, 1003));
    report.check(pollUntil([&] { return !IsWindow(dialog); }), L"Exit closes the install dialog");
    CoUninitialize();
    return report.exitCode();
}

// --- install-shot <en|zh>: the dialog and its completion message for screenshot.sh -------------------------

// wine's X11 side never shows a window that lies wholly inside its owner's rectangle: it stays black on the
// display whatever it paints (a window filled by its class brush alone does the same; one pixel beyond the owner
// and it is shown). The message box lies inside the install dialog, and at 192 DPI the dialog inside the main
// menu. For the pictures the owned window moves right until it sticks out of its owner (moving the owner
// instead left the message box black).
void showBesideOwner(HWND owned, HWND owner) {
    RECT inner{}, outer{};
    GetWindowRect(owned, &inner);
    GetWindowRect(owner, &outer);
    if (inner.left < outer.left || inner.top < outer.top || inner.right > outer.right || inner.bottom > outer.bottom)
        return;
    SetWindowPos(owned, nullptr, outer.right - (inner.right - inner.left) + 8, inner.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    sendMessage(owned, WM_NULL);
}

int scenarioInstallShot(const Args& args) {
    Report report;
    const int language = args.size() == 1 || args.size() == 2 ? languageIndex(args[0]) : -1;
    if (language < 0) return say(L"usage: install-shot <en|zh> [picture tag]"), 2;
    const std::wstring pictures = args.size() == 2 ? args[1] + L"-" + args[0] : args[0];
    const ComponentTexts& dvr = kComponents[0];
    Process process;
    HWND launcher = nullptr;
    HWND dialog = openInstallDialog(report, process, kSetup, kSetup, dvr, launcher);
    if (!dialog) return report.exitCode();
    SetForegroundWindow(dialog);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    sendMessage(dialog, WM_NULL);
    const std::wstring exe = kSetup + L"QLX_DVR_SETUP.exe";
    // Background points in dialog units, away from every control.
    checkSkin(report, dialog, exe, 356, 244, {{10, 20}, {10, 140}, {150, 150}, {320, 120}, {150, 225}, {310, 15}});
    // The labels stand in white on the skin: white pixels where the skin has few.
    const Skin skin(exe);
    HDC screen = GetDC(nullptr);
    // The English 1014 shows nothing: its text breaks after the leading blank, and the second line falls outside
    // its 8 units of height.
    const std::vector<int> labels = language == 1 ? std::vector<int>{1012, 1013} : std::vector<int>{1012, 1013, 1014};
    for (int id : labels) {
        RECT r{};
        GetWindowRect(item(dialog, id), &r);
        POINT origin{0, 0};
        ClientToScreen(dialog, &origin);
        int onScreen = 0, inSkin = 0;
        const auto white = [](COLORREF c) { return GetRValue(c) >= 235 && GetGValue(c) >= 235 && GetBValue(c) >= 235; };
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                onScreen += white(GetPixel(screen, x, y));
                if (skin.loaded()) inSkin += white(skin.at(dialog, x - origin.x, y - origin.y));
            }
        report.check(
            onScreen >= inSkin + 20, L"label " + std::to_wstring(id) + L" stands in white on the skin",
            std::to_wstring(onScreen) + L" white pixels on screen, " + std::to_wstring(inSkin) + L" in the skin there");
    }
    ReleaseDC(nullptr, screen);
    RECT area{};
    GetWindowRect(dialog, &area);
    showBesideOwner(dialog, launcher);
    GetWindowRect(dialog, &area);
    holdForPicture(report, L"install-" + pictures, area);

    const std::wstring dir = kWork + L"shot install";
    removeTree(dir);
    setText(item(dialog, 1008), dir);
    Run run = runInstall(report, process, dialog, dvr, false);
    if (!run.box) return report.exitCode();
    report.equal(run.text, kInstallDone[language], L"completion message");
    showBesideOwner(run.box, dialog);
    RECT boxArea{};
    GetWindowRect(run.box, &boxArea);
    GetWindowRect(dialog, &area);
    UnionRect(&area, &area, &boxArea);
    holdForPicture(report, L"install-done-" + pictures, area);
    dismiss(report, run.box);
    click(item(dialog, 1003));
    report.check(pollUntil([&] { return !IsWindow(dialog); }), L"Exit closes the install dialog");
    return report.exitCode();
}

// --- demo-install: a whole DVR system install with the proposed directory and name ------------------------

int scenarioDemoInstall(const Args& args) {
    Report report;
    const std::wstring setup = args.empty() ? kSetup : args[0];
    const int language = PRIMARYLANGID(GetSystemDefaultLangID()) == LANG_CHINESE &&
                                 SUBLANGID(GetSystemDefaultLangID()) == SUBLANG_CHINESE_SIMPLIFIED
                             ? 0
                             : 1;
    const ComponentTexts& dvr = kComponents[0];
    CoInitialize(nullptr);
    Process process;
    HWND launcher = nullptr;
    HWND dialog = openInstallDialog(report, process, setup, setup, dvr, launcher);
    if (!dialog) return report.exitCode();
    const std::wstring dir = windowText(item(dialog, 1008)), name = windowText(item(dialog, 1009));
    say(L"installing the DVR system into " + escaped(dir) + L" with the shortcut name " + escaped(name));
    const std::uint64_t logBefore = fileSize(kLogPath);
    const Run run = runInstall(report, process, dialog, dvr, false);
    if (!run.box) return report.exitCode();
    say(L"the setup program said: " + escaped(run.text) + L" (after " + std::to_wstring(run.elapsedMs) + L" ms)");
    report.equal(run.text, kInstallDone[language], L"the install succeeded");
    dismiss(report, run.box);
    click(item(dialog, 1003));
    pollUntil([&] { return !IsWindow(dialog); });
    click(item(launcher, 1005));
    report.check(process.waitForEnd(), L"the setup program ended on Exit");

    // Each heading counts its lines, so that a section a reader's filter cut away never looks empty.
    const auto section = [](const std::wstring& heading, const std::vector<std::wstring>& lines, size_t count) {
        say(L"\n" + heading + L" (" + std::to_wstring(count) + L"):");
        if (lines.empty()) say(L"  (none)");
        for (const std::wstring& line : lines) say(line);
    };
    std::vector<std::wstring> files;
    for (const auto& [path, content] : treeUnder(dir))
        files.push_back(L"  " + path +
                        (content == "<folder>" ? L"\\" : L"  (" + std::to_wstring(content.size()) + L" bytes)"));
    section(L"files and folders under " + dir, files, files.size());

    const Places places = placesFor(dir, name, language == 1);
    std::vector<std::wstring> links;
    for (const auto& [path, content] : treeUnder(places.menu))
        if (path.ends_with(L".lnk")) links.push_back(places.menu + L"\\" + path);
    for (const ExpectedShortcut& shortcut : expectedInstall(dvr, places).shortcuts)
        if (shortcut.linkPath.starts_with(places.desktop + L"\\")) links.push_back(shortcut.linkPath);
    std::vector<std::wstring> shortcutLines;
    for (const std::wstring& link : links) {
        const LinkFields fields = readLink(link);
        shortcutLines.push_back(L"  " + link);
        if (!fields.loaded) {
            shortcutLines.push_back(fileSize(link) == 0 ? L"    (missing)" : L"    (cannot be read)");
            continue;
        }
        shortcutLines.push_back(L"    target " + escaped(fields.target) + L", working directory " +
                                (fields.workingDirectory.empty() ? L"(none)" : escaped(fields.workingDirectory)));
        shortcutLines.push_back(L"    description " + escaped(fields.description) + L", show command " +
                                std::to_wstring(fields.showCommand) + L", hotkey " + hex(fields.hotkey) +
                                (fields.hotkey == 0x027B ? L" (Ctrl+F12)" : L""));
    }
    section(L"shortcuts", shortcutLines, links.size());

    const std::string log = readBytes(kLogPath);
    const std::vector<std::wstring> records = decodeRecords(log);
    const size_t first = static_cast<size_t>(logBefore / 256);
    std::vector<std::wstring> appended;
    for (size_t i = first; i < records.size(); ++i) appended.push_back(L"  " + std::to_wstring(i) + L"  " + records[i]);
    // An earlier run in this prefix may have left every record there: an install never appends one twice.
    section(L"uninstall log " + kLogPath + L": " + std::to_wstring(log.size()) + L" bytes, " +
                std::to_wstring(records.size()) + L" records of 256 bytes; records this install appended",
            appended, appended.size());
    report.check(log.size() % 256 == 0 && records.size() >= first, L"the log holds whole records");
    CoUninitialize();
    return report.exitCode();
}

}  // namespace e2e
