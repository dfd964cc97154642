#include "tests/e2e/driver/session.h"

#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdlib>

namespace e2e {

bool pollUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (done()) return true;
        // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // it gives 32 ms. The closing call to done() catches a condition that came true during the
        // last sleep.
        if (GetTickCount() - start >= timeoutMs) return done();
        Sleep(50);
    }
}

LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    // A target already known to be hung ends the wait before the 10 seconds are over. Failure is
    // reported as -1, which is also the value of CB_ERR, so callers treat any negative length or
    // count as nothing to read.
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 10000, &result)) return -1;
    return static_cast<LRESULT>(result);
}

std::wstring windowText(HWND window) {
    // The text is asked for by message because GetWindowText does not fetch the text of a control
    // in another process. The buffer size counts the null but the reply does not: for "Exit" the
    // length is 4, the buffer 5 and the final size 4 again.
    const LRESULT length = sendMessage(window, WM_GETTEXTLENGTH);
    if (length <= 0) return L"";
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT got = sendMessage(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

std::wstring className(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

LONG style(HWND window) { return GetWindowLongW(window, GWL_STYLE); }
LONG exStyle(HWND window) { return GetWindowLongW(window, GWL_EXSTYLE); }

ComboContents readCombo(HWND combo) {
    ComboContents contents;
    const LRESULT count = sendMessage(combo, CB_GETCOUNT);
    // A failed count of -1 runs no round and leaves the list empty.
    for (LRESULT i = 0; i < count; ++i) {
        // CB_GETLBTEXT is given no buffer size, so the length has to be asked first; an empty item
        // still gets one place for the null.
        const LRESULT length = sendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i));
        std::wstring item(length > 0 ? static_cast<size_t>(length) + 1 : 1, L'\0');
        const LRESULT got =
            sendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()));
        item.resize(got > 0 ? static_cast<size_t>(got) : 0);
        // An item without text is kept as an empty string, so that positions in the list still
        // match the selection index.
        contents.items.push_back(item);
    }
    contents.selection = static_cast<int>(sendMessage(combo, CB_GETCURSEL));
    contents.editText = windowText(combo);
    return contents;
}

namespace {
struct TopSearch {
    DWORD processId;
    const wchar_t* windowClass;
    std::vector<HWND> found;
};

BOOL CALLBACK collectTop(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<TopSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // A null class accepts windows of any class; otherwise the class name must match exactly,
    // including case.
    if (owner == search->processId && IsWindowVisible(window) &&
        (!search->windowClass || className(window) == search->windowClass))
        search->found.push_back(window);
    // TRUE asks for the next window; FALSE would end the enumeration with the first one.
    return TRUE;
}

BOOL CALLBACK collectChild(HWND window, LPARAM param) {
    auto* found = reinterpret_cast<std::vector<HWND>*>(param);
    found->push_back(window);
    return TRUE;
}
}  // namespace

