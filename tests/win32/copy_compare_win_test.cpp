// The compare that answers a verify and a repair, on real folders: what it finds after each kind of damage.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "services/copy_compare.h"
#include "tests/win32/temp_folder.h"

namespace qlx {

// Declared outside the unnamed namespace, because GoogleTest finds it by argument-dependent
// lookup, which would not look in there. Each pair prints the copy's value before the planned one.
// The bytes go through int to print as numbers rather than characters, and the path is narrowed
// char by char, which suits ASCII paths only.
void PrintTo(const FileDifference& d, std::ostream* out) {
    *out << "{kind " << static_cast<int>(d.kind) << ", " << std::string(d.path.begin(), d.path.end()) << ", size "
         << d.size << "/" << d.plannedSize << ", at " << d.offset << " " << int{d.byte} << "/" << int{d.plannedByte}
         << "}";
}

namespace {

using Kind = FileDifference::Kind;

// Past one read buffer, so that a difference late in the file is found in a later read.
const std::string kLarge = [] {
    std::string bytes(200000, '\0');
    // The cast keeps the low byte, so the pattern repeats every 256 bytes and neighbouring bytes
    // differ.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}();

// GoogleTest builds a new fixture for each test, so damage done in one test does not reach the
// next. Within a test, makeTrees() restores both sides.
class CopyCompare : public testing::Test {
protected:
    void SetUp() override { makeTrees(); }
    // The distribution's folder and a whole copy of it.
    void makeTrees() {
        // CreateDirectoryW fails on a folder that exists, so both trees must be gone before they
        // are built again. On the first call there is nothing to remove.
        test::removeTree(root_.path() + L"\\dist");
        test::removeTree(root_.path() + L"\\qlxdvr");
        for (const std::wstring& side : {source_, copy_}) {
            // CreateDirectoryW makes one level at a time, so the parent (dist or qlxdvr) comes
            // first. The list below then starts with "" for the side itself and names data before
            // data\cams.
            ASSERT_TRUE(CreateDirectoryW(side.substr(0, side.rfind(L'\\')).c_str(), nullptr));
            for (const wchar_t* folder : {L"", L"\\data", L"\\data\\cams", L"\\empty"})
                ASSERT_TRUE(CreateDirectoryW((side + folder).c_str(), nullptr));
            ASSERT_TRUE(test::writeFile(side + L"\\qlxserver.exe", kLarge));
            ASSERT_TRUE(test::writeFile(side + L"\\data\\qlx.ini", "[net]\r\nport=8000\r\n"));
            ASSERT_TRUE(test::writeFile(side + L"\\data\\cams\\1.cfg", "channel 1"));
            ASSERT_TRUE(test::writeFile(side + L"\\data\\empty.log", ""));
        }
    }
    test::TempFolder root_{L"copy-compare"};
    // Both paths are built from root_, which must stay declared above them, as members are
    // initialised in order of declaration.
    const std::wstring source_ = root_.path() + L"\\dist\\server", copy_ = root_.path() + L"\\qlxdvr\\server";
};

// The compare goes from the source to the copy: a file only the copy has is no difference. A
// missing folder is reported once, without its contents, so deleting data yields one entry and
// none for cams or the files inside. A file standing where a folder belongs counts as a missing
// folder.
TEST_F(CopyCompare, EachKindOfDamageIsFoundOnceWhereItIs) {
    // A copied file another program holds open without sharing it: read from neither side.
    HANDLE held = INVALID_HANDLE_VALUE;
    struct Case {
        const char* what;
        std::function<void(const std::wstring& copy)> damage;
        std::vector<FileDifference> expected;  // paths below the copy
    } const cases[] = {
        {"a whole copy", [](const std::wstring&) {}, {}},
        {"a file only the copy has",
         [](const std::wstring& c) { test::writeFile(c + L"\\data\\added.txt", "site's own"); },
         {}},
        {"a sub-folder deleted as a whole",
         [](const std::wstring& c) { test::removeTree(c + L"\\data"); },
         {{Kind::MissingFolder, L"\\data"}}},
        {"an empty sub-folder deleted",
         [](const std::wstring& c) { RemoveDirectoryW((c + L"\\empty").c_str()); },
         {{Kind::MissingFolder, L"\\empty"}}},
        {"a folder two levels down deleted",
         [](const std::wstring& c) { test::removeTree(c + L"\\data\\cams"); },
         {{Kind::MissingFolder, L"\\data\\cams"}}},
        {"a file where a folder was",
         [](const std::wstring& c) {
             // The folder has to go first, as no file can be created under the name of an existing
             // folder.
             test::removeTree(c + L"\\data\\cams");
             test::writeFile(c + L"\\data\\cams", "channel 1");
         },
         {{Kind::MissingFolder, L"\\data\\cams"}}},
        {"a file deleted",
         [](const std::wstring& c) { DeleteFileW((c + L"\\data\\cams\\1.cfg").c_str()); },
         {{Kind::Missing, L"\\data\\cams\\1.cfg"}}},
        {"a file cut short",
         [](const std::wstring& c) { test::writeFile(c + L"\\data\\qlx.ini", "[net]\r\n"); },
         {{Kind::Size, L"\\data\\qlx.ini", 7, 18}}},
        {"an empty file that grew",
         [](const std::wstring& c) { test::writeFile(c + L"\\data\\empty.log", "x"); },
         {{Kind::Size, L"\\data\\empty.log", 1, 0}}},
        {"one byte changed past the first read",
         [](const std::wstring& c) {
             std::string bytes = kLarge;
             // The planned byte here is (150001 * 7 + 3) mod 256 = 154, while 'Z' is 90, so the
             // change is real. The expected value is cast to an unsigned byte because 154 would be
             // negative in a signed char.
             bytes[150001] = 'Z';
             test::writeFile(c + L"\\qlxserver.exe", bytes);
         },
         {{Kind::Content, L"\\qlxserver.exe", 0, 0, 150001, 'Z', static_cast<std::uint8_t>(kLarge[150001])}}},
        {"a copied file held open by another",
         [&held](const std::wstring& c) {
             // Share mode 0 makes later opens fail while the handle lives, hence Unreadable
             // although the bytes are unchanged. The handle is kept outside the lambda so that the
             // loop can close it after the compare.
             held = CreateFileW((c + L"\\data\\qlx.ini").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
         },
         {{Kind::Unreadable, L"\\data\\qlx.ini"}}},
        {"the first byte changed",
         [](const std::wstring& c) { test::writeFile(c + L"\\data\\cams\\1.cfg", "Channel 1"); },
         {{Kind::Content, L"\\data\\cams\\1.cfg", 0, 0, 0, 'C', 'c'}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.damage(copy_);
        const CopyComparison found = compareFolderCopy(source_, copy_);
        EXPECT_TRUE(found.sourceFound);
        EXPECT_TRUE(found.copyFound);
        std::vector<FileDifference> expected = c.expected;
        // The compare reports full paths in the copy, while the table holds them relative to it.
        for (FileDifference& d : expected) d.path = copy_ + d.path;
        EXPECT_EQ(found.differences, expected);
        // Must come before makeTrees(), which could not delete the file while it is held open
        // without sharing.
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        held = INVALID_HANDLE_VALUE;
        makeTrees();
    }
}

TEST_F(CopyCompare, WhatIsNotThereIsSaidApartFromDifferences) {
    test::removeTree(root_.path() + L"\\qlxdvr");
    CopyComparison found = compareFolderCopy(source_, copy_);
    EXPECT_TRUE(found.sourceFound);
    // An absent copy gives an empty list of differences, just as a whole copy does, so callers
    // have to look at the found flags first.
    EXPECT_FALSE(found.copyFound);
    EXPECT_TRUE(found.differences.empty());
    found = compareFolderCopy(root_.path() + L"\\dist\\cms", copy_);
    EXPECT_FALSE(found.sourceFound);
    // A file is no folder copy, and a folder no file copy.
    found = compareFolderCopy(source_ + L"\\qlxserver.exe", source_ + L"\\qlxserver.exe");
    EXPECT_FALSE(found.sourceFound || found.copyFound);
    found = compareFileCopy(source_, source_);
    EXPECT_FALSE(found.sourceFound || found.copyFound);
}

TEST_F(CopyCompare, OneFileAgainstItsCopy) {
    // Placed directly in qlxdvr, which makeTrees() has made, and under another name than its
    // source: the file names need not match.
    const std::wstring copied = root_.path() + L"\\qlxdvr\\uninstall.exe";
    ASSERT_TRUE(test::writeFile(copied, kLarge));
    CopyComparison found = compareFileCopy(source_ + L"\\qlxserver.exe", copied);
    EXPECT_TRUE(found.sourceFound && found.copyFound);
    EXPECT_TRUE(found.differences.empty());
    ASSERT_TRUE(test::writeFile(copied, kLarge.substr(0, 100)));
    found = compareFileCopy(source_ + L"\\qlxserver.exe", copied);
    // The first 100 bytes are the same on both sides, so only the length tells them apart: 100
    // against 200000, reported as Size and not as Content.
    const std::vector<FileDifference> cut{{Kind::Size, copied, 100, kLarge.size()}};
    EXPECT_EQ(found.differences, cut);
}

}  // namespace
}  // namespace qlx
