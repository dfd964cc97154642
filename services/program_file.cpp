/*
 * Composes a name for a staged file from its target, a process number and an attempt number.
 */
#include "services/program_file.h"

namespace qlx {

namespace {

// The do loop runs at least once, so 0 gives "0".
std::wstring digits(unsigned value) {
    std::wstring text;
    do {
        text.insert(text.begin(), static_cast<wchar_t>(L'0' + value % 10));
        value /= 10;
    } while (value != 0);
    return text;
}

}  // namespace

std::wstring stagedName(const std::wstring& target, unsigned process, unsigned attempt) {
    return target + L"." + digits(process) + L"-" + digits(attempt) + L".new";
}

}  // namespace qlx
