// Numbers and joined texts built without the runtime's wide printf.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qlx {

// A number in decimal digits; std::to_wstring would bring the runtime's whole wide printf into the exe.
std::wstring decimalText(std::uint64_t value);
// The parts one after the other at the end of `text`: one call instead of a temporary string for each +.
std::wstring& append(std::wstring& text, std::initializer_list<std::wstring_view> parts);
inline std::wstring joined(std::initializer_list<std::wstring_view> parts) {
    std::wstring text;
    return append(text, parts);
}
// ASCII letters without case, as Windows compares the names we make.
bool equalNoCase(std::wstring_view a, std::wstring_view b);
// ASCII text as wide text.
std::wstring toWide(std::string_view ascii);

// "0x" and `digits` capital hexadecimal digits.
std::wstring hexText(unsigned value, int digits);

}  // namespace qlx
