// The component folders' own copy on real folders under wine: what arrives, what is kept, and what a
// user of the machine can no longer do to it while it runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "services/file_facts_win.h"
#include "services/folder_rights_win.h"
#include "services/handles_win.h"
#include "services/held_copy_win.h"
#include "services/security.h"
#include "tests/win32/temp_folder.h"
#include "tests/win32/unix_link.h"

namespace qlx {
namespace {

// Lays out a distribution folder, an install directory and a victim folder for each test, runs
// copyFolderHeld and compares the disk with the result it returns. A TestDecider steers the run:
// the copy calls decide for a file, which notes what stood on the machine, may interfere with the
// folders at that moment, and answers Write or Leave. Later tests swap in a scripted HandleRights
// to choose what rights the copy sees, and read an installed folder back without the distribution.
// Most checks look both at the bytes on disk and at the recorded facts.
std::vector<std::wstring> namesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    // A folder that cannot be opened gives an empty list, the same as an empty folder, so tests
    // that expect no names check separately that the folder exists where that matters.
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (std::wstring(entry.cFileName) != L"." && std::wstring(entry.cFileName) != L"..")
            names.push_back(entry.cFileName);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    // Find order depends on the file system. Sorting lets tests compare whole lists and pick a
    // name by its position.
    std::sort(names.begin(), names.end());
    return names;
}

std::wstring hexOf(const std::string& bytes) {
    const auto hash = sha256Of(bytes.data(), static_cast<DWORD>(bytes.size()));
    return hash ? sha256Hex(*hash) : L"";
}

// Writes unless told otherwise; remembers what it was asked, and can act while the copy holds its folders.
struct TestDecider : CopyDecider {
    // Keyed by the path relative to the install directory, so the component folder's name comes
    // first, as in server\data\qlx.ini. A file without an answer is written.
    std::map<std::wstring, FileAction> answers;
    // A key with no value means the decider was asked and told that nothing of ours stood there; a
    // missing key means it was never asked, and at() then throws.
    std::map<std::wstring, std::optional<FileFacts>> seen;
    // Runs inside decide, so the copy is waiting for its answer and still has its folders open.
    std::function<void(const std::wstring&)> meanwhile;
    FileAction decide(const std::wstring& relative, const FileFacts&,
                      const std::optional<FileFacts>& onMachine) override {
        seen[relative] = onMachine;
        if (meanwhile) meanwhile(relative);
        const auto answer = answers.find(relative);
        return answer == answers.end() ? FileAction::Write : answer->second;
    }
};

// The pointer leads into result.files, so it is good only while that result lives and its list is
// unchanged. Null means the copy recorded nothing for the path.
const CopiedFile* fileOf(const HeldCopyResult& result, const std::wstring& relative) {
    for (const CopiedFile& file : result.files)
        if (file.relative == relative) return &file;
    return nullptr;
}

// Looks for a part of a note, not the whole text, so the wording around a path can change without
// breaking the tests.
bool noted(const HeldCopyResult& result, const std::wstring& part) {
    for (const std::wstring& note : result.notes)
        if (note.find(part) != std::wstring::npos) return true;
    return false;
}

class HeldCopy : public testing::Test {
protected:
    void SetUp() override {
        // The last part of this path, server, becomes the name of the sub-folder in the install
        // directory, and every relative path in the result starts with it.
        dist_ = root_.path() + L"\\dist\\server";
        dir_ = root_.path() + L"\\qlxdvr";
        victim_ = root_.path() + L"\\victim";
        // The list runs from parent to child, since CreateDirectoryW does not make missing
        // parents. A failed ASSERT in SetUp keeps the test body from running.
        for (const std::wstring& folder : {root_.path() + L"\\dist", dist_, dist_ + L"\\data", dir_, victim_})
            ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        ASSERT_TRUE(test::writeFile(dist_ + L"\\qlxserver.exe", "server program"));
        ASSERT_TRUE(test::writeFile(dist_ + L"\\data\\qlx.ini", "abc"));
        ASSERT_TRUE(test::writeFile(dist_ + L"\\data\\zz_cameras.ini", "cameras"));
        ASSERT_TRUE(test::writeFile(victim_ + L"\\keep.txt", "the victim's"));
    }

    // The install directory holds an earlier copy.
    void installOnce() {
        // A decider of its own keeps this first run out of the seen map of the decider under test.
        TestDecider first;
        ASSERT_TRUE(copyFolderHeld(dist_, dir_, first).whole);
    }

    HeldCopyResult copy(TestDecider& decider) { return copyFolderHeld(dist_, dir_, decider); }

