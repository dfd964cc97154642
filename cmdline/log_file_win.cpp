#include "cmdline/log_file_win.h"

#include <windows.h>

#include "ui/handles.h"

namespace qlx {

namespace {

// Each line is written at once, so a killed run keeps the lines of what it did.
class Win32LogFile final : public LineSink {
public:
    explicit Win32LogFile(HANDLE file) : m_file(file) {}
    bool writeLine(const std::wstring& line) override {
        const std::string bytes = utf8(line + L"\r\n");
        DWORD written = 0;
        return WriteFile(m_file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
               written == bytes.size();
    }

private:
    ui::unique_handle m_file;
};

}  // namespace

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
    return bytes;
}

std::unique_ptr<LineSink> openLogFile(const std::wstring& path, bool englishUi, std::wstring& fault) {
    // A device is never opened: opening a port or a printer may already do something.
    if (const auto refused = logPathFault(path, englishUi)) {
        fault = *refused;
        return nullptr;
    }
    // Appends only; a link is opened as itself, so that it can be refused; no one may rename or
    // delete the file while the run holds it.
    const HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        fault = logNotWritableText(englishUi, path);
        return nullptr;
    }
    auto log = std::make_unique<Win32LogFile>(file);
    LogFileFacts facts;
    facts.onDisk = GetFileType(file) == FILE_TYPE_DISK;
    BY_HANDLE_FILE_INFORMATION info{};
    if (facts.onDisk && GetFileInformationByHandle(file, &info)) {
        facts.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        facts.reparsePoint = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        facts.links = info.nNumberOfLinks;
    }
    if (const auto refused = logFileFault(path, facts, englishUi)) {
        fault = *refused;
        return nullptr;
    }
    return log;
}

}  // namespace qlx
