// The rights the install gives what it creates, as Windows builds them from the program's SDDL,
// and how it reads what stands at a path. Wine keeps no descriptor on its files, so the rights are
// checked on the descriptor built and on what each directory creation is handed.
#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "services/dirtree.h"
#include "services/program_file.h"
#include "services/security.h"
#include "tests/win32/temp_folder.h"

namespace qlx {
namespace {

// One access entry reduced to plain values, with the SID as text, so that entries compare with ==
// and do not depend on pointers into a descriptor.
struct Ace {
    std::wstring sid;
    DWORD mask;
    BYTE flags;
    bool operator==(const Ace&) const = default;
};

// The default value, unprotected and without entries, also stands for a missing descriptor. It can
// never equal what expected() returns, so missing rights show up as a mismatch.
struct Dacl {
    bool isProtected = false;
    std::vector<Ace> aces;
    bool operator==(const Dacl&) const = default;
};

// Copies the DACL out of a descriptor, with the entries in their stored order. An absent or null
// DACL gives an empty list.
Dacl daclOf(PSECURITY_DESCRIPTOR descriptor) {
    Dacl dacl;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (GetSecurityDescriptorControl(descriptor, &control, &revision)) dacl.isProtected = control & SE_DACL_PROTECTED;
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted) || !present || !acl) return dacl;
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        void* raw = nullptr;
        if (!GetAce(acl, i, &raw)) continue;
        // The SID is stored inside the entry, beginning at SidStart, so the address of that field
        // serves as the SID pointer.
        const auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(raw);
        LPWSTR sid = nullptr;
        ConvertSidToStringSidW(const_cast<DWORD*>(&ace->SidStart), &sid);
        dacl.aces.push_back({sid ? sid : L"?", ace->Mask, ace->Header.AceFlags});
        // A deny entry could carry the same SID, mask and flags as an allow entry; the added text
        // keeps it from comparing equal.
        if (ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) dacl.aces.back().sid += L" (not an allow entry)";
        // ConvertSidToStringSidW allocates the string and the caller frees it. The entry has its
        // own copy by now, and LocalFree accepts null.
        LocalFree(sid);
    }
    return dacl;
}

// With both flags an entry passes to files and to subfolders alike.
constexpr BYTE kBelow = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
constexpr DWORD kReadExecute = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;

// System and Administrators get full access, Users what the caller passes. The list is compared in
// order, so the SDDL strings must name the three in this sequence. The leading true means
// protected: nothing is inherited from the parent folder.
Dacl expected(DWORD users, BYTE inherit) {
    return {true,
            {{L"S-1-5-18", FILE_ALL_ACCESS, inherit},
             {L"S-1-5-32-544", FILE_ALL_ACCESS, inherit},
             {L"S-1-5-32-545", users, inherit}}};
}

TEST(RealSecurity, DescriptorsAsWindowsBuildsThem) {
    struct Case {
        const char* what;
        const wchar_t* sddl;
        Dacl dacl;
    } const cases[] = {
        {"program folder", kProgramFolderSddl, expected(kReadExecute, kBelow)},
        {"program file", kProgramFileSddl, expected(kReadExecute, 0)},
        {"uninstall log", kUninstallLogSddl, expected(FILE_GENERIC_READ, 0)},
    };
    for (const Case& c : cases) {
        SecurityAttributes attributes(c.sddl);
        ASSERT_NE(attributes.get(), nullptr) << c.what;
        // Windows expects nLength to hold the structure's size, so the wrapper has to set it along
        // with the descriptor.
        EXPECT_EQ(attributes.get()->nLength, sizeof(SECURITY_ATTRIBUTES));
        EXPECT_FALSE(attributes.get()->bInheritHandle);
        EXPECT_EQ(daclOf(attributes.get()->lpSecurityDescriptor), c.dacl) << c.what;
    }
    SecurityAttributes broken(L"D:P(A;;nonsense)");
    // Callers must check for null, because CreateDirectoryW takes a null pointer as a request for
    // default rights and would still succeed.
    EXPECT_EQ(broken.get(), nullptr);
}

// Every directory the tree maker creates is handed the program folder's rights.
std::vector<std::pair<std::wstring, Dacl>> gCreated;
// Notes each request and then really creates the directory, so the tree maker can go on to the
// next level. The rights are copied during the call, because the descriptor belongs to the caller
// and may be gone afterwards.
int recordingCreate(const wchar_t* path, SECURITY_ATTRIBUTES* attributes) {
    gCreated.push_back({path, attributes ? daclOf(attributes->lpSecurityDescriptor) : Dacl{}});
    return CreateDirectoryW(path, attributes);
}

TEST(RealSecurity, EveryDirectoryCreatedWithProgramFolderRights) {
    test::TempFolder root(L"dir-rights");
    // The list is global and would otherwise keep the entries of an earlier run in the same
    // process.
    gCreated.clear();
    const std::wstring top = root.path() + L"\\qlx";
    EXPECT_TRUE(createDirectoryTree(top + L"\\dvr\\server", recordingCreate));
    EXPECT_TRUE(test::isDirectory(top + L"\\dvr\\server"));
    // The tree maker may also ask for levels that already exist above the root, so the count is
    // only a minimum and the three new levels are looked up from the end, deepest last.
    ASSERT_GE(gCreated.size(), 3u);
    EXPECT_EQ(gCreated.back().first, top + L"\\dvr\\server");
    EXPECT_EQ(gCreated[gCreated.size() - 2].first, top + L"\\dvr");
    EXPECT_EQ(gCreated[gCreated.size() - 3].first, top);
    for (const auto& [path, dacl] : gCreated) EXPECT_EQ(dacl, expected(kReadExecute, kBelow)) << path.c_str();
}

