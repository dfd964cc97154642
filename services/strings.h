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
// The same digits, written at the end of `buffer`; the view of them.
std::string_view decimalDigits(std::uint64_t value, char (&buffer)[20]);
// A piece of text to append: wide, or ASCII kept one byte a character (half the bytes in the exe) and
// widened where it is appended. Only ASCII goes in narrow: each byte becomes the character of its code.
class TextPart {
public:
    constexpr TextPart(std::wstring_view wide) : data_(wide.data()), size_(wide.size()) {}
    constexpr TextPart(const wchar_t* wide) : TextPart(std::wstring_view(wide)) {}
    TextPart(const std::wstring& wide) : TextPart(std::wstring_view(wide)) {}
    constexpr TextPart(std::string_view ascii) : data_(ascii.data()), size_(ascii.size() | kNarrow) {}
    constexpr TextPart(const char* ascii) : TextPart(std::string_view(ascii)) {}

private:
    friend std::wstring& append(std::wstring& text, std::initializer_list<TextPart> parts);
    // The size's top bit says narrow: the part stays two words, as a std::wstring_view is.
    static constexpr std::size_t kNarrow = ~(~std::size_t{0} >> 1);
    const void* data_;
    std::size_t size_;
};

// The parts one after the other at the end of `text`: one call instead of a temporary string for each +.
std::wstring& append(std::wstring& text, std::initializer_list<TextPart> parts);
std::wstring joined(std::initializer_list<TextPart> parts);
// ASCII letters without case, as Windows compares the names we make.
bool equalNoCase(std::wstring_view a, std::wstring_view b);
// ASCII text as wide text.
std::wstring toWide(std::string_view ascii);

// "0x" and `digits` capital hexadecimal digits.
std::wstring hexText(unsigned value, int digits);

}  // namespace qlx
