// SHA-256 hashers that share the process's one provider: each hash stays its own, whatever the others do.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "services/file_facts_win.h"

namespace qlx {
namespace {

constexpr const wchar_t* kAbc = L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr const wchar_t* kEmpty = L"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
// "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"
constexpr const wchar_t* kTwoBlocks = L"248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1";
constexpr const char* kTwoBlocksText = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";

std::wstring hexOf(FileHasher& hasher) {
    const auto hash = hasher.finish();
    return hash ? sha256Hex(*hash) : L"(no hash)";
}

TEST(FileHasherWin, HashesSideBySideStayApartAndOutliveOtherHashers) {
    FileHasher first;
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(first.begin());
    ASSERT_TRUE(first.add("ab", 2));
    {
        // Made and ended while the first is half way: its end must not take the provider from the first.
        FileHasher second;
        ASSERT_TRUE(second.ok());
        ASSERT_TRUE(second.begin());
        ASSERT_TRUE(second.add(kTwoBlocksText, 20));
        ASSERT_TRUE(first.add("c", 1));
        ASSERT_TRUE(second.add(kTwoBlocksText + 20, 36));
        EXPECT_EQ(hexOf(second), kTwoBlocks);
    }
    EXPECT_EQ(hexOf(first), kAbc);
    // The same hasher again, and one made after every other has ended.
    ASSERT_TRUE(first.begin());
    EXPECT_EQ(hexOf(first), kEmpty);
    auto later = std::make_unique<FileHasher>();
    ASSERT_TRUE(later->ok());
    ASSERT_TRUE(later->begin());
    ASSERT_TRUE(later->add("abc", 3));
    EXPECT_EQ(hexOf(*later), kAbc);
}

// Two threads hashing at once through the one provider (the install dialog's worker beside another).
DWORD WINAPI hashMany(void* parameter) {
    const bool twoBlocks = *static_cast<bool*>(parameter);
    for (int i = 0; i < 200; ++i) {
        FileHasher hasher;
        if (!hasher.begin()) return 1;
        const bool added = twoBlocks ? hasher.add(kTwoBlocksText, 56) : hasher.add("abc", 3);
        if (!added || hexOf(hasher) != (twoBlocks ? kTwoBlocks : kAbc)) return 1;
    }
    return 0;
}

TEST(FileHasherWin, ThreadsHashAtOnce) {
    bool kinds[2] = {false, true};
    HANDLE threads[2];
    for (int i = 0; i < 2; ++i) {
        threads[i] = CreateThread(nullptr, 0, hashMany, &kinds[i], 0, nullptr);
        ASSERT_NE(threads[i], nullptr);
    }
    ASSERT_EQ(WaitForMultipleObjects(2, threads, TRUE, 60000), WAIT_OBJECT_0);
    for (HANDLE thread : threads) {
        DWORD code = 2;
        EXPECT_TRUE(GetExitCodeThread(thread, &code));
        EXPECT_EQ(code, 0u) << "a hash came out wrong or could not be made";
        CloseHandle(thread);
    }
}

}  // namespace
}  // namespace qlx