std::vector<HWND> topWindows(DWORD processId, const wchar_t* windowClass) {
    TopSearch search{processId, windowClass, {}};
    EnumWindows(collectTop, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> childWindows(HWND parent) {
    std::vector<HWND> found;
    // This reaches children of children too, not just the direct ones. With a null parent it would
    // list top-level windows instead.
    EnumChildWindows(parent, collectChild, reinterpret_cast<LPARAM>(&found));
    return found;
}

Process::~Process() {
    // Nothing was started or attached, so there is nothing to end or close.
    if (!info_.hProcess) return;
    if (running()) {
        // Leave the way a user would; a program that will not go is ended so no window outlives the test.
        for (HWND dialog : topWindows(id(), L"#32770"))
            if (HWND exitButton = GetDlgItem(dialog, 1005)) click(exitButton);
        // The clicks above are only posted, so the program needs time to act on them before it is
        // ended by force.
        if (!waitForEnd(5000)) terminate();
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

namespace {

const std::wstring kInstalledList = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QLX_DVR_SETUP.";

// A switch's value on a command line: `/X=value`, `/X="value"` or `"/X=value"`; empty when it is not there.
std::wstring switchValue(const std::wstring& arguments, const std::wstring& name) {
    std::wstring lower = arguments;
    CharLowerW(lower.data());
    const size_t at = lower.find(name);
    if (at == std::wstring::npos) return {};
    size_t begin = at + name.size();
    const bool quoted = (at > 0 && arguments[at - 1] == L'"') || (begin < arguments.size() && arguments[begin] == L'"');
    if (begin < arguments.size() && arguments[begin] == L'"') ++begin;
    const size_t end = arguments.find(quoted ? L'"' : L' ', begin);
    return arguments.substr(begin, end == std::wstring::npos ? std::wstring::npos : end - begin);
}

std::wstring installLocationOf(const std::wstring& component) {
    wchar_t location[1024] = {};
    DWORD size = sizeof location - sizeof(wchar_t);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (kInstalledList + component).c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return {};
    if (RegQueryValueExW(key, L"InstallLocation", nullptr, nullptr, reinterpret_cast<BYTE*>(location), &size) !=
        ERROR_SUCCESS)
        location[0] = 0;
    RegCloseKey(key);
    return location;
}

}  // namespace

void forgetInstalledComponents() {
    for (const wchar_t* component : {L"dvr", L"cms", L"player"})
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, (kInstalledList + component).c_str());
}

void forgetComponentsInstalledElsewhere(const std::wstring& arguments) {
    std::wstring dir = switchValue(arguments, L"/dir=");
    if (dir.empty()) dir = L"C:\\qlxdvr";
    while (dir.size() > 3 && dir.back() == L'\\') dir.pop_back();
    std::wstring only = switchValue(arguments, L"/component=");
    CharLowerW(only.data());
    for (const wchar_t* component : {L"dvr", L"cms", L"player"}) {
        if (!only.empty() && only != component) continue;
        const std::wstring location = installLocationOf(component);
        if (!location.empty() && !sameIgnoringCase(location, dir))
            RegDeleteKeyW(HKEY_LOCAL_MACHINE, (kInstalledList + component).c_str());
    }
}

bool Process::start(const std::wstring& exe, const std::wstring& currentDirectory, const std::wstring& arguments) {
    // The arguments follow the closing quote directly, so they must bring their own leading space:
    // " /x" gives "C:\a.exe" /x.
    std::wstring commandLine = L"\"" + exe + L"\"" + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // CreateProcessW may write into the command line, which is why it gets a modifiable string.
    // The null environment hands the child a copy of the driver's, including the QLX_TRACE set by
    // freshTrace.
    return CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          currentDirectory.c_str(), &startup, &info_) != FALSE;
}

bool Process::attach(const std::wstring& exe, DWORD timeoutMs) {
    // Vista's; the driver is built for XP.
    using QueryImageName = BOOL(WINAPI*)(HANDLE, DWORD, LPWSTR, PDWORD);
    // The function is looked up at run time, since a direct import would keep the driver from
    // starting on a system that lacks it.
    const auto queryImageName = reinterpret_cast<QueryImageName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "QueryFullProcessImageNameW")));
    if (!queryImageName) return false;
    return pollUntil(
        [&] {
            HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
            PROCESSENTRY32W entry{};
            entry.dwSize = sizeof entry;
            // The scan stops at the first match, so a second process of the same program cannot
            // overwrite the handle already taken. Each poll takes a new snapshot and so sees
            // programs started in the meantime.
            for (BOOL more = Process32FirstW(snapshot, &entry); more && !info_.hProcess;
                 more = Process32NextW(snapshot, &entry)) {
                HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, entry.th32ProcessID);
                // Static because 32768 characters are 64 KB, a lot for the stack. The size is set
                // again for each process, because the call replaces it with the length it wrote.
                static wchar_t image[32768];
                DWORD size = 32768;
                if (process && queryImageName(process, 0, image, &size) && sameIgnoringCase(image, exe)) {
                    // From here the object owns the handle, and the destructor closes it. No
                    // thread id is filled in, and for thread 0 GetGUIThreadInfo reports on the
                    // foreground thread, whichever program that belongs to.
                    info_.hProcess = process;
                    info_.dwProcessId = entry.th32ProcessID;
                } else if (process) {
                    // Processes that do not match are closed at once, or each poll would leave
                    // more handles open.
                    CloseHandle(process);
                }
            }
            CloseHandle(snapshot);
            return info_.hProcess != nullptr;
        },
        timeoutMs);
}

