// The setup program started with a command line, as deployment tools start it: its exit code, what it
// printed, the windows it showed, and its text plan read back.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/driver/report.h"

namespace e2e {

struct SetupRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::wstring output;              // what it wrote to its standard output
    std::vector<std::wstring> shown;  // every visible window it had, class and caption
};

struct SetupRunOptions {
    bool captureOutput = true;  // false: started without any standard handle
    // Answers each message box once with OK, after reading its text; `boxText`, when given, gets the
    // first text read that is not empty.
    bool answerBoxes = false;
    std::wstring* boxText = nullptr;
    // Polled while it runs; ends it with TerminateProcess when it answers true.
    std::function<bool()> stopWhen;
    // Without a console, its own or its parent's (DETACHED_PROCESS), as a task or a service is started.
    bool noConsole = false;
    // The visible windows of every setup program it starts count as its own (the programs a batch
    // starts): each one that shows a window is ended, since nobody would ever answer it.
    bool watchSetups = false;
    // The windows of the programs it starts itself (the temporary copy an uninstall runs from) count as its own.
    bool watchChildren = false;
    // The components installed by earlier runs stay in the list of installed programs; otherwise the ones
    // installed elsewhere than where the command line works are forgotten first.
    bool keepInstalled = false;
    // In place of the OK answer: called once for each message box with its text, to answer it.
    std::function<void(HWND box, const std::wstring& text)> onBox = nullptr;
};

// Runs `exe` in `folder` (its current directory) until it ends, 60 s at most; its output goes through a
// file in `work`.
SetupRun runSetup(const std::wstring& folder, const std::wstring& exe, const std::wstring& arguments,
                  const std::wstring& work, const SetupRunOptions& options = {});

void checkQuiet(Report& report, const SetupRun& run, const std::wstring& what);

std::wstring installArguments(const std::wstring& component, const std::wstring& dir, const std::wstring& name);

// The distribution's folders that an install of `component` copies.
std::vector<std::wstring> foldersOf(const std::wstring& component, bool english);

// A text plan read back: its numbered step lines ("3. copy-folder ..."), the paths of its records and the
// fields printed under each shortcut, in order.
struct PlannedShortcut {
    std::wstring path, target, workingDirectory, description;
};
struct TextPlan {
    std::vector<std::wstring> steps;
    std::vector<std::wstring> records;
    std::vector<PlannedShortcut> shortcuts;
};
TextPlan parsePlan(const std::wstring& text);

}  // namespace e2e
