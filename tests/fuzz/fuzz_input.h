// Turns fuzzer bytes into the wide strings the code under test takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qlx::fuzz {

// Every two bytes one UTF-16 unit, little-endian: lone surrogates and zeros included.
inline std::wstring wideOf(const std::uint8_t* data, std::size_t size) {
    std::wstring text;
    for (std::size_t i = 0; i + 1 < size; i += 2) text += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
    return text;
}

// As wideOf, except that a 0xFF byte takes the next three as one value up to 0x11FFFF, little-endian:
// characters beyond the BMP, and values past the last code point, which are no text at all.
inline std::wstring codePointsOf(const std::uint8_t* data, std::size_t size) {
    std::wstring text;
    for (std::size_t i = 0; i + 1 < size;) {
        if (data[i] == 0xFF && i + 3 < size) {
            const std::uint32_t value = data[i + 1] | (data[i + 2] << 8) | ((data[i + 3] % 0x12u) << 16);
            text += static_cast<wchar_t>(value);
            i += 4;
        } else {
            text += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
            i += 2;
        }
    }
    return text;
}

// Printable ASCII bytes stand for themselves, so that seeds read as what they test; every other
// byte picks one of the characters that are hard for paths: CJK, beyond the BMP, tabs, controls,
// the superscript digits that name ports.
inline std::wstring pathOf(const std::uint8_t* data, std::size_t size) {
    static constexpr wchar_t kHard[] = L"数字\U0001F4F7\t\x01\\\":.\u00B9\u00B2\u00B3";
    std::wstring text;
    for (std::size_t i = 0; i < size; ++i)
        text += data[i] >= 0x20 && data[i] < 0x7F ? static_cast<wchar_t>(data[i])
                                                  : kHard[data[i] % (sizeof kHard / sizeof(wchar_t) - 1)];
    return text;
}

}  // namespace qlx::fuzz