    test::TempFolder root_{L"held-copy"};
    std::wstring dist_, dir_, victim_;
};

TEST_F(HeldCopy, TheFolderArrivesAsASubfolderOfTheSameNameWithEveryFileAndItsHash) {
    // Larger than one read of the copy: the hash runs over every piece.
    const std::string large(1000000, 'a');
    ASSERT_TRUE(test::writeFile(dist_ + L"\\data\\large.bin", large));
    TestDecider decider;
    const HeldCopyResult result = copy(decider);
    ASSERT_TRUE(result.whole) << result.failure;
    EXPECT_EQ(test::readFile(dir_ + L"\\server\\qlxserver.exe"), "server program");
    EXPECT_EQ(test::readFile(dir_ + L"\\server\\data\\qlx.ini"), "abc");
    EXPECT_EQ(test::readFile(dir_ + L"\\server\\data\\large.bin"), large);
    EXPECT_EQ(namesIn(dir_ + L"\\server\\data"),
              (std::vector<std::wstring>{L"large.bin", L"qlx.ini", L"zz_cameras.ini"}))
        << "nothing staged left behind";
    // Folders are listed with the parent first, and only those the copy had to make.
    EXPECT_EQ(result.madeFolders, (std::vector<std::wstring>{L"server", L"server\\data"}));
    // The three files of SetUp and large.bin.
    ASSERT_EQ(result.files.size(), 4u);
    const CopiedFile* ini = fileOf(result, L"server\\data\\qlx.ini");
    ASSERT_NE(ini, nullptr);
    EXPECT_EQ(ini->outcome, CopiedFile::Outcome::Written);
    EXPECT_EQ(sha256Hex(ini->facts.sha256), L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(ini->facts.size, 3u);
    // For a written file the facts of what landed and those of the distribution's file must agree;
    // they part only when a file is left or fails.
    EXPECT_EQ(ini->facts.sha256, ini->distribution.sha256);
    const CopiedFile* big = fileOf(result, L"server\\data\\large.bin");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(sha256Hex(big->distribution.sha256), L"cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    EXPECT_EQ(big->facts.size, 1000000u);
    // The copy keeps the source's last-write time, as the shell copy did.
    WIN32_FILE_ATTRIBUTE_DATA source{}, landed{};
    ASSERT_TRUE(GetFileAttributesExW((dist_ + L"\\data\\qlx.ini").c_str(), GetFileExInfoStandard, &source));
    ASSERT_TRUE(GetFileAttributesExW((dir_ + L"\\server\\data\\qlx.ini").c_str(), GetFileExInfoStandard, &landed));
    // The time is checked twice: here on the disk, and next in the recorded facts, which have to
    // describe the file as it stands after its time was set.
    EXPECT_EQ(fileTimeValue(landed.ftLastWriteTime), fileTimeValue(source.ftLastWriteTime));
    EXPECT_EQ(ini->facts.lastWrite, fileTimeValue(source.ftLastWriteTime));
    EXPECT_FALSE(decider.seen.at(L"server\\data\\qlx.ini").has_value()) << "nothing was on the machine";
}

// A copy ended half way (a killed install) must leave no cut file at a real name: without a manifest the next
// run would take it for a file the site changed. So no file is at its name before it is there whole, in a
// folder the copy made as in one that stood.
TEST_F(HeldCopy, NoFileIsAtItsNameBeforeItIsThereWhole) {
    TestDecider decider;
    std::vector<std::wstring> early;
    // decide is called before the file may take its name, and the install directory starts empty,
    // so whatever already stands at the path here was put there too early by this very copy.
    decider.meanwhile = [&](const std::wstring& relative) {
        if (GetFileAttributesW((dir_ + L"\\" + relative).c_str()) != INVALID_FILE_ATTRIBUTES) early.push_back(relative);
    };
    ASSERT_TRUE(copy(decider).whole);
    EXPECT_TRUE(early.empty()) << "at its name before it was decided: " << early.size() << " files";
    EXPECT_EQ(test::readFile(dir_ + L"\\server\\data\\qlx.ini"), "abc");
}

TEST(FileHash, KnownVectors) {
    // The three inputs cover the padding of SHA-256: no data at all, a short single block, and 56
    // bytes, where the 9 bytes of padding and length make 65 and spill into a second block of 64.
    EXPECT_EQ(hexOf(""), L"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hexOf("abc"), L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hexOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              L"248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST_F(HeldCopy, LeaveKeepsTheMachinesBytesAndWriteReplacesThem) {
    installOnce();
    // Both machine files now differ from the distribution, but only qlx.ini is answered with
    // Leave, so one run shows both outcomes side by side.
    ASSERT_TRUE(test::writeFile(dir_ + L"\\server\\data\\qlx.ini", "site settings"));
    ASSERT_TRUE(test::writeFile(dir_ + L"\\server\\qlxserver.exe", "corrupted"));
    TestDecider decider;
    decider.answers[L"server\\data\\qlx.ini"] = FileAction::Leave;
    const HeldCopyResult result = copy(decider);
    ASSERT_TRUE(result.whole) << result.failure;
    EXPECT_EQ(test::readFile(dir_ + L"\\server\\data\\qlx.ini"), "site settings");
    EXPECT_EQ(test::readFile(dir_ + L"\\server\\qlxserver.exe"), "server program");
    EXPECT_TRUE(result.madeFolders.empty());
    const CopiedFile* ini = fileOf(result, L"server\\data\\qlx.ini");
    ASSERT_NE(ini, nullptr);
    EXPECT_EQ(ini->outcome, CopiedFile::Outcome::Left);
    // The facts of a left file describe the machine's bytes, here the 13 of "site settings", while
    // distribution still describes the "abc" that was not written.
    EXPECT_EQ(ini->facts.size, 13u);
    EXPECT_EQ(sha256Hex(ini->facts.sha256), hexOf("site settings"));
    EXPECT_EQ(sha256Hex(ini->distribution.sha256), hexOf("abc"));
    const auto& machine = decider.seen.at(L"server\\data\\qlx.ini");
    ASSERT_TRUE(machine.has_value());
    EXPECT_EQ(sha256Hex(machine->sha256), hexOf("site settings")) << "the decider is told the machine's file";
    EXPECT_EQ(fileOf(result, L"server\\qlxserver.exe")->outcome, CopiedFile::Outcome::Written);
    EXPECT_EQ(namesIn(dir_ + L"\\server\\data"), (std::vector<std::wstring>{L"qlx.ini", L"zz_cameras.ini"}));
}

TEST_F(HeldCopy, ASecondNameIsRemovedAndItsVictimUntouched) {
    installOnce();
    const std::wstring ini = dir_ + L"\\server\\data\\qlx.ini";
    // CreateHardLinkW fails if the new name exists, so the installed file has to go first.
    ASSERT_TRUE(DeleteFileW(ini.c_str()));
    ASSERT_TRUE(CreateHardLinkW(ini.c_str(), (victim_ + L"\\keep.txt").c_str(), nullptr));
    TestDecider decider;
    const HeldCopyResult result = copy(decider);
    ASSERT_TRUE(result.whole) << result.failure;
    // Both names lead to the same file, so writing into qlx.ini in place would have changed
    // keep.txt as well. Its old text proves that the name was replaced instead.
    EXPECT_EQ(test::readFile(victim_ + L"\\keep.txt"), "the victim's");
    EXPECT_EQ(test::readFile(ini), "abc");
    EXPECT_FALSE(decider.seen.at(L"server\\data\\qlx.ini").has_value()) << "another file's facts are not ours";
    EXPECT_TRUE(noted(result, L"server\\data\\qlx.ini"));
    BY_HANDLE_FILE_INFORMATION info{};
    // Reading the link count needs no access to the data, so attribute access is enough.
    const HANDLE file =
        CreateFileW(ini.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    EXPECT_EQ(info.nNumberOfLinks, 1u) << "copied fresh, one name";
}

// Links a standard user could plant inside a component folder: never followed, never removed through. A
// linked file is replaced by the new file's move (which takes the name, not what it leads to); a linked folder
// is removed only through a handle that shows the link itself. Wine opens what a Linux link leads to and shows
// a link to a file as that file (measured), so there the folder's link is refused instead, and the file's
// link is not seen as one.
TEST_F(HeldCopy, LinksInsideTheFolderAreNeverFollowed) {
    const std::wstring emptyVictim = victim_ + L"\\empty";
    ASSERT_TRUE(CreateDirectoryW(emptyVictim.c_str(), nullptr));
    struct Case {
        const char* what;
        std::wstring at, target, relative;
    };
    const Case cases[] = {
        {"a linked sub-folder", dir_ + L"\\server\\data", emptyVictim, L"server\\data\\qlx.ini"},
        {"a linked file", dir_ + L"\\server\\qlxserver.exe", victim_ + L"\\keep.txt", L"server\\qlxserver.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        installOnce();
        // One of these two calls clears the name in each case: removeTree for the folder,
        // DeleteFileW for the file. The link can be planted only once the name is free.
        test::removeTree(c.at);
        DeleteFileW(c.at.c_str());
        const test::PlantedLink link(c.target, c.at);
        ASSERT_TRUE(link.made());
        TestDecider decider;
        const HeldCopyResult result = copy(decider);
        // These checks hold for either outcome: whatever the copy made of the link, the victim
        // folder keeps exactly its two names, its bytes and its empty sub-folder.
        EXPECT_EQ(namesIn(victim_), (std::vector<std::wstring>{L"empty", L"keep.txt"}));
        EXPECT_EQ(test::readFile(victim_ + L"\\keep.txt"), "the victim's");
        EXPECT_TRUE(namesIn(emptyVictim).empty());
        EXPECT_TRUE(test::isDirectory(emptyVictim));
        // Both endings are accepted. A whole copy must have the distribution's bytes at the path;
        // a refused one must name the link in its failure.
        if (result.whole) {
            // substr(6) drops the six letters of "server", because dist_ already ends with them:
            // server\data\qlx.ini becomes \data\qlx.ini.
            EXPECT_EQ(test::readFile(dir_ + L"\\" + c.relative), test::readFile(dist_ + c.relative.substr(6)));
        } else {
            EXPECT_NE(result.failure.find(c.at), std::wstring::npos) << result.failure;
        }
    }
}

TEST_F(HeldCopy, AHeldFolderCannotBeRenamedWhileItsFilesAreWritten) {
    installOnce();
    const std::wstring data = dir_ + L"\\server\\data", moved = dir_ + L"\\server\\moved";
    TestDecider decider;
    bool renamed = false;
    // Kept outside the lambda so that a link made during the copy lives on until the checks after
    // it.
    std::optional<test::PlantedLink> swapped;
    decider.meanwhile = [&](const std::wstring& relative) {
        if (relative != L"server\\data\\qlx.ini") return;
        // A user swaps the folder for a link to another one at the first file.
        renamed = MoveFileW(data.c_str(), moved.c_str()) != FALSE;
        // The link can take the folder's name only if the rename went through. On the expected
        // path the rename fails and no link is made.
        if (renamed) swapped.emplace(victim_, data);
        EXPECT_TRUE(test::exists(data));
    };
    const HeldCopyResult result = copy(decider);
    EXPECT_FALSE(renamed) << "the folder was renamed while held";
    EXPECT_TRUE(result.whole) << result.failure;
    EXPECT_FALSE(test::exists(moved));
    // Had the swap worked, files written by path would have landed in the victim folder and shown
    // up in this list.
    EXPECT_EQ(namesIn(victim_), (std::vector<std::wstring>{L"keep.txt"})) << "written through the swapped folder";
    EXPECT_EQ(test::readFile(data + L"\\zz_cameras.ini"), "cameras");
    // The install directory itself is held the same way.
    decider.meanwhile = [&](const std::wstring&) {
        // Tried at every file of the second run, so the install directory and the component folder
        // must stay held throughout and not just at the start.
        EXPECT_FALSE(MoveFileW(dir_.c_str(), (root_.path() + L"\\moved dir").c_str()));
        EXPECT_FALSE(MoveFileW((dir_ + L"\\server").c_str(), (dir_ + L"\\moved server").c_str()));
    };
    // The result is not looked at: this run serves only to call the lambda while the folders are
    // held.
    copy(decider);
    EXPECT_FALSE(test::exists(root_.path() + L"\\moved dir"));
}

TEST_F(HeldCopy, ADestinationThatIsALinkIsRefusedAndNothingWritten) {
    const std::wstring linked = root_.path() + L"\\linked dir";
    const test::PlantedLink link(victim_, linked);
    ASSERT_TRUE(link.made());
    TestDecider decider;
    const HeldCopyResult result = copyFolderHeld(dist_, linked, decider);
    EXPECT_FALSE(result.whole);
    EXPECT_FALSE(result.failure.empty());
    EXPECT_EQ(namesIn(victim_), (std::vector<std::wstring>{L"keep.txt"}));
    // A destination that does not exist is refused as well; the copy makes the component folder
    // but not the install directory above it.
    EXPECT_FALSE(copyFolderHeld(dist_, root_.path() + L"\\no such dir", decider).whole);
}

TEST_F(HeldCopy, AFileInUseWaitsBesideItForTheNextStart) {
    installOnce();
    ASSERT_TRUE(test::writeFile(dist_ + L"\\qlxserver.exe", "server program, new"));
    const std::wstring running = dir_ + L"\\server\\qlxserver.exe";
    // A running server holds its file without delete sharing.
    const HANDLE held = CreateFileW(running.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // Sharing only reads means that nobody can open the file for writing or deletion while this
    // handle lives, so the new file cannot take its name.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    TestDecider decider;
    const HeldCopyResult result = copy(decider);
    // Closed before the first ASSERT, since a failed one would leave the test with the handle
    // open.
    CloseHandle(held);
    ASSERT_TRUE(result.whole) << result.failure;
    const CopiedFile* server = fileOf(result, L"server\\qlxserver.exe");
    ASSERT_NE(server, nullptr);
    // A file that waits for the restart does not spoil the run: whole is still true, and this
    // outcome is what tells it apart from a written file.
    EXPECT_EQ(server->outcome, CopiedFile::Outcome::PendingRestart);
    EXPECT_EQ(sha256Hex(server->facts.sha256), hexOf("server program, new")) << "the facts of the file that waits";
    EXPECT_EQ(test::readFile(running), "server program");
    const auto names = namesIn(dir_ + L"\\server");
    // The folder data, the running qlxserver.exe and the file that waits. After sorting the
    // waiting file is at index 2, which relies on its name coming after qlxserver.exe.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(test::readFile(dir_ + L"\\server\\" + names[2]), "server program, new") << names[2];
    EXPECT_TRUE(noted(result, L"server\\qlxserver.exe"));
    EXPECT_EQ(fileOf(result, L"server\\data\\qlx.ini")->outcome, CopiedFile::Outcome::Written) << "the rest goes on";
}

// Whether a file is a program is read from its header, whatever its name; its version from its resource.
TEST_F(HeldCopy, ProgramsByTheirHeaderAndTheVersionFromTheResource) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring versioned = self;
    // The program with a version resource is looked for beside the test program, so the name after
    // the last backslash of the own path is exchanged.
    versioned = versioned.substr(0, versioned.rfind(L'\\')) + L"\\qlx_versioned.exe";
    ASSERT_TRUE(CopyFileW(versioned.c_str(), (dist_ + L"\\player.exe").c_str(), FALSE));
    // A real program under a data file's name: it must count as a program although nothing in its
    // name says so.
    ASSERT_TRUE(CopyFileW(self, (dist_ + L"\\helper.dat").c_str(), FALSE));
    // The reverse case: the name and the first two letters look like a program, but no valid
    // header follows.
    ASSERT_TRUE(test::writeFile(dist_ + L"\\notes.exe", "MZ but nothing more"));
    TestDecider decider;
    const HeldCopyResult result = copy(decider);
    ASSERT_TRUE(result.whole) << result.failure;
    struct Case {
        const wchar_t* relative;
        bool program;
        std::optional<FileVersion> version;
    } const cases[] = {
        {L"server\\player.exe", true, FileVersion{0x0002000500000011}},
        {L"server\\helper.dat", true, std::nullopt},
        {L"server\\notes.exe", false, std::nullopt},
        {L"server\\data\\qlx.ini", false, std::nullopt},
    };
    for (const Case& c : cases) {
        const CopiedFile* file = fileOf(result, c.relative);
        ASSERT_NE(file, nullptr) << c.relative;
        EXPECT_EQ(file->distribution.program, c.program) << c.relative;
        EXPECT_EQ(file->distribution.version, c.version) << c.relative;
        EXPECT_EQ(file->facts.version, c.version) << "what is now at the path";
    }
    // The machine's copy is read the same way.
    TestDecider again;
    // The first run put all files in place, so this one finds them there and hands their facts to
    // the decider as onMachine.
    copy(again);
    ASSERT_TRUE(again.seen.at(L"server\\player.exe").has_value());
    EXPECT_EQ(again.seen.at(L"server\\player.exe")->version, FileVersion{0x0002000500000011});
    EXPECT_TRUE(again.seen.at(L"server\\helper.dat")->program);
}

}  // namespace
}  // namespace qlx

namespace qlx {
namespace {

std::optional<FolderRights> rightsAt(const std::wstring& path, DWORD access = READ_CONTROL) {
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder. Reads and writes are shared so that
    // the look does not fail on a folder others have open.
    const unique_file held(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // No value stands for two cases, a path that cannot be opened and rights that cannot be read,
    // so comparing with a definite FolderRights fails in both.
    return held ? rightsOfHandle(held.get()) : std::nullopt;
}

// Wine keeps no descriptors: it shows a folder's mode bits as explicit entries of SYSTEM, the owner and
// Everyone, and sets the mode from a DACL given to it (measured). So a folder that everyone may write
// (mode 777) reads as an explicit grant, and a reset through the handle takes Everyone's write away.
bool letEveryoneWrite(const std::wstring& folder) {
    // The lambda is the test for success: the mode has taken effect once the folder reads as
    // SiteGrant, which is the state the tests build on.
    return test::runLinux(L"Z:\\bin\\chmod", L"/bin/chmod 777 " + test::quotedUnixPath(folder),
                          [&] { return rightsAt(folder) == FolderRights::SiteGrant; });
}

TEST_F(HeldCopy, AnExplicitGrantIsTheSitesChoiceAndStays) {
    installOnce();
    const std::wstring data = dir_ + L"\\server\\data";
    // The starting point is pinned so that the SiteGrant seen later can come only from the change
    // made next.
    ASSERT_EQ(rightsAt(data), FolderRights::Fine) << "what the copy made";
    ASSERT_TRUE(letEveryoneWrite(data));
    TestDecider decider;
    const HeldCopyResult result = copy(decider);
    ASSERT_TRUE(result.whole) << result.failure;
    EXPECT_EQ(result.siteGrants, (std::vector<std::wstring>{L"server\\data"}));
    EXPECT_FALSE(result.rightsReset);
    EXPECT_EQ(rightsAt(data), FolderRights::SiteGrant) << "kept as the site set it";
}

TEST_F(HeldCopy, RightsSetThroughTheHandle) {
    const std::wstring folder = root_.path() + L"\\open to all";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(letEveryoneWrite(folder));
    {
        // WRITE_DAC is what allows the rights to be set through this handle. The block ends before
        // the rights are read again, so the check opens the folder anew.
        const unique_file held(CreateFileW(folder.c_str(), READ_CONTROL | WRITE_DAC, FILE_SHARE_READ, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        ASSERT_TRUE(held);
        EXPECT_TRUE(setRightsOfHandle(held.get(), kProgramFolderSddl));
    }
    EXPECT_EQ(rightsAt(folder), FolderRights::Fine) << "Everyone may no longer write";
}

}  // namespace
}  // namespace qlx

namespace qlx {
namespace {

// As with fileOf, the pointer leads into the folder's own list and is null when the path was not
// recorded.
const InstalledFile* entryOf(const InstalledFolder& folder, const std::wstring& relative) {
    for (const InstalledFile& file : folder.files)
        if (file.relative == relative) return &file;
    return nullptr;
}

// What a verify without the distribution reads of an installed folder: every file's facts through its own
// handle, and links and second names named as such, never read through.
TEST_F(HeldCopy, TheInstalledFolderReadForAVerify) {
    installOnce();
    ASSERT_TRUE(test::writeFile(dir_ + L"\\server\\data\\qlx.ini", "site settings"));
    // second.txt becomes another name of the victim's keep.txt. It looks like a plain file by its
    // attributes; only the link count gives it away.
    ASSERT_TRUE(CreateHardLinkW((dir_ + L"\\server\\second.txt").c_str(), (victim_ + L"\\keep.txt").c_str(), nullptr));
    const test::PlantedLink linked(victim_, dir_ + L"\\server\\linked");
    ASSERT_TRUE(linked.made());
    const InstalledFolder folder = readInstalledFolder(dir_ + L"\\server");
    ASSERT_TRUE(folder.found);
    EXPECT_TRUE(folder.listed);
    struct Case {
        const wchar_t* relative;
        InstalledFile::Standing standing;
        // Null for links and second names, where the test demands that no facts were read at all.
        const char* bytes;  // for a plain file
    } const cases[] = {
        {L"server\\data\\qlx.ini", InstalledFile::Standing::Plain, "site settings"},
        {L"server\\qlxserver.exe", InstalledFile::Standing::Plain, "server program"},
        {L"server\\second.txt", InstalledFile::Standing::SecondName, nullptr},
        {L"server\\linked", InstalledFile::Standing::Link, nullptr},
    };
    for (const Case& c : cases) {
        const InstalledFile* file = entryOf(folder, c.relative);
        ASSERT_NE(file, nullptr) << c.relative;
        EXPECT_EQ(file->standing, c.standing) << c.relative;
        // Facts must be there exactly when bytes are expected, so a second name with a hash fails
        // just as a plain file without one.
        EXPECT_EQ(file->facts.has_value(), c.bytes != nullptr) << c.relative;
        if (c.bytes && file->facts) {
            EXPECT_EQ(sha256Hex(file->facts->sha256), hexOf(c.bytes)) << c.relative;
            EXPECT_EQ(file->facts->size, std::string(c.bytes).size()) << c.relative;
        }
    }
    EXPECT_EQ(entryOf(folder, L"server\\linked\\keep.txt"), nullptr) << "read through the link";
    // qlxserver.exe, qlx.ini, zz_cameras.ini, second.txt and linked. The link counts as an entry
    // of its own, while the ordinary folder data does not.
    EXPECT_EQ(folder.files.size(), 5u);
    const InstalledFile one = readInstalledFile(dir_ + L"\\server\\second.txt");
    EXPECT_EQ(one.standing, InstalledFile::Standing::SecondName);
    // A path where nothing stands gives Unreadable for a single file, whereas a missing folder is
    // told by found.
    EXPECT_EQ(readInstalledFile(dir_ + L"\\server\\none").standing, InstalledFile::Standing::Unreadable);
    EXPECT_FALSE(readInstalledFolder(dir_ + L"\\none").found);
    EXPECT_FALSE(readInstalledFolder(dir_ + L"\\server\\linked").found) << "a linked folder is not an installed one";
}

}  // namespace
}  // namespace qlx

namespace qlx {
namespace {

// Finds the name from the handle alone, because HandleRights is given no path. The scripted rights
// below need it to look up their answers.
std::wstring lastNameOf(HANDLE held) {
    // Vista+ (the headers here are XP's); the tests do not run on XP.
    using FinalPath = DWORD(WINAPI*)(HANDLE, wchar_t*, DWORD, DWORD);
    const auto finalPath = reinterpret_cast<FinalPath>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetFinalPathNameByHandleW")));
    wchar_t path[MAX_PATH * 2] = {};
    const DWORD length = finalPath ? finalPath(held, path, MAX_PATH * 2, 0) : 0;
    // When the buffer is too small the function returns the size it needs, which is not a count of
    // characters written. Such a length is taken as no name, as is a function that was not found.
    const std::wstring text(path, length < MAX_PATH * 2 ? length : 0);
    // Without a backslash rfind gives npos, and adding 1 wraps to 0, so the whole text is
    // returned. A path ending in \qlxdvr\server gives server.
    return text.substr(text.rfind(L'\\') + 1);
}

// Rights as Windows would show them, by the folder's or file's name; what is reset is recorded, then set.
struct ScriptedRights : HandleRights {
    // Keyed by the last name only, so equal names in different folders would share one answer.
    std::map<std::wstring, FolderRights> shown;
    std::vector<std::wstring> resets;  // name and descriptor
    std::optional<FolderRights> read(HANDLE held) override {
        // What a case does not list reads as Fine, so each case names only the folders and files
        // that matter to it.
        const auto found = shown.find(lastNameOf(held));
        return found == shown.end() ? FolderRights::Fine : found->second;
    }
    bool reset(HANDLE held, const wchar_t* sddl) override {
        // Noted before the rights are really set, so the list keeps the order of the attempts even
        // if one fails.
        resets.push_back(lastNameOf(held) + L" " + sddl);
        return HandleRights::reset(held, sddl);
    }
};

struct DistrustWatch : TestDecider {
    // The value -1 means distrust was never called. A count of 0 or more is the number of files
    // already decided when it first was.
    int decidedBeforeDistrust = -1, decided = 0;
    FileAction decide(const std::wstring& relative, const FileFacts& distribution,
                      const std::optional<FileFacts>& onMachine) override {
        ++decided;
        return TestDecider::decide(relative, distribution, onMachine);
    }
    void distrust() override {
        // Only the first call counts; later ones must not overwrite the earlier number.
        if (decidedBeforeDistrust < 0) decidedBeforeDistrust = decided;
    }
};

TEST_F(HeldCopy, FoldersWithInheritedRightsAreResetAndAGrantFurtherUpKeepsThem) {
    installOnce();
    // The leading space matches the form in which reset records an entry: name, space, descriptor.
    const std::wstring folderRights = std::wstring(L" ") + kProgramFolderSddl,
                       fileRights = std::wstring(L" ") + kProgramFileSddl;
    struct Case {
        const char* what;
        std::map<std::wstring, FolderRights> shown;
        std::vector<std::wstring> resets;
        bool rightsReset;
        std::vector<std::wstring> siteGrants;
    };
    // Reset rights are set anew and a grant is reported and kept. In the fourth case the grant on
    // qlxdvr also shields server and data, which read as Reset, so no reset is expected; in the
    // third the grant sits on the file and its folder is still reset.
    const Case cases[] = {
        {"the install directory inherits from the drive root",
         {{L"qlxdvr", FolderRights::Reset}},
         {L"qlxdvr" + folderRights},
         true,
         {}},
        {"the component folder too, and a file kept there that inherited the same",
         {{L"qlxdvr", FolderRights::Reset}, {L"server", FolderRights::Reset}, {L"qlxserver.exe", FolderRights::Reset}},
         {L"qlxdvr" + folderRights, L"server" + folderRights, L"qlxserver.exe" + fileRights},
         true,
         {}},
        {"a grant on a file kept in a folder that is reset",
         {{L"server", FolderRights::Reset}, {L"qlxserver.exe", FolderRights::SiteGrant}},
         {L"server" + folderRights},
         true,
         {L"server\\qlxserver.exe"}},
        {"an integrator's grant on the install directory: what inherits it stays",
         {{L"qlxdvr", FolderRights::SiteGrant}, {L"server", FolderRights::Reset}, {L"data", FolderRights::Reset}},
         {},
         false,
         {L""}},
        {"a grant on data alone", {{L"data", FolderRights::SiteGrant}}, {}, false, {L"server\\data"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedRights rights;
        rights.shown = c.shown;
        DistrustWatch decider;
        // The program is kept, so its own rights come into play: a left file stays with the rights
        // it had, and the cases script them by its name.
        decider.answers[L"server\\qlxserver.exe"] = FileAction::Leave;
        const HeldCopyResult result = copyFolderHeld(dist_, dir_, decider, rights);
        EXPECT_TRUE(result.whole) << result.failure;
        // The comparison includes the order: the install directory first, then the component
        // folder, then the file in it.
        EXPECT_EQ(rights.resets, c.resets);
        EXPECT_EQ(result.rightsReset, c.rightsReset);
        EXPECT_EQ(result.siteGrants, c.siteGrants);
        // Where rights were reset, distrust must come while the count is still 0, since a decision
        // made earlier would rest on files that others could have changed.
        EXPECT_EQ(decider.decidedBeforeDistrust, c.rightsReset ? 0 : -1) << "the decider distrusts before any file";
        EXPECT_EQ(noted(result, L"rights reset"), c.rightsReset);
    }
}

// A file that fails is recorded as failed with what stood there when that is known (a kept file whose rights
// could not be set), and the first failure is the one said.
TEST_F(HeldCopy, AFailedFileIsRecordedWithWhatStoodThereAndItsReason) {
    struct RefusingRights : ScriptedRights {
        bool reset(HANDLE held, const wchar_t* sddl) override {
            // The refused file never reaches the base class, so nothing is recorded or set for it.
            // Every other name is reset as usual.
            return lastNameOf(held) != L"qlxserver.exe" && ScriptedRights::reset(held, sddl);
        }
    };
    const std::wstring ini = dir_ + L"\\server\\data\\qlx.ini", server = dir_ + L"\\server\\qlxserver.exe";
    struct Case {
        const char* what;
        bool installed;                    // an earlier copy is there
        std::function<bool()> meddle;      // before the copy
        const wchar_t* left;               // the decider leaves this file
        std::wstring relative, failure;    // of the failed file
        std::optional<std::string> stood;  // the bytes recorded as on the machine
        std::uint64_t distributionSize;    // 0: failed before the distribution's file was read
    };
    // In the first two cases the distribution's "abc" was read, hence size 3, but there is nothing
    // to leave. In the third the folder in the way ends it before that read, hence 0. In the last
    // the kept file holds the same 14 bytes as the distribution's, and it fails only when its
    // rights are to be set.
    const Case cases[] = {
        {"left where nothing stands, in a folder the copy made", false, [] { return true; }, L"server\\data\\qlx.ini",
         L"server\\data\\qlx.ini", L"nothing to leave at " + ini, std::nullopt, 3},
        {"left where nothing stands, in a folder there before", true, [&] { return DeleteFileW(ini.c_str()) != FALSE; },
         L"server\\data\\qlx.ini", L"server\\data\\qlx.ini", L"nothing to leave at " + ini, std::nullopt, 3},
        {"a folder where the file goes", true,
         [&] { return DeleteFileW(ini.c_str()) && CreateDirectoryW(ini.c_str(), nullptr); }, nullptr,
         L"server\\data\\qlx.ini", L"a folder stands where the file " + ini + L" goes", std::nullopt, 0},
        {"a kept file whose rights cannot be set", true, [] { return true; }, L"server\\qlxserver.exe",
         L"server\\qlxserver.exe", L"cannot set the rights of " + server, "server program", 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty install directory, because an earlier failed copy and its
        // meddling leave files behind.
        test::removeTree(dir_);
        ASSERT_TRUE(CreateDirectoryW(dir_.c_str(), nullptr));
        if (c.installed) installOnce();
        ASSERT_TRUE(c.meddle());
        RefusingRights rights;
        // These rights are shown in every case, but only the last one leaves qlxserver.exe, so
        // only there is a kept file in line for the refused reset.
        rights.shown = {{L"server", FolderRights::Reset}, {L"qlxserver.exe", FolderRights::Reset}};
        TestDecider decider;
        if (c.left) decider.answers[c.left] = FileAction::Leave;
        const HeldCopyResult result = copyFolderHeld(dist_, dir_, decider, rights);
        EXPECT_FALSE(result.whole);
        EXPECT_EQ(result.failure, c.failure);
        const CopiedFile* failed = fileOf(result, c.relative);
        ASSERT_NE(failed, nullptr);
        EXPECT_EQ(failed->outcome, CopiedFile::Outcome::Failed);
        // A failed file keeps the facts of what stood there if they were read; otherwise its facts
        // stay at their default, so a caller can tell the two apart.
        if (c.stood)
            EXPECT_EQ(sha256Hex(failed->facts.sha256), hexOf(*c.stood));
        else
            EXPECT_EQ(failed->facts, FileFacts{});
        EXPECT_EQ(failed->distribution.size, c.distributionSize);
    }
}

}  // namespace
}  // namespace qlx
