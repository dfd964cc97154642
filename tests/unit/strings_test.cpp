#include <gtest/gtest.h>

#include "services/strings.h"

namespace qlx {
namespace {

// Narrow and wide parts in one text, in the order given, the text's start kept.
TEST(Strings, AppendMixesNarrowAndWide) {
    const std::wstring owned = L"C:\\qlxdvr\\录像";
    std::wstring text = L"» ";
    append(text, {"copy ", owned, L" into ", std::wstring_view(L"D:\\x\\yz", 4), "",
                  std::string_view("\"quoted\"\r\nX", 10)});
    EXPECT_EQ(text, L"» copy C:\\qlxdvr\\录像 into D:\\x\"quoted\"\r\n");
    EXPECT_EQ(joined({}), L"");
    EXPECT_EQ(joined({"", L""}), L"");
    // A narrow part's zero byte inside its view is a character like any other.
    EXPECT_EQ(joined({std::string_view("a\0b", 3)}), std::wstring(L"a\0b", 3));
}

// Each byte becomes the character of its own code: none taken as negative and widened to a large one.
TEST(Strings, NarrowBytesKeepTheirCodes) {
    const char bytes[] = {'\x01', '\x7f', '\x80', '\xff'};
    const std::wstring wide = toWide(std::string_view(bytes, 4));
    ASSERT_EQ(wide.size(), 4u);
    EXPECT_EQ(wide[0], L'\x01');
    EXPECT_EQ(wide[1], L'\x7f');
    EXPECT_EQ(static_cast<unsigned>(wide[2]), 0x80u);
    EXPECT_EQ(static_cast<unsigned>(wide[3]), 0xffu);
    EXPECT_EQ(toWide("/COMPONENT=dvr"), L"/COMPONENT=dvr");
}

// Every digit of the widest numbers, past each 16- and 32-bit boundary the division steps through.
TEST(Strings, DecimalTextOfEveryWidth) {
    const struct {
        std::uint64_t value;
        const wchar_t* text;
    } cases[] = {
        {0, L"0"},
        {9, L"9"},
        {10, L"10"},
        {65535, L"65535"},
        {65536, L"65536"},
        {655359, L"655359"},
        {4294967295u, L"4294967295"},
        {4294967296u, L"4294967296"},
        {42949672960u, L"42949672960"},
        {1000000000000000000u, L"1000000000000000000"},
        {10000000000000000000u, L"10000000000000000000"},
        {18446744073709551614u, L"18446744073709551614"},
        {UINT64_MAX, L"18446744073709551615"},
    };
    for (const auto& c : cases) EXPECT_EQ(decimalText(c.value), c.text) << c.value;
    char buffer[20];
    EXPECT_EQ(decimalDigits(1234567890123u, buffer), "1234567890123");
}

}  // namespace
}  // namespace qlx
