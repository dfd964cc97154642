#include "services/strings.h"

namespace qlx {

std::string_view decimalDigits(std::uint64_t value, char (&buffer)[20]) {
    // Divided by ten in 16-bit parts, each step in 32 bits: a 64-bit division would bring the runtime's
    // 0.7 KB of it into the exe.
    std::uint32_t parts[4] = {static_cast<std::uint32_t>(value >> 48), static_cast<std::uint32_t>(value >> 32) & 0xFFFF,
                              static_cast<std::uint32_t>(value >> 16) & 0xFFFF,
                              static_cast<std::uint32_t>(value) & 0xFFFF};
    char* at = buffer + sizeof buffer;
    bool more = true;
    while (more) {
        std::uint32_t rest = 0;
        more = false;
        for (std::uint32_t& part : parts) {
            const std::uint32_t current = (rest << 16) | part;
            part = current / 10;
            rest = current % 10;
            more |= part != 0;
        }
        *--at = static_cast<char>('0' + rest);
    }
    return {at, static_cast<std::size_t>(buffer + sizeof buffer - at)};
}

std::wstring decimalText(std::uint64_t value) {
    char buffer[20];
    return toWide(decimalDigits(value, buffer));
}

std::wstring& append(std::wstring& text, std::initializer_list<TextPart> parts) {
    for (const TextPart& part : parts) {
        const std::size_t size = part.size_ & ~TextPart::kNarrow;
        if (size == part.size_) {
            text.append(static_cast<const wchar_t*>(part.data_), size);
            continue;
        }
        const auto* ascii = static_cast<const unsigned char*>(part.data_);
        for (std::size_t i = 0; i < size; ++i) text.push_back(ascii[i]);
    }
    return text;
}

// Out of line, and built in place: inline, each call would copy the text it had built.
[[gnu::noinline]] std::wstring joined(std::initializer_list<TextPart> parts) {
    std::wstring text;
    append(text, parts);
    return text;
}

std::wstring toWide(std::string_view ascii) { return joined({ascii}); }

std::wstring hexText(unsigned value, int digits) {
    std::wstring out = L"0x";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += static_cast<wchar_t>("0123456789ABCDEF"[(value >> shift) & 0xF]);
    return out;
}

bool equalNoCase(std::wstring_view a, std::wstring_view b) {
    const auto fold = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

}  // namespace qlx
