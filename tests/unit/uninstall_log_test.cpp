/*
 * Follows a path through the uninstall log: encoded as a 256-byte record of UTF-16 text, appended
 * to a fake log file under a lock, and taken out again by an uninstall. The fixed size is what the
 * cases rest on, since a reader finds records by counting 256 bytes at a time. An append that
 * cannot keep the log a whole number of records therefore has to leave it as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "services/removal.h"
#include "services/uninstall_log.h"
#include "tests/unit/fake_log_file.h"

namespace qlx {
namespace {

// The record's bytes up to (not including) the first zero code unit, and whether the rest is zero.
std::vector<std::uint8_t> textOf(const UninstallRecord& record, bool* restIsZero) {
    // Steps by code unit and ends when both bytes are zero. The letter C is stored as 43 00, so a
    // search for a single zero byte would stop inside it.
    std::size_t end = 0;
    while (end < record.size() && (record[end] != 0 || record[end + 1] != 0)) end += 2;
    *restIsZero = true;
    // When the text fills the record this loop has nothing to look at and the flag stays true.
    for (std::size_t i = end; i < record.size(); ++i) *restIsZero = *restIsZero && record[i] == 0;
    return {record.begin(), record.begin() + static_cast<std::ptrdiff_t>(end)};
}

TEST(UninstallRecord, PathIsStoredAsLittleEndianCodeUnitsThenZeros) {
    const struct {
        std::wstring path;
        // Two bytes for each code unit: the 17 characters of the last path give 34.
        std::size_t textBytes;
    } cases[] = {
        {L"", 0},
        {L"C", 2},
        {std::wstring(127, L'a'), 254},
        {std::wstring(128, L'a'), 256},  // fills the record, no terminating zero
        {L"C:\\qlxdvr\\server\\", 34},
    };
    for (const auto& c : cases) {
        const auto record = makeUninstallRecord(c.path);
        ASSERT_TRUE(record) << c.path.size();
        bool restIsZero = false;
        const auto text = textOf(*record, &restIsZero);
        EXPECT_EQ(text.size(), c.textBytes) << c.path.size();
        EXPECT_TRUE(restIsZero) << c.path.size();
        // Expects a high byte of zero, which holds because the paths in this table are ASCII.
        for (std::size_t i = 0; i < c.path.size(); ++i) {
            EXPECT_EQ(text[2 * i], static_cast<std::uint8_t>(c.path[i]));
            EXPECT_EQ(text[2 * i + 1], 0);
        }
    }
}

// 128 code units fill the 256 bytes, so 129 would need 258. The limit counts code units, not
// characters: 126 letters and one astral character make 126 + 2 = 128 and still fit.
TEST(UninstallRecord, PathOverOneRecordIsRefusedNotCut) {
    EXPECT_FALSE(makeUninstallRecord(std::wstring(129, L'a')));
    EXPECT_FALSE(makeUninstallRecord(std::wstring(200, L'a')));
    // 127 BMP units and one astral character: 129 code units although 128 characters.
    EXPECT_FALSE(makeUninstallRecord(std::wstring(127, L'a') + L"\U0001F4F7"));
    EXPECT_TRUE(makeUninstallRecord(std::wstring(126, L'a') + L"\U0001F4F7"));
}

TEST(UninstallRecord, NonAsciiTextKeepsItsExactBytes) {
    // U+4E0A holds a 0x0A byte: no line-end translation.
    auto record = makeUninstallRecord(L"C:\\上");
    ASSERT_TRUE(record);
    // The two zero bytes at the end also check that nothing follows the text.
    const std::uint8_t shang[] = {'C', 0, ':', 0, '\\', 0, 0x0A, 0x4E, 0, 0};
    EXPECT_TRUE(std::equal(std::begin(shang), std::end(shang), record->begin()));

    // U+1F4F7 becomes the surrogate pair D83D DCF7 on every platform.
    record = makeUninstallRecord(L"\U0001F4F7x");
    ASSERT_TRUE(record);
    // 0x1F4F7 less 0x10000 is 0xF4F7. Its upper bits, 0x3D, give D83D and its lower ten, 0xF7,
    // give DCF7, each stored low byte first.
    const std::uint8_t astral[] = {0x3D, 0xD8, 0xF7, 0xDC, 'x', 0, 0, 0};
    EXPECT_TRUE(std::equal(std::begin(astral), std::end(astral), record->begin()));

    // The first and the last code point beyond the BMP, which reach both ends of each surrogate
    // range.
    EXPECT_EQ(toUtf16(L"\U00010000\U0010FFFF"), std::u16string(u"\xD800\xDC00\xDBFF\xDFFF"));
}

using test::FakeLogFile;

TEST(UninstallRecord, RecordsAppendBehindEachOther) {
    FakeLogFile log;
    const auto first = makeUninstallRecord(L"C:\\qlxdvr\\server\\");
    const auto second = makeUninstallRecord(L"C:\\上\\dvr.lnk");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(appendRecord(log, *first));
    EXPECT_TRUE(appendRecord(log, *second));
    EXPECT_TRUE(appendRecord(log, *first)) << "duplicates are appended again";
    // Three records make 768 bytes, so the second starts at 256 and the third at 512.
    ASSERT_EQ(log.bytes.size(), 3 * kUninstallRecordSize);
    EXPECT_TRUE(std::equal(second->begin(), second->end(), log.bytes.begin() + 256));
    EXPECT_TRUE(std::equal(first->begin(), first->end(), log.bytes.begin() + 512));
    // Truncating is the undo of a failed append, so successful ones must not use it.
    EXPECT_EQ(log.truncations, 0);
}

TEST(UninstallRecord, ShortWriteIsUndoneAndReported) {
    const auto record = makeUninstallRecord(L"C:\\qlxdvr");
    ASSERT_TRUE(record);
    // Nothing stored, a part, and one byte short of the whole: each counts as a failure.
    for (const std::size_t stored : {std::size_t{0}, std::size_t{1}, std::size_t{255}}) {
        FakeLogFile log;
        // A good record goes in first, so the undo has to return to 256 bytes. Emptying the log
        // would lose that record and fail the size check.
        ASSERT_TRUE(appendRecord(log, *record));
        log.storeAtMost = stored;
        EXPECT_FALSE(appendRecord(log, *record)) << stored;
        EXPECT_EQ(log.bytes.size(), kUninstallRecordSize) << "back to a whole number of records, " << stored;
    }

    FakeLogFile unknownSize;
    // Without the size there is no telling whether the log is aligned or where to cut back to, so
    // the append has to give up before writing.
    unknownSize.sizeFails = true;
    EXPECT_FALSE(appendRecord(unknownSize, *record));
    EXPECT_TRUE(unknownSize.bytes.empty()) << "nothing written when the end cannot be found";
}

// A log that is not whole records already (a user may write the file) is left as it is: a record
// behind the part one would be read cut, and every later one with it.
TEST(UninstallRecord, MisalignedLogIsLeftAlone) {
    const auto record = makeUninstallRecord(L"C:\\qlxdvr");
    ASSERT_TRUE(record);
    // Sizes around the record boundaries: 255 and 257 lie on either side of one record, 767 is one
    // byte short of three.
    for (const std::size_t size :
         {std::size_t{1}, std::size_t{2}, std::size_t{255}, std::size_t{257}, std::size_t{767}}) {
        FakeLogFile log;
        log.bytes.assign(size, 0x41);
        EXPECT_FALSE(appendRecord(log, *record)) << size;
        EXPECT_EQ(log.bytes, std::vector<std::uint8_t>(size, 0x41)) << "left as it was, " << size;
    }
    // Only the size is judged. These bytes are no real paths, yet the append succeeds because the
    // new record starts on a boundary.
    for (const std::size_t size : {std::size_t{0}, std::size_t{256}, std::size_t{1024}}) {
        FakeLogFile log;
        log.bytes.assign(size, 0x41);
        EXPECT_TRUE(appendRecord(log, *record)) << size;
        EXPECT_EQ(log.bytes.size(), size + kUninstallRecordSize);
    }
}

// The lock is waited for only while another append holds it; any other failure is final.
TEST(UninstallRecord, AppendLockRetriedOnlyWhileHeld) {
    // Plays back a list of lock results on a clock of its own, so the waiting takes no real time.
    struct Script final : AppendLockAttempts {
        std::vector<Result> results;  // the last one repeats
        std::size_t tries = 0;
        std::uint32_t clock = 0;
        // Counts every try, also those past the end of the list. The list must not be empty, as
        // its size less one would wrap around.
        Result tryLock() override { return results[std::min(tries++, results.size() - 1)]; }
        std::uint32_t elapsedMs() override { return clock; }
        // Time advances here and nowhere else, 10 ms for each pause.
        void pause() override { clock += 10; }
    };
    using R = AppendLockAttempts::Result;
    struct Case {
        const char* what;
        std::vector<R> results;
        bool locked;
        std::size_t tries;
    } const cases[] = {
        {"free", {R::Locked}, true, 1},
        {"held twice, then free", {R::HeldByAnother, R::HeldByAnother, R::Locked}, true, 3},
        {"another failure (a handle without the right, a device)", {R::Failed}, false, 1},
        {"held, then another failure", {R::HeldByAnother, R::Failed}, false, 2},
        {"held for good: given up at the limit", {R::HeldByAnother}, false, 11},
    };
    for (const Case& c : cases) {
        Script script;
        script.results = c.results;
        // With a limit of 100 ms a lock that stays held is tried at 0, 10 and so on up to 100,
        // which makes the 11 tries of the last case.
        EXPECT_EQ(takeAppendLock(script, 100), c.locked) << c.what;
        EXPECT_EQ(script.tries, c.tries) << c.what;
    }
}

// An uninstall takes its records out whole, every copy of them, and leaves the others as they stood.
TEST(UninstallRecord, LogWithoutDropsWholeRecordsOnly) {
    // Builds a log as appends would leave it. Each path has to fit one record, because the result
    // is used without a check.
    const auto bytesOf = [](std::initializer_list<const wchar_t*> paths) {
        std::string log;
        for (const wchar_t* p : paths) {
            const auto r = makeUninstallRecord(p);
            log.append(reinterpret_cast<const char*>(r->data()), r->size());
        }
        return log;
    };
    const std::string log =
        bytesOf({L"C:\\P\\qlx", L"C:\\qlxdvr\\CMS\\", L"C:\\D\\N.lnk", L"C:\\qlxdvr\\CMS", L"C:\\qlxdvr\\CMS\\",
                 L"C:\\qlxdvr\\播放器\\", L"C:\\qlxdvr\\server\\data\\recordings\\"});
    EXPECT_EQ(logWithout(log, {L"C:\\qlxdvr\\CMS\\", L"C:\\D\\N.lnk", L"C:\\qlxdvr\\server\\data\\recordings"}),
              bytesOf({L"C:\\P\\qlx", L"C:\\qlxdvr\\CMS", L"C:\\qlxdvr\\播放器\\",
                       L"C:\\qlxdvr\\server\\data\\recordings\\"}));
    EXPECT_EQ(logWithout(log, {L"C:\\qlxdvr\\播放器\\"})->size(), log.size() - kUninstallRecordSize);
    // Seven records and one byte make 1793 bytes, no multiple of 256, so there is no result at
    // all, although the first record would have matched.
    EXPECT_EQ(logWithout(log + "x", {L"C:\\P\\qlx"}), std::nullopt) << "a cut log is not rewritten";
}

}  // namespace
}  // namespace qlx
