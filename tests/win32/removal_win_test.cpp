// The removal of a listed file judged by its bytes: a data file the site changed stays, whoever holds it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/file_facts_win.h"
#include "services/handles_win.h"
#include "services/removal.h"
#include "tests/win32/temp_folder.h"

namespace qlx {
namespace {

bool writeText(const std::wstring& path, const std::string& text) {
    const unique_file file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD wrote = 0;
    return file && WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr) &&
           wrote == text.size();
}

TEST(RemovalWin, ADataFileGoesOnlyWithItsInstalledBytes) {
    const std::string installed = "camera=1\r\npassword=\r\n";
    const ListedBytes listed{installed.size(), *sha256Of(installed.data(), static_cast<DWORD>(installed.size()))};
    const std::wstring changed = L": changed on this machine since its install",
                       open = L": open for writing, so the site may still change it";
    struct Case {
        const char* name;
        std::string bytes;  // on the machine now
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
        const unique_file writer(c.heldForWriting ? CreateFileW(path.c_str(), GENERIC_WRITE,
                                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                                nullptr, OPEN_EXISTING, 0, nullptr)
                                                  : INVALID_HANDLE_VALUE);
        ASSERT_EQ(static_cast<bool>(writer), c.heldForWriting);
        std::vector<std::wstring> notes;
        EXPECT_EQ(removeFileHeld(path, root.path(), notes, c.judged ? &listed : nullptr), c.expected);
        EXPECT_EQ(GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES, c.expected == Removal::Kept);
        if (c.expected == Removal::Kept) {
            ASSERT_EQ(notes.size(), 1u);
            EXPECT_EQ(notes[0], L"kept " + path + c.why);
        }
    }
}

}  // namespace
}  // namespace qlx
