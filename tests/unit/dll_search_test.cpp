// The DLL-search defence against a system that records what it is asked to do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <set>
#include <string>
#include <vector>

#include "app/dll_search.h"

namespace qlx {
namespace {

// Answers the defence's questions from plain fields, so a case describes a system by assignment.
// The three operations that act on the process write to one shared vector, which lets a test
// compare their order relative to one another as well as their arguments. The queries leave no
// record, so asking twice changes nothing.
struct RecordingSystem : DllSearchSystem {
    VersionReport v{2, 6, 1};
    // The defaults describe a system where the function is present and succeeds; a test overrides
    // what differs.
    bool hasDefault = true, hasDir = true, defaultFails = false;
    std::wstring directory = L"C:\\WINDOWS\\system32";
    std::vector<std::wstring> calls;
    VersionReport version() override { return v; }
    bool hasSetDefaultDllDirectories() override { return hasDefault; }
    bool hasSetDllDirectory() override { return hasDir; }
    bool searchSystemDirectoryOnly() override {
        // Recorded before the result is known, so a call that fails still shows: the failing case
        // expects this entry first and SetDllDirectoryW after it.
        calls.push_back(L"SetDefaultDllDirectories");
        return !defaultFails;
    }
    void emptyDllDirectory() override { calls.push_back(L"SetDllDirectoryW"); }
    std::wstring systemDirectory() override { return directory; }
    bool loadByFullPath(const std::wstring& path) override {
        calls.push_back(L"load " + path);
        return true;
    }
};

// Builds the expected records from dllsLoadedByName() itself, in its order, so adding a name needs
// no change here. With version.dll in the list and C:\WINDOWS\system32 as directory, one entry is
// "load C:\WINDOWS\system32\version.dll".
std::vector<std::wstring> preloads(const std::wstring& directory) {
    std::vector<std::wstring> loads;
    for (const std::wstring& name : dllsLoadedByName()) loads.push_back(L"load " + directory + L"\\" + name);
    return loads;
}

// The head is taken by value and grown, which leaves the shared tail intact for the next row.
std::vector<std::wstring> joined(std::vector<std::wstring> head, const std::vector<std::wstring>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

TEST(DllSearchDefence, WithoutSetDefaultDllDirectoriesEveryNameIsLoadedByItsSystemPathFirst) {
    using D = DllSearchDefence;
    // Has to equal the default directory of RecordingSystem, because the cases below don't set
    // one.
    const std::vector<std::wstring> all = preloads(L"C:\\WINDOWS\\system32");
    const struct {
        const char* system;
        VersionReport v;
        bool hasDefault, hasDir, defaultFails;
        D defence;
        std::vector<std::wstring> calls;
    } cases[] = {
        {"7 with its update, 10", {2, 6, 1}, true, true, false, D::SystemDirectoryOnly, {L"SetDefaultDllDirectories"}},
        {"7 without its update",
         {2, 6, 1},
         false,
         true,
         false,
         D::EmptyDllDirectory,
         joined({L"SetDllDirectoryW"}, all)},
        {"Vista, where the function breaks the shell link",
         {2, 6, 0},
         true,
         true,
         false,
         D::EmptyDllDirectory,
         joined({L"SetDllDirectoryW"}, all)},
        {"XP SP3", {2, 5, 1}, false, true, false, D::EmptyDllDirectory, joined({L"SetDllDirectoryW"}, all)},
        {"XP before SP1", {2, 5, 1}, false, false, false, D::None, all},
        {"the function there but failing",
         {2, 6, 1},
         true,
         true,
         true,
         D::EmptyDllDirectory,
         joined({L"SetDefaultDllDirectories", L"SetDllDirectoryW"}, all)},
    };
    for (const auto& c : cases) {
        // A fresh system for each case; a reused one would carry the earlier calls into the next
        // comparison.
        RecordingSystem system;
        system.v = c.v;
        system.hasDefault = c.hasDefault;
        system.hasDir = c.hasDir;
        system.defaultFails = c.defaultFails;
        EXPECT_EQ(applyDllSearchDefence(system), c.defence) << c.system;
        // Vector equality also checks order: the directory call has to come before the first load.
        EXPECT_EQ(system.calls, c.calls) << c.system;
    }
    // Without the system directory nothing can be loaded by a full path, and no relative path is tried.
    RecordingSystem unknown;
    // hasDir stays true, so the search directory is still emptied. The single expected call shows
    // that no load was attempted.
    unknown.hasDefault = false;
    unknown.directory.clear();
    EXPECT_EQ(applyDllSearchDefence(unknown), D::EmptyDllDirectory);
    EXPECT_EQ(unknown.calls, std::vector<std::wstring>{L"SetDllDirectoryW"});
}

TEST(DllSearchDefence, TheListHoldsThePlantedNamesAndLeavesTheSideBySideStoreAlone) {
    std::set<std::wstring> names;
    for (const std::wstring& name : dllsLoadedByName()) {
        const std::wstring n = name;
        EXPECT_TRUE(n.size() > 4 && n.ends_with(L".dll") && n.find_first_of(L"\\/: ") == std::wstring::npos)
            << "a bare name";
        // The set compares case-sensitively, so lower case is what lets the duplicate check and
        // the lookups below find a name.
        EXPECT_TRUE(std::none_of(n.begin(), n.end(), [](wchar_t c) { return std::iswupper(c); }));
        EXPECT_TRUE(names.insert(n).second) << "twice";
    }
    // Found planted beside the download folder's setup program by a probe, and traced in it under wine.
    for (const wchar_t* planted :
         {L"uxtheme.dll", L"dwmapi.dll", L"cryptbase.dll", L"version.dll", L"msimg32.dll", L"imm32.dll", L"winmm.dll",
          L"propsys.dll", L"userenv.dll", L"setupapi.dll", L"actxprxy.dll"})
        EXPECT_EQ(names.count(planted), 1u) << "missing";
    // Loaded by its system path it would be version 5, not the manifest's version 6.
    for (const wchar_t* sideBySide : {L"comctl32.dll", L"gdiplus.dll"}) EXPECT_EQ(names.count(sideBySide), 0u);
}

}  // namespace
}  // namespace qlx
