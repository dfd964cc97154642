// The removals of listed files, link files and folders: what stands at the name decides what goes and what is
// said; a data file the site changed stays, whoever holds it.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "services/file_facts_win.h"
#include "services/handles_win.h"
#include "services/removal.h"
#include "services/shortcut.h"
#include "tests/win32/temp_folder.h"
#include "tests/win32/unix_link.h"

namespace qlx {
namespace {

// Creates the file or empties an existing one, then reports success only if every byte was
// written. The handle shares nothing, so the call fails while another handle is open on the path.
// It closes on return, which lets a test open the file again with sharing of its own choosing.
bool writeText(const std::wstring& path, const std::string& text) {
    const unique_file file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD wrote = 0;
    return file && WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr) &&
           wrote == text.size();
}

// Puts one file per row on disk, optionally holds it open for writing, and compares the outcome,
// the file's presence and the note with the row. Only rows marked as judged hand over the
// installed size and hash.
TEST(RemovalWin, ADataFileGoesOnlyWithItsInstalledBytes) {
    const std::string installed = "camera=1\r\npassword=\r\n";
    // The size here is 21 bytes. The row with camera=2 is also 21 bytes long, so size alone cannot
    // tell it from the installed file and the hash has to decide.
    const ListedBytes listed{installed.size(), *sha256Of(installed.data(), static_cast<DWORD>(installed.size()))};
    // These are the exact tails of the notes. When a file is both changed and open for writing,
    // the open note is the one expected.
    const std::wstring changed = L": changed on this machine since its install",
                       open = L": open for writing, so the site may still change it";
    struct Case {
        const char* name;
        std::string bytes;  // on the machine now
        // When false, the removal gets a null pointer instead of the installed bytes, and an
        // edited file is expected to go.
        bool judged;        // the removal told the installed bytes
        bool heldForWriting;
        Removal expected;
        std::wstring why;  // the note after "kept <path>"
    };
    const Case cases[] = {
        {"as installed", installed, true, false, Removal::Removed, {}},
        {"edited by the site", installed + "camera=2\r\n", true, false, Removal::Kept, changed},
        {"same size, other bytes", "camera=2\r\npassword=\r\n", true, false, Removal::Kept, changed},
        {"edited and held open for writing", installed + "x", true, true, Removal::Kept, open},
        // It may change before the next start: a removal left for then would take the site's bytes unjudged.
        {"as installed, held open for writing", installed, true, true, Removal::Kept, open},
        {"a program's removal does not judge", installed + "x", false, false, Removal::Removed, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder root(L"removal");
        const std::wstring path = root.path() + L"\\site.ini";
        ASSERT_TRUE(writeText(path, c.bytes));
        // The writer shares reading, writing and deletion, so its sharing mode alone would not
        // block a delete. The file must be kept because somebody can still write to it. Declared
        // after root, the handle closes before the temporary folder is destroyed.
        const unique_file writer(c.heldForWriting ? CreateFileW(path.c_str(), GENERIC_WRITE,
                                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                                nullptr, OPEN_EXISTING, 0, nullptr)
                                                  : INVALID_HANDLE_VALUE);
        // An invalid handle converts to false, so this catches both a writer that failed to open
        // and one opened for a row that wants none.
        ASSERT_EQ(static_cast<bool>(writer), c.heldForWriting);
        std::vector<std::wstring> notes;
        EXPECT_EQ(removeFileHeld(path, root.path(), notes, c.judged ? &listed : nullptr), c.expected);
        EXPECT_EQ(GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES, c.expected == Removal::Kept);
        if (c.expected == Removal::Kept) {
            // Exactly one note is required before the first is read; an empty list would make the
            // index below invalid.
            ASSERT_EQ(notes.size(), 1u);
            EXPECT_EQ(notes[0], L"kept " + path + c.why);
        }
    }
}

// Each shape a user may leave at a listed name, for each kind of removal: the outcome, every note word for
// word, whether the name is gone, and what a link or second name led to untouched.
TEST(RemovalWin, WhatStandsAtTheNameDecidesTheRemovalAndItsNote) {
    // Shell links are COM objects, so the thread enters an apartment before any link file is
    // written or examined. The matching call stands after the last row.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    test::TempFolder root(L"removal-shapes");
    // The victim lies beside the rows' own folders, never inside one. All rows share it, so damage
    // done by one row would spoil those after it.
    const std::wstring outside = root.path() + L"\\outside", victim = outside + L"\\victim.txt",
                       target = L"C:\\qlxdvr\\PLAY\\player.exe";
    ASSERT_TRUE(CreateDirectoryW(outside.c_str(), nullptr));
    ASSERT_TRUE(writeText(victim, "not the install's"));
    enum class Kind { File, Shortcut, Folder };
    struct Case {
        const char* name;
        Kind kind;
        // Sets up the shape at the name and returns whether that worked, so a failed setup is not
        // mistaken for a removal result.
        std::function<bool(const std::wstring& at, const std::wstring& base)> plant;
        Removal expected;
        // A function rather than fixed text, because the notes contain paths that are known only
        // once the row has its folder.
        std::function<std::vector<std::wstring>(const std::wstring& at, const std::wstring& base)> notes;
        bool stays;
    };
    const auto none = [](const std::wstring&, const std::wstring&) { return std::vector<std::wstring>{}; };
    const auto nothing = [](const std::wstring&, const std::wstring&) { return true; };
    const auto file = [](const std::wstring& at, const std::wstring&) { return writeText(at, "x"); };
    const auto folder = [](const std::wstring& at, const std::wstring&) {
        return CreateDirectoryW(at.c_str(), nullptr) != FALSE;
    };
    // A hard link needs both names on one volume, which holds here because both lie under the same
    // temporary root.
    const auto secondName = [&](const std::wstring& at, const std::wstring&) {
        return CreateHardLinkW(at.c_str(), victim.c_str(), nullptr) != FALSE;
    };
    // Widens the text one char at a time, which is right only for plain ASCII notes.
    const auto kept = [](const char* why) {
        return [why](const std::wstring& at, const std::wstring&) {
            return std::vector<std::wstring>{L"kept " + at + std::wstring(why, why + strlen(why))};
        };
    };
    // Cuts the folder and its backslash off the full path, so a path ending in \c7\item.lnk passes
    // on just item.lnk.
    const auto shortcutTo = [](std::wstring to) {
        return [to](const std::wstring& at, const std::wstring& base) {
            return writeShortcut(to, base, at.substr(base.size() + 1), std::nullopt, std::nullopt);
        };
    };
    const auto removedSecondName = [](const std::wstring& at, const std::wstring&) {
        return std::vector<std::wstring>{L"removed the second name " + at + L" itself (not what it leads to)"};
    };
    const Case cases[] = {
        {"file: nothing there", Kind::File, nothing, Removal::Absent, none, false},
        {"file: a plain file", Kind::File, file, Removal::Removed, none, false},
        {"file: a folder in its place", Kind::File, folder, Removal::Kept, kept(": a folder stands where the file was"),
         true},
        {"file: a second name of another file", Kind::File, secondName, Removal::Removed, removedSecondName, false},
        {"file: a Linux link to another file", Kind::File,
         [&](const std::wstring& at, const std::wstring&) { return test::makeUnixLink(victim, at); }, Removal::Removed,
         [](const std::wstring& at, const std::wstring&) {
             return std::vector<std::wstring>{L"removed the link " + at + L" itself (not what it led to)"};
         },
         false},
        {"file: below a linked folder", Kind::File,
         [&](const std::wstring&, const std::wstring& base) { return test::makeUnixLink(outside, base + L"\\linked"); },
         Removal::Failed,
         [](const std::wstring&, const std::wstring& base) {
             // The link is a parent folder here, not the name itself. The removal must refuse, and
             // the name stays reachable through the link.
             return std::vector<std::wstring>{L"nothing removed through the link " + base + L"\\linked (not followed)"};
         },
         true},
        {"file: outside the folder it is held from", Kind::File, nothing, Removal::Failed,
         [&](const std::wstring&, const std::wstring& base) {
             return std::vector<std::wstring>{L"not removed, it lies outside " + base + L": " + victim};
         },
         true},
        {"link file: pointing at its target", Kind::Shortcut, shortcutTo(target), Removal::Removed, none, false},
        {"link file: pointing elsewhere", Kind::Shortcut, shortcutTo(L"C:\\elsewhere.exe"), Removal::Kept,
         kept(": it points at C:\\elsewhere.exe now, not at C:\\qlxdvr\\PLAY\\player.exe"), true},
        {"link file: a file that is no link", Kind::Shortcut, file, Removal::Kept,
         kept(": it points at nothing now, not at C:\\qlxdvr\\PLAY\\player.exe"), true},
        {"link file: a folder in its place", Kind::Shortcut, folder, Removal::Kept, kept(": not a link file"), true},
        {"link file: a second name of another file", Kind::Shortcut, secondName, Removal::Removed, removedSecondName,
         false},
        {"link file: nothing there", Kind::Shortcut, nothing, Removal::Absent, none, false},
        {"folder: empty", Kind::Folder, folder, Removal::Removed, none, false},
        {"folder: holding what the install did not bring", Kind::Folder,
         [](const std::wstring& at, const std::wstring&) {
             return CreateDirectoryW(at.c_str(), nullptr) && writeText(at + L"\\site.txt", "x");
         },
         Removal::Kept, kept(": it holds what the install did not bring"), true},
        {"folder: a file in its place", Kind::Folder, file, Removal::Kept, kept(": a file stands where the folder was"),
         true},
        {"folder: nothing there", Kind::Folder, nothing, Removal::Absent, none, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring base = root.path() + L"\\c" + std::to_wstring(index++);
        ASSERT_TRUE(CreateDirectoryW(base.c_str(), nullptr));
        // The row's name selects its path: "below" and "outside" are searched for in the text.
        // Rewording a name can therefore change what the row tests.
        const bool below = std::string(c.name).find("below") != std::string::npos,
                   away = std::string(c.name).find("outside") != std::string::npos;
        const std::wstring at = away    ? victim
                                : below ? base + L"\\linked\\victim.txt"
                                        : base + (c.kind == Kind::Shortcut ? L"\\item.lnk" : L"\\item");
        ASSERT_TRUE(c.plant(at, base));
        std::vector<std::wstring> notes;
        // The file removal is given no installed bytes, so these rows test the shape at the name
        // and not its contents.
        const Removal removed = c.kind == Kind::File       ? removeFileHeld(at, base, notes)
                                : c.kind == Kind::Shortcut ? removeShortcutHeld(base, L"item.lnk", target, notes)
                                                           : removeFolderHeld(at, base, notes);
        EXPECT_EQ(removed, c.expected);
        EXPECT_EQ(notes, c.notes(at, base));
        EXPECT_EQ(GetFileAttributesW(at.c_str()) != INVALID_FILE_ATTRIBUTES, c.stays);
        // Exact equality fails if the victim is gone, since the call then returns the invalid
        // value, and also if its attributes were altered.
        EXPECT_EQ(GetFileAttributesW(victim.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE))
            << "what a link or second name led to is untouched";
        // The removal refused to pass through this link, so it is still there and the test takes
        // it away itself.
        if (below) test::removeUnixLink(base + L"\\linked");
    }
    CoUninitialize();
}

}  // namespace
}  // namespace qlx
