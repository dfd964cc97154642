/*
 * Turns raw bytes into file facts, and hashes and versions into text and back. The functions work
 * on memory alone and keep no state; bytes that do not fit the expected layout give nothing.
 * Callers read the file, find its PE header offset first and then test the signature there.
 */
#include "services/strings.h"
#include "services/file_facts.h"

namespace qlx {

namespace {

// Does no range check: the caller must have made sure that at + 4 lies within bytes.
std::uint32_t littleEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

}  // namespace

std::wstring sha256Hex(const Sha256& hash) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::wstring text;
    text.reserve(64);
    for (const std::uint8_t b : hash) {
        text += static_cast<wchar_t>(kDigits[b >> 4]);
        text += static_cast<wchar_t>(kDigits[b & 15]);
    }
    return text;
}

std::wstring versionText(FileVersion version) {
    std::wstring text;
    for (int shift = 48; shift >= 0; shift -= 16) {
        text += decimalText((version >> shift) & 0xFFFF);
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
        // Six digits cannot overflow 32 bits, and 65536 to 999999 fall to the range check below. A
        // seventh digit is left unread and fails as neither a dot nor the end.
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

std::optional<std::uint32_t> peHeaderOffset(std::string_view start) {
    // 0x40 bytes are just enough to hold the four-byte offset at 0x3C. The offset itself is
    // returned unchecked and may lie beyond the file.
    if (start.size() < 0x40 || start[0] != 'M' || start[1] != 'Z') return std::nullopt;
    return littleEndian32(start, 0x3C);
}

bool isPeSignature(std::string_view at) { return at.size() >= 4 && at.substr(0, 4) == std::string_view("PE\0\0", 4); }

std::optional<FileVersion> fixedFileVersion(std::string_view resource) {
    // wLength, wValueLength, wType, L"VS_VERSION_INFO" with its terminator, padding to 4, then the fixed part:
    // signature, structure version, FileVersionMS, FileVersionLS, ...
    constexpr std::size_t kFixed = 40, kFixedSize = 52;
    static constexpr char16_t kKey[] = u"VS_VERSION_INFO";
    if (resource.size() < kFixed + kFixedSize) return std::nullopt;
    const auto word = [&](std::size_t at) {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(resource[at]) |
                                          (static_cast<unsigned char>(resource[at + 1]) << 8));
    };
    // The length the resource claims must cover the fixed part (40 + 52 = 92 bytes) and stay
    // within the bytes given.
    if (word(2) < kFixedSize || word(0) > resource.size() || word(0) < kFixed + kFixedSize) return std::nullopt;
    // Sixteen characters, so the terminator is compared too and a longer key fails.
    for (std::size_t i = 0; i < 16; ++i)
        if (word(6 + 2 * i) != kKey[i]) return std::nullopt;
    if (littleEndian32(resource, kFixed) != 0xFEEF04BDu) return std::nullopt;
    return (static_cast<FileVersion>(littleEndian32(resource, kFixed + 8)) << 32) |
           littleEndian32(resource, kFixed + 12);
}

}  // namespace qlx
