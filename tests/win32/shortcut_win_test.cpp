/*
 * Writes shell shortcuts with writeShortcut and writePlayShortcut into a temporary folder and
 * checks what landed on disk. The fixture prepares COM, a target program and a destination folder.
 * Most checks then load the link through the shell's own IShellLinkW into a ReadBack, so the
 * writer is judged by what Windows reads, while one test compares raw bytes with the shell item
 * list cut out. The remaining tests cover destinations that must fail and names already taken by
 * another file's link.
 */
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include "services/shortcut.h"
#include "tests/win32/temp_folder.h"
#include "tests/win32/unix_link.h"

namespace qlx {
namespace {

using Microsoft::WRL::ComPtr;

// A link file as the shell reads it back.
struct ReadBack {
    // Stays false when the file cannot be loaded, which tells a missing or broken link from one
    // whose fields are merely empty.
    bool loaded = false;
    std::wstring target, workingDirectory, description, arguments;
    WORD hotkey = 0;
    int showCommand = 0;
};

// Needs COM initialised on the calling thread, which the fixture does. Both interfaces belong to
// one link object: IPersistFile loads the file, IShellLinkW then reports its fields. They are
// released on return, so before TearDown closes COM.
ReadBack readLink(const std::wstring& path) {
    ReadBack out;
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(link.GetAddressOf()))) ||
        FAILED(link.As(&file)) || FAILED(file->Load(path.c_str(), STGM_READ)))
        return out;
    out.loaded = true;
    wchar_t buffer[MAX_PATH] = {};
    // SLGP_RAWPATH returns the path as stored, with environment variables unexpanded.
    link->GetPath(buffer, MAX_PATH, nullptr, SLGP_RAWPATH);
    out.target = buffer;
    // The buffer is shared by the string getters, so it is emptied between them; a getter that
    // writes nothing then yields an empty string and not the previous field.
    buffer[0] = 0;
    link->GetWorkingDirectory(buffer, MAX_PATH);
    out.workingDirectory = buffer;
    buffer[0] = 0;
    link->GetDescription(buffer, MAX_PATH);
    out.description = buffer;
    buffer[0] = 0;
    link->GetArguments(buffer, MAX_PATH);
    out.arguments = buffer;
    link->GetHotkey(&out.hotkey);
    link->GetShowCmd(&out.showCommand);
    return out;
}

// A link file without its shell item list, which holds the current times of the folders on the way.
std::string withoutItemList(const std::string& link) {
    constexpr std::size_t kHeaderSize = 0x4C;
    // Bit 0 of the flags at offset 0x14 says that an item list follows the header.
    if (link.size() < kHeaderSize + 2 || !(link[0x14] & 1)) return link;  // no item list
    // The size is little-endian and does not count its own two bytes. The casts keep bytes above
    // 0x7F from being sign-extended. Bytes 14 00 give 20, so 22 bytes are dropped and the copy
    // resumes at offset 98.
    const std::size_t listSize =
        static_cast<unsigned char>(link[kHeaderSize]) | static_cast<unsigned char>(link[kHeaderSize + 1]) << 8;
    // The min keeps substr from throwing when the stated size runs past the end of the file.
    return link.substr(0, kHeaderSize) + link.substr(std::min(link.size(), kHeaderSize + 2 + listSize));
}

class RealShortcut : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        programDir_ = root_.path() + L"\\qlxdvr\\server";
        // CreateDirectoryW makes one level at a time, so the parent comes first; the file written
        // below fails the setup if either is absent.
        CreateDirectoryW((root_.path() + L"\\qlxdvr").c_str(), nullptr);
        CreateDirectoryW(programDir_.c_str(), nullptr);
        ASSERT_TRUE(test::writeFile(programDir_ + L"\\qlxserver.exe", "MZ"));
        folder_ = root_.path() + L"\\qlx";
        CreateDirectoryW(folder_.c_str(), nullptr);
    }
    void TearDown() override { CoUninitialize(); }

    // Destroyed with the fixture, after TearDown.
    test::TempFolder root_{L"shortcut"};
    std::wstring programDir_, folder_;
};

TEST_F(RealShortcut, PropertiesReadBackThroughTheShell) {
    const std::wstring target = programDir_ + L"\\qlxserver.exe";
    ASSERT_TRUE(writeShortcut(target, folder_, L"数字监控系统.lnk", programDir_ + L"\\", std::wstring(L"监控")));
    const auto link = readLink(folder_ + L"\\数字监控系统.lnk");
    ASSERT_TRUE(link.loaded);
    EXPECT_EQ(link.target, target);
    EXPECT_EQ(link.workingDirectory, programDir_ + L"\\");
    EXPECT_EQ(link.description, L"监控");
    // The high byte holds the modifiers and the low byte the virtual key: 0x02 is Ctrl and 0x7B is
    // F12.
    EXPECT_EQ(link.hotkey, 0x027B);
    EXPECT_EQ(link.showCommand, SW_SHOWNORMAL);
    EXPECT_EQ(link.arguments, L"");
}