// A wait of zero only asks for the state: a timeout means that the process has not ended yet.
bool Process::running() const { return info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }

bool Process::waitForEnd(DWORD timeoutMs) const {
    return info_.hProcess && WaitForSingleObject(info_.hProcess, timeoutMs) == WAIT_OBJECT_0;
}

HWND Process::waitForDialog(const std::function<bool(HWND)>& accept, DWORD timeoutMs) const {
    HWND found = nullptr;
    pollUntil(
        [&] {
            for (HWND window : topWindows(id(), L"#32770"))
                if (accept(window)) {
                    found = window;
                    return true;
                }
            // The poll also ends when the program has ended, so a crash does not cost the whole
            // timeout; found is then still null.
            return !running();
        },
        timeoutMs);
    return found;
}

HWND Process::waitForDialogCaption(const std::wstring& caption, DWORD timeoutMs) const {
    return waitForDialog([&](HWND window) { return windowText(window) == caption; }, timeoutMs);
}

namespace {
GUITHREADINFO guiInfo(DWORD threadId) {
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    // On failure an empty structure is returned, so focus() and activeWindow() give null. The size
    // field must be set beforehand or the call is refused.
    if (!GetGUIThreadInfo(threadId, &gui)) return GUITHREADINFO{};
    return gui;
}
}  // namespace

HWND Process::focus() const { return guiInfo(info_.dwThreadId).hwndFocus; }
HWND Process::activeWindow() const { return guiInfo(info_.dwThreadId).hwndActive; }

void Process::terminate() {
    if (!running()) return;
    // TerminateProcess returns before the process is gone, so the wait below lets callers rely on
    // its end. The exit code 99 is the one set here.
    TerminateProcess(info_.hProcess, 99);
    WaitForSingleObject(info_.hProcess, 5000);
}

void click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

void mouseMove(HWND window, int x, int y) { sendMessage(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }

void postKey(HWND window, UINT virtualKey) {
    const UINT scan = MapVirtualKeyW(virtualKey, 0);
    // The low word is the repeat count and the scan code starts at bit 16. Key up also sets bit 30
    // (was down) and bit 31 (being released): Tab, with scan code 0x0F, gives 0x000F0001 and then
    // 0xC00F0001.
    PostMessageW(window, WM_KEYDOWN, virtualKey, 1 | (scan << 16));
    PostMessageW(window, WM_KEYUP, virtualKey, 1 | (scan << 16) | (1u << 30) | (1u << 31));
}

void focusControl(const Process& process, HWND dialog, HWND control) {
    if (process.activeWindow() != dialog) {
        SetForegroundWindow(dialog);
        // Tests running at once take the foreground from each other; one activation is all that matters.
        pollUntil([&] { return process.activeWindow() == dialog; }, 3000);
    }
    // TRUE says that wParam is the handle of a control and not a direction. The message is posted,
    // so the focus may not have moved yet when this returns, and a caller has to poll for it.
    PostMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

HWND findMessageBox(const Process& process, DWORD timeoutMs) {
    return process.waitForDialog([](HWND window) { return GetDlgItem(window, 0xFFFF) != nullptr; }, timeoutMs);
}

// Our boxes never have an empty text: one read empty has not been filled in yet (a loaded machine).
std::wstring messageBoxText(HWND box) {
    std::wstring text;
    // The poll also stops when the box has been closed, in which case the text returned is empty.
    pollUntil([&] { return !(text = windowText(GetDlgItem(box, 0xFFFF))).empty() || !IsWindow(box); }, 10000);
    return text;
}

// Folders count as well, since they have attributes too.
bool fileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string readBytes(const std::wstring& path) {
    std::string bytes;
    // Sharing read, write and delete lets the file be read while another program still has it open
    // for writing.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

std::vector<TraceLine> readTrace(const std::wstring& path) {
    std::vector<TraceLine> lines;
    const std::string bytes = readBytes(path);
    // UTF-8 never decodes to more UTF-16 units than it has bytes, so this size is enough; the
    // resize then cuts the text to what was written.
    std::wstring text(bytes.size(), L'\0');
    text.resize(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()),
                                                        text.data(), static_cast<int>(text.size()))));
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find(L"\r\n", begin);
        if (end == std::wstring::npos) break;  // a line still being written
        const std::wstring line = text.substr(begin, end - begin);
        begin = end + 2;
        TraceLine entry;
        const size_t tab1 = line.find(L'\t');
        // Without a first tab there is no second search, because npos + 1 is 0 and would start
        // again at the front of the line.
        const size_t tab2 = tab1 == std::wstring::npos ? tab1 : line.find(L'\t', tab1 + 1);
        if (tab2 == std::wstring::npos) {
            entry.exe = line;  // a line of another shape (the batch file's echo)
        } else {
            // Tabs after the second stay in the command line. A line from a planted DLL fits the
            // same shape: the DLL's path lands in exe, the program that loaded it in
            // currentDirectory, and "(planted DLL)" in commandLine.
            entry.exe = line.substr(0, tab1);
            entry.currentDirectory = line.substr(tab1 + 1, tab2 - tab1 - 1);
            entry.commandLine = line.substr(tab2 + 1);
        }
        lines.push_back(entry);
    }
    return lines;
}

