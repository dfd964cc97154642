// qlx_e2e_driver <scenario> [args]: drives QLX_DVR_SETUP.exe through its windows and checks what it shows
// and starts. Each scenario is one CTest test; the exit code is 1 when any check failed.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "tests/e2e/driver/expected.h"
#include "tests/e2e/driver/install.h"
#include "tests/e2e/driver/report.h"
#include "tests/e2e/driver/session.h"

namespace e2e {
namespace {

// Six folders of 50 characters: the exe's path is 339 characters long.
std::wstring longSetupFolder() {
    std::wstring folder = L"C:\\qlx-e2e\\long\\";
    for (int i = 1; i <= 6; ++i) folder += L"level" + std::to_wstring(i) + std::wstring(44, L'd') + L"\\";
    return folder;
}

// The folders the fixture lays out in the prefix (tests/e2e/stage.sh).
const std::map<std::wstring, std::wstring> kSetupFolders = {{L"qlx", L"C:\\QLX Setup\\"},
                                                            {L"dvr", L"C:\\DVR Setup\\"},
                                                            {L"deep", L"C:\\Program Files\\DVR Setup\\"},
                                                            {L"long", longSetupFolder()}};
const std::wstring kMarkerFolder = kWork + L"usb";   // holds the file "usbinstall"
const std::wstring kPlainFolder = kWork + L"plain";  // holds nothing
const std::wstring kElsewhereFolder = kWork + L"elsewhere";
// Where a command line split at a blank of those folders would lead.
const wchar_t* const kPlantedPrograms[] = {L"C:\\DVR.exe", L"C:\\Program.exe", L"C:\\Program Files\\DVR.exe"};

const LanguageTexts* languageOf(const std::wstring& name) {
    if (name == L"en") return &kEnglish;
    if (name == L"zh") return &kChinese;
    return nullptr;
}

// --- ui <en|zh> <usb|plain>: caption, texts, combo, preselection, template shape --------------------------

struct ControlShape {
    int id;
    const wchar_t* windowClass;
    LONG typeMask, type;  // style & typeMask must equal type
    bool visible;
    int x, y, width, height;  // dialog units; height 0: not compared (the combo's is its drop-down)
};

const ControlShape kShapes[] = {
    {1015, L"Static", SS_TYPEMASK, SS_LEFT, true, 7, 3, 285, 18},
    {1000, L"Button", BS_TYPEMASK | BS_MULTILINE, BS_PUSHBUTTON | BS_MULTILINE, false, 59, 199, 90, 24},
    {1001, L"Button", BS_TYPEMASK, BS_PUSHBUTTON, true, 199, 60, 90, 24},
    {1002, L"Button", BS_TYPEMASK, BS_PUSHBUTTON, true, 197, 93, 90, 24},
    {1003, L"Button", BS_TYPEMASK, BS_PUSHBUTTON, true, 200, 148, 90, 24},
    {1004, L"Button", BS_TYPEMASK, BS_PUSHBUTTON, true, 198, 120, 90, 24},
    {1005, L"Button", BS_TYPEMASK, BS_PUSHBUTTON, true, 199, 199, 90, 24},
    {1016, L"Button", BS_TYPEMASK, BS_GROUPBOX, true, 7, 30, 183, 128},
    {1006, L"Static", SS_TYPEMASK, SS_LEFT, true, 22, 42, 157, 41},
    {1017, L"Button", BS_TYPEMASK, BS_PUSHBUTTON, true, 199, 173, 91, 24},
    // The combo box hands WS_VSCROLL on to its list, so only the kind and the order are its own.
    {1019, L"ComboBox", 0x3 | CBS_SORT, CBS_DROPDOWN, true, 203, 33, 73, 0},
};

void checkShape(Report& report, HWND launcher) {
    const LONG dialogStyle = style(launcher), dialogEx = exStyle(launcher);
    report.check((dialogStyle & WS_CAPTION) == WS_CAPTION &&
                     !(dialogStyle & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME)),
                 L"captioned dialog without window-menu box, minimize, maximize or sizing frame",
                 L"style " + std::to_wstring(dialogStyle));
    report.check((dialogEx & WS_EX_TOOLWINDOW) != 0, L"tool-window caption (WS_EX_TOOLWINDOW)");
    report.check((dialogEx & WS_EX_TOPMOST) == 0, L"out of the topmost band after its initialisation");
    report.check(sendMessage(launcher, WM_GETICON, ICON_BIG) != 0 && sendMessage(launcher, WM_GETICON, ICON_SMALL) != 0,
                 L"big and small icon set");

    // The client area is 307 x 230 dialog units of the template's font, "MS Shell Dlg" 9 points,
    // in base units measured the way the dialog manager measures them.
    RECT client{};
    GetClientRect(launcher, &client);
    {
        const DialogUnits units = dialogBaseUnits(L"MS Shell Dlg", 9);
        const int unitX = units.x, unitY = units.y;
        const int width = MulDiv(307, unitX, 4), height = MulDiv(230, unitY, 8);
        report.check(std::abs(client.right - width) <= 1 && std::abs(client.bottom - height) <= 1,
                     L"client area 307 x 230 dialog units of MS Shell Dlg 9 pt (" + std::to_wstring(width) + L" x " +
                         std::to_wstring(height) + L" pixels)",
                     L"got " + std::to_wstring(client.right) + L" x " + std::to_wstring(client.bottom));
    }
    const double ux = client.right / 307.0, uy = client.bottom / 230.0;
    for (const ControlShape& shape : kShapes) {
        const std::wstring name = L"control " + std::to_wstring(shape.id);
        HWND control = item(launcher, shape.id);
        if (!report.check(control != nullptr, name + L" exists")) continue;
        report.equal(className(control), shape.windowClass, name + L" class");
        report.check((style(control) & shape.typeMask) == shape.type, name + L" kind",
                     L"style " + std::to_wstring(style(control)));
        report.check(
            ((style(control) & WS_VISIBLE) != 0) == shape.visible && !!IsWindowVisible(control) == shape.visible,
            name + (shape.visible ? L" visible" : L" hidden"));
        RECT r{};
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, launcher, reinterpret_cast<POINT*>(&r), 2);
        const auto closeTo = [](long px, double units) { return std::abs(px - units) <= 2.5; };
        report.check(closeTo(r.left, shape.x * ux) && closeTo(r.top, shape.y * uy) &&
                         closeTo(r.right - r.left, shape.width * ux) &&
                         (shape.height == 0 || closeTo(r.bottom - r.top, shape.height * uy)),
                     name + L" at its template place",
                     L"pixels " + std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L" " +
                         std::to_wstring(r.right - r.left) + L"x" + std::to_wstring(r.bottom - r.top));
    }
    for (int id : {1015, 1006})
        report.check((exStyle(item(launcher, id)) & WS_EX_TRANSPARENT) != 0,
                     L"static " + std::to_wstring(id) + L" transparent (WS_EX_TRANSPARENT)");
}