TEST_F(RealShortcut, AbsentWorkingDirectoryAndDescriptionStayUnset) {
    const std::wstring target = root_.path() + L"\\qlxdvr\\";  // a folder, as the help shortcuts have
    ASSERT_TRUE(writeShortcut(target, folder_, L"help.lnk"));
    const auto link = readLink(folder_ + L"\\help.lnk");
    ASSERT_TRUE(link.loaded);
    EXPECT_EQ(link.workingDirectory, L"");
    EXPECT_EQ(link.description, L"");
    EXPECT_EQ(link.hotkey, 0x027B);
    EXPECT_EQ(link.showCommand, SW_SHOWNORMAL);
}

TEST_F(RealShortcut, PlayShortcutEqualsTheWriterWithItsDescription) {
    const std::wstring target = programDir_ + L"\\qlxserver.exe";
    ASSERT_TRUE(writePlayShortcut(target, folder_, L"play.lnk", programDir_));
    ASSERT_TRUE(writeShortcut(target, folder_, L"same.lnk", programDir_, std::wstring(L"qlx 36 play")));
    const auto play = readLink(folder_ + L"\\play.lnk");
    const auto same = readLink(folder_ + L"\\same.lnk");
    ASSERT_TRUE(play.loaded && same.loaded);
    EXPECT_EQ(play.description, L"qlx 36 play");
    EXPECT_EQ(play.target, same.target);
    EXPECT_EQ(play.workingDirectory, same.workingDirectory);
    EXPECT_EQ(play.hotkey, same.hotkey);
    EXPECT_EQ(play.showCommand, same.showCommand);
    // Catches differences in parts of the file that readLink does not report.
    EXPECT_EQ(withoutItemList(test::readFile(folder_ + L"\\play.lnk")),
              withoutItemList(test::readFile(folder_ + L"\\same.lnk")))
        << "byte for byte outside the shell item list";
}

TEST_F(RealShortcut, NothingIsWrittenWhereTheLinkCannotGo) {
    const std::wstring target = programDir_ + L"\\qlxserver.exe";
    const std::wstring missing = root_.path() + L"\\no such folder";
    EXPECT_FALSE(writeShortcut(target, missing, L"dvr.lnk"));
    EXPECT_FALSE(test::exists(missing)) << "the writer creates no folder";
    EXPECT_FALSE(writePlayShortcut(target, missing, L"play.lnk"));

    // The joined path may have 259 characters, not 260.
    const std::wstring name259 = std::wstring(259 - folder_.size() - 1 - 4, L'n') + L".lnk";
    // MAX_PATH is 260 with the terminating null, which leaves 259 characters. With a folder of 40,
    // the name has 214 + 4 = 218, and 40 + 1 + 218 = 259.
    ASSERT_EQ(folder_.size() + 1 + name259.size(), 259u);
    EXPECT_TRUE(writeShortcut(target, folder_, name259));
    EXPECT_TRUE(readLink(folder_ + L"\\" + name259).loaded);
    // One more character makes the joined path 260 long.
    EXPECT_FALSE(writeShortcut(target, folder_, L"n" + name259));
    EXPECT_FALSE(test::exists(folder_ + L"\\n" + name259));
}

// A user may put a second name or a link where a shortcut goes (the desktop is theirs): the shortcut replaces
// that name, and what it led to keeps its bytes.
TEST_F(RealShortcut, ALinkOrSecondNameAtItsPlaceIsReplacedNeverWrittenThrough) {
    const std::wstring target = programDir_ + L"\\qlxserver.exe";
    const std::wstring victimA = root_.path() + L"\\victim-a.ini", victimB = root_.path() + L"\\victim-b.ini";
    ASSERT_TRUE(test::writeFile(victimA, "not yours A") && test::writeFile(victimB, "not yours B"));
    const std::wstring second = folder_ + L"\\second.lnk", linked = folder_ + L"\\linked.lnk";
    // A hard link shares its data with victim-a.ini, so writing into the existing file would
    // change the victim too.
    ASSERT_TRUE(CreateHardLinkW(second.c_str(), victimA.c_str(), nullptr));
    // Lives until the end of the test body, so the name is removed before the fixture's folder is.
    const test::PlantedLink link(victimB, linked);
    ASSERT_TRUE(link.made());
    for (const std::wstring& name : {std::wstring(L"second.lnk"), std::wstring(L"linked.lnk")}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(writeShortcut(target, folder_, name));
        // Reading the target back shows that the name now holds a shortcut, not the victim's text.
        EXPECT_EQ(readLink(folder_ + L"\\" + name).target, target);
    }
    EXPECT_EQ(test::readFile(victimA), "not yours A");
    EXPECT_EQ(test::readFile(victimB), "not yours B");
}

}  // namespace
}  // namespace qlx
