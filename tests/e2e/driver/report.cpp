/*
 * Prints a test's results as UTF-8 lines on standard output and counts them, so that the counts
 * decide the process's exit code. Both equal overloads and require go through check, which alone
 * counts checks and failures; skip keeps a count of its own. exitCode belongs at the end of a run,
 * since it prints the totals as they stand when it is called.
 */
#include "tests/e2e/driver/report.h"

#include <windows.h>

#include <cstdio>

namespace e2e {

void say(const std::wstring& line) {
    const std::wstring text = line + L"\n";
    // This first call only measures, because UTF-8 can take more bytes than the text has UTF-16
    // units: "é" is one unit but two bytes. The length is passed instead of -1, so n counts no
    // terminating null.
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::wstring escaped(const std::wstring& text) {
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        switch (c) {
            case L'\r':
                out += L"\\r";
                break;
            case L'\n':
                out += L"\\n";
                break;
            case L'\t':
                out += L"\\t";
                break;
            case L'"':
                out += L"\\\"";
                break;
            default:
                // Other control characters become two hex digits, so 0x01 is shown as \x01; those
                // four characters and the null fit the buffer of 8.
                if (c < 0x20) {
                    wchar_t buf[8];
                    swprintf(buf, 8, L"\\x%02x", static_cast<unsigned>(c));
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    return out + L"\"";
}

bool Report::check(bool ok, const std::wstring& what, const std::wstring& detail) {
    ++checks_;
    if (ok) {
        say(L"ok    " + what);
    } else {
        ++failures_;
        say(L"FAIL  " + what + (detail.empty() ? L"" : L"\n      " + detail));
    }
    return ok;
}

bool Report::equal(const std::wstring& actual, const std::wstring& expected, const std::wstring& what) {
    return check(actual == expected, what + L" = " + escaped(expected),
                 L"got      " + escaped(actual) + L"\n      expected " + escaped(expected));
}

bool Report::equal(long long actual, long long expected, const std::wstring& what) {
    return check(actual == expected, what + L" = " + std::to_wstring(expected),
                 L"got " + std::to_wstring(actual) + L", expected " + std::to_wstring(expected));
}

bool Report::require(bool ok, const std::wstring& what, const std::wstring& detail) {
    if (!check(ok, what, detail)) {
        say(L"      (cannot go on without this)");
        return false;
    }
    return true;
}

void Report::skip(const std::wstring& what, const std::wstring& why) {
    ++skips_;
    say(L"SKIP  " + what + L"\n      " + why);
}

int Report::exitCode() const {
    say(std::to_wstring(checks_) + L" checks, " + std::to_wstring(failures_) + L" failed, " + std::to_wstring(skips_) +
        L" skipped");
    // A failure outranks a skip: 1 failure and 2 skips give 1. A run without a single check also
    // gives 1, even when it holds skips, so a scenario that did nothing cannot pass.
    if (failures_ > 0 || checks_ == 0) return 1;
    // A check this platform could not make keeps the test from counting as passed.
    return skips_ > 0 ? kSkipped : 0;
}

}  // namespace e2e