int scenarioUi(const Args& args) {
    Report report;
    const LanguageTexts* texts = args.size() == 2 ? languageOf(args[0]) : nullptr;
    if (!texts || (args[1] != L"usb" && args[1] != L"plain")) return say(L"usage: ui <en|zh> <usb|plain>"), 2;
    const bool english = texts == &kEnglish, marker = args[1] == L"usb";
    Process process;
    HWND launcher = startLauncher(report, process, kSetupFolders.at(L"qlx"), marker ? kMarkerFolder : kPlainFolder);
    if (!launcher) return report.exitCode();

    report.equal(windowText(launcher), texts->caption, L"caption");
    for (const ControlText& control : kLauncherTexts)
        report.equal(windowText(item(launcher, control.id)), english ? control.english : control.chinese,
                     L"text of " + std::to_wstring(control.id));
    report.equal(windowText(item(launcher, 1006)), texts->initialDescription, L"initial description");

    const ComboContents combo = readCombo(item(launcher, 1019));
    report.equal(static_cast<long long>(combo.items.size()), 2, L"number of card types");
    for (size_t i = 0; i < 2; ++i)
        report.equal(i < combo.items.size() ? combo.items[i] : L"<none>", i == 0 ? texts->usbItem : texts->pciItem,
                     L"card type " + std::to_wstring(i));
    report.equal(combo.selection, marker ? 0 : 1,
                 std::wstring(L"preselected card ") + (marker ? L"with" : L"without") + L" \"usbinstall\"");
    report.equal(combo.editText, marker ? texts->usbItem : texts->pciItem, L"card shown in the combo box");

    checkShape(report, launcher);
    return report.exitCode();
}

// --- hover <en|zh>: descriptions on mouse moves over the main-menu buttons ----------------------------------

int scenarioHover(const Args& args) {
    Report report;
    const LanguageTexts* texts = args.size() == 1 ? languageOf(args[0]) : nullptr;
    if (!texts) return say(L"usage: hover <en|zh>"), 2;
    Process process;
    HWND launcher = startLauncher(report, process, kSetupFolders.at(L"qlx"), kPlainFolder);
    if (!launcher) return report.exitCode();
    HWND box = item(launcher, 1006);
    const auto boxText = [&] { return windowText(box); };
    // A text of our own in the box shows whether a move reported: a report would replace it.
    const std::wstring marker = L"(no report since here)";
    const auto plant = [&] { sendMessage(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(marker.c_str())); };

    report.equal(boxText(), texts->initialDescription, L"before any hover: initial description");
    mouseMove(item(launcher, 1001));
    report.equal(boxText(), texts->descriptions[1], L"first hover over 1001 reports at once");
    mouseMove(launcher, 10, 150);
    report.equal(boxText(), texts->descriptions[1], L"1001 -> background: the box keeps the DVR text");
    plant();
    mouseMove(item(launcher, 1001));
    report.equal(boxText(), marker, L"back to 1001: no second report");
    mouseMove(item(launcher, 1002));
    report.equal(boxText(), texts->descriptions[2], L"1001 -> 1002 shows the CMS text");
    plant();
    mouseMove(item(launcher, 1017));
    report.equal(boxText(), marker, L"1017 reports nothing");
    mouseMove(item(launcher, 1005));
    report.equal(boxText(), marker, L"1005 reports nothing");
    mouseMove(item(launcher, 1002));
    report.equal(boxText(), marker, L"1002 again after 1017 and 1005: no report");
    mouseMove(item(launcher, 1004));
    report.equal(boxText(), texts->descriptions[3], L"1004 shows the player text");
    mouseMove(item(launcher, 1003));
    report.equal(boxText(), texts->descriptions[4], L"1003 shows the IE control text");
    mouseMove(item(launcher, 1001));
    report.equal(boxText(), texts->descriptions[1], L"1001 after others reports again");
    return report.exitCode();
}

// --- about <en|zh>: the window-menu item and the About box ----------------------------------------------

int aboutBox(Report& report, Process& process, HWND launcher, const LanguageTexts* texts);