std::vector<std::wstring> commandLineArguments(const std::wstring& commandLine) {
    std::vector<std::wstring> arguments;
    int count = 0;
    // Windows' own rules for quotes and backslashes apply here. For an empty command line this
    // function gives the path of the running program, so the result is then not empty.
    LPWSTR* argv = CommandLineToArgvW(commandLine.c_str(), &count);
    if (!argv) return arguments;
    for (int i = 0; i < count; ++i) arguments.emplace_back(argv[i]);
    // The pointers and the strings lie in one block, so a single call frees them all, after they
    // have been copied.
    LocalFree(argv);
    return arguments;
}

std::wstring moduleFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    // The + 1 keeps the backslash: C:\t\driver.exe gives C:\t\, to which a file name can be added
    // directly.
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

}  // namespace e2e

namespace e2e {

namespace {
// Runs `function(argument)` on a new thread of `process` and returns its exit code.
bool runRemote(HANDLE process, LPTHREAD_START_ROUTINE function, void* argument, DWORD& exitCode) {
    // A program under wine once broke its heap while a thread was being started in it from here,
    // most likely as that thread was started in the middle of the program's own work: start it
    // while the program waits for input.
    WaitForInputIdle(process, 5000);
    HANDLE thread = CreateRemoteThread(process, nullptr, 0, function, argument, 0, nullptr);
    if (!thread) return false;
    // If the thread does not end within 10 seconds, it goes on running, and exitCode keeps the
    // value the caller gave it.
    const bool ended = WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0;
    if (ended) GetExitCodeThread(thread, &exitCode);
    CloseHandle(thread);
    return ended;
}
}  // namespace

DWORD loadLibraryInside(const Process& process, const std::wstring& name) {
    const size_t bytes = (name.size() + 1) * sizeof(wchar_t);
    // The name must lie in the memory of the target, because the remote thread cannot follow a
    // pointer into the driver's.
    void* remoteName = VirtualAllocEx(process.handle(), nullptr, bytes, MEM_COMMIT, PAGE_READWRITE);
    if (!remoteName) return 0;
    // LoadLibraryW takes one pointer and returns one value, so it can serve as a thread function.
    // Its module handle becomes the thread's exit code, which holds all of it in a 32-bit process.
    DWORD base = 0;
    // kernel32 sits at the same address in every 32-bit process, so our LoadLibraryW is theirs too.
    auto loadLibrary = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "LoadLibraryW")));
    if (!WriteProcessMemory(process.handle(), remoteName, name.c_str(), bytes, nullptr) ||
        !runRemote(process.handle(), loadLibrary, remoteName, base))
        base = 0;
    // The name is no longer needed once LoadLibraryW has returned. MEM_RELEASE demands a size of 0
    // and frees the whole block.
    VirtualFreeEx(process.handle(), remoteName, 0, MEM_RELEASE);
    return base;
}

