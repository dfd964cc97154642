// What the install finds where it is to write, checked before anything is done.
#include <gtest/gtest.h>

#include <map>

#include "installer/install_check.h"
#include "installer/install_target.h"

namespace qlx {
namespace {

// A machine on which only the paths it is told of exist.
struct FakeMachine : DistributionProbe {
    // Keys are compared as exact text, so a path with a trailing backslash is a different entry
    // from the one without it.
    std::map<std::wstring, PathFacts> paths;
    std::map<std::wstring, std::wstring> links;  // folder -> a link below it
    // The paths given to facts, in order and including unknown ones. The other two methods leave
    // no trace here.
    std::vector<std::wstring> asked;
    // Answers the last part of the path: "C:\a\b" gives "b". Without a backslash rfind returns
    // npos, adding 1 wraps it to 0, and the whole text comes back.
    std::wstring deepestEntry(const std::wstring& folder) override { return folder.substr(folder.rfind(L'\\') + 1); }
    PathFacts facts(const std::wstring& path) override {
        asked.push_back(path);
        // find is used because operator[] would add each path asked about to the map. A path not
        // listed gets default facts, which stand for nothing being there.
        const auto found = paths.find(path);
        return found == paths.end() ? PathFacts{} : found->second;
    }
    // An empty answer means that no link lies below the folder.
    std::wstring linkBelow(const std::wstring& folder) override {
        const auto found = links.find(folder);
        return found == links.end() ? L"" : found->second;
    }
};

// The three constants below each differ from this one in a single value: the fourth for the
// junction, the third for the file, the last for the folder of another user. A refusal can
// therefore be traced to that one fact.
const PathFacts kFolder{true, true, true, false, 1, true};
const PathFacts kJunction{true, true, true, true, 1, true};
const PathFacts kFile{true, true, false, false, 1, true};
const PathFacts kOthersFolder{true, true, true, false, 1, false};

// The setup lies on D: and the targets on C:, so a mix-up of source and target paths would show.
const InstallEnvironment kEnv{1, L"C", L"D:\\QLX Setup\\", L"C:\\P", L"C:\\D"};

// Builds the plan for a request and asks whether the machine refuses it. An empty optional means
// accepted. The machine is passed by reference so that a test can look at what was asked
// afterwards.
std::optional<std::wstring> refusal(InstallType type, const std::wstring& dir, FakeMachine& machine,
                                    bool english = true) {
    InstallEnvironment env = kEnv;
    env.englishUi = english ? 1 : 0;
    const InstallRequest request{type, dir, L"N"};
    // The plan must come from the same request and environment as the other arguments, since the
    // check covers the folders the plan writes to as well as the install directory.
    return refusalOf(request, env, buildInstallPlan(request, env), machine);
}

// The levels run from the top down, and the root is not one of them.
TEST(InstallTarget, FolderLevels) {
    using L = std::vector<std::wstring>;
    EXPECT_EQ(folderLevels(L"C:\\qlxdvr"), L{L"C:\\qlxdvr"});
    // The trailing backslash adds no empty level: two folders give two entries.
    EXPECT_EQ(folderLevels(L"C:\\a\\b\\"), (L{L"C:\\a", L"C:\\a\\b"}));
    EXPECT_EQ(folderLevels(L"C:\\"), L{});
    // On a network path the server and the share together are the root, so the first level is the
    // folder below the share.
    EXPECT_EQ(folderLevels(L"\\\\srv\\share\\a\\b"), (L{L"\\\\srv\\share\\a", L"\\\\srv\\share\\a\\b"}));
    EXPECT_EQ(folderLevels(L"\\\\srv\\share"), L{});
}

// Each row describes what already stands on the machine and which path the refusal has to name.
// That can be a folder above the target, a component's own folder, something deep inside it or the
// Start-menu folder.
TEST(InstallTarget, WhatStandsThereDecides) {
    struct Case {
        const char* what;
        InstallType type;
        std::wstring dir;
        // What exists on the machine. A path left out of the row does not exist, so an empty map
        // is a fresh machine.
        std::map<std::wstring, PathFacts> paths;
        // The key is the component folder that is searched and the value the link found below it;
        // the refusal has to name the link, not the folder.
        std::map<std::wstring, std::wstring> links;
        std::wstring named;  // in the refusal; empty: accepted
        const wchar_t* why;
    } const cases[] = {
        {"a fresh install", InstallDvrSystem, L"C:\\qlxdvr", {}, {}, L"", L""},
        {"a reinstall into our own folders",
         InstallPlayer,
         L"C:\\qlxdvr",
         {{L"C:\\qlxdvr", kFolder}, {L"C:\\qlxdvr\\PLAY", kFolder}},
         {},
         L"",
         L""},
        {"the install directory is a junction",
         InstallPlayer,
         L"C:\\qlxdvr",
         {{L"C:\\qlxdvr", kJunction}},
         {},
         L"C:\\qlxdvr",
         L"is a link"},
        {"the install directory is a file",
         InstallCmsClient,
         L"C:\\qlxdvr",
         {{L"C:\\qlxdvr", kFile}},
         {},
         L"C:\\qlxdvr",
         L"is not a folder"},
        {"another user made the install directory",
         InstallDvrSystem,
         L"C:\\qlxdvr",
         {{L"C:\\qlxdvr", kOthersFolder}},
         {},
         L"C:\\qlxdvr",
         L"belongs to an account"},
        {"another user made a folder above it",
         InstallDvrSystem,
         L"C:\\tools\\qlx\\",
         {{L"C:\\tools", kOthersFolder}},
         {},
         L"C:\\tools",
         L"belongs to an account"},
        {"a linked folder above it",
         InstallDvrSystem,
         L"C:\\tools\\qlx",
         {{L"C:\\tools", kFolder}, {L"C:\\tools\\qlx", kJunction}},
         {},
         L"C:\\tools\\qlx",
         L"is a link"},
        {"a component folder is a junction",
         InstallPlayer,
         L"C:\\qlxdvr",
         {{L"C:\\qlxdvr", kFolder}, {L"C:\\qlxdvr\\PLAY", kJunction}},
         {},
         L"C:\\qlxdvr\\PLAY",
         L"is a link"},
        {"a component folder is another user's",
         InstallDvrSystem,
         L"C:\\qlxdvr",
         {{L"C:\\qlxdvr", kFolder}, {L"C:\\qlxdvr\\driver", kOthersFolder}},
         {},
         L"C:\\qlxdvr\\driver",
         L"belongs to an account"},
        {"a link deep inside a component folder",
         InstallDvrSystem,
         L"C:\\qlxdvr",
         {{L"C:\\qlxdvr", kFolder}, {L"C:\\qlxdvr\\server", kFolder}},
         {{L"C:\\qlxdvr\\server", L"C:\\qlxdvr\\server\\data\\x"}},
         L"C:\\qlxdvr\\server\\data\\x",
         L"is a link"},
        {"the Start-menu folder is a junction",
         InstallCmsClient,
         L"C:\\qlxdvr",
         {{L"C:\\P\\qlx", kJunction}},
         {},
         L"C:\\P\\qlx",
         L"is a link"},
        {"another user made the Start-menu folder",
         InstallPlayer,
         L"C:\\qlxdvr",
         {{L"C:\\P\\qlx", kOthersFolder}},
         {},
         L"C:\\P\\qlx",
         L"belongs to an account"},
        {"a component folder of another component is no concern",
         InstallCmsClient,
         L"C:\\qlxdvr",
         {{L"C:\\qlxdvr", kFolder}, {L"C:\\qlxdvr\\PLAY", kJunction}},
         {},
         L"",
         L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new machine for each row, so no path or link of an earlier row can decide a later one.
        FakeMachine machine;
        machine.paths = c.paths;
        machine.links = c.links;
        const auto refused = refusal(c.type, c.dir, machine);
        if (c.named.empty()) {
            // The message is narrowed character by character just to be printed, which suits the
            // English texts asked for here.
            EXPECT_FALSE(refused) << (refused ? std::string(refused->begin(), refused->end()) : "");
            continue;
        }
        // The lines below dereference the optional, so the test has to stop here when there was no
        // refusal.
        ASSERT_TRUE(refused);
        // The blank after the path matters: "C:\tools " does not match a text that starts with
        // "C:\tools\qlx", so naming the wrong level fails.
        EXPECT_TRUE(refused->starts_with(c.named + L" ")) << std::string(refused->begin(), refused->end());
        EXPECT_NE(refused->find(c.why), std::wstring::npos) << std::string(refused->begin(), refused->end());
        EXPECT_NE(refused->find(L"choose another installation directory"), std::wstring::npos);
    }
}

// The texts are compared whole, so a change of wording has to be made here too. The last argument
// of refusal switches the language through englishUi.
TEST(InstallTarget, RefusalsInChinese) {
    FakeMachine machine;
    machine.paths = {{L"C:\\qlxdvr", kJunction}};
    EXPECT_EQ(refusal(InstallPlayer, L"C:\\qlxdvr", machine, false),
              L"C:\\qlxdvr 是指向其他位置的链接（联接或符号链接），安装程序不通过链接写入。请删除它或另选安装目录。");
    // Assigning the map replaces the earlier entry, so each check sees one fact about the same
    // folder.
    machine.paths = {{L"C:\\qlxdvr", kFile}};
    EXPECT_EQ(refusal(InstallPlayer, L"C:\\qlxdvr", machine, false),
              L"C:\\qlxdvr 已存在，但不是文件夹。请删除它或另选安装目录。");
    machine.paths = {{L"C:\\qlxdvr", kOthersFolder}};
    EXPECT_EQ(refusal(InstallPlayer, L"C:\\qlxdvr", machine, false),
              L"C:\\qlxdvr 的所有者不是 Administrators、SYSTEM 或您的帐户，其他用户可能更改安装在其中的内容。"
              L"请删除它或另选安装目录。");
}

TEST(InstallTarget, RefusalsInEnglishWordForWord) {
    // One row for each ground of refusal, with the path held constant. The texts can then differ
    // only because of the facts.
    const struct {
        PathFacts facts;
        const wchar_t* text;
    } cases[] = {
        {kJunction,
         L"C:\\qlxdvr is a link (a junction or a symbolic link) to another place, and the installation does not write "
         L"through links. Remove it or choose another installation directory."},
        {kFile, L"C:\\qlxdvr exists but is not a folder. Remove it or choose another installation directory."},
        {kOthersFolder,
         L"C:\\qlxdvr belongs to an account other than Administrators, SYSTEM or yours, so another user could change "
         L"what is installed there. Remove it or choose another installation directory."},
    };
    for (const auto& c : cases) {
        FakeMachine machine;
        machine.paths = {{L"C:\\qlxdvr", c.facts}};
        EXPECT_EQ(refusal(InstallPlayer, L"C:\\qlxdvr", machine, true), c.text);
    }
}

// The order of the checks is the point: the spelling of the directory is judged before the machine
// is consulted, so a relative path never reaches the lookup.
TEST(InstallTarget, InputFaultsComeFirstAndAskNothing) {
    FakeMachine machine;
    EXPECT_TRUE(refusal(InstallPlayer, L"relative", machine));
    EXPECT_TRUE(machine.asked.empty()) << "a refused spelling is not looked up on the machine";
}

}  // namespace
}  // namespace qlx
