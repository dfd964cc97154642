// The command line: any text splits and parses without harm, and arguments quoted the way the
// C runtime reads them split back into themselves.
#include <cstdlib>

#include "cmdline/command_line.h"
#include "tests/fuzz/fuzz_input.h"

namespace {
// Quoting for the runtime's rules: backslashes doubled only before a quote.
std::wstring quoted(const std::wstring& argument) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring line = qlx::fuzz::pathOf(data, size);
    const auto arguments = qlx::splitArguments(line);
    const auto options = qlx::parseCommandLine(arguments);
    if (options.mode == qlx::RunMode::Usage && options.error != qlx::UsageError::None &&
        qlx::usageErrorText(options, true).empty())
        std::abort();
    if ((options.mode == qlx::RunMode::Silent || options.mode == qlx::RunMode::Plan) && !options.component)
        std::abort();
    std::wstring again;
    for (const std::wstring& argument : arguments) again += quoted(argument) + L" ";
    if (qlx::splitArguments(again) != arguments) std::abort();
    return 0;
}
