// Drives a program of ours from outside: starts it, finds its windows, reads and pokes its controls.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/driver/report.h"

namespace e2e {

using Args = std::vector<std::wstring>;

// The work folder the fixture lays out in every prefix (tests/e2e/stage.sh).
inline const std::wstring kWork = L"C:\\qlx-e2e\\";

constexpr DWORD kWaitMs = 20000;  // how long a window or a process end may take under wine

// Polls `done` every 50 ms until it is true or `timeoutMs` passed; returns the last answer.
bool pollUntil(const std::function<bool()>& done, DWORD timeoutMs = kWaitMs);

std::wstring windowText(HWND window);
std::wstring className(HWND window);
LONG style(HWND window);
LONG exStyle(HWND window);
// Sends a message with a timeout so that a hung target fails the check instead of the test run.
LRESULT sendMessage(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

struct ComboContents {
    std::vector<std::wstring> items;
    int selection = CB_ERR;
    std::wstring editText;
};
ComboContents readCombo(HWND combo);

// The visible top-level windows of a process, optionally of one class.
std::vector<HWND> topWindows(DWORD processId, const wchar_t* windowClass = nullptr);
std::vector<HWND> childWindows(HWND parent);

// A started program; it is ended (Exit, then terminate) when the object goes.
class Process {
public:
    Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    // Starts `exe` with the quoted path (and `arguments`) as its command line in `currentDirectory`.
    bool start(const std::wstring& exe, const std::wstring& currentDirectory, const std::wstring& arguments = L"");
    // Takes on a program started by someone else: the first process running `exe` (full path) found in time.
    bool attach(const std::wstring& exe, DWORD timeoutMs = kWaitMs);
    DWORD id() const { return info_.dwProcessId; }
    HANDLE handle() const { return info_.hProcess; }
    HANDLE thread() const { return info_.hThread; }
    bool running() const;
    bool waitForEnd(DWORD timeoutMs = kWaitMs) const;
    // Waits for the first visible dialog (class #32770) whose caption `accept` takes.
    HWND waitForDialog(const std::function<bool(HWND)>& accept, DWORD timeoutMs = kWaitMs) const;
    HWND waitForDialogCaption(const std::wstring& caption, DWORD timeoutMs = kWaitMs) const;
    // The thread's keyboard focus and active window as the window manager sees them.
    HWND focus() const;
    HWND activeWindow() const;
    void terminate();

private:
    PROCESS_INFORMATION info_{};
};

// Clicks a button the way the dialog manager does, without waiting for what the click starts.
void click(HWND button);
// A mouse move over `window` at client point (x, y), handled before this returns.
void mouseMove(HWND window, int x = 5, int y = 5);
// A key press (down and up) delivered to `window` through its thread's message loop.
void postKey(HWND window, UINT virtualKey);
// Moves the dialog's focus to `control` as the dialog manager would on Tab. The dialog is activated
// first: its first activation puts the focus back on the control it had, which would undo the move.
void focusControl(const Process& process, HWND dialog, HWND control);
// A message box (dialog whose text static has id 0xFFFF) of `owner`'s process, or null.
HWND findMessageBox(const Process& process, DWORD timeoutMs = kWaitMs);
std::wstring messageBoxText(HWND box);

// Text files the stand-ins leave: one line per started program.
struct TraceLine {
    std::wstring exe, currentDirectory, commandLine;
};
std::vector<TraceLine> readTrace(const std::wstring& path);
std::string readBytes(const std::wstring& path);  // the whole file, empty when it cannot be read
std::vector<std::wstring> commandLineArguments(const std::wstring& commandLine);
bool fileExists(const std::wstring& path);
// Takes every component's entry out of the list of installed programs, as an uninstall does. A component
// installed in one folder is refused in another, so a start of the setup program for a scenario of its own
// begins on a machine where nothing is installed elsewhere.
void forgetInstalledComponents();
// The same for the components installed elsewhere than where a command line is to work (its /DIR=, else
// the default C:\qlxdvr; its /COMPONENT=, else every one): the ones installed there stay, for a verify or a
// repair of them.
void forgetComponentsInstalledElsewhere(const std::wstring& arguments);
std::wstring moduleFolder();  // the driver's own folder, with a trailing backslash

bool sameIgnoringCase(const std::wstring& a, const std::wstring& b);
// A trace file of our own (set as QLX_TRACE), so that tests running at once never read each other's starts.
std::wstring freshTrace(const std::wstring& tag);
// Starts the setup program and waits for its main menu (the dialog holding the exit button).
HWND startLauncher(Report& report, Process& process, const std::wstring& setupFolder, const std::wstring& cwd);
inline HWND item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

// Pixels per dialog unit of a template font, measured the way the dialog manager measures them.
struct DialogUnits {
    int x = 0, y = 0;  // base units: one x unit is x/4 pixels, one y unit y/8
};
DialogUnits dialogBaseUnits(const wchar_t* face, int points);

// Bitmap 129 of an exe as its dialogs paint it: stretched to the outer window size from the client origin.
class Skin {
public:
    explicit Skin(const std::wstring& exe);
    bool loaded() const { return !pixels_.empty(); }
    // The colour the skin has at client point (x, y) of `window`.
    COLORREF at(HWND window, int x, int y) const;

private:
    std::vector<DWORD> pixels_;  // 410 x 321, top-down, 0x00RRGGBB
};

// Checks that `window` shows bitmap 129 of `exe` stretched to its outer size from its client origin, at
// background points given in dialog units of a template `templateWidth` x `templateHeight` units large.
void checkSkin(Report& report, HWND window, const std::wstring& exe, int templateWidth, int templateHeight,
               const std::vector<POINT>& backgroundPoints);

// Holds a window up for screenshot.sh: writes <kWork><name>.ready with "x y w h" of `area` and waits for
// <name>.done, which the Linux side leaves once the picture is taken.
bool holdForPicture(Report& report, const std::wstring& name, const RECT& area);

// LoadLibraryW(name) run on a new thread inside `process`; the module's base there, or 0.
DWORD loadLibraryInside(const Process& process, const std::wstring& name);

// Runs `function(argument)` of the probe DLL (menu_probe.cpp) on a thread inside `process`; false with the reason
// in `error` when it could not run there.
bool callProbe(const Process& process, const char* function, void* argument, DWORD& result, std::wstring& error);

// The window menu of `window` as its own process sees it, read by a probe DLL loaded into `process`.
struct MenuItem {
    UINT id = 0;
    UINT type = 0;  // MFT_* flags
    std::wstring text;
};
bool readWindowMenu(const Process& process, HWND window, std::vector<MenuItem>& items, std::wstring& error);

}  // namespace e2e
