#include "tests/e2e/driver/session.h"

#include <shellapi.h>

namespace e2e {

bool pollUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (done()) return true;
        if (GetTickCount() - start >= timeoutMs) return done();
        Sleep(50);
    }
}

LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 10000, &result)) return -1;
    return static_cast<LRESULT>(result);
}

std::wstring windowText(HWND window) {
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
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = sendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i));
        std::wstring item(length > 0 ? static_cast<size_t>(length) + 1 : 1, L'\0');
        const LRESULT got =
            sendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()));
        item.resize(got > 0 ? static_cast<size_t>(got) : 0);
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
    if (owner == search->processId && IsWindowVisible(window) &&
        (!search->windowClass || className(window) == search->windowClass))
        search->found.push_back(window);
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
    EnumChildWindows(parent, collectChild, reinterpret_cast<LPARAM>(&found));
    return found;
}

Process::~Process() {
    if (!info_.hProcess) return;
    if (running()) {
        // Leave the way a user would; a program that will not go is ended so no window outlives the test.
        for (HWND dialog : topWindows(id(), L"#32770"))
            if (HWND exitButton = GetDlgItem(dialog, 1005)) click(exitButton);
        if (!waitForEnd(5000)) terminate();
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

bool Process::start(const std::wstring& exe, const std::wstring& currentDirectory, const std::wstring& arguments) {
    std::wstring commandLine = L"\"" + exe + L"\"" + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    return CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          currentDirectory.c_str(), &startup, &info_) != FALSE;
}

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
    if (!GetGUIThreadInfo(threadId, &gui)) return GUITHREADINFO{};
    return gui;
}
}  // namespace

HWND Process::focus() const { return guiInfo(info_.dwThreadId).hwndFocus; }
HWND Process::activeWindow() const { return guiInfo(info_.dwThreadId).hwndActive; }

void Process::terminate() {
    if (!running()) return;
    TerminateProcess(info_.hProcess, 99);
    WaitForSingleObject(info_.hProcess, 5000);
}

void click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

void mouseMove(HWND window, int x, int y) { sendMessage(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }

void postKey(HWND window, UINT virtualKey) {
    const UINT scan = MapVirtualKeyW(virtualKey, 0);
    PostMessageW(window, WM_KEYDOWN, virtualKey, 1 | (scan << 16));
    PostMessageW(window, WM_KEYUP, virtualKey, 1 | (scan << 16) | (1u << 30) | (1u << 31));
}

void focusControl(const Process& process, HWND dialog, HWND control) {
    if (process.activeWindow() != dialog) {
        SetForegroundWindow(dialog);
        // Tests running at once take the foreground from each other; one activation is all that matters.
        pollUntil([&] { return process.activeWindow() == dialog; }, 3000);
    }
    PostMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

HWND findMessageBox(const Process& process, DWORD timeoutMs) {
    return process.waitForDialog([](HWND window) { return GetDlgItem(window, 0xFFFF) != nullptr; }, timeoutMs);
}

std::wstring messageBoxText(HWND box) { return windowText(GetDlgItem(box, 0xFFFF)); }

bool fileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string readBytes(const std::wstring& path) {
    std::string bytes;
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
        const size_t tab2 = tab1 == std::wstring::npos ? tab1 : line.find(L'\t', tab1 + 1);
        if (tab2 == std::wstring::npos) {
            entry.exe = line;  // a line of another shape (the batch file's echo)
        } else {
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
    LPWSTR* argv = CommandLineToArgvW(commandLine.c_str(), &count);
    if (!argv) return arguments;
    for (int i = 0; i < count; ++i) arguments.emplace_back(argv[i]);
    LocalFree(argv);
    return arguments;
}

std::wstring moduleFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

}  // namespace e2e

namespace e2e {

namespace {
// Runs `function(argument)` on a new thread of `process` and returns its exit code.
bool runRemote(HANDLE process, LPTHREAD_START_ROUTINE function, void* argument, DWORD& exitCode) {
    HANDLE thread = CreateRemoteThread(process, nullptr, 0, function, argument, 0, nullptr);
    if (!thread) return false;
    const bool ended = WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0;
    if (ended) GetExitCodeThread(thread, &exitCode);
    CloseHandle(thread);
    return ended;
}
}  // namespace

DWORD loadLibraryInside(const Process& process, const std::wstring& name) {
    const size_t bytes = (name.size() + 1) * sizeof(wchar_t);
    void* remoteName = VirtualAllocEx(process.handle(), nullptr, bytes, MEM_COMMIT, PAGE_READWRITE);
    if (!remoteName) return 0;
    DWORD base = 0;
    // kernel32 sits at the same address in every 32-bit process, so our LoadLibraryW is theirs too.
    auto loadLibrary = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "LoadLibraryW")));
    if (!WriteProcessMemory(process.handle(), remoteName, name.c_str(), bytes, nullptr) ||
        !runRemote(process.handle(), loadLibrary, remoteName, base))
        base = 0;
    VirtualFreeEx(process.handle(), remoteName, 0, MEM_RELEASE);
    return base;
}

