// The driver's check layer: every check prints one line; any failure makes the exit code 1.
#pragma once

#include <string>

namespace e2e {

void say(const std::wstring& line);

// The exit code CTest takes for a skipped test (SKIP_RETURN_CODE).
inline constexpr int kSkipped = 77;

class Report {
public:
    // Records a check; prints "ok" or "FAIL" with what was checked and, on failure, the detail.
    bool check(bool ok, const std::wstring& what, const std::wstring& detail = L"");
    // Compares two texts exactly and shows both, escaped, when they differ.
    bool equal(const std::wstring& actual, const std::wstring& expected, const std::wstring& what);
    bool equal(long long actual, long long expected, const std::wstring& what);
    // A step the rest of the scenario cannot do without: reports it and says so.
    bool require(bool ok, const std::wstring& what, const std::wstring& detail = L"");
    // A check this platform cannot make; printed as "SKIP" with the reason, neither passed nor failed.
    void skip(const std::wstring& what, const std::wstring& why);
    int failures() const { return failures_; }
    // 0 when every check passed, kSkipped when none failed but some could not be made, else 1.
    int exitCode() const;

private:
    int failures_ = 0;
    int skips_ = 0;
    int checks_ = 0;
};

// Shows control characters and non-ASCII text so that a difference is visible in a log.
std::wstring escaped(const std::wstring& text);

}  // namespace e2e
