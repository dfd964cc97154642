// An account whose SID and special folders a test chooses; it notes which folders were asked for.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "services/environment.h"

namespace qlx::test {

// Revision, authority, count, sub-authorities. The count has to cover the list: an 18 beyond it
// does not make a system account.
inline const SidParts kSystemSid{1, 5, 1, {18}};
inline const SidParts kUserSid{1, 5, 5, {21, 1004336348, 1177238915, 682003330, 1000}};

// Starts as an ordinary user with four folders; a test can erase a folder to make its lookup come
// back empty, or reset user for an unreadable token.
struct FakeAccount final : AccountQuery {
    std::optional<SidParts> user = kUserSid;
    std::map<SpecialFolder, std::wstring> folders{
        {SpecialFolder::Programs, L"C:\\Users\\u\\Start Menu\\Programs"},
        {SpecialFolder::Desktop, L"C:\\Users\\u\\Desktop"},
        {SpecialFolder::CommonPrograms, L"C:\\ProgramData\\Start Menu\\Programs"},
        {SpecialFolder::CommonDesktop, L"C:\\Users\\Public\\Desktop"},
    };
    std::vector<SpecialFolder> asked;

    std::wstring specialFolderPath(SpecialFolder folder) override {
        // Noted before the lookup, so a folder that is not found is listed too. find leaves the
        // map as it is, where operator[] would add an empty entry.
        asked.push_back(folder);
        const auto found = folders.find(folder);
        return found == folders.end() ? std::wstring() : found->second;
    }
    std::optional<SidParts> processUser() override { return user; }
};

}  // namespace qlx::test