bool readWindowMenu(const Process& process, HWND window, std::vector<MenuItem>& items, std::wstring& error) {
    constexpr DWORD kMappingBytes = 64 * 1024;
    const std::wstring probePath = moduleFolder() + L"qlx_e2e_menu_probe.dll";
    HMODULE local = LoadLibraryW(probePath.c_str());
    auto* localDump = local ? reinterpret_cast<BYTE*>(GetProcAddress(local, "qlxDumpWindowMenu@4")) : nullptr;
    if (!localDump && local) localDump = reinterpret_cast<BYTE*>(GetProcAddress(local, "qlxDumpWindowMenu"));
    if (!localDump) {
        error = L"cannot load " + probePath;
        return false;
    }
    wchar_t name[64];
    swprintf(name, 64, L"qlx_e2e_menu_%lu", process.id());
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kMappingBytes, name);
    if (!mapping) {
        error = L"cannot create the shared memory";
        return false;
    }
    bool ok = false;
    DWORD count = 0;
    const DWORD remoteBase = loadLibraryInside(process, probePath);
    if (remoteBase == 0) {
        error = L"the probe DLL did not load in the process";
    } else {
        auto remoteDump = reinterpret_cast<LPTHREAD_START_ROUTINE>(
            static_cast<uintptr_t>(remoteBase) + (localDump - reinterpret_cast<BYTE*>(local)));
        if (!runRemote(process.handle(), remoteDump, window, count) || count == static_cast<DWORD>(-1)) {
            error = L"the probe could not reach the driver's shared memory";
        } else if (count == static_cast<DWORD>(-2)) {
            error = L"GetSystemMenu gives no window menu inside the process";
        } else {
            ok = true;
            auto* text = static_cast<const wchar_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, kMappingBytes));
            std::wstring all = text ? std::wstring(text, wcsnlen(text, kMappingBytes / sizeof(wchar_t))) : L"";
            if (text) UnmapViewOfFile(text);
            size_t begin = 0;
            while (begin < all.size()) {
                const size_t end = all.find(L'\n', begin);
                const std::wstring line = all.substr(begin, end - begin);
                begin = end == std::wstring::npos ? all.size() : end + 1;
                const size_t tab1 = line.find(L'\t'), tab2 = line.find(L'\t', tab1 + 1);
                if (tab2 == std::wstring::npos) continue;
                MenuItem item;
                item.id = static_cast<UINT>(wcstoul(line.substr(0, tab1).c_str(), nullptr, 10));
                item.type = static_cast<UINT>(wcstoul(line.substr(tab1 + 1, tab2 - tab1 - 1).c_str(), nullptr, 10));
                item.text = line.substr(tab2 + 1);
                items.push_back(item);
            }
        }
    }
    CloseHandle(mapping);
    FreeLibrary(local);
    return ok;
}

}  // namespace e2e
