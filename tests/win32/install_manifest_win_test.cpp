// The install manifest's file: written through a new file moved over the old one, read only when it
// is a plain file of one name. Wine keeps no descriptor on its files: whose rights are trusted is
// judged in the unit tests; here the judgement is fed what the file's handle reports.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/install_manifest.h"
#include "tests/win32/temp_folder.h"

namespace qlx {
namespace {

InstallManifest sample(const std::wstring& directory, const wchar_t* name) {
    InstallManifest m;
    m.component = ManifestComponent::Dvr;
    m.directory = directory;
    m.shortcutName = name;
    m.setupVersion = 0x0001000000000001ull;
    ManifestFile f;
    f.path = L"server\\data\\qlx.ini";
    f.size = 212;
    f.sha256[0] = 0xAB;
    m.files = {f};
    m.madeFolders = {L"server"};
    return m;
}

std::vector<std::wstring> namesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return names;
}

TEST(InstallManifestWinTest, WritesANewFileAndMovesItOverTheOld) {
    test::TempFolder dir(L"manifest-write");
    const std::wstring path = manifestPath(dir.path(), ManifestComponent::Dvr);
    // A name the write might pick for its new file, prepared by someone else: never opened.
    const std::wstring planted = path + L".new" + std::to_wstring(GetCurrentProcessId()) + L"-0";
    ASSERT_TRUE(test::writeFile(planted, "planted"));
    for (const wchar_t* name : {L"First", L"Second, longer name"}) {
        const InstallManifest m = sample(dir.path(), name);
        ASSERT_EQ(writeManifest(path, m), ManifestFault::None) << name;
        EXPECT_EQ(test::readFile(path), *serializeManifest(m)) << name;
    }
    EXPECT_EQ(test::readFile(planted), "planted");
    EXPECT_EQ(namesIn(dir.path()).size(), 2u) << "a new file left behind";

    const ManifestFileRead read = readManifestFile(path);
    ASSERT_EQ(read.fault, ManifestFault::None);
    EXPECT_EQ(read.bytes, *serializeManifest(sample(dir.path(), L"Second, longer name")));
    EXPECT_TRUE(read.rights.readable);
    // The whole reading judges the rights its handle reported (under wine the running account owns
    // every file, with full control for it and SYSTEM alone).
    const ManifestRead whole = readManifest(dir.path() + L"\\", ManifestComponent::Dvr);
    const bool trusted = onlyAdministratorsMayWrite(read.rights);
    EXPECT_EQ(whole.fault, trusted ? ManifestFault::None : ManifestFault::Untrusted);
    EXPECT_EQ(whole.manifest.has_value(), trusted);
    EXPECT_EQ(readManifest(dir.path(), ManifestComponent::Player).fault, ManifestFault::Missing);
    EXPECT_EQ(readManifest(dir.path() + L"\\absent", ManifestComponent::Dvr).fault, ManifestFault::Missing);
}

TEST(InstallManifestWinTest, NeitherWritesNorReadsThroughASecondNameOrAFolder) {
    test::TempFolder dir(L"manifest-linked");
    const std::wstring path = manifestPath(dir.path(), ManifestComponent::Cms);
    const std::wstring victim = dir.path() + L"\\victim.txt";
    ASSERT_TRUE(test::writeFile(victim, "the victim's bytes"));
    ASSERT_TRUE(CreateHardLinkW(path.c_str(), victim.c_str(), nullptr));
    EXPECT_EQ(writeManifest(path, sample(dir.path(), L"n")), ManifestFault::NotAFile);
    EXPECT_EQ(readManifestFile(path).fault, ManifestFault::NotAFile);
    EXPECT_TRUE(readManifestFile(path).bytes.empty());
    EXPECT_EQ(test::readFile(victim), "the victim's bytes");

    ASSERT_TRUE(DeleteFileW(path.c_str()));
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
    EXPECT_EQ(writeManifest(path, sample(dir.path(), L"n")), ManifestFault::NotAFile);
    EXPECT_EQ(readManifestFile(path).fault, ManifestFault::NotAFile);
    EXPECT_TRUE(test::isDirectory(path));
}

TEST(InstallManifestWinTest, RefusesAFileTooLargeToBeOurs) {
    test::TempFolder dir(L"manifest-large");
    const std::wstring path = manifestPath(dir.path(), ManifestComponent::Player);
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    size.QuadPart = (32 << 20) + 1;
    EXPECT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file));
    CloseHandle(file);
    EXPECT_EQ(readManifestFile(path).fault, ManifestFault::TooLarge);
}

TEST(InstallManifestWinTest, WritesNothingForATextThatCannotBeEncoded) {
    test::TempFolder dir(L"manifest-encode");
    const std::wstring path = manifestPath(dir.path(), ManifestComponent::Dvr);
    InstallManifest m = sample(dir.path(), L"n");
    m.shortcutName = std::wstring(1, static_cast<wchar_t>(0xDC00));
    EXPECT_EQ(writeManifest(path, m), ManifestFault::CannotEncode);
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

}  // namespace
}  // namespace qlx