bool callProbe(const Process& process, const char* function, void* argument, DWORD& result, std::wstring& error) {
    const std::wstring probePath = moduleFolder() + L"qlx_e2e_menu_probe.dll";
    // The DLL is loaded into the driver as well, only to learn how far the function lies from the
    // module's base.
    HMODULE local = LoadLibraryW(probePath.c_str());
    auto* localFunction = local ? reinterpret_cast<BYTE*>(GetProcAddress(local, function)) : nullptr;
    if (!localFunction) {
        error = L"cannot load " + probePath;
        if (local) FreeLibrary(local);
        return false;
    }
    // The probe sits at a base of its own in the process; the function keeps its offset from it.
    const DWORD remoteBase = loadLibraryInside(process, probePath);
    bool ran = false;
    if (remoteBase == 0) {
        error = L"the probe DLL did not load in the process";
    } else {
        // With a local base of 0x10000000, the function at 0x10001200 and a remote base of
        // 0x02A00000, the thread starts at 0x02A01200.
        auto remote = reinterpret_cast<LPTHREAD_START_ROUTINE>(static_cast<uintptr_t>(remoteBase) +
                                                               (localFunction - reinterpret_cast<BYTE*>(local)));
        ran = runRemote(process.handle(), remote, argument, result);
        if (!ran) error = L"the probe did not return";
    }
    // Only the driver's copy is released; the one in the program stays loaded, and another call
    // gets the same base again.
    FreeLibrary(local);
    return ran;
}

bool readWindowMenu(const Process& process, HWND window, std::vector<MenuItem>& items, std::wstring& error) {
    constexpr DWORD kMappingBytes = 64 * 1024;
    wchar_t name[64];
    // The program's process id is part of the name, so drivers that test different programs at
    // once do not share a mapping.
    swprintf(name, 64, L"qlx_e2e_menu_%lu", process.id());
    // The mapping must exist before the probe runs and stay open until its text is read. It is
    // backed by the paging file and starts zeroed, so text shorter than the mapping ends in a
    // null.
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kMappingBytes, name);
    if (!mapping) {
        error = L"cannot create the shared memory";
        return false;
    }
    bool ok = false;
    DWORD count = 0;
    // A window handle means the same in every process, so it can be passed as the argument without
    // copying anything over.
    if (callProbe(process, "qlxDumpWindowMenu", window, count, error)) {
        // The count is the probe's thread exit code, and its two highest values are set aside for
        // failures.
        if (count == static_cast<DWORD>(-1)) {
            error = L"the probe could not reach the driver's shared memory";
        } else if (count == static_cast<DWORD>(-2)) {
            error = L"GetSystemMenu gives no window menu inside the process";
        } else {
            ok = true;
            auto* text = static_cast<const wchar_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, kMappingBytes));
            // The length is bounded by the mapping's 32768 characters, so text without a null is
            // not read past its end.
            std::wstring all = text ? std::wstring(text, wcsnlen(text, kMappingBytes / sizeof(wchar_t))) : L"";
            if (text) UnmapViewOfFile(text);
            size_t begin = 0;
            while (begin < all.size()) {
                const size_t end = all.find(L'\n', begin);
                const std::wstring line = all.substr(begin, end - begin);
                begin = end == std::wstring::npos ? all.size() : end + 1;
                // A line has the form id, tab, type, tab, text: "61536\t0\tClose" gives id 61536,
                // type 0 and "Close". With no tab at all, the second search starts at 0 and also
                // finds nothing, so the line is skipped.
                const size_t tab1 = line.find(L'\t'), tab2 = line.find(L'\t', tab1 + 1);
                if (tab2 == std::wstring::npos) continue;
                MenuItem item;
                item.id = static_cast<UINT>(wcstoul(line.substr(0, tab1).c_str(), nullptr, 10));
                item.type = static_cast<UINT>(wcstoul(line.substr(tab1 + 1, tab2 - tab1 - 1).c_str(), nullptr, 10));
                item.text = line.substr(tab2 + 1);
                // Items are added to what the caller's vector already holds.
                items.push_back(item);
            }
        }
    }
    CloseHandle(mapping);
    return ok;
}

}  // namespace e2e

namespace e2e {

bool sameIgnoringCase(const std::wstring& a, const std::wstring& b) {
    // The invariant locale keeps the result the same whatever the user's language, and the -1
    // lengths compare both strings up to their null.
    return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) == CSTR_EQUAL;
}