TEST(RealSecurity, FactsOfWhatStandsThere) {
    test::TempFolder root(L"facts");
    const std::wstring file = root.path() + L"\\a.exe", folder = root.path() + L"\\dir";
    ASSERT_TRUE(test::writeFile(file, "x"));
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));

    const PathFacts absent = pathFacts(root.path() + L"\\none");
    EXPECT_FALSE(absent.exists);
    // Here the parent is missing too, for which Windows has a different error code than for a
    // missing file; both have to read as absent.
    EXPECT_FALSE(pathFacts(root.path() + L"\\none\\deeper").exists);
    const PathFacts plainFile = pathFacts(file);
    EXPECT_TRUE(plainFile.exists && plainFile.readable && !plainFile.directory && !plainFile.reparsePoint);
    EXPECT_EQ(plainFile.links, 1u);
    EXPECT_TRUE(plainFile.trustedOwner) << "made by the account running this test";
    const PathFacts plainFolder = pathFacts(folder);
    EXPECT_TRUE(plainFolder.exists && plainFolder.directory && !plainFolder.reparsePoint && plainFolder.trustedOwner);
    ASSERT_TRUE(CreateHardLinkW((root.path() + L"\\b.exe").c_str(), file.c_str(), nullptr));
    // The question goes through the first name, yet the second one counts, since links are counted
    // on the file.
    EXPECT_EQ(pathFacts(file).links, 2u);
}

// The uninstaller's replacement: one move over the old file, nothing left beside it, and what
// stands there stays when it is a folder, when it is held, or when there is nothing to copy.
TEST(RealSecurity, ProgramFileReplacedInOneMove) {
    test::TempFolder root(L"replace");
    const std::wstring source = root.path() + L"\\new.exe", target = root.path() + L"\\uninstall.exe";
    ASSERT_TRUE(test::writeFile(source, std::string(100000, 'n')));
    const auto namesInRoot = [&] {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW entry;
        const HANDLE find = FindFirstFileW((root.path() + L"\\*").c_str(), &entry);
        if (find == INVALID_HANDLE_VALUE) return names;
        do {
            if (entry.cFileName[0] != L'.') names.push_back(entry.cFileName);
        } while (FindNextFileW(find, &entry));
        FindClose(find);
        std::sort(names.begin(), names.end());
        return names;
    };

    EXPECT_EQ(replaceProgramFile(source, target), Placement::Placed) << "nothing there yet";
    EXPECT_EQ(test::readFile(target), std::string(100000, 'n'));
    ASSERT_TRUE(test::writeFile(target, "old"));
    // A reader of the old file keeps reading the old file: it was replaced by a rename, not rewritten.
    const HANDLE reader = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    const Placement whileRead = replaceProgramFile(source, target);
    char buffer[8] = {};
    DWORD n = 0;
    ReadFile(reader, buffer, sizeof buffer, &n, nullptr);
    CloseHandle(reader);
    // The new one waits beside it (and is the last name) when the move was refused.
    const auto takeWaiting = [&] {
        const std::wstring waiting = root.path() + L"\\" + namesInRoot().back();
        EXPECT_EQ(namesInRoot().size(), 3u);
        EXPECT_EQ(test::readFile(waiting), std::string(100000, 'n'));
        DeleteFileW(waiting.c_str());
    };
    if (whileRead == Placement::Placed) {
        EXPECT_EQ(std::string(buffer, n), "old");
        EXPECT_EQ(test::readFile(target), std::string(100000, 'n'));
    } else {
        EXPECT_EQ(whileRead, Placement::PendingRestart);
        EXPECT_EQ(test::readFile(target), "old") << "a refused move leaves the old one";
        takeWaiting();
    }
    EXPECT_EQ(namesInRoot(), (std::vector<std::wstring>{L"new.exe", L"uninstall.exe"})) << "no other staged copy left";

    // A name a user prepared beside it is never opened; the next free one is taken.
    ASSERT_TRUE(test::writeFile(target, "old"));
    wchar_t taken[MAX_PATH];
    wsprintfW(taken, L"%s.new%lu-0", target.c_str(), GetCurrentProcessId());
    ASSERT_TRUE(test::writeFile(taken, "the user's"));
    EXPECT_EQ(replaceProgramFile(source, target), Placement::Placed);
    EXPECT_EQ(test::readFile(taken), "the user's");
    DeleteFileW(taken);

    // Held open without delete sharing (a running uninstaller): the old one stays until the next start, the
    // new one waits beside it.
    ASSERT_TRUE(test::writeFile(target, "old"));
    const HANDLE held = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(replaceProgramFile(source, target), Placement::PendingRestart);
    CloseHandle(held);
    EXPECT_EQ(test::readFile(target), "old");
    takeWaiting();

    EXPECT_EQ(replaceProgramFile(root.path() + L"\\missing.exe", target), Placement::Failed);
    EXPECT_TRUE(test::exists(target)) << "nothing to copy: the old one stays";

    ASSERT_TRUE(DeleteFileW(target.c_str()));
    ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));
    ASSERT_TRUE(test::writeFile(target + L"\\inside", "kept"));
    EXPECT_EQ(replaceProgramFile(source, target), Placement::Failed) << "a folder in the uninstaller's place";
    EXPECT_EQ(test::readFile(target + L"\\inside"), "kept");
    EXPECT_EQ(namesInRoot(), (std::vector<std::wstring>{L"new.exe", L"uninstall.exe"}));
}

}  // namespace
}  // namespace qlx
