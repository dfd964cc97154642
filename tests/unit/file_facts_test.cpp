// What a file's bytes say of it: a PE image by its header, a version by its version resource.
#include <gtest/gtest.h>

#include <string>

#include "services/file_facts.h"

namespace qlx {
namespace {

// Writes the low byte first and overwrites in place, so the string must already reach past at + 1.
// Through put32, 0xFEEF04BD becomes BD 04 EF FE.
void put16(std::string& bytes, std::size_t at, unsigned value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    put16(bytes, at, value & 0xFFFF);
    put16(bytes, at + 2, value >> 16);
}

// A version resource as resource compilers lay it out: header, key, padding, fixed part (and children after).
std::string versionResource(std::uint32_t ms, std::uint32_t ls) {
    // The fixed part starts at 40 and takes 52 bytes, which ends at 92; eight zero bytes follow
    // it. The length stored at offset 0 is therefore 100.
    std::string bytes(92 + 8, '\0');
    put16(bytes, 0, static_cast<unsigned>(bytes.size()));
    put16(bytes, 2, 52);
    const char16_t key[] = u"VS_VERSION_INFO";
    // Fifteen characters and the terminating zero make 16 units, filling offsets 6 to 37. Two zero
    // bytes then pad to 40, a multiple of four.
    for (std::size_t i = 0; i < 16; ++i) put16(bytes, 6 + 2 * i, key[i]);
    put32(bytes, 40, 0xFEEF04BD);
    put32(bytes, 44, 0x00010000);
    put32(bytes, 48, ms);
    put32(bytes, 52, ls);
    return bytes;
}

TEST(FileFacts, VersionResource) {
    const std::string good = versionResource(0x00020005, 0x00000011);
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<FileVersion> version;
    };
    // Four copies, each damaged in a single field, so a rejection can be put down to that field.
    // The longer one claims 101 bytes but has 100.
    std::string badSignature = good, badKey = good, longer = good, shortValue = good;
    put32(badSignature, 40, 0xFEEF04BC);
    put16(badKey, 6, u'W');
    put16(longer, 0, static_cast<unsigned>(good.size() + 1));
    put16(shortValue, 2, 20);
    const Case cases[] = {
        {"2.5.0.17", good, FileVersion{0x0002000500000011}},
        {"the highest parts", versionResource(0xFFFFFFFF, 0xFFFEFFFD), FileVersion{0xFFFFFFFFFFFEFFFD}},
        {"cut before the file version", good.substr(0, 50), std::nullopt},
        {"no fixed-part signature", badSignature, std::nullopt},
        {"another key", badKey, std::nullopt},
        {"a length past its bytes", longer, std::nullopt},
        {"a fixed part too short", shortValue, std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(fixedFileVersion(c.bytes), c.version) << c.what;
    EXPECT_EQ(versionText(*fixedFileVersion(good)), L"2.5.0.17");
}

TEST(FileFacts, ProgramHeader) {
    // The four-byte header offset sits at 0x3C, so 0x40 bytes are the least that can hold it; the
    // cut to 0x3F below is one byte short.
    std::string image(0x100, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    put32(image, 0x3C, 0x80);
    // The explicit length keeps the two zero bytes, which a plain literal would lose.
    image.replace(0x80, 4, std::string("PE\0\0", 4));
    EXPECT_EQ(peHeaderOffset(image), 0x80u);
    EXPECT_TRUE(isPeSignature(std::string_view(image).substr(0x80)));
    EXPECT_FALSE(isPeSignature(std::string_view(image).substr(0x81)));
    EXPECT_FALSE(isPeSignature("PE"));
    EXPECT_FALSE(peHeaderOffset(image.substr(0, 0x3F))) << "too short to hold the offset";
    EXPECT_FALSE(peHeaderOffset("ZM" + image.substr(2))) << "no MZ";
    EXPECT_FALSE(peHeaderOffset(std::string("MZ") + std::string(10, 'x')));
}

}  // namespace
}  // namespace qlx