std::wstring freshTrace(const std::wstring& tag) {
    // An existing folder makes this call fail, which does not matter. It creates one level only,
    // so the work folder must be there already.
    CreateDirectoryW((kWork + L"traces").c_str(), nullptr);
    const std::wstring path = kWork + L"traces\\" + tag + L"-" + std::to_wstring(GetCurrentProcessId()) + L".log";
    // Process ids are used again, so a file of the same name may be left from an earlier run; its
    // lines must not count for this one.
    DeleteFileW(path.c_str());
    SetEnvironmentVariableW(L"QLX_TRACE", path.c_str());
    return path;
}

HWND startLauncher(Report& report, Process& process, const std::wstring& setupFolder, const std::wstring& cwd) {
    const std::wstring exe = setupFolder + L"QLX_DVR_SETUP.exe";
    if (!report.require(process.start(exe, cwd), L"start " + exe + L" in " + cwd,
                        L"CreateProcessW error " + std::to_wstring(GetLastError())))
        return nullptr;
    HWND launcher = process.waitForDialog([](HWND w) { return GetDlgItem(w, 1005) != nullptr; });
    DWORD code = STILL_ACTIVE;
    if (!launcher && GetExitCodeProcess(process.handle(), &code) && code != STILL_ACTIVE) {
        // Many programs starting at once in a prefix that has just been made: wine has been seen ending one at
        // once, before it ran any of its code. Once more, said in the report; a program that ends so twice fails.
        say(L"      the program ended at once (exit code " + std::to_wstring(code) + L"): started once more");
        CloseHandle(process.handle());
        CloseHandle(process.thread());
        if (process.start(exe, cwd))
            launcher = process.waitForDialog([](HWND w) { return GetDlgItem(w, 1005) != nullptr; });
    }
    if (!report.require(launcher != nullptr, L"the main menu appears",
                        code == STILL_ACTIVE ? L"" : L"it ended with exit code " + std::to_wstring(code)))
        return nullptr;
    sendMessage(launcher, WM_NULL);  // its initialisation is over once it answers
    return launcher;
}

DialogUnits dialogBaseUnits(const wchar_t* face, int points) {
    HDC screen = GetDC(nullptr);
    LOGFONTW font{};
    // A negative height asks for the size of the characters without the internal leading: 9 points
    // at 96 dpi give -12.
    font.lfHeight = -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
    font.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    HFONT handle = CreateFontIndirectW(&font);
    HGDIOBJ old = SelectObject(screen, handle);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    SIZE alphabet{};
    GetTextExtentPoint32W(screen, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &alphabet);
    // A font must not be deleted while it is selected, so the old one goes back first.
    SelectObject(screen, old);
    DeleteObject(handle);
    ReleaseDC(nullptr, screen);
    // The average width of the 52 letters, rounded to the nearest pixel: for 318 pixels, 318 / 26
    // is 12 and (12 + 1) / 2 is 6.
    return {(alphabet.cx / 26 + 1) / 2, metrics.tmHeight};
}

Skin::Skin(const std::wstring& exe) {
    // Loaded as data, the file runs none of its code and its imports are not resolved.
    HMODULE image = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HBITMAP skin =
        image ? static_cast<HBITMAP>(LoadImageW(image, MAKEINTRESOURCEW(129), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION))
              : nullptr;
    BITMAP info{};
    // A missing bitmap or one of another size leaves pixels_ empty, which is what loaded()
    // reports.
    if (skin && GetObjectW(skin, sizeof info, &info) && info.bmWidth == 410 && info.bmHeight == 321) {
        BITMAPINFO format{};
        format.bmiHeader.biSize = sizeof format.bmiHeader;
        format.bmiHeader.biWidth = 410;
        format.bmiHeader.biHeight = -321;  // top-down
        format.bmiHeader.biPlanes = 1;
        // At 32 bits a pixel the rows need no padding, so pixel (x, y) is at y * 410 + x.
        format.bmiHeader.biBitCount = 32;
        pixels_.resize(410 * 321);
        HDC screen = GetDC(nullptr);
        // A partial read counts as none, so pixels_ holds either the whole bitmap or nothing.
        if (GetDIBits(screen, skin, 0, 321, pixels_.data(), &format, DIB_RGB_COLORS) != 321) pixels_.clear();
        ReleaseDC(nullptr, screen);
    }
    if (skin) DeleteObject(skin);
    if (image) FreeLibrary(image);
}

