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

// Printable ASCII bytes stand for themselves, so that seeds read as what they test; every other
// byte picks one of the characters that are hard for paths: CJK, beyond the BMP, tabs, controls.
inline std::wstring pathOf(const std::uint8_t* data, std::size_t size) {
    static constexpr wchar_t kHard[] = L"数字\U0001F4F7\t\x01\\\":.";
    std::wstring text;
    for (std::size_t i = 0; i < size; ++i)
        text += data[i] >= 0x20 && data[i] < 0x7F ? static_cast<wchar_t>(data[i])
                                                  : kHard[data[i] % (sizeof kHard / sizeof(wchar_t) - 1)];
    return text;
}

}  // namespace qlx::fuzz
