// The process's account and the special folders of both scopes, read from the real platform.
#include <windows.h>

#include <gtest/gtest.h>

#include "installer/install_host_win.h"
#include "services/environment.h"

namespace qlx {
namespace {

// Depends on the account that starts the tests: run under the system account, it fails.
TEST(RealAccount, TheTestsRunAsAUserNotTheSystemAccount) {
    const std::optional<SidParts> user = win32AccountQuery().processUser();
    ASSERT_TRUE(user) << "the token's user is read";
    EXPECT_EQ(user->revision, 1);
    EXPECT_EQ(user->authority, 5u) << "NT authority";
    // Stops the test here if there is no sub-authority, because the next check reads the first
    // one.
    ASSERT_GE(user->subAuthorityCount, 1);
    // The system account is S-1-5-18, a single sub-authority of 18. Spelling it out checks the SID
    // independently of isSystemAccount.
    EXPECT_FALSE(user->subAuthorityCount == 1 && user->subAuthorities[0] == 18);
    EXPECT_FALSE(isSystemAccount(*user));
    EXPECT_FALSE(runsAsSystemAccount(win32AccountQuery()));
}

TEST(RealAccount, BothScopesHaveFoldersOfTheirOwn) {
    AccountQuery& account = win32AccountQuery();
    const std::wstring programs = account.specialFolderPath(SpecialFolder::Programs);
    const std::wstring desktop = account.specialFolderPath(SpecialFolder::Desktop);
    const std::wstring commonPrograms = account.specialFolderPath(SpecialFolder::CommonPrograms);
    const std::wstring commonDesktop = account.specialFolderPath(SpecialFolder::CommonDesktop);
    for (const std::wstring* folder : {&programs, &desktop, &commonPrograms, &commonDesktop}) {
        ASSERT_FALSE(folder->empty());
        // Callers append a backslash and a name themselves, so a trailing one would be doubled.
        EXPECT_NE(folder->back(), L'\\');
        const DWORD attributes = GetFileAttributesW(folder->c_str());
        // The error value has all bits set, the directory bit included, so it must be ruled out
        // first.
        EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            << "an existing folder, " << folder->size() << " characters";
    }
    EXPECT_NE(commonPrograms, programs);
    EXPECT_NE(commonDesktop, desktop);
    EXPECT_TRUE(programs.ends_with(L"\\Programs"));
    EXPECT_TRUE(commonPrograms.ends_with(L"\\Programs"));

    // Without the second argument the environment takes the per-user folders; passing true selects
    // the common ones. Both must match what the account query returned above.
    const InstallEnvironment own = win32InstallEnvironment(true);
    EXPECT_EQ(own.shortcutScope, ShortcutScope::CurrentUser);
    EXPECT_EQ(own.programsFolder, programs);
    EXPECT_EQ(own.desktopFolder, desktop);
    const InstallEnvironment all = win32InstallEnvironment(true, true);
    EXPECT_EQ(all.shortcutScope, ShortcutScope::AllUsers);
    EXPECT_EQ(all.programsFolder, commonPrograms);
    EXPECT_EQ(all.desktopFolder, commonDesktop);
}

}  // namespace
}  // namespace qlx