int scenarioAbout(const Args& args) {
    Report report;
    const LanguageTexts* texts = args.size() == 1 || args.size() == 2 ? languageOf(args[0]) : nullptr;
    if (!texts || (args.size() == 2 && args[1] != L"menu")) return say(L"usage: about <en|zh> [menu]"), 2;
    // "menu": the window-menu item alone, which this platform cannot always show; otherwise the rest.
    const bool menuOnly = args.size() == 2;
    Process process;
    HWND launcher = startLauncher(report, process, kSetupFolders.at(L"qlx"), kPlainFolder);
    if (!launcher) return report.exitCode();
    report.equal(windowText(launcher), texts->caption, L"caption of the UI language");
    if (!menuOnly) return aboutBox(report, process, launcher, texts);

    // The item's text is string 101 of the program itself.
    HMODULE image =
        LoadLibraryExW((kSetupFolders.at(L"qlx") + L"QLX_DVR_SETUP.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    wchar_t string101[256] = {};
    if (image) LoadStringW(image, 101, string101, 256);
    if (image) FreeLibrary(image);
    report.equal(string101, kAboutMenuText, L"string 101 of the exe");

    std::vector<MenuItem> menu;
    std::wstring error;
    const bool menuRead = readWindowMenu(process, launcher, menu, error);
    if (!menuRead && error.find(L"no window menu") != std::wstring::npos && !(style(launcher) & WS_SYSMENU)) {
        // wine gives a window without WS_SYSMENU no window menu at all, so nothing can be appended to it.
        report.skip(L"About item at the end of the window menu",
                    L"this platform gives a window without WS_SYSMENU no window menu (GetSystemMenu is null)");
    } else if (report.check(menuRead, L"window menu read inside the process", error)) {
        std::wstring listing;
        for (const MenuItem& entry : menu)
            listing += L"\n        " + std::to_wstring(entry.id) + L" " + std::to_wstring(entry.type) + L" " +
                       escaped(entry.text);
        say(L"      window menu:" + listing);
        report.check(menu.size() >= 2, L"window menu has the separator and the About item");
        if (menu.size() >= 2) {
            const MenuItem& last = menu.back();
            const MenuItem& before = menu[menu.size() - 2];
            report.equal(last.id, kAboutCommand, L"last window-menu item id");
            report.equal(last.text, kAboutMenuText, L"last window-menu item text");
            report.check((last.type & MFT_SEPARATOR) == 0, L"About item is a string item");
            report.check((before.type & MFT_SEPARATOR) != 0, L"a separator before the About item");
        }
    }

    return report.exitCode();
}

// Command 16 and the About box it opens.
int aboutBox(Report& report, Process& process, HWND launcher, const LanguageTexts* texts) {
    PostMessageW(launcher, WM_SYSCOMMAND, kAboutCommand, 0);
    HWND about = process.waitForDialogCaption(kAboutCaption);
    if (!report.require(about != nullptr, L"window-menu command 16 opens the About box")) return report.exitCode();
    report.check(GetWindow(about, GW_OWNER) == launcher, L"About box owned by the main menu");
    report.check(!IsWindowEnabled(launcher), L"main menu disabled while the About box is up (modal)");
    report.check((style(about) & WS_SYSMENU) != 0, L"About box has a window menu");
    {
        // The reader itself works: the About box, which has a window menu, gives one.
        std::vector<MenuItem> aboutMenu;
        std::wstring aboutError;
        report.check(readWindowMenu(process, about, aboutMenu, aboutError) && !aboutMenu.empty(),
                     L"window-menu reader works on the About box", aboutError);
    }
    bool versionLine = false, icon = false, otherLine = false;
    for (HWND child : childWindows(about)) {
        if (className(child) != L"Static") continue;
        const LONG s = style(child);
        if ((s & SS_TYPEMASK) == SS_ICON) {
            icon = sendMessage(child, STM_GETICON) != 0;
        } else if (windowText(child) == kAboutVersionLine) {
            versionLine = (s & SS_NOPREFIX) != 0;
        } else if (!windowText(child).empty()) {
            otherLine = true;
        }
    }
    report.check(versionLine, L"About box shows " + escaped(kAboutVersionLine) + L" (SS_NOPREFIX)");
    report.check(otherLine, L"About box shows a second line");
    report.check(icon, L"About box shows the icon");
    HWND ok = item(about, IDOK);
    report.equal(ok ? windowText(ok) : L"<no button 1>", kAboutOk, L"About box OK button");
    report.check(ok && (style(ok) & BS_TYPEMASK) == BS_DEFPUSHBUTTON, L"OK is the default button");

    if (ok) click(ok);
    report.check(pollUntil([&] { return !IsWindow(about); }), L"OK closes the About box");
    report.check(pollUntil([&] { return IsWindowEnabled(launcher) != FALSE; }) && process.running(),
                 L"main menu back and running");
    report.equal(windowText(launcher), texts->caption, L"main menu caption unchanged");
    return report.exitCode();
}

// --- close <exit|escape|enter|syscommand>: every way out ends the program -------------------------------

int scenarioClose(const Args& args) {
    Report report;
    const std::wstring how = args.empty() ? L"" : args[0];
    if (how != L"exit" && how != L"escape" && how != L"enter" && how != L"syscommand")
        return say(L"usage: close <exit|escape|enter|syscommand>"), 2;
    Process process;
    const std::wstring trace = freshTrace(L"close-" + how);
    HWND launcher = startLauncher(report, process, kSetupFolders.at(L"qlx"), kElsewhereFolder);
    if (!launcher) return report.exitCode();
    report.check(!process.waitForEnd(300), L"the program waits for the user");

    if (how == L"exit") {
        click(item(launcher, 1005));
    } else if (how == L"syscommand") {
        PostMessageW(launcher, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (how == L"escape") {
        HWND focus = process.focus();
        postKey(focus ? focus : launcher, VK_ESCAPE);
    } else {
        // Enter on a push button clicks that button and does not close.
        HWND ie = item(launcher, 1003);
        focusControl(process, launcher, ie);
        report.check(pollUntil([&] { return process.focus() == ie; }), L"focus on 1003");
        postKey(ie, VK_RETURN);
        report.check(pollUntil([&] { return !readTrace(trace).empty(); }),
                     L"Enter on 1003 clicks it (IE setup starts)");
        report.check(process.running(), L"Enter on a push button does not close the program");
        // Enter with the focus on the combo box closes.
        HWND combo = item(launcher, 1019);
        focusControl(process, launcher, combo);
        report.check(pollUntil([&] {
                         HWND f = process.focus();
                         return f == combo || (f && GetParent(f) == combo);
                     }),
                     L"focus on the combo box");
        HWND focus = process.focus();
        postKey(focus ? focus : combo, VK_RETURN);
    }
    report.check(process.waitForEnd(), L"the program ends on " + how);
    return report.exitCode();
}

// --- launch <ie|uninstall> <qlx|dvr>: the server programs through the setup program's own folder ------------

int scenarioLaunch(const Args& args) {
    Report report;
    if (args.size() != 2 || (args[0] != L"ie" && args[0] != L"uninstall") || !kSetupFolders.count(args[1]))
        return say(L"usage: launch <ie|uninstall> <qlx|dvr|deep|long>"), 2;
    const bool ie = args[0] == L"ie";
    const std::wstring folder = kSetupFolders.at(args[1]);
    const wchar_t* const kIeSetupName = L"server\\iesetup.exe";
    const wchar_t* const kUninstallerName = L"server\\uninstall.exe";
    const std::wstring expected = folder + (ie ? kIeSetupName : kUninstallerName);
    // Started by start-deep.sh, which cannot hand the program an environment: the stand-ins' default trace.
    const bool startedOutside = args[1] == L"long";
    const std::wstring trace =
        startedOutside ? L"C:\\qlx_trace.log" : freshTrace(L"launch-" + args[0] + L"-" + args[1]);
    if (startedOutside) DeleteFileW(trace.c_str());
    Process process;
    HWND launcher = nullptr;
    if (startedOutside) {
        // Started by start-deep.sh from the Linux side, in the elsewhere folder.
        if (!report.require(process.attach(folder + L"QLX_DVR_SETUP.exe"), L"the program 339 characters deep runs"))
            return report.exitCode();
        launcher = process.waitForDialog([](HWND w) { return GetDlgItem(w, 1005) != nullptr; });
        if (!report.require(launcher != nullptr, L"the main menu appears")) return report.exitCode();
        sendMessage(launcher, WM_NULL);
    } else {
        launcher = startLauncher(report, process, folder, kElsewhereFolder);
    }
    if (!launcher) return report.exitCode();

    click(item(launcher, ie ? 1003 : 1017));
    if (startedOutside) {
        // wine's CreateProcessW finds no program deeper than MAX_PATH (measured: error 2 by application name,
        // by its \\?\\ form and by command line alone), so the program of the setup folder may not start here.
        // What must never start is the stand-in where the path cut at 260 characters ends.
        pollUntil([&] { return !readTrace(trace).empty(); }, 3000);
        const std::wstring cut =
            folder.substr(0, folder.rfind(L'\\', 258) + 1) + (ie ? kIeSetupName : kUninstallerName);
        const std::vector<TraceLine> lines = readTrace(trace);
        for (const TraceLine& line : lines) say(L"      started " + escaped(line.exe));
        if (lines.empty())
            say(L"      nothing started: wine cannot start a program " + std::to_wstring(expected.size()) +
                L" characters deep");
        for (const TraceLine& line : lines)
            report.check(sameIgnoringCase(line.exe, expected), L"only the program of its own folder starts",
                         L"got " + escaped(line.exe));
        report.check(std::none_of(lines.begin(), lines.end(),
                                  [&](const TraceLine& line) { return sameIgnoringCase(line.exe, cut); }),
                     L"the program planted in the parent folder where a cut path ends did not run");
        report.check(process.running(), L"the main menu stays after the start");
        return report.exitCode();
    }
    report.check(pollUntil([&] { return !readTrace(trace).empty(); }), L"a program starts");
    // Give a second, wrong start the time to show itself.
    pollUntil([&] { return readTrace(trace).size() > 1; }, 1500);
    const std::vector<TraceLine> lines = readTrace(trace);
    for (const TraceLine& line : lines) say(L"      started " + escaped(line.exe) + L" " + escaped(line.commandLine));
    report.equal(static_cast<long long>(lines.size()), 1, L"programs started");
    if (!lines.empty()) {
        report.check(sameIgnoringCase(lines[0].exe, expected), L"started " + escaped(expected),
                     L"got " + escaped(lines[0].exe));
        const std::vector<std::wstring> argv = commandLineArguments(lines[0].commandLine);
        report.check(argv.size() == 1 && sameIgnoringCase(argv[0], expected),
                     L"command line is the program's path, whole", L"got " + escaped(lines[0].commandLine));
    }
    for (const TraceLine& line : lines)
        for (const wchar_t* planted : kPlantedPrograms)
            report.check(!sameIgnoringCase(line.exe, planted),
                         std::wstring(L"the planted ") + planted + L" did not run");
    report.check(process.running(), L"the main menu stays after the start");
    report.check((exStyle(launcher) & WS_EX_TOPMOST) == 0, L"the main menu is out of the topmost band");
    return report.exitCode();
}

// --- driver-button <en|zh> <PCI installer> <warn|nowarn> <USB installer> -------------------------------------
// The hidden driver command, made visible as a user of the template never could. The installers are the
// ones the prefix's Windows should get, relative to the distribution; "warn": the PCI card first gets the
// 64-bit warning and the batch file.

int scenarioDriverButton(const Args& args) {
    Report report;
    const LanguageTexts* texts = args.size() == 4 || args.size() == 5 ? languageOf(args[0]) : nullptr;
    if (!texts || (args[2] != L"warn" && args[2] != L"nowarn") || (args.size() == 5 && args[4] != L"elsewhere"))
        return say(L"usage: driver-button <en|zh> <PCI installer> <warn|nowarn> <USB installer> [elsewhere]"), 2;
    const bool warn = args[2] == L"warn";
    // "elsewhere": started from a folder that holds planted programs under the driver installers' names.
    const bool elsewhere = args.size() == 5;
    const std::wstring folder = kSetupFolders.at(L"qlx");
    const std::wstring pciInstaller = folder + args[1], usbInstaller = folder + args[3];
    const std::wstring batch = L"driver\\x64\\QLX64.bat";
    // The batch file writes to C:\qlx_trace.log, so the stand-ins share it and the order shows.
    const std::wstring trace = L"C:\\qlx_trace.log";
    DeleteFileW(trace.c_str());
    SetEnvironmentVariableW(L"QLX_TRACE", trace.c_str());
    Process process;
    // The installers and the batch file are found through the setup program's folder, whatever is current.
    HWND launcher = startLauncher(report, process, folder, elsewhere ? kWork + L"planted-cwd\\" : folder);
    if (!launcher) return report.exitCode();
    HWND button = item(launcher, 1000), combo = item(launcher, 1019);
    ShowWindow(button, SW_SHOW);
    report.require(pollUntil([&] { return IsWindowVisible(button) != FALSE; }), L"driver button made visible");

    report.equal(sendMessage(combo, CB_GETCURSEL), 1, L"PCI card preselected (no marker in the distribution)");
    click(button);
    if (warn) {
        HWND box = findMessageBox(process);
        if (report.check(box != nullptr, L"PCI card: a warning first")) {
            report.equal(messageBoxText(box), texts == &kEnglish ? kWarning64English : kWarning64Chinese,
                         L"warning text in the UI language");
            report.equal(windowText(box), L"QLX_DVR_SETUP", L"warning titled with the application name");
            report.check(GetWindow(box, GW_OWNER) == launcher, L"warning owned by the main menu");
            bool icon = false;
            for (HWND child : childWindows(box))
                if (className(child) == L"Static" && (style(child) & SS_TYPEMASK) == SS_ICON) icon = true;
            report.check(icon, L"warning shows an icon");
            report.check(readTrace(trace).empty(), L"nothing starts before the warning is answered");
            HWND ok = item(box, IDOK);
            report.require(ok != nullptr, L"warning has an OK button");
            if (ok) click(ok);
        }
    }
    const size_t expectedStarts = warn ? 2 : 1;
    report.check(pollUntil([&] { return readTrace(trace).size() >= expectedStarts; }), L"PCI card: programs ran");
    pollUntil([&] { return readTrace(trace).size() > expectedStarts; }, 1500);
    std::vector<TraceLine> lines = readTrace(trace);
    for (const TraceLine& line : lines) say(L"      trace " + escaped(line.exe) + L" " + escaped(line.commandLine));
    if (warn)
        report.check(lines.size() == 2 && lines[0].exe == batch && sameIgnoringCase(lines[1].exe, pciInstaller),
                     L"PCI card: the batch file ran to its end before " + escaped(pciInstaller) + L" started");
    else
        report.check(lines.size() == 1 && sameIgnoringCase(lines[0].exe, pciInstaller),
                     L"PCI card: only " + escaped(pciInstaller) + L", no batch file");
    report.check(topWindows(process.id(), L"#32770").size() == 1, L"PCI card: no message box left");
    for (const TraceLine& line : lines)
        report.check(line.exe.find(L"cmd.exe") == std::wstring::npos, L"no planted cmd.exe ran: " + escaped(line.exe));

    // A USB card: never a warning.
    DeleteFileW(trace.c_str());
    sendMessage(combo, CB_SETCURSEL, 0);
    click(button);
    report.check(pollUntil([&] { return !readTrace(trace).empty(); }), L"USB card: an installer starts");
    pollUntil([&] { return readTrace(trace).size() > 1; }, 1500);
    lines = readTrace(trace);
    report.check(lines.size() == 1 && sameIgnoringCase(lines[0].exe, usbInstaller),
                 L"USB card: only " + escaped(usbInstaller) + L", no batch file",
                 lines.empty() ? L"nothing" : escaped(lines[0].exe));
    report.check(topWindows(process.id(), L"#32770").size() == 1, L"USB card: no warning");
    report.check(process.running(), L"the main menu stays");
    return report.exitCode();
}

// --- driver-batch <setup folder> <ran|refused> <en|zh> ------------------------------------------------------------
// The PCI card on 64-bit Windows from a download folder whose name holds the command interpreter's own
// characters (stage.sh: C:\dl\QLX Setup (1)\, R&D Setup\, A^B Setup\, 100% Setup\), with a program planted
// at every place a command line split at them would lead. "ran": the distribution's batch runs whole, in the
// setup folder (its relative program starts there), then the installer; "refused": a message, nothing starts.

const wchar_t* const kSplitPlants[] = {L"C:\\dl\\QLX.exe", L"C:\\dl\\QLX.bat", L"C:\\dl\\R.exe",  L"C:\\dl\\R.bat",
                                       L"C:\\dl\\AB.exe",  L"C:\\dl\\AB.bat",  L"C:\\dl\\A.exe",  L"C:\\dl\\A.bat",
                                       L"C:\\dl\\D.exe",   L"C:\\dl\\100.exe", L"C:\\dl\\100.bat"};

int scenarioDriverBatch(const Args& args) {
    Report report;
    const LanguageTexts* texts = args.size() == 3 ? languageOf(args[2]) : nullptr;
    if (!texts || (args[1] != L"ran" && args[1] != L"refused"))
        return say(L"usage: driver-batch <setup folder> <ran|refused> <en|zh>"), 2;
    const std::wstring folder = args[0].back() == L'\\' ? args[0] : args[0] + L"\\";
    const bool ran = args[1] == L"ran";
    const std::wstring installer = folder + L"driver\\x64\\qlx_Install.exe";
    const std::wstring prep = folder + L"driver\\x64\\qlxprep.exe";
    const std::wstring trace = L"C:\\qlx_trace.log";  // where the batch files write
    DeleteFileW(trace.c_str());
    SetEnvironmentVariableW(L"QLX_TRACE", trace.c_str());
    for (const wchar_t* plant : kSplitPlants) report.require(fileExists(plant), std::wstring(L"planted ") + plant);
    Process process;
    HWND launcher = startLauncher(report, process, folder, kElsewhereFolder);
    if (!launcher) return report.exitCode();
    HWND button = item(launcher, 1000);
    ShowWindow(button, SW_SHOW);
    report.require(pollUntil([&] { return IsWindowVisible(button) != FALSE; }), L"driver button made visible");
    sendMessage(item(launcher, 1019), CB_SETCURSEL, 1);
    click(button);
    HWND box = findMessageBox(process);
    if (report.check(box != nullptr, L"the 64-bit warning")) {
        report.equal(messageBoxText(box), texts == &kEnglish ? kWarning64English : kWarning64Chinese, L"warning text");
        click(item(box, IDOK));
        pollUntil([&] { return !IsWindow(box); });
    }
    if (!ran) {
        HWND refusal = findMessageBox(process);
        if (report.check(refusal != nullptr, L"a batch path holding % is refused with a message")) {
            report.equal(messageBoxText(refusal), texts == &kEnglish ? kBatchRefusedEnglish : kBatchRefusedChinese,
                         L"refusal in the UI language");
            report.check(readTrace(trace).empty(), L"nothing started before the refusal is answered");
            click(item(refusal, IDOK));
            pollUntil([&] { return !IsWindow(refusal); });
        }
    }
    if (ran) report.check(pollUntil([&] { return readTrace(trace).size() >= 3; }), L"the batch and the installer ran");
    // Give a wrong start the time to show itself.
    pollUntil([&] { return readTrace(trace).size() > (ran ? 3u : 0u); }, 2000);
    const std::vector<TraceLine> lines = readTrace(trace);
    for (const TraceLine& line : lines)
        say(L"      trace " + escaped(line.exe) + L" in " + escaped(line.currentDirectory) + L" " +
            escaped(line.commandLine));
    if (ran) {
        report.check(lines.size() == 3 && lines[0].exe == L"driver\\x64\\QLX64.bat",
                     L"first the distribution's batch, whole", lines.empty() ? L"nothing" : escaped(lines[0].exe));
        if (lines.size() == 3) {
            report.check(sameIgnoringCase(lines[1].exe, prep), L"its relative program found in the setup folder",
                         escaped(lines[1].exe));
            report.check(sameIgnoringCase(lines[1].currentDirectory + L"\\", folder),
                         L"the batch ran with the setup folder as its current directory",
                         escaped(lines[1].currentDirectory));
            report.check(sameIgnoringCase(lines[2].exe, installer), L"then " + escaped(installer),
                         escaped(lines[2].exe));
        }
    } else {
        report.check(lines.empty(), L"nothing started: neither the batch nor the installer");
    }
    for (const TraceLine& line : lines)
        for (const wchar_t* plant : kSplitPlants)
            report.check(line.exe.find(plant) == std::wstring::npos && !sameIgnoringCase(line.exe, plant),
                         L"the planted " + std::wstring(plant) + L" did not run", escaped(line.exe));
    report.check(topWindows(process.id(), L"#32770").size() == 1, L"no message box left");
    report.check(process.running(), L"the main menu stays");
    return report.exitCode();
}

// --- planting <loaddll log>: DLLs planted beside the setup program under system DLL names are not loaded ------
// Two witnesses: a planted DLL's own trace when its code runs, and wine's +loaddll log (with-loaddll.sh),
// which names the file each module was found at even where wine then maps its own builtin in its place.
// wine's own DLLs resolve their imports and delay-loads through the process's first search path whatever
// the program set, so what they take from the folder is listed, and the program's own search is tested
// by a load made inside it.

const wchar_t* const kPlantedNames[] = {L"uxtheme.dll", L"msimg32.dll", L"ole32.dll",    L"rpcrt4.dll",
                                        L"combase.dll", L"dwmapi.dll",  L"oleaut32.dll", L"shell32.dll",
                                        L"winmm.dll",   L"version.dll", L"imm32.dll",    L"cryptbase.dll"};

void walkInstall(Report& report, const Process& process, HWND launcher);

// Module paths that process `processId` loaded, from lines "<pid>:<tid>:trace:loaddll:... Loaded L"<path>" ...".
std::vector<std::wstring> modulesLoaded(const std::wstring& log, DWORD processId) {
    std::vector<std::wstring> paths;
    const std::string text = readBytes(log);
    char prefix[16];
    snprintf(prefix, sizeof prefix, "%04lx:", processId);
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(begin, end - begin);
        begin = end + 1;
        const size_t loaded = line.find("Loaded L\"");
        if (line.rfind(prefix, 0) != 0 || loaded == std::string::npos) continue;
        std::string path;  // the log doubles every backslash
        for (size_t i = loaded + 9; i < line.size() && line[i] != '"'; ++i) {
            path += line[i];
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '\\') ++i;
        }
        paths.emplace_back(path.begin(), path.end());
    }
    return paths;
}

// With "fallback": the setup program built as it runs where SetDefaultDllDirectories is missing (the kernel
// lookup of the same objects says so, tests/e2e/driver/without_default_dirs.cpp), taken through every window,
// the folder browser, an install (the shortcut writer) and /S; then nothing at all may come from its folder.
// With "fallback shipped": the shipped program where it takes that path itself (Windows Vista).
int scenarioPlanting(const Args& args) {
    Report report;
    if (args.size() > 3 || (args.size() >= 2 && args[1] != L"fallback") || (args.size() == 3 && args[2] != L"shipped"))
        return say(L"usage: planting <loaddll log, Linux path> [fallback [shipped]]"), 2;
    const bool fallback = args.size() >= 2;
    // "shipped": the shipped program itself, on a system where it takes the fallback of its own accord (Vista).
    const bool shipped = args.size() == 3;
    std::wstring log = L"Z:" + args[0];
    std::replace(log.begin(), log.end(), L'/', L'\\');
    const std::wstring folder = fallback ? L"C:\\Fallback Setup\\" : L"C:\\Planted Setup\\";
    const std::wstring trace = freshTrace(fallback ? L"planting-fallback" : L"planting");
    if (fallback && !shipped)
        report.require(CopyFileW((moduleFolder() + L"fallback\\QLX_DVR_SETUP.exe").c_str(),
                                 (folder + L"QLX_DVR_SETUP.exe").c_str(), FALSE),
                       L"the setup program without SetDefaultDllDirectories in " + folder);
    for (const wchar_t* name : kPlantedNames)
        report.require(CopyFileW((moduleFolder() + L"qlx_e2e_planted.dll").c_str(), (folder + name).c_str(), FALSE),
                       L"plant " + folder + name);
    report.require(CopyFileW((moduleFolder() + L"qlx_e2e_plant_control.exe").c_str(),
                             (folder + L"plant_control.exe").c_str(), FALSE),
                   L"place the control program beside them");
    if (report.failures()) return report.exitCode();
    const auto fromFolder = [&](const std::vector<std::wstring>& paths, const std::wstring& except) {
        std::vector<std::wstring> found;
        for (const std::wstring& path : paths)
            if (path.size() > folder.size() && sameIgnoringCase(path.substr(0, folder.size()), folder) &&
                !sameIgnoringCase(path, folder + except))
                found.push_back(path);
        return found;
    };
    const auto joined = [](const std::vector<std::wstring>& paths) {
        std::wstring all;
        for (const std::wstring& path : paths) all += L" " + path;
        return all.empty() ? L" (none)" : all;
    };
    // A planted DLL's trace line holds the DLL where a stand-in's holds its program, then the loading program.
    const auto ranIn = [&](const std::wstring& program) {
        std::vector<std::wstring> dlls;
        for (const TraceLine& line : readTrace(trace))
            if (sameIgnoringCase(line.currentDirectory, program)) dlls.push_back(line.exe);
        return dlls;
    };

    // The control, twice: with no names it shows what the platform itself takes from the folder of any
    // GUI program before the program's first instruction; with the names, that planting works at all.
    const auto runControl = [&](const std::wstring& arguments) {
        Process control;
        report.require(control.start(folder + L"plant_control.exe", kElsewhereFolder, arguments), L"start the control");
        report.require(control.waitForEnd(), L"the control ends");
        return fromFolder(modulesLoaded(log, control.id()), L"plant_control.exe");
    };
    const std::vector<std::wstring> baseline = runControl(L"");
    say(L"      any GUI program here takes from its folder before it runs:" + joined(baseline));
    std::wstring names;
    for (const wchar_t* name : kPlantedNames) names += std::wstring(L" ") + name;
    const std::vector<std::wstring> byControl = runControl(names);
    say(L"      a careless program takes from its folder:" + joined(byControl));
    say(L"      planted code ran in the control:" + joined(ranIn(folder + L"plant_control.exe")));
    // uxtheme and msimg32 are what the launcher's windows need.
    for (const wchar_t* name : {L"uxtheme.dll", L"msimg32.dll"})
        report.check(
            std::any_of(byControl.begin(), byControl.end(),
                        [&](const std::wstring& dll) { return sameIgnoringCase(dll, folder + name); }),
            std::wstring(L"planting works: a program without a defence takes ") + name + L" from the setup folder");
    const auto beyondBaseline = [&](const std::vector<std::wstring>& paths) {
        std::vector<std::wstring> extra;
        for (const std::wstring& path : paths)
            if (std::none_of(baseline.begin(), baseline.end(),
                             [&](const std::wstring& b) { return sameIgnoringCase(b, path); }))
                extra.push_back(path);
        return extra;
    };

    // The setup program, taken through its windows, takes none of them.
    Process process;
    // The install copies from the current directory, so the walk with an install starts in the distribution.
    if (fallback) forgetInstalledComponents();  // its installs go where earlier tests installed elsewhere
    HWND launcher = startLauncher(report, process, folder, fallback ? folder : kElsewhereFolder);
    if (!launcher) return report.exitCode();
    const DWORD setupId = process.id();
    // dwmapi.dll and cryptbase.dll are ones wine takes as they are found, so a search that looked in the
    // folder would run the planted code; wine has a system dwmapi.dll but no cryptbase.dll.
    report.check(loadLibraryInside(process, L"dwmapi.dll") != 0, L"the setup program itself loads dwmapi.dll");
    // Without SetDefaultDllDirectories a name the system does not have is still looked for beside the exe:
    // the fallback keeps out what the program loads, not a careless load of a name no system DLL loads.
    if (!fallback)
        report.check(loadLibraryInside(process, L"cryptbase.dll") == 0,
                     L"and finds no cryptbase.dll, for there is none in the system folder");
    mouseMove(item(launcher, 1001));
    PostMessageW(launcher, WM_SYSCOMMAND, kAboutCommand, 0);
    if (HWND about = process.waitForDialogCaption(kAboutCaption)) {
        click(item(about, IDOK));
        pollUntil([&] { return !IsWindow(about); });
    }
    if (fallback) walkInstall(report, process, launcher);
    click(item(launcher, 1005));
    report.check(process.waitForEnd(), L"the setup program ran and ended");
    std::vector<std::wstring> bySetup = modulesLoaded(log, setupId);
    if (fallback) {
        Process unattended;
        report.require(unattended.start(folder + L"QLX_DVR_SETUP.exe", folder,
                                        L" /S /COMPONENT=player /DIR=C:\\qlx-e2e\\fallback-player"),
                       L"start /S");
        DWORD code = 99;
        report.check(unattended.waitForEnd(60000) && GetExitCodeProcess(unattended.handle(), &code) && code == 0,
                     L"/S installed the player", L"exit code " + std::to_wstring(code));
        const std::vector<std::wstring> byUnattended = modulesLoaded(log, unattended.id());
        report.check(byUnattended.size() > 5, L"the log holds /S's modules");
        for (const std::wstring& path : byUnattended) bySetup.push_back(path);
        // The defence's own loads: the system's copies, at the start.
        for (const wchar_t* name : {L"dwmapi.dll", L"propsys.dll"})
            report.check(std::any_of(bySetup.begin(), bySetup.end(),
                                     [&](const std::wstring& path) {
                                         std::wstring lower = path;
                                         std::transform(lower.begin(), lower.end(), lower.begin(), ::towlower);
                                         return lower.starts_with(L"c:\\windows\\") &&
                                                lower.ends_with(std::wstring(L"\\") + name);
                                     }),
                         std::wstring(L"the fallback loaded the system's ") + name + L" by its full path");
    }
    report.check(bySetup.size() > 5, L"the log holds the setup program's modules",
                 std::to_wstring(bySetup.size()) + L" found in " + log);
    // comctl32 is loaded by name after the defence; the manifest must still give version 6.
    report.check(
        std::any_of(bySetup.begin(), bySetup.end(),
                    [](const std::wstring& path) {
                        std::wstring lower = path;
                        std::transform(lower.begin(), lower.end(), lower.begin(), ::towlower);
                        return lower.find(L"\\winsxs\\x86_microsoft.windows.common-controls_") != std::wstring::npos &&
                               lower.find(L"_6.0.") != std::wstring::npos && lower.ends_with(L"\\comctl32.dll");
                    }),
        L"common controls 6.0 are loaded, from the side-by-side store");
    say(L"      wine's own DLLs in the setup program took from its folder:" +
        joined(beyondBaseline(fromFolder(bySetup, L"QLX_DVR_SETUP.exe"))));
    const std::vector<std::wstring> ran = ranIn(folder + L"QLX_DVR_SETUP.exe");
    report.check(ran.empty(), L"no planted DLL's code ran in the setup program, its own loads included",
                 L"it ran:" + joined(ran));
    const std::vector<std::wstring> own = fromFolder(bySetup, L"QLX_DVR_SETUP.exe");
    for (const wchar_t* name : {L"dwmapi.dll", L"cryptbase.dll"})
        if (!fallback || name != std::wstring(L"cryptbase.dll"))
            report.check(std::none_of(own.begin(), own.end(),
                                      [&](const std::wstring& path) { return sameIgnoringCase(path, folder + name); }),
                         std::wstring(L"its own load of ") + name + L" searched the system folder only");
    // Without SetDefaultDllDirectories every DLL loaded by name was loaded by its full path first, so not
    // even wine's own DLLs find one in the folder: only what any GUI program takes before it runs.
    if (fallback)
        report.check(beyondBaseline(own).empty(),
                     L"nothing beyond what any program takes before it runs came from the setup folder",
                     L"it took:" + joined(beyondBaseline(own)));
    return report.exitCode();
}

// The install dialog of the DVR system: the folder browser opened and cancelled, then an install into a folder
// of its own (the shortcut writer), the completion message answered, the dialog left.
void walkInstall(Report& report, const Process& process, HWND launcher) {
    click(item(launcher, 1001));
    HWND dialog = process.waitForDialog([](HWND w) { return GetDlgItem(w, 1010) != nullptr; });
    if (!report.check(dialog != nullptr, L"the install dialog opens")) return;
    click(item(dialog, 1000));
    HWND browser = process.waitForDialog([&](HWND w) {
        if (w == dialog || w == launcher) return false;
        for (HWND child : childWindows(w))
            if (className(child) == L"SysTreeView32") return true;
        return false;
    });
    if (report.check(browser != nullptr, L"the folder browser opens")) {
        PostMessageW(browser, WM_COMMAND, IDCANCEL, 0);
        report.check(pollUntil([&] { return !IsWindow(browser); }), L"the folder browser is cancelled");
    }
    sendMessage(item(dialog, 1008), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"C:\\qlx-e2e\\fallback-dvr"));
    click(item(dialog, 1001));
    HWND box = findMessageBox(process, 60000);
    if (report.check(box != nullptr, L"the install ends with a message")) {
        report.equal(messageBoxText(box), L"install ok,!thank your for used", L"the install is complete");
        click(item(box, IDOK));
        pollUntil([&] { return !IsWindow(box); });
    }
    click(item(dialog, 1003));
    report.check(pollUntil([&] { return !IsWindow(dialog); }), L"the install dialog closes");
}

// --- real-input <en|zh>: the pointer and the keyboard of the display, not messages of ours --------------------
// Needs a display of its own: the pointer and the foreground are shared by every window on it.

POINT centreOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void pointerTo(POINT where) { SetCursorPos(where.x, where.y); }

void pressKey(WORD virtualKey) {
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = virtualKey;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
}

// The press carries its own position: a late move of an earlier warp cannot take it to another button.
void clickAt(POINT where) {
    pointerTo(where);
    const LONG width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT buttons[2] = {};
    buttons[0].type = buttons[1].type = INPUT_MOUSE;
    buttons[0].mi.dx = (where.x * 65536 + width / 2) / width;
    buttons[0].mi.dy = (where.y * 65536 + height / 2) / height;
    buttons[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN;
    buttons[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, buttons, sizeof(INPUT));
}

int scenarioRealInput(const Args& args) {
    Report report;
    const LanguageTexts* texts = args.size() == 1 ? languageOf(args[0]) : nullptr;
    if (!texts) return say(L"usage: real-input <en|zh>"), 2;
    const std::wstring trace = freshTrace(L"real-input-" + args[0]);
    Process process;
    HWND launcher = startLauncher(report, process, kSetupFolders.at(L"qlx"), kPlainFolder);
    if (!launcher) return report.exitCode();
    HWND box = item(launcher, 1006);

    // Under wine a SetCursorPos reaches the menu twice: at once through the wineserver, and again when the
    // menu's X11 side reads the crossing or motion event of the warp, late under load and merged with the
    // events after it. A late one of the button before can report that button after the next one showed
    // its text, so the non-reporting buttons are checked where no other button's move can still come in:
    // before any hover, and right after the first one (a late move of the same button changes nothing).
    // The pointer wiggles by a pixel until a hover is seen, in case a move went missing.
    const auto hoverShows = [&](HWND button, const std::wstring& text) {
        const POINT centre = centreOf(button);
        return pollUntil([&] {
            static int wiggle = 0;
            pointerTo({centre.x + (++wiggle % 3) - 1, centre.y});
            return pollUntil([&] { return windowText(box) == text; }, 200);
        });
    };
    const auto wiggleOverNonReporting = [&] {
        for (int id : {1017, 1005}) {
            const POINT centre = centreOf(item(launcher, id));
            for (int i = 0; i < 4; ++i) {
                pointerTo({centre.x + i % 2, centre.y});
                Sleep(100);
            }
        }
    };

    report.equal(windowText(box), texts->initialDescription, L"before the pointer comes: initial description");
    wiggleOverNonReporting();
    report.equal(windowText(box), texts->initialDescription,
                 L"pointer over 1017 and 1005 before any hover: the initial description stays");
    report.check(hoverShows(item(launcher, 1001), texts->descriptions[1]), L"pointer over 1001: DVR text",
                 escaped(windowText(box)));
    wiggleOverNonReporting();
    report.equal(windowText(box), texts->descriptions[1], L"pointer over 1017 and 1005: the DVR text stays");
    report.check(hoverShows(item(launcher, 1002), texts->descriptions[2]), L"pointer over 1002: CMS text",
                 escaped(windowText(box)));
    report.check(hoverShows(item(launcher, 1004), texts->descriptions[3]), L"pointer over 1004: player text",
                 escaped(windowText(box)));
    // Click once the program has seen the pointer over the button.
    report.check(hoverShows(item(launcher, 1003), texts->descriptions[4]), L"pointer over 1003: IE control text",
                 escaped(windowText(box)));
    clickAt(centreOf(item(launcher, 1003)));
    report.check(pollUntil([&] { return !readTrace(trace).empty(); }), L"a mouse click on 1003 starts the IE setup");
    pointerTo({0, 0});

    SetForegroundWindow(launcher);
    report.check(pollUntil([&] { return GetForegroundWindow() == launcher; }), L"the main menu is in the foreground");
    pressKey(VK_ESCAPE);
    report.check(process.waitForEnd(), L"Escape on the keyboard ends the program");
    return report.exitCode();
}

// --- screenshot <en|zh>: holds the main menu up while the Linux side takes a picture -----------------------

int scenarioScreenshot(const Args& args) {
    Report report;
    const LanguageTexts* texts = args.size() == 1 ? languageOf(args[0]) : nullptr;
    if (!texts) return say(L"usage: screenshot <en|zh>"), 2;
    Process process;
    HWND launcher = startLauncher(report, process, kSetupFolders.at(L"qlx"), kPlainFolder);
    if (!launcher) return report.exitCode();
    report.equal(windowText(launcher), texts->caption, L"caption of the UI language");
    mouseMove(item(launcher, 1001));  // a description in the box shows the transparent static as well
    RedrawWindow(launcher, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    sendMessage(launcher, WM_NULL);

    // Background points in dialog units: below the group box, left of the buttons, right of them.
    checkSkin(report, launcher, kSetupFolders.at(L"qlx") + L"QLX_DVR_SETUP.exe", 307, 230,
              {{20, 170}, {40, 215}, {150, 168}, {175, 215}, {300, 100}, {300, 200}});
    RECT r{};
    GetWindowRect(launcher, &r);
    holdForPicture(report, L"launcher-" + args[0], r);
    report.check(process.running(), L"the main menu stayed up for the picture");
    return report.exitCode();
}

// --- dpi <en|zh> <dpi> <tag>: the main menu and the install dialog on a screen of that DPI ----------------

// A screen rectangle as wine's window surfaces hold it, 0x00RRGGBB.
std::vector<DWORD> screenPixelsOnce(const RECT& r) {
    const int width = r.right - r.left, height = r.bottom - r.top;
    std::vector<DWORD> pixels;
    if (width <= 0 || height <= 0) return pixels;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;  // top-down
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (memory && dib) {
        HGDIOBJ old = SelectObject(memory, dib);
        if (BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY)) {
            const auto* first = static_cast<const DWORD*>(bits);
            pixels.assign(first, first + static_cast<size_t>(width) * height);
        }
        SelectObject(memory, old);
    }
    if (dib) DeleteObject(dib);
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// The same, read until two readings 50 ms apart agree.
std::vector<DWORD> screenPixels(const RECT& r) {
    std::vector<DWORD> last = screenPixelsOnce(r);
    for (int i = 0; i < 40; ++i) {
        Sleep(50);
        std::vector<DWORD> next = screenPixelsOnce(r);
        if (next == last) break;
        last = std::move(next);
    }
    return last;
}

int scenarioDpi(const Args& args) {
    Report report;
    const LanguageTexts* texts = args.size() == 3 ? languageOf(args[0]) : nullptr;
    const int dpi = texts ? _wtoi(args[1].c_str()) : 0;
    if (!texts || dpi < 96) return say(L"usage: dpi <en|zh> <dpi> <picture tag>"), 2;
    {
        HDC screen = GetDC(nullptr);
        report.equal(GetDeviceCaps(screen, LOGPIXELSX), dpi, L"the prefix's screen DPI (LOGPIXELSX)");
        ReleaseDC(nullptr, screen);
    }
    Process process;
    HWND launcher = startLauncher(report, process, kSetupFolders.at(L"qlx"), kPlainFolder);
    if (!launcher) return report.exitCode();
    report.equal(windowText(launcher), texts->caption, L"caption of the UI language");
    checkShape(report, launcher);

    // Each hover paints what a whole repaint of the same description paints: an old text left in the box, or
    // skin missing behind it, shows as a difference.
    HWND box = item(launcher, 1006);
    RECT boxArea{};
    GetWindowRect(box, &boxArea);
    // Paints of another process's window are done by its own thread: waited for until neither the dialog nor
    // any control has anything left to paint and the thread has come back to its queue, then read until two
    // readings agree.
    const auto settle = [&](UINT extra) {
        if (extra) RedrawWindow(launcher, nullptr, nullptr, extra | RDW_ALLCHILDREN);
        report.check(pollUntil([&] {
                         if (GetUpdateRect(launcher, nullptr, FALSE)) return false;
                         for (HWND child : childWindows(launcher))
                             if (GetUpdateRect(child, nullptr, FALSE)) return false;
                         return true;
                     }),
                     L"the main menu painted what it had to");
        sendMessage(launcher, WM_NULL);
    };
    settle(RDW_INVALIDATE | RDW_ERASE);
    const struct { int button, description; } sequence[] = {{1001, 1}, {1002, 2}, {1004, 3}, {1003, 4}, {1001, 1}};
    int previous = 0;  // the initial description
    for (const auto& step : sequence) {
        const std::wstring what = L"hover " + std::to_wstring(previous) + L" -> " + std::to_wstring(step.button);
        mouseMove(item(launcher, step.button));
        report.equal(windowText(box), texts->descriptions[step.description], what + L": the description");
        settle(0);
        const std::vector<DWORD> hovered = screenPixels(boxArea);
        settle(RDW_INVALIDATE | RDW_ERASE);
        const std::vector<DWORD> repainted = screenPixels(boxArea);
        // The skin stretched (halftone) into part of the window comes out up to 12 per channel off the whole
        // window's stretch; a text left over or missing is white against the dark skin.
        size_t differing = hovered.size() == repainted.size() ? 0 : std::max(hovered.size(), repainted.size());
        for (size_t i = 0; i < hovered.size() && hovered.size() == repainted.size(); ++i) {
            int channel = 0;
            for (int shift : {0, 8, 16})
                channel = std::max(channel,
                                   std::abs(int((hovered[i] >> shift) & 0xFF) - int((repainted[i] >> shift) & 0xFF)));
            differing += channel > 40;
        }
        size_t white = 0;
        for (DWORD p : repainted) white += (p & 0xF0F0F0) == 0xF0F0F0;
        report.check(!hovered.empty() && white >= 20, what + L": the box shows a white text",
                     std::to_wstring(white) + L" white pixels of " + std::to_wstring(repainted.size()));
        report.check(!hovered.empty() && differing == 0, what + L": the box as a whole repaint draws it",
                     std::to_wstring(differing) + L" of " + std::to_wstring(hovered.size()) +
                         L" pixels differ by more than 40 in a channel");
        previous = step.button;
    }
    // The background, left of the group box at any scale.
    mouseMove(launcher, MulDiv(10, dpi, 96), MulDiv(150, dpi, 96));
    report.equal(windowText(box), texts->descriptions[1], L"1001 -> background: the box keeps the DVR text");
    // The screenshot scenario's points but those at 300 units across, where the skin's panel edge falls at 192 DPI
    // (the skin follows the outer window, whose frame does not grow with the DPI); two between the buttons instead.
    checkSkin(report, launcher, kSetupFolders.at(L"qlx") + L"QLX_DVR_SETUP.exe", 307, 230,
              {{20, 170}, {40, 215}, {150, 168}, {175, 215}, {240, 88}, {120, 190}});
    RECT r{};
    GetWindowRect(launcher, &r);
    holdForPicture(report, L"launcher-" + args[2] + L"-" + args[0], r);
    report.check(process.running(), L"the main menu stayed up for the picture");
    click(item(launcher, 1005));
    report.check(process.waitForEnd(), L"Exit ends the main menu");
    const int launcherPart = report.exitCode();
    return std::max(launcherPart, scenarioInstallShot({args[0], args[2]}));
}

struct Scenario {
    const wchar_t* name;
    int (*run)(const Args&);
};

const Scenario kScenarios[] = {
    {L"ui", scenarioUi},
    {L"hover", scenarioHover},
    {L"about", scenarioAbout},
    {L"close", scenarioClose},
    {L"launch", scenarioLaunch},
    {L"screenshot", scenarioScreenshot},
    {L"real-input", scenarioRealInput},
    {L"driver-button", scenarioDriverButton},
    {L"driver-batch", scenarioDriverBatch},
    {L"planting", scenarioPlanting},
    {L"install", scenarioInstall},
    {L"refuse", scenarioRefuse},
    {L"progress-border", scenarioProgressBorder},
    {L"default-drive", scenarioDefaultDrive},
    {L"install-shot", scenarioInstallShot},
    {L"demo-install", scenarioDemoInstall},
    {L"dpi", scenarioDpi},
};

}  // namespace
}  // namespace e2e

int wmain(int argc, wchar_t** argv) {
    // Keep the real pointer away from every window so that only our own moves reach the buttons.
    SetCursorPos(0, 0);
    const std::wstring name = argc > 1 ? argv[1] : L"";
    const e2e::Args args(argv + std::min(argc, 2), argv + argc);
    for (const auto& scenario : e2e::kScenarios)
        if (name == scenario.name) {
            e2e::say(L"scenario " + name + L", system default language " + std::to_wstring(GetSystemDefaultLangID()));
            return scenario.run(args);
        }
    std::wstring known;
    for (const auto& scenario : e2e::kScenarios) known += std::wstring(L" ") + scenario.name;
    e2e::say(L"usage: qlx_e2e_driver <scenario> [args]; scenarios:" + known);
    return 2;
}
