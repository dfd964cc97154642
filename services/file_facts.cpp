#include "services/file_facts.h"

namespace qlx {

namespace {

int hexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

}  // namespace

std::wstring sha256Hex(const Sha256& hash) {
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text;
    text.reserve(64);
    for (const std::uint8_t b : hash) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

std::optional<Sha256> sha256FromHex(std::wstring_view hex) {
    if (hex.size() != 64) return std::nullopt;
    Sha256 hash{};
    for (std::size_t i = 0; i < 32; ++i) {
        const int high = hexDigit(hex[2 * i]), low = hexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        hash[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return hash;
}

std::wstring versionText(FileVersion version) {
    std::wstring text;
    for (int shift = 48; shift >= 0; shift -= 16) {
        text += std::to_wstring((version >> shift) & 0xFFFF);
        if (shift) text += L'.';
    }
    return text;
}

std::optional<FileVersion> versionFromText(std::wstring_view text) {
    FileVersion version = 0;
    int parts = 0;
    std::size_t at = 0;
    while (parts < 4) {
        std::uint32_t part = 0;
        std::size_t digits = 0;
        while (at < text.size() && text[at] >= L'0' && text[at] <= L'9' && digits < 6) {
            part = part * 10 + static_cast<std::uint32_t>(text[at++] - L'0');
            ++digits;
        }
        if (digits == 0 || part > 0xFFFF) return std::nullopt;
        version = (version << 16) | part;
        ++parts;
        if (parts < 4 && (at >= text.size() || text[at++] != L'.')) return std::nullopt;
    }
    if (at != text.size()) return std::nullopt;
    return version;
}

}  // namespace qlx