// Call this only when loaded() is true, as it indexes pixels_ without checking.
COLORREF Skin::at(HWND window, int x, int y) const {
    RECT outer{};
    GetWindowRect(window, &outer);
    // A window that is gone leaves the rectangle at zero; the minimum of 1 then prevents a
    // division by zero.
    const int width = std::max(1, int(outer.right - outer.left)), height = std::max(1, int(outer.bottom - outer.top));
    // In a window 820 pixels wide, x = 100 is column 50 of the bitmap. Clamping keeps points just
    // outside, such as x = -1, on the nearest edge pixel.
    const int sx = std::clamp(x * 410 / width, 0, 409), sy = std::clamp(y * 321 / height, 0, 320);
    const DWORD want = pixels_[static_cast<size_t>(sy) * 410 + static_cast<size_t>(sx)];
    // The bitmap has red in the high byte and a COLORREF has it in the low one, so the channels
    // are taken apart and put together again.
    return RGB((want >> 16) & 0xFF, (want >> 8) & 0xFF, want & 0xFF);
}

void checkSkin(Report& report, HWND window, const std::wstring& exe, int templateWidth, int templateHeight,
               const std::vector<POINT>& backgroundPoints) {
    const Skin skin(exe);
    if (!report.check(skin.loaded(), L"skin bitmap 129 is 410 x 321")) return;
    RECT client{};
    GetClientRect(window, &client);
    // The pixels are read from the screen, not from the window, so the window must be in view with
    // nothing covering it.
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // Pixels per dialog unit: a client width of 600 for a template of 400 units gives 1.5, so unit
    // 10 falls on pixel 15.
    const double ux = client.right / double(templateWidth), uy = client.bottom / double(templateHeight);
    HDC screen = GetDC(nullptr);
    for (const POINT& dlu : backgroundPoints) {
        const int x = static_cast<int>(dlu.x * ux), y = static_cast<int>(dlu.y * uy);
        // The largest difference among the point and its eight neighbours decides, so one wrong
        // pixel of the nine is enough to fail the point.
        int worst = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const COLORREF shown = GetPixel(screen, origin.x + x + dx, origin.y + y + dy);
                const COLORREF want = skin.at(window, x + dx, y + dy);
                const int diff = std::abs(int(GetRValue(shown)) - int(GetRValue(want))) +
                                 std::abs(int(GetGValue(shown)) - int(GetGValue(want))) +
                                 std::abs(int(GetBValue(shown)) - int(GetBValue(want)));
                worst = std::max(worst, diff);
            }
        // On the main menu, stretched to the client size instead, these points differ by 9 to 31; as painted,
        // by 12 at most.
        report.check(worst <= 18, L"skin under dialog point " + std::to_wstring(dlu.x) + L"," + std::to_wstring(dlu.y),
                     L"colour differs by " + std::to_wstring(worst) + L" (sum of channels) from the stretched bitmap");
    }
    ReleaseDC(nullptr, screen);
}

bool holdForPicture(Report& report, const std::wstring& name, const RECT& area) {
    const std::wstring ready = kWork + name + L".ready", done = kWork + name + L".done";
    // A file left from an earlier run would end the wait at once, so it has to go before the ready
    // file appears.
    DeleteFileW(done.c_str());
    // The right and bottom edges become width and height: the rectangle 10, 20, 310, 220 is
    // written as "10 20 300 200".
    const std::string where = std::to_string(area.left) + " " + std::to_string(area.top) + " " +
                              std::to_string(area.right - area.left) + " " + std::to_string(area.bottom - area.top) +
                              "\n";
    // Written under another name first, so that the Linux side never reads half a line.
    const std::wstring partial = ready + L".part";
    HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    const bool told = file != INVALID_HANDLE_VALUE &&
                      WriteFile(file, where.data(), static_cast<DWORD>(where.size()), &written, nullptr);
    // The file was opened without sharing, so it has to be closed before it can be renamed below.
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!report.require(told && MoveFileExW(partial.c_str(), ready.c_str(), MOVEFILE_REPLACE_EXISTING),
                        L"tell the Linux side where " + name + L" is"))
        return false;
    return report.check(pollUntil([&] { return fileExists(done); }, 60000), L"the picture " + name + L" was taken");
}

}  // namespace e2e
