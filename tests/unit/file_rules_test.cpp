// What an install, a repair and a verify do with one file: the distribution's, the machine's and the
// manifest's facts in, a verdict and an action out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/file_rules.h"

namespace qlx {
namespace {

// The seed fills the first byte and the rest stays zero, so different seeds give different hashes
// and equal seeds equal ones.
Sha256 hashOf(std::uint8_t seed) {
    Sha256 hash{};
    hash[0] = seed;
    return hash;
}

// The seed stands for the file's contents: size and hash both come from it, so file(1) is 1001
// bytes and differs from file(9) in both. The default times put the last write (50) before the
// creation (100), as with a copy that kept its source's write time and was not written afterwards.
FileFacts file(std::uint8_t bytes, std::optional<FileVersion> version = std::nullopt, bool program = false,
               std::uint64_t creation = 100, std::uint64_t lastWrite = 50) {
    FileFacts f;
    f.size = 1000 + bytes;
    f.sha256 = hashOf(bytes);
    f.version = version;
    f.program = program;
    f.creation = creation;
    f.lastWrite = lastWrite;
    return f;
}

// Makes the manifest entry for a file with these facts. The path is a fixed word because
// decideFile gets the real one separately. The program flag is an argument of its own and is not
// taken from the facts, so a caller listing a program has to pass true.
ManifestFile listedAs(const FileFacts& f, bool program = false) {
    return {L"listed", f.size, f.sha256, f.version, f.lastWrite, program};
}

// Puts the major number in the top 16 bits: v(2) is 0x0002000000000000, version 2.0.0.0.
constexpr FileVersion v(std::uint16_t major) { return static_cast<FileVersion>(major) << 48; }

TEST(FileRulesTest, EveryRowWithAndWithoutTheDistributionAManifestAndTrustedRights) {
    using V = FileVerdict;
    using R = FileReason;
    // Data (unversioned, no PE header), a program without version (the stand-ins), a versioned one.
    const FileFacts data = file(1), program = file(2, std::nullopt, true), versioned = file(3, v(2), true);
    const FileFacts dataEditedUntouchedTimes = file(9);              // last write before its creation
    const FileFacts dataEditedLater = file(9, {}, false, 100, 200);  // written after its creation
    const FileFacts oldData = file(8);                               // what an earlier install wrote
    // As wine reports them: the creation time is the last write's.
    const FileFacts dataEditedNoCreation = file(9, {}, false, 200, 200), oldNoCreation = file(8, {}, false, 20, 20);
    const ManifestFile listedOld = listedAs(oldData), listedData = listedAs(data);
    const FileFacts programChanged = file(7, std::nullopt, true, 100, 200);
    // The facts no longer call it a program, so the name or the manifest has to. The rows using
    // a.bin rest on the manifest's flag alone.
    const FileFacts programCorrupted = file(6, std::nullopt, false, 100, 200);  // lost its PE header
    // sameVersion has the version of the distribution's file but another seed, so equal versions
    // with unequal bytes are covered.
    const FileFacts older = file(4, v(1), true), sameVersion = file(5, v(2), true), newer = file(6, v(3), true);
    // Neither is marked as a program. Under a rights reset a newer version still protects such a
    // file, whereas a program with the same version 3 is overwritten.
    const FileFacts newerData = file(6, v(3), false, 100, 200), versionedData = file(3, v(2), false);
    const ManifestFile listedProgram = listedAs(program, true), listedVersioned = listedAs(versioned, true);
    // Records the bytes of a file whose times say it was written after its creation. Manifest and
    // times thus disagree: with the manifest believed the file is replaced, after a reset the
    // times win and it is kept.
    const ManifestFile listedLater = listedAs(dataEditedLater);

    // A null distribution means judging against the manifest alone, a null machine that the file
    // is missing, a null listed that the manifest has no entry. For example,
    // dataEditedUntouchedTimes with listedOld has 1009 bytes where 1008 are listed, so it counts
    // as changed by the site and is kept. With reset set the entry is ignored, its last write 50
    // lies before its creation 100, and the same file is replaced.
    const struct {
        const char* what;
        const wchar_t* relative;
        const FileFacts* distribution;
        const FileFacts* machine;
        const ManifestFile* listed;
        bool reset;
        V verdict;
        R reason;
    } cases[] = {
        // missing
        {"missing", L"server\\a.ini", &data, nullptr, nullptr, false, V::Missing, R::Missing},
        {"missing, listed", L"server\\a.ini", &data, nullptr, &listedData, false, V::Missing, R::Missing},
        {"missing, rights reset", L"server\\a.exe", &program, nullptr, &listedProgram, true, V::Missing, R::Missing},
        // the distribution's bytes
        {"same data", L"server\\a.ini", &data, &data, nullptr, false, V::Ok, R::SameBytes},
        {"same program, rights reset", L"server\\a.exe", &program, &program, nullptr, true, V::Ok, R::SameBytes},
        {"same versioned, listed older", L"server\\a.dll", &versioned, &versioned, &listedProgram, false, V::Ok,
         R::SameBytes},
        // versioned, not newer
        {"older version", L"server\\a.dll", &versioned, &older, nullptr, false, V::Differs, R::NotNewer},
        {"same version, other bytes", L"server\\a.dll", &versioned, &sameVersion, &listedVersioned, false, V::Differs,
         R::NotNewer},
        {"no version where the distribution has one", L"server\\a.dll", &versioned, &programChanged, nullptr, false,
         V::Differs, R::NotNewer},
        // versioned, newer
        {"newer version", L"server\\a.dll", &versioned, &newer, nullptr, false, V::Kept, R::Newer},
        {"newer version, listed", L"server\\a.dll", &versioned, &newer, &listedVersioned, false, V::Kept, R::Newer},
        {"newer program, rights reset", L"server\\a.dll", &versioned, &newer, nullptr, true, V::Differs, R::NotNewer},
        {"newer versioned data, rights reset", L"server\\a.dat", &versionedData, &newerData, nullptr, true, V::Kept,
         R::Newer},
        // unversioned program
        {"program changed", L"server\\a.exe", &program, &programChanged, nullptr, false, V::Differs, R::Program},
        {"program changed, as listed", L"server\\a.exe", &program, &programChanged, &listedProgram, false, V::Differs,
         R::Program},
        {"program corrupted", L"server\\a.exe", &program, &programCorrupted, &listedProgram, false, V::Differs,
         R::Program},
        {"program the manifest knows as one", L"server\\a.bin", &data, &programCorrupted, &listedProgram, false,
         V::Differs, R::Program},
        {"script by its name", L"server\\start.CMD", &data, &dataEditedLater, nullptr, false, V::Differs, R::Program},
        {"image by its name", L"server\\a.dll", &data, &dataEditedLater, nullptr, false, V::Differs, R::Program},
        // unversioned data as the install wrote it: the distribution is newer
        {"data as installed", L"server\\a.ini", &data, &oldData, &listedOld, false, V::Differs, R::DistributionNewer},
        {"data as installed, touched later", L"server\\a.ini", &data, &dataEditedLater, &listedLater, false, V::Differs,
         R::DistributionNewer},
        {"data never written since its copy, no manifest", L"server\\a.ini", &data, &dataEditedUntouchedTimes, nullptr,
         false, V::Differs, R::DistributionNewer},
        // unversioned data the site changed
        {"data changed since the install", L"server\\a.ini", &data, &dataEditedUntouchedTimes, &listedOld, false,
         V::Kept, R::ChangedBySite},
        {"data written after its creation, no manifest", L"server\\a.ini", &data, &dataEditedLater, nullptr, false,
         V::Kept, R::ChangedBySite},
        {"data written after the distribution's, no creation time of its own, no manifest", L"server\\a.ini", &data,
         &dataEditedNoCreation, nullptr, false, V::Kept, R::ChangedBySite},
        {"data older than the distribution's, no creation time of its own, no manifest", L"server\\a.ini", &data,
         &oldNoCreation, nullptr, false, V::Differs, R::DistributionNewer},
        {"folder-less name, no manifest", L"qlx.ini.txt", &data, &dataEditedLater, nullptr, false, V::Kept,
         R::ChangedBySite},
        // rights reset: the manifest is not believed, the times are
        {"as listed but written later, rights reset", L"server\\a.ini", &data, &dataEditedLater, &listedLater, true,
         V::Kept, R::ChangedBySite},
        {"not as listed, never written, rights reset", L"server\\a.ini", &data, &dataEditedUntouchedTimes, &listedOld,
         true, V::Differs, R::DistributionNewer},
        // against the manifest alone
        {"alone: missing", L"server\\a.ini", nullptr, nullptr, &listedData, false, V::Missing, R::Missing},
        {"alone: as listed", L"server\\a.ini", nullptr, &data, &listedData, false, V::Ok, R::SameBytes},
        {"alone: program changed", L"server\\a.exe", nullptr, &programChanged, &listedProgram, false, V::Differs,
         R::Program},
        {"alone: program corrupted", L"server\\a.bin", nullptr, &programCorrupted, &listedProgram, false, V::Differs,
         R::Program},
        {"alone: data changed", L"server\\a.ini", nullptr, &dataEditedUntouchedTimes, &listedData, false, V::Kept,
         R::ChangedBySite},
        {"alone: newer than listed", L"server\\a.dll", nullptr, &newer, &listedVersioned, false, V::Kept, R::Newer},
        {"alone: older than listed", L"server\\a.dll", nullptr, &older, &listedVersioned, false, V::Differs,
         R::Program},
        {"alone: not listed", L"server\\a.ini", nullptr, &data, nullptr, false, V::Differs, R::Unknown},
        {"alone: rights reset", L"server\\a.ini", nullptr, &data, &listedData, true, V::Differs, R::Unknown},
    };
    for (const auto& c : cases) {
        const FileDecision d = decideFile({c.relative, c.distribution, c.machine, c.listed, c.reset});
        // The action is derived and not listed in the rows: Ok and Kept leave the file, Missing
        // and Differs write it.
        const bool leave = c.verdict == V::Ok || c.verdict == V::Kept;
        EXPECT_EQ(d, (FileDecision{c.verdict, leave ? FileAction::Leave : FileAction::Write, c.reason})) << c.what;
    }
}

// A name alone tells a program by its extension, letters without case; a dot in a folder's name tells nothing.
TEST(FileRulesTest, ProgramsByTheirExtension) {
    // The three null facts leave the name as the sole evidence. A name that is nothing but an
    // extension counts too, and a dot in a folder's name doesn't hide the one in the file's.
    for (const wchar_t* code : {L"a.exe", L"a.dll", L"a.sys",           L"a.ocx",     L"a.cpl", L"a.scr",    L"a.com",
                                L"a.drv", L"a.bat", L"a.cmd",           L"a.ps1",     L"a.vbs", L"a.js",     L"a.wsf",
                                L"a.hta", L"a.msi", L"server\\QLX.EXE", L"b.c\\d.Js", L".exe",  L"a.tar.Msi"})
        EXPECT_TRUE(isProgramFile(code, nullptr, nullptr, nullptr)) << testing::PrintToString(std::wstring(code));
    // Near misses that a loose comparison would accept. U+FF45 has the low byte 0x45, so cutting
    // it to eight bits would read "Exe". The character 0x11 becomes '1' (0x31) when bit 0x20 is
    // set, so folding case by that bit on anything but letters would read "ps1".
    for (const wchar_t* data : {L"a", L"a.ini", L"a.ex", L"a.exe2", L"a.exe.", L"a.j", L"a.jss", L"a.exe\\b", L"dll",
                                L"a.", L"a.e\u0301xe", L"a.\uFF45xe", L"a.ps", L"a.msix", L"a.ps\x11"})
        EXPECT_FALSE(isProgramFile(data, nullptr, nullptr, nullptr)) << testing::PrintToString(std::wstring(data));
}

TEST(FileRulesTest, TheCopyDecidesByTheManifestAndRecordsEachFile) {
    // asInstalled is what the manifest records, source what the distribution brings, and edited
    // matches neither.
    const FileFacts source = file(1), asInstalled = file(2), edited = file(3), program = file(4, {}, true);
    const FileFacts library = file(6, v(2), true), newerLibrary = file(7, v(3), true);
    InstallManifest manifest;
    // The names stand in descending order, so a lookup that took the list for sorted would miss
    // entries.
    manifest.files = {
        {L"server\\data\\z.ini", asInstalled.size, asInstalled.sha256, {}, 0, false},
        {L"server\\data\\qlx.ini", asInstalled.size, asInstalled.sha256, {}, 0, false},
        {L"server\\data\\m.ini", asInstalled.size, asInstalled.sha256, {}, 0, false},
    };
    // Two expected actions per file: with the manifest believed, and after a rights reset. QLX.INI
    // differs from its entry, so it is left as a site's change; after a reset its times, 50 before
    // 100, say it was never edited and it is written. The library is left for its version 3 over
    // 2, but a reset withdraws that protection from a program. The first path is in upper case to
    // show that the lookup ignores case.
    const struct {
        const wchar_t* relative;
        const FileFacts* distribution;
        std::optional<FileFacts> machine;
        FileAction trusted, reset;
    } files[] = {
        {L"SERVER\\DATA\\QLX.INI", &source, edited, FileAction::Leave, FileAction::Write},
        {L"server\\data\\m.ini", &source, asInstalled, FileAction::Write, FileAction::Write},
        {L"server\\data\\a.ini", &source, std::nullopt, FileAction::Write, FileAction::Write},
        {L"server\\data\\z.ini", &source, source, FileAction::Leave, FileAction::Leave},
        {L"server\\qlxserver.exe", &program, file(5, {}, true), FileAction::Write, FileAction::Write},
        {L"server\\codec.dll", &library, newerLibrary, FileAction::Leave, FileAction::Write},
    };
    // Trusted; the rights reset before the copy; reset once the copy had begun (distrusted).
    for (const int mode : {0, 1, 2}) {
        const bool reset = mode != 0;
        RuleCopyDecider decider(&manifest, mode == 1);
        // Called after construction and before the first decision, and expected to give the same
        // actions as passing true to the constructor.
        if (mode == 2) decider.distrust();
        // Keeps the paths as they were passed, to check below that the decider records them in the
        // same order and spelling, upper case included.
        std::vector<std::wstring> decided;
        for (const auto& f : files) {
            EXPECT_EQ(decider.decide(f.relative, *f.distribution, f.machine), reset ? f.reset : f.trusted)
                << mode << " " << testing::PrintToString(std::wstring(f.relative));
            decided.push_back(f.relative);
        }
        // Has to stop the test on a mismatch, because the loop below indexes the decider's records
        // by the size of files.
        ASSERT_EQ(decider.decided().size(), std::size(files));
        for (std::size_t i = 0; i < std::size(files); ++i) {
            EXPECT_EQ(decider.decided()[i].relative, decided[i]);
            EXPECT_EQ(decider.decided()[i].decision.action, reset ? files[i].reset : files[i].trusted);
        }
        // After a reset the decider gives no entry even for a file the manifest holds, so a caller
        // can't act on one that is no longer believed.
        EXPECT_EQ(decider.listed(L"Server\\Data\\M.ini") != nullptr, !reset);
        // Absent from the manifest, so null is expected in all three modes.
        EXPECT_EQ(decider.listed(L"server\\data\\b.ini"), nullptr);
    }
    // With no manifest at all the times decide: the edited file that was left when its entry was
    // believed is written here, its last write 50 being before its creation 100.
    RuleCopyDecider none(nullptr, false);
    EXPECT_EQ(none.decide(L"server\\data\\qlx.ini", source, edited), FileAction::Write);  // never written since
}

}  // namespace
}  // namespace qlx
