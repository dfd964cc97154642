// The install manifest: its text both ways, what refuses it, the merge of a new run and whose
// rights it is trusted with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/install_manifest.h"

namespace qlx {
namespace {

// Byte i is seed + 7i, modulo 256 through the cast, so two different seeds differ in every byte:
// seed 1 gives 1, 8, 15 and so on, seed 2 gives 2, 9, 16. A merge that takes the wrong file's hash
// is therefore caught.
Sha256 hashOf(std::uint8_t seed) {
    Sha256 hash{};
    for (std::size_t i = 0; i < hash.size(); ++i) hash[i] = static_cast<std::uint8_t>(seed + i * 7);
    return hash;
}

InstallManifest header(ManifestComponent component, std::wstring directory, bool made, std::wstring name,
                       FileVersion setup) {
    InstallManifest m;
    m.component = component;
    m.directory = std::move(directory);
    m.madeDirectory = made;
    m.shortcutName = std::move(name);
    m.setupVersion = setup;
    return m;
}

// Gathers values at the edges of the format: sizes past 32 bits and at the top of 64, a file of
// zero bytes, a missing version, text outside ASCII, and a literal %20 that must come back as it
// is. It has to stay writable as it stands, because WritesNothingThatWouldNotReadBack changes one
// thing in it and expects a refusal; a sample already refused would make those cases pass for
// nothing.
InstallManifest sample() {
    InstallManifest m;
    m.component = ManifestComponent::Cms;
    m.directory = L"D:\\视频\\qlxdvr";
    m.madeDirectory = true;
    m.shortcutName = L"网络客户端 100%";
    m.setupVersion = 0x0001000000000001ull;
    m.files = {
        {L"server\\qlxserver.exe", 5'000'000'000ull, hashOf(1), 0x0002000300040005ull, 133'000'000'000'000'000ull,
         true},
        {L"server\\data\\qlx.ini", 0, hashOf(2), std::nullopt, 0, false},
        {L"manual\\说明 %20 \U0001F4F7.pdf", UINT64_MAX, hashOf(3), std::nullopt, UINT64_MAX, false},
    };
    m.shortcuts = {{L"C:\\Users\\x\\Desktop\\网络客户端.lnk", L"D:\\视频\\qlxdvr\\server\\cms.exe"}};
    // Folders as the plan records them (a trailing backslash, one doubled by a directory given with one).
    m.records = {L"C:\\ProgramData\\qlx", L"C:\\Users\\x\\Desktop\\网络客户端.lnk", L"D:\\视频\\qlxdvr\\\\CMS\\"};
    m.shortcutFolders = {L"C:\\ProgramData\\qlx"};
    // Relative to the directory, as the files' paths are, while records, shortcuts and shortcut
    // folders hold full paths.
    m.madeFolders = {L"server", L"server\\data"};
    return m;
}

TEST(InstallManifestTest, RoundTripKeepsEveryField) {
    // The second manifest takes the other side: a network share as directory, no entries and
    // version 0.
    for (InstallManifest m : {sample(), header(ManifestComponent::Player, L"\\\\host\\share", false, L"p", 0)}) {
        const std::optional<std::string> text = serializeManifest(m);
        ASSERT_TRUE(text);
        const ManifestParse parsed = parseManifest(*text);
        ASSERT_EQ(parsed.fault, ManifestFault::None) << *text << " line " << parsed.line;
        EXPECT_EQ(*parsed.manifest, m) << *text;
    }
}

// The documented text, written by hand: what another tool reading the README would write.
constexpr const char* kDocumented =
    "qlx-install-manifest/1\n"
    "component\tdvr\n"
    "directory\tC:\\qlxdvr\tfound\n"
    "name\tDigital Surveillance System\n"
    "setup\t1.0.0.1\n"
    "file\tserver\\qlxserver.exe\t4294967297\t"
    "0000000000000000000000000000000000000000000000000000000000000001\t1.2.3.4\t7\tprogram\n"
    "file\tserver\\data\\100%25.ini\t12\t"
    "ff00000000000000000000000000000000000000000000000000000000000000\t-\t0\tdata\n"
    "shortcut\tC:\\Users\\x\\Desktop\\Digital Surveillance System.lnk\tC:\\qlxdvr\\server\\qlxserver.exe\n"
    "record\tC:\\Users\\x\\Desktop\\Digital Surveillance System.lnk\n"
    "shortcut-folder\tC:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\qlx\n"
    "folder\tserver\\data\n"
    "end\t6\n";

// Checks the reader against text the writer had no part in, so a mistake made the same way in both
// would show. The values are chosen to reveal lost or swapped bytes: 4294967297 is 2^32 + 1, and
// one hash has its set byte at the end, the other at the start.
TEST(InstallManifestTest, ReadsTheDocumentedText) {
    const ManifestParse parsed = parseManifest(kDocumented);
    ASSERT_EQ(parsed.fault, ManifestFault::None) << parsed.line;
    const InstallManifest& m = *parsed.manifest;
    EXPECT_EQ(m.component, ManifestComponent::Dvr);
    EXPECT_EQ(m.directory, L"C:\\qlxdvr");
    EXPECT_FALSE(m.madeDirectory);
    EXPECT_EQ(m.setupVersion, 0x0001000000000001ull);
    ASSERT_EQ(m.files.size(), 2u);
    EXPECT_EQ(m.files[0].size, 0x100000001ull);
    EXPECT_EQ(m.files[0].sha256[31], 1);
    EXPECT_EQ(m.files[0].version, 0x0001000200030004ull);
    EXPECT_EQ(m.files[0].lastWrite, 7u);
    EXPECT_TRUE(m.files[0].program);
    EXPECT_EQ(m.files[1].path, L"server\\data\\100%.ini");
    EXPECT_EQ(m.files[1].sha256[0], 0xff);
    // A single - in the text stands for no version, which is not the same as a version of 0.0.0.0.
    EXPECT_FALSE(m.files[1].version);
    EXPECT_FALSE(m.files[1].program);
    ASSERT_EQ(m.shortcuts.size(), 1u);
    EXPECT_EQ(m.shortcuts[0].target, L"C:\\qlxdvr\\server\\qlxserver.exe");
    EXPECT_EQ(m.records.size(), 1u);
    EXPECT_EQ(m.shortcutFolders.size(), 1u);
    EXPECT_EQ(m.madeFolders, std::vector<std::wstring>{L"server\\data"});
    // And writes it back the same, byte for byte.
    EXPECT_EQ(serializeManifest(m), std::string(kDocumented));
}

// The writer keeps to the reader's rules: serializeManifest returns nothing instead of text that
// parseManifest would refuse. A lone surrogate, for one, has no UTF-8 form at all.
TEST(InstallManifestTest, WritesNothingThatWouldNotReadBack) {
    const struct {
        const char* what;
        void (*change)(InstallManifest&);
    } cases[] = {
        {"a lone surrogate",
         [](InstallManifest& m) { m.files[1].path = L"server\\" + std::wstring(1, wchar_t(0xD800)); }},
        {"a file above the directory", [](InstallManifest& m) { m.files[1].path = L"..\\uninstall.exe"; }},
        {"a file at a full path", [](InstallManifest& m) { m.files[1].path = L"C:\\Windows\\x.dll"; }},
        {"a relative record", [](InstallManifest& m) { m.records.push_back(L"qlx"); }},
        {"a record twice", [](InstallManifest& m) { m.records.push_back(m.records[0]); }},
        {"an empty name", [](InstallManifest& m) { m.shortcutName.clear(); }},
    };
    for (const auto& c : cases) {
        InstallManifest m = sample();
        c.change(m);
        EXPECT_FALSE(serializeManifest(m)) << c.what;
    }
}

// One change to the documented text per case: the line it replaces (by its number) or appends.
struct BadText {
    const char* what;
    int line;  // 1-based line of kDocumented to replace; 0: insert `text` before the end line
    std::string text;
    ManifestFault fault;
};

// Builds the documented text with one line changed. An inserted line comes after the 6 entries, so
// the end line is rewritten to say 7. Without that the count would be wrong as well, and a case
// could be refused for a reason other than its own.
std::string withChange(const BadText& change) {
    std::vector<std::string> lines;
    std::string text = kDocumented, line;
    for (const char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // The line numbers count from 1, the vector from 0. Inserting before the last element makes
    // the new line number 12 and moves the end line to 13.
    if (change.line > 0)
        lines[change.line - 1] = change.text;
    else
        lines.insert(lines.end() - 1, change.text), lines.back() = "end\t7";
    std::string out;
    for (const std::string& l : lines) out += l + '\n';
    return out;
}

const std::string kFileHead = "file\t";
// Starts with a tab and the size 1. Cases about the size cut these two characters off with
// substr(2) and bring their own, so "a\t01" and the rest give a line whose size field is 01.
const std::string kFileTail = "\t1\t0000000000000000000000000000000000000000000000000000000000000001\t-\t0\tdata";

// A fault in one line costs the whole manifest: parseManifest gives no partial result, just the
// fault and its line. Malformed is about the form of a line, such as its number of fields,
// numbers, escapes and UTF-8. BadPath is about a readable path that may not stand in that place.
// Duplicate is about a path that came before, compared without regard to case.
TEST(InstallManifestTest, RefusesTheWholeManifestForOneBadLine) {
    // When a line has two faults the form comes first: a folder of .. followed by the broken
    // escape %4 is Malformed, not BadPath. Other spellings of a value are refused, such as 01, %41
    // for a printable A or %0a in lower case. An escape is undone before the field is judged,
    // which is why a%09b is a BadPath and made%09 is not the word made. 18446744073709551616 is
    // 2^64, one more than fits.
    const BadText cases[] = {
        {"another schema", 1, "qlx-install-manifest/2", ManifestFault::Schema},
        {"a byte-order mark", 1, "\xEF\xBB\xBFqlx-install-manifest/1", ManifestFault::Schema},
        {"a carriage return", 2, "component\tdvr\r", ManifestFault::Malformed},
        {"an unknown component", 2, "component\tsetup", ManifestFault::Malformed},
        {"header out of order", 3, "name\tx", ManifestFault::Malformed},
        {"relative directory", 3, "directory\tqlxdvr\tfound", ManifestFault::BadPath},
        {"directory without a backslash", 3, "directory\tC:\tfound", ManifestFault::BadPath},
        {"directory on a device path", 3, "directory\t\\\\?\\C:\\qlxdvr\tfound", ManifestFault::BadPath},
        {"directory with ..", 3, "directory\tC:\\qlxdvr\\..\\Windows\tfound", ManifestFault::BadPath},
        {"directory neither made nor found", 3, "directory\tC:\\qlxdvr\tyes", ManifestFault::Malformed},
        {"empty name", 4, "name\t", ManifestFault::Malformed},
        {"three-part setup version", 5, "setup\t1.0.1", ManifestFault::Malformed},
        {"unknown kind", 0, "exec\tC:\\x.exe", ManifestFault::Malformed},
        {"empty line", 0, "", ManifestFault::Malformed},
        {"file with a field short", 6, "file\tserver\\a.exe\t1\t00\t-\t0", ManifestFault::Malformed},
        {"file size with a leading zero", 0, kFileHead + "a\t01" + kFileTail.substr(2), ManifestFault::Malformed},
        {"file size above 64 bits", 0, kFileHead + "a\t18446744073709551616" + kFileTail.substr(2),
         ManifestFault::Malformed},
        {"negative size", 0, kFileHead + "a\t-1" + kFileTail.substr(2), ManifestFault::Malformed},
        {"hash in capitals", 0,
         "file\ta\t1\tFF00000000000000000000000000000000000000000000000000000000000000\t-\t0\tdata",
         ManifestFault::Malformed},
        {"short hash", 0, "file\ta\t1\t00\t-\t0\tdata", ManifestFault::Malformed},
        {"hash with one capital at its end", 0,
         "file\ta\t1\t000000000000000000000000000000000000000000000000000000000000000A\t-\t0\tdata",
         ManifestFault::Malformed},
        {"hash with a letter past f", 0,
         "file\ta\t1\t0g00000000000000000000000000000000000000000000000000000000000000\t-\t0\tdata",
         ManifestFault::Malformed},
        {"hash a digit long", 0,
         "file\ta\t1\t00000000000000000000000000000000000000000000000000000000000000001\t-\t0\tdata",
         ManifestFault::Malformed},
        {"hash a digit short", 0,
         "file\ta\t1\t000000000000000000000000000000000000000000000000000000000000001\t-\t0\tdata",
         ManifestFault::Malformed},
        {"three-part file version", 0,
         "file\ta\t1\t0000000000000000000000000000000000000000000000000000000000000001\t1.2.3\t0\tdata",
         ManifestFault::Malformed},
        {"neither program nor data", 0,
         "file\ta\t1\t0000000000000000000000000000000000000000000000000000000000000001\t-\t0\tpe",
         ManifestFault::Malformed},
        {"file at a full path", 0, kFileHead + "C:\\Windows\\system32\\x.dll" + kFileTail, ManifestFault::BadPath},
        {"file above the directory", 0, kFileHead + "..\\uninstall.exe" + kFileTail, ManifestFault::BadPath},
        {"file climbing out midway", 0, kFileHead + "server\\..\\..\\x.exe" + kFileTail, ManifestFault::BadPath},
        {"a . part", 0, kFileHead + "server\\.\\x.exe" + kFileTail, ManifestFault::BadPath},
        {"leading backslash", 0, kFileHead + "\\server\\x.exe" + kFileTail, ManifestFault::BadPath},
        {"empty part", 0, kFileHead + "server\\\\x.exe" + kFileTail, ManifestFault::BadPath},
        {"trailing backslash", 0, kFileHead + "server\\" + kFileTail, ManifestFault::BadPath},
        {"a stream", 0, kFileHead + "server\\x.ini:hidden" + kFileTail, ManifestFault::BadPath},
        {"drive-relative", 0, kFileHead + "C:x.ini" + kFileTail, ManifestFault::BadPath},
        {"a forward slash", 0, kFileHead + "server/../../x.ini" + kFileTail, ManifestFault::BadPath},
        {"trailing dot", 0, kFileHead + "server\\x.ini." + kFileTail, ManifestFault::BadPath},
        {"trailing space", 0, kFileHead + "server \\x.ini" + kFileTail, ManifestFault::BadPath},
        {"dots only", 0, kFileHead + "server\\...\\x.ini" + kFileTail, ManifestFault::BadPath},
        {"a device", 0, kFileHead + "server\\CON" + kFileTail, ManifestFault::BadPath},
        {"a device with an extension", 0, kFileHead + "server\\lpt1.txt" + kFileTail, ManifestFault::BadPath},
        {"a wildcard", 0, kFileHead + "server\\*.ini" + kFileTail, ManifestFault::BadPath},
        {"an escaped tab in a path", 0, kFileHead + "a%09b" + kFileTail, ManifestFault::BadPath},
        {"the same file in other case", 0, kFileHead + "SERVER\\QLXSERVER.EXE" + kFileTail, ManifestFault::Duplicate},
        {"folder above the directory", 0, "folder\t..", ManifestFault::BadPath},
        {"the same folder twice", 0, "folder\tServer\\Data", ManifestFault::Duplicate},
        {"relative shortcut", 0, "shortcut\tx.lnk\tC:\\qlxdvr\\a.exe", ManifestFault::BadPath},
        {"relative shortcut target", 0, "shortcut\tC:\\x.lnk\tqlxserver.exe", ManifestFault::BadPath},
        {"shortcut link with ..", 0, "shortcut\tC:\\Users\\..\\x.lnk\tC:\\qlxdvr\\a.exe", ManifestFault::BadPath},
        {"the same shortcut twice", 0,
         "shortcut\tc:\\users\\x\\desktop\\digital surveillance system.lnk\tC:\\qlxdvr\\a.exe",
         ManifestFault::Duplicate},
        {"relative record", 0, "record\tqlx", ManifestFault::BadPath},
        {"record on a device path", 0, "record\t\\\\.\\pipe\\x", ManifestFault::BadPath},
        {"record on a server without a share", 0, "record\t\\\\host", ManifestFault::BadPath},
        {"record with a . part", 0, "record\tC:\\a\\.\\b", ManifestFault::BadPath},
        {"record naming a device", 0, "record\tC:\\a\\COM1 .log", ManifestFault::BadPath},
        {"the same record twice", 0, "record\tC:\\Users\\x\\Desktop\\Digital Surveillance System.lnk",
         ManifestFault::Duplicate},
        {"relative shortcut folder", 0, "shortcut-folder\tqlx", ManifestFault::BadPath},
        {"a field too many", 0, "record\tC:\\a\tC:\\b", ManifestFault::Malformed},
        {"escape cut short", 0, "record\tC:\\a%4", ManifestFault::Malformed},
        {"escape of a printable character", 0, "record\tC:\\a%41", ManifestFault::Malformed},
        {"escape in lower case", 0, "record\tC:\\a%0a", ManifestFault::Malformed},
        {"raw control character", 0, "record\tC:\\a\x01", ManifestFault::Malformed},
        {"overlong UTF-8 slash", 0, "record\tC:\\a\xC0\xAF..", ManifestFault::Malformed},
        {"UTF-8 surrogate", 0, "record\tC:\\a\xED\xA0\x80", ManifestFault::Malformed},
        {"UTF-8 cut short", 0, "record\tC:\\a\xE4\xB8", ManifestFault::Malformed},
        {"above U+10FFFF", 0, "record\tC:\\a\xF4\x90\x80\x80", ManifestFault::Malformed},
        // Each kind with its own number of fields, the header's only in its place, words as they are written.
        {"a component in capitals", 2, "component\tDVR", ManifestFault::Malformed},
        {"a header line among the entries", 0, "component\tdvr", ManifestFault::Malformed},
        {"a second name", 0, "name\tx", ManifestFault::Malformed},
        {"directory with a field short", 3, "directory\tC:\\qlxdvr", ManifestFault::Malformed},
        {"made with a control character", 3, "directory\tC:\\qlxdvr\tmade%09", ManifestFault::Malformed},
        {"shortcut with a field short", 0, "shortcut\tC:\\x.lnk", ManifestFault::Malformed},
        {"record without a field", 0, "record", ManifestFault::Malformed},
        {"folder with a field too many", 0, "folder\ta\tb", ManifestFault::Malformed},
        {"file with a field too many", 0, kFileHead + "a" + kFileTail + "\tx", ManifestFault::Malformed},
        {"a bad escape past a file's fields", 0, kFileHead + "a" + kFileTail + "\tx\t%4", ManifestFault::Malformed},
        {"a bad path and a bad escape", 0, "folder\t..\t%4", ManifestFault::Malformed},
        {"the same shortcut folder twice", 0,
         "shortcut-folder\tc:\\programdata\\microsoft\\windows\\start menu\\programs\\QLX", ManifestFault::Duplicate},
        {"folder at a full path", 0, "folder\tC:\\qlxdvr\\server", ManifestFault::BadPath},
        {"shortcut folder below the directory", 0, "shortcut-folder\tserver", ManifestFault::BadPath},
        {"end with a field too many", 12, "end\t6\t6", ManifestFault::Malformed},
        {"end without its count", 12, "end", ManifestFault::Malformed},
        {"fewer entries than the end says", 12, "end\t7", ManifestFault::Truncated},
        {"end count with a sign", 12, "end\t+6", ManifestFault::Malformed},
    };
    for (const BadText& bad : cases) {
        const std::string text = withChange(bad);
        const ManifestParse parsed = parseManifest(text);
        EXPECT_EQ(parsed.fault, bad.fault) << bad.what << ": " << manifestFaultName(parsed.fault);
        EXPECT_FALSE(parsed.manifest) << bad.what;
        // An inserted line is number 12, after 5 header lines and 6 entries. For a duplicate this
        // means that the later line is named, not the earlier one it repeats.
        const std::size_t expectedLine = bad.line > 0 ? static_cast<std::size_t>(bad.line) : 12u;
        EXPECT_EQ(parsed.line, expectedLine) << bad.what;
    }
}

// Each length of UTF-8 at its edges, both ways: the bytes written for a name and the name read from them;
// then the lead and following bytes no writer puts there.
TEST(InstallManifestTest, EncodesEachLengthOfUtf8AtItsEdges) {
    // UTF-8 takes two bytes from U+0080, three from U+0800 and four from U+10000, so the rows
    // stand on both sides of these steps. U+D7FF and U+E000 enclose the surrogates, which have no
    // encoding of their own. Where wchar_t has 16 bits, a character from U+10000 on is a surrogate
    // pair in the string and must become one sequence: U+1F4F7 gives F0 9F 93 B7, not twice three
    // bytes.
    const struct {
        const wchar_t* name;
        const char* bytes;
    } cases[] = {
        {L"\u007E", "~"},
        {L"\u0080", "\xC2\x80"},
        {L"\u07FF", "\xDF\xBF"},
        {L"\u0800", "\xE0\xA0\x80"},
        {L"\uD7FF", "\xED\x9F\xBF"},
        {L"\uE000", "\xEE\x80\x80"},
        {L"\uFFFF", "\xEF\xBF\xBF"},
        {L"\U00010000", "\xF0\x90\x80\x80"},
        {L"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {L"a\u4E0A\U0001F4F7\u00E9", "a\xE4\xB8\x8A\xF0\x9F\x93\xB7\xC3\xA9"},
    };
    for (const auto& c : cases) {
        const InstallManifest m = header(ManifestComponent::Dvr, L"C:\\qlxdvr", false, c.name, 0);
        // Compares the writer with fixed bytes before the reader gets the same text. No entries
        // make the count 0, and version 0 becomes 0.0.0.0.
        const std::string expected =
            std::string("qlx-install-manifest/1\ncomponent\tdvr\ndirectory\tC:\\qlxdvr\tfound\n") + "name\t" + c.bytes +
            "\nsetup\t0.0.0.0\nend\t0\n";
        EXPECT_EQ(serializeManifest(m), expected) << c.bytes;
        const ManifestParse parsed = parseManifest(expected);
        ASSERT_TRUE(parsed.manifest) << c.bytes;
        EXPECT_EQ(parsed.manifest->shortcutName, c.name) << c.bytes;
    }
    // Lone following bytes first, then overlong forms: C1 BF would decode to U+007F, E0 9F BF to
    // U+07FF and F0 8F BF BF to U+FFFF, each of which has a shorter encoding. F5 leads past
    // U+10FFFF, and F8 and FF lead no valid sequence. The last three have a wrong byte or none
    // where a following byte belongs.
    for (const char* bad : {"\x80", "\xBF", "\xC1\xBF", "\xE0\x9F\xBF", "\xF0\x8F\xBF\xBF", "\xF5\x80\x80\x80",
                            "\xF8\x88\x80\x80\x80", "\xFF", "\xC3\x28", "\xE4\xB8\x41", "\xF0\x9F\x93"}) {
        // The newline comes right after the bad bytes, so the cut-short F0 9F 93 meets it where
        // its fourth byte should be. The reader must not run on into the next line.
        const std::string text = std::string("qlx-install-manifest/1\ncomponent\tdvr\ndirectory\tC:\\qlxdvr\tfound\n") +
                                 "name\ta" + bad + "\nsetup\t0.0.0.0\nend\t0\n";
        const ManifestParse parsed = parseManifest(text);
        EXPECT_EQ(parsed.fault, ManifestFault::Malformed) << bad;
        EXPECT_EQ(parsed.line, 4u) << bad;
    }
}

// Here Truncated means that the text stopped before a complete end line with its newline, and
// Malformed that something is there which does not belong. The end line is what tells a complete
// manifest from one whose writing broke off between two lines.
TEST(InstallManifestTest, RefusesACutOrExtendedText) {
    // A std::string carries its length, so the case with a zero byte keeps what follows the zero.
    // That byte replaces the e of "directory" at offset 40 and has to count as a fault, not as the
    // end of the text.
    const std::string whole = kDocumented;
    const struct {
        const char* what;
        std::string text;
        ManifestFault fault;
    } cases[] = {
        {"empty", "", ManifestFault::Truncated},
        {"no end line", whole.substr(0, whole.find("end\t")), ManifestFault::Truncated},
        {"no newline after the end", whole.substr(0, whole.size() - 1), ManifestFault::Truncated},
        {"cut in a line", whole.substr(0, whole.size() / 2), ManifestFault::Truncated},
        {"a line after the end", whole + "record\tC:\\x\n", ManifestFault::Malformed},
        {"a second end", whole + "end\t6\n", ManifestFault::Malformed},
        {"a zero byte", whole.substr(0, 40) + '\0' + whole.substr(41), ManifestFault::Malformed},
    };
    for (const auto& c : cases) {
        const ManifestParse parsed = parseManifest(c.text);
        EXPECT_EQ(parsed.fault, c.fault) << c.what << ": " << manifestFaultName(parsed.fault);
        EXPECT_FALSE(parsed.manifest) << c.what;
    }
}

// Creation time gets the value of the last write, and fields not set here keep their defaults.
// That is why the entries the merge makes from these facts are expected without a version and as
// data.
FileFacts facts(std::uint64_t size, std::uint8_t seed, std::uint64_t lastWrite) {
    FileFacts f;
    f.size = size;
    f.sha256 = hashOf(seed);
    f.lastWrite = lastWrite;
    f.creation = lastWrite;
    return f;
}

// The file as it stands in the directory after the run is now, the one in the distribution is
// source. Both have the same type, so a swap would compile; the tests give the two different
// numbers where the choice matters.
CopiedFile copied(const wchar_t* relative, CopiedFile::Outcome outcome, FileFacts now, FileFacts source) {
    return {relative, outcome, now, source};
}

// The outcome and an earlier entry decide together. Written and PendingRestart take the facts of
// the file now: qlxserver.exe goes from size 20 to 21 with time 300. Left and Failed keep an
// earlier entry: qlx.ini stays at 10, neither the site's 11 nor the distribution's 12. Left
// without one takes the source, so found.ini gets 61; Failed without one adds nothing, so
// never.dll does not appear. Old entries the run does not mention, such as old.dll, stay.
TEST(InstallManifestTest, MergeKeepsWhatTheInstallFirstWroteAndWhatIsNoLongerBrought) {
    using O = CopiedFile::Outcome;
    InstallManifest previous = header(ManifestComponent::Dvr, L"C:\\qlxdvr", true, L"Old name", 0x10000);
    previous.files = {
        {L"server\\data\\qlx.ini", 10, hashOf(10), std::nullopt, 100, false},  // the site changed it since
        {L"server\\qlxserver.exe", 20, hashOf(20), std::nullopt, 100, true},   // a new one comes
        {L"server\\old.dll", 30, hashOf(30), std::nullopt, 100, true},         // no longer brought
        {L"server\\busy.dll", 40, hashOf(40), std::nullopt, 100, true},        // the copy failed
    };
    previous.shortcuts = {{L"C:\\D\\Old name.lnk", L"C:\\qlxdvr\\server\\qlxserver.exe"},
                          {L"C:\\S\\qlx\\Uninstall.lnk", L"C:\\uninstall.exe"}};
    previous.records = {L"C:\\S\\qlx", L"C:\\D\\Old name.lnk"};
    previous.shortcutFolders = {L"C:\\S\\qlx"};
    previous.madeFolders = {L"server"};

    // Other case and a trailing backslash still name the same directory, so the two manifests
    // count as one install. The merged manifest takes this spelling without the backslash.
    InstallManifest current = header(ManifestComponent::Dvr, L"c:\\QLXDVR\\", false, L"New name", 0x20000);
    // Files come from the run's outcomes, not from this list, so this entry must not turn up in
    // the result.
    current.files = {{L"ignored", 1, hashOf(1), std::nullopt, 1, false}};
    // The second link differs from an earlier one in case alone, so the old entry keeps its place
    // and spelling and takes the new target on D:. The first link is new and is added at the end.
    current.shortcuts = {{L"C:\\D\\New name.lnk", L"C:\\qlxdvr\\server\\qlxserver.exe"},
                         {L"c:\\s\\qlx\\uninstall.lnk", L"D:\\uninstall.exe"}};
    // The new desktop link is recorded beside the old one and does not replace it.
    current.records = {L"C:\\S\\qlx", L"C:\\D\\New name.lnk"};
    current.shortcutFolders = {L"C:\\S\\qlx"};
    // SERVER is already listed as server and is dropped; server\data is new and goes after it.
    current.madeFolders = {L"server\\data", L"SERVER"};

    const std::vector<CopiedFile> run = {
        copied(L"SERVER\\DATA\\QLX.INI", O::Left, facts(11, 11, 300), facts(12, 12, 200)),
        copied(L"server\\qlxserver.exe", O::Written, facts(21, 21, 300), facts(21, 21, 200)),
        copied(L"server\\busy.dll", O::Failed, facts(0, 0, 0), facts(41, 41, 200)),
        copied(L"server\\new.dll", O::PendingRestart, facts(50, 50, 300), facts(50, 50, 200)),
        copied(L"server\\found.ini", O::Left, facts(60, 60, 300), facts(61, 61, 200)),
        copied(L"server\\never.dll", O::Failed, facts(0, 0, 0), facts(70, 70, 200)),
    };
    const InstallManifest merged = mergeManifest(previous, current, run);

    EXPECT_EQ(merged.shortcutName, L"New name");
    EXPECT_EQ(merged.setupVersion, 0x20000u);
    EXPECT_EQ(merged.directory, L"c:\\QLXDVR");
    EXPECT_TRUE(merged.madeDirectory);  // made by the first install
    // Earlier entries come first in their old order, then the new ones in the order of the run.
    // Comparing the whole list also catches an entry too many.
    const std::vector<ManifestFile> expected = {
        previous.files[0],
        {L"server\\qlxserver.exe", 21, hashOf(21), std::nullopt, 300, false},
        previous.files[2],
        previous.files[3],
        {L"server\\new.dll", 50, hashOf(50), std::nullopt, 300, false},
        // Kept at the first install: the distribution's facts, so that the site's bytes stay the site's.
        {L"server\\found.ini", 61, hashOf(61), std::nullopt, 200, false},
    };
    EXPECT_EQ(merged.files, expected);
    const std::vector<ManifestShortcut> shortcuts = {{L"C:\\D\\Old name.lnk", L"C:\\qlxdvr\\server\\qlxserver.exe"},
                                                     {L"C:\\S\\qlx\\Uninstall.lnk", L"D:\\uninstall.exe"},
                                                     {L"C:\\D\\New name.lnk", L"C:\\qlxdvr\\server\\qlxserver.exe"}};
    EXPECT_EQ(merged.shortcuts, shortcuts);
    EXPECT_EQ(merged.records,
              (std::vector<std::wstring>{L"C:\\S\\qlx", L"C:\\D\\Old name.lnk", L"C:\\D\\New name.lnk"}));
    EXPECT_EQ(merged.shortcutFolders, std::vector<std::wstring>{L"C:\\S\\qlx"});
    EXPECT_EQ(merged.madeFolders, (std::vector<std::wstring>{L"server", L"server\\data"}));
    // What it merged is what it writes.
    ASSERT_TRUE(serializeManifest(merged));
    // parseManifest refuses duplicates, so reading the result back also shows that the merge left
    // none.
    EXPECT_EQ(parseManifest(*serializeManifest(merged)).manifest, merged);
}

// An earlier manifest counts when component and directory both match; one difference is enough to
// leave it out altogether. Its entry for a.ini had size 1, yet the file, Left and now without an
// earlier entry, gets the source's 3 and not the 2 found in place. The record C:\x and the earlier
// madeDirectory are gone as well.
TEST(InstallManifestTest, MergeUsesNoManifestOfAnotherInstall) {
    using O = CopiedFile::Outcome;
    InstallManifest previous = header(ManifestComponent::Dvr, L"C:\\qlxdvr", true, L"n", 1);
    previous.files = {{L"server\\a.ini", 1, hashOf(1), std::nullopt, 1, false}};
    previous.records = {L"C:\\x"};
    const std::vector<CopiedFile> run = {copied(L"server\\a.ini", O::Left, facts(2, 2, 2), facts(3, 3, 3))};
    // C:\qlxdvr2 begins with the earlier directory's full path, so comparing the beginning alone
    // would mix two installs. std::pair deduces a plain pointer from each literal; as arrays they
    // differ in length, and the list needs one type for both pairs.
    for (const auto& [component, directory] :
         {std::pair{ManifestComponent::Cms, L"C:\\qlxdvr"}, std::pair{ManifestComponent::Dvr, L"C:\\qlxdvr2"}}) {
        InstallManifest current = header(component, directory, false, L"n", 1);
        // A plan that records a path twice, and the same shortcut twice.
        current.records = {L"C:\\y", L"c:\\Y"};
        current.shortcuts = {{L"C:\\a.lnk", L"C:\\t.exe"}, {L"C:\\A.lnk", L"C:\\u.exe"}};
        current.madeFolders = {L"server", L"server"};
        const InstallManifest merged = mergeManifest(previous, current, run);
        EXPECT_EQ(merged.files, (std::vector<ManifestFile>{{L"server\\a.ini", 3, hashOf(3), std::nullopt, 3, false}}));
        EXPECT_EQ(merged.records, std::vector<std::wstring>{L"C:\\y"});
        EXPECT_EQ(merged.shortcuts, (std::vector<ManifestShortcut>{{L"C:\\a.lnk", L"C:\\u.exe"}}));
        EXPECT_EQ(merged.madeFolders, std::vector<std::wstring>{L"server"});
        ASSERT_TRUE(serializeManifest(merged));
        EXPECT_EQ(parseManifest(*serializeManifest(merged)).manifest, merged);
        EXPECT_FALSE(merged.madeDirectory);
    }
}

TEST(InstallManifestTest, AcceptsOnlyATrustedFileOfThisInstall) {
    const FileRights trusted{true, L"S-1-5-32-544", true, {{AccessEntry::Type::Allow, L"S-1-5-18", 0x1F01FF}}, {}};
    // The owner ends in 1000 and the running account in 1001, so the owner cannot pass as the
    // account that runs the setup.
    const FileRights untrusted{true, L"S-1-5-21-0-0-0-1000", true, {}, L"S-1-5-21-0-0-0-1001"};
    // The first dvr in the text is the component's; the one inside the directory comes later and
    // stays. The two strings are separate copies of the same text, so a position found in one
    // holds in the other.
    const std::string other = std::string(kDocumented).replace(std::string(kDocumented).find("dvr"), 3, "cms");
    const struct {
        const char* what;
        ManifestFileRead file;
        ManifestComponent component;
        const wchar_t* directory;
        ManifestFault fault;
        // It is 13 in the malformed case, where the added x follows the 12 lines of the document.
        std::size_t line;
    } cases[] = {
        {"this install's",
         {ManifestFault::None, trusted, kDocumented},
         ManifestComponent::Dvr,
         L"c:\\QLXDVR\\",
         ManifestFault::None,
         0},
        {"a file read that failed",
         {ManifestFault::NotAFile, trusted, kDocumented},
         ManifestComponent::Dvr,
         L"C:\\qlxdvr",
         ManifestFault::NotAFile,
         0},
        {"untrusted",
         {ManifestFault::None, untrusted, kDocumented},
         ManifestComponent::Dvr,
         L"C:\\qlxdvr",
         ManifestFault::Untrusted,
         0},
        {"untrusted and malformed",
         {ManifestFault::None, untrusted, "x"},
         ManifestComponent::Dvr,
         L"C:\\qlxdvr",
         ManifestFault::Untrusted,
         0},
        {"malformed",
         {ManifestFault::None, trusted, std::string(kDocumented) + "x\n"},
         ManifestComponent::Dvr,
         L"C:\\qlxdvr",
         ManifestFault::Malformed,
         13},
        {"another component's",
         {ManifestFault::None, trusted, other},
         ManifestComponent::Dvr,
         L"C:\\qlxdvr",
         ManifestFault::OtherInstall,
         0},
        {"another component asks",
         {ManifestFault::None, trusted, kDocumented},
         ManifestComponent::Player,
         L"C:\\qlxdvr",
         ManifestFault::OtherInstall,
         0},
        {"another directory's",
         {ManifestFault::None, trusted, kDocumented},
         ManifestComponent::Dvr,
         L"C:\\qlxdvr2",
         ManifestFault::OtherInstall,
         0},
    };
    for (const auto& c : cases) {
        const ManifestRead read = acceptManifest(c.file, c.component, c.directory);
        EXPECT_EQ(read.fault, c.fault) << c.what << ": " << manifestFaultName(read.fault);
        EXPECT_EQ(read.line, c.line) << c.what;
        // A refused file gives no manifest, even in the cases where its text alone would parse.
        EXPECT_EQ(read.manifest, c.fault == ManifestFault::None ? parseManifest(kDocumented).manifest : std::nullopt)
            << c.what;
    }
}

// FileRights holds, in order, whether the rights were read, the owner, whether there is a DACL,
// its entries and the account running the setup. Owner and entries both have to pass, because on
// Windows an owner can change the rights even when no entry lets him write. A file without a DACL
// is open to everyone while an empty DACL grants nothing, so the first is refused and the second
// accepted.
TEST(InstallManifestTest, TrustsOnlyAFileThatOnlyAdministratorsMayWrite) {
    using T = AccessEntry::Type;
    const std::wstring system = L"S-1-5-18", admins = L"S-1-5-32-544", users = L"S-1-5-32-545",
                       authenticated = L"S-1-5-11", everyone = L"S-1-1-0", someone = L"S-1-5-21-1-2-3-1001",
                       running = L"S-1-5-21-1-2-3-500";
    // kProgramFileSddl: SYSTEM and Administrators full control, Users read and execute.
    const std::vector<AccessEntry> programFile = {
        {T::Allow, system, 0x1F01FF}, {T::Allow, admins, 0x1F01FF}, {T::Allow, users, 0x1200A9}};
    // Copies the program-file entries and adds one, so a case differs from the accepted rights by
    // that entry alone.
    auto with = [&](AccessEntry extra) {
        std::vector<AccessEntry> dacl = programFile;
        dacl.push_back(extra);
        return dacl;
    };
    // Rights that lead to writing by a detour count as writing: deleting the file, changing its
    // rights or taking ownership. Generic write and generic all are bits of their own and must be
    // tested beside the file-specific ones. An entry with true as its fourth value applies to what
    // is created below, not to the file itself. A Deny entry grants nothing and passes, while one
    // of kind Other that writes is refused like an Allow. An owner and a running account that are
    // both unknown must not be taken as equal.
    const struct {
        const char* what;
        FileRights rights;
        bool trusted;
    } cases[] = {
        {"program-file rights, Administrators own it", {true, admins, true, programFile, running}, true},
        {"program-file rights, SYSTEM owns it", {true, system, true, programFile, running}, true},
        {"no entry at all", {true, admins, true, {}, running}, true},
        {"a user owns it", {true, someone, true, programFile, running}, false},
        {"Users own it", {true, users, true, programFile, running}, false},
        {"rights not read", {false, admins, true, programFile, running}, false},
        {"no DACL", {true, admins, false, {}, running}, false},
        {"Users may write", {true, admins, true, with({T::Allow, users, 0x2}), running}, false},
        {"Authenticated Users may append", {true, admins, true, with({T::Allow, authenticated, 0x4}), running}, false},
        {"Everyone generic write", {true, admins, true, with({T::Allow, everyone, 0x40000000}), running}, false},
        {"Everyone generic all", {true, admins, true, with({T::Allow, everyone, 0x10000000}), running}, false},
        {"a user may delete", {true, admins, true, with({T::Allow, someone, 0x10000}), running}, false},
        {"a user may change the rights", {true, admins, true, with({T::Allow, someone, 0x40000}), running}, false},
        {"a user may take it", {true, admins, true, with({T::Allow, someone, 0x80000}), running}, false},
        {"an entry of another kind that writes", {true, admins, true, with({T::Other, someone, 0x2}), running}, false},
        {"a user may read attributes only",
         {true, admins, true, with({T::Allow, someone, 0x80 | 0x100000}), running},
         true},
        {"writing only for what is created below",
         {true, admins, true, with({T::Allow, users, 0x2, true}), running},
         true},
        // The account running the setup (elevated) counts as the administrators do; no one else does.
        {"the running account owns it", {true, running, true, programFile, running}, true},
        {"the running account may write", {true, admins, true, with({T::Allow, running, 0x1F01FF}), running}, true},
        {"neither the owner nor the running account known", {true, {}, true, programFile, {}}, false},
        {"a user denied writing", {true, admins, true, with({T::Deny, someone, 0x1F01FF}), running}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(onlyAdministratorsMayWrite(c.rights), c.trusted) << c.what;
}

ManifestFile fileAt(std::wstring path) {
    ManifestFile file;
    file.path = std::move(path);
    return file;
}

// Lists of many sizes in scrambled order: every path found at its own index whatever its case, a path not
// listed not found, and of two entries with one path the earlier found and the later named the duplicate.
TEST(InstallManifestTest, FileLookupFindsEveryPathOfALongList) {
    // The lists of 0 and 1 have no second entry to compare with; 1000 stays below 1009, the limit
    // up to which the names made below differ.
    for (const std::size_t count : {0u, 1u, 2u, 3u, 7u, 64u, 1000u}) {
        std::vector<ManifestFile> files;
        // 1009 is prime and does not divide 7919, so the remainder is a different number for each
        // i below 1009 and comes in no sorted order: 0, 856, 703 and so on.
        for (std::size_t i = 0; i < count; ++i)
            files.push_back(fileAt(L"Server\\f" + std::to_wstring((i * 7919) % 1009) + L".dat"));
        const FileLookup lookup(files);
        for (std::size_t i = 0; i < count; ++i) {
            std::wstring lower = files[i].path;
            // The S is the one capital in these paths, so this makes the whole path lower case.
            lower[0] = L's';
            EXPECT_EQ(lookup.find(lower), std::optional<std::size_t>(i)) << count << " " << files[i].path;
        }
        // Remainders end at 1008, so this name is in none of the lists; the empty one is asked for
        // it too.
        EXPECT_EQ(lookup.find(L"server\\f1009.dat"), std::nullopt) << count;
        EXPECT_EQ(lookup.duplicate(), std::nullopt) << count;
        if (count < 2) continue;
        // "Server\f" has 8 characters, so substr(8) keeps the number and the extension and puts
        // them behind a prefix in capitals.
        files.push_back(fileAt(L"SERVER\\F" + files[count / 2].path.substr(8)));
        // For 3 entries count / 2 and count / 3 are both 1, so that path then stands in the list
        // three times and the first of them still has to be found.
        files.push_back(fileAt(files[count / 3].path));
        // The first lookup was made before the two additions, so the longer list gets one of its
        // own.
        const FileLookup twice(files);
        EXPECT_EQ(twice.find(files[count / 2].path), std::optional<std::size_t>(count / 2)) << count;
        EXPECT_EQ(twice.find(files[count / 3].path), std::optional<std::size_t>(count / 3)) << count;
        const std::optional<std::size_t> later = twice.duplicate();
        // Either addition is a right answer, since both repeat an earlier path, and the test does
        // not fix which one is named. The index of the earlier entry would be wrong.
        EXPECT_TRUE(later == count || later == count + 1) << count;
    }
}

}  // namespace
}  // namespace qlx
