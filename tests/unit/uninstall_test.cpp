// /UNINSTALL before its plan: what it says of a component without a manifest, and what it keeps when another
// component's manifest cannot be read.
#include <gtest/gtest.h>

#include <algorithm>

#include "cmdline/uninstall.h"
#include "services/strings.h"
#include "tests/support/recording_host.h"

namespace qlx {
namespace {

const UninstallEnvironment kRemoval{L"C"};

TEST(Uninstall, WithoutAManifestNotInstalledOrAnOlderSetup) {
    struct Case {
        const char* name;
        bool programThere;
        int exitCode;
        const wchar_t* says;
    };
    for (const Case& c : {Case{"nothing there", false, 0, L"not installed: nothing to remove"},
                          Case{"an older setup's install", true, 3, L"found: C:\\qlxdvr\\CMS. Run /REPAIR"}}) {
        SCOPED_TRACE(c.name);
        RecordingInstallHost host;
        // A folder holding only what the site left is no install.
        host.machineFiles[L"C:\\qlxdvr\\CMS\\recording.dat"] = {};
        if (c.programThere) host.machineFiles[L"C:\\qlxdvr\\CMS\\cms_qlx.exe"] = {};
        const UnattendedOutcome outcome = uninstallComponent(InstallCmsClient, L"C:\\qlxdvr", kRemoval, true, host,
                                                             host, false, PlanFormat::Text, nullptr);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_NE(outcome.output.find(c.says), std::wstring::npos) << outcome.output.size();
        EXPECT_TRUE(host.calls.empty()) << "nothing removed";
    }
}

// An older setup's install told apart in both languages, word for word, with what was found and how to go on.
TEST(Uninstall, AnOlderSetupsInstallSaidInBothLanguages) {
    for (const bool english : {true, false}) {
        RecordingInstallHost host;
        host.machineFiles[L"C:\\qlxdvr\\CMS\\cms_qlx.exe"] = {};
        const UnattendedOutcome outcome = uninstallComponent(InstallCmsClient, L"C:\\qlxdvr", kRemoval, english, host,
                                                             host, false, PlanFormat::Text, nullptr);
        EXPECT_EQ(outcome.exitCode, 3);
        EXPECT_TRUE(outcome.output.ends_with(
            english
                ? L"\r\nIntegrated network management clients was installed by an older setup that wrote no "
                  L"install manifest; found: C:\\qlxdvr\\CMS. Run /REPAIR /COMPONENT=cms from the distribution "
                  L"to write the manifest, then uninstall again. Nothing removed (exit code 3).\r\n"
                : L"\r\n网络集成管理客户端 由旧版安装程序安装, 没有安装清单; 找到: C:\\qlxdvr\\CMS。请在安装光盘或"
                  L"共享目录中运行 /REPAIR /COMPONENT=cms 写入安装清单, 然后再卸载。未删除任何文件 (退出代码 3)。\r\n"))
            << outcome.output.size();
    }
}

// A manifest that is there but not accepted removes nothing; another component's that is not accepted keeps
// what the components share.
TEST(Uninstall, ManifestsNotAcceptedRemoveNothingOrNothingShared) {
    InstallManifest cms;
    cms.component = ManifestComponent::Cms;
    cms.directory = L"C:\\qlxdvr";
    cms.files.push_back({L"CMS\\cms_qlx.exe", 0, {}, std::nullopt, 0, true});
    for (const bool english : {true, false}) {
        RecordingInstallHost host;
        host.manifestFault = ManifestFault::Untrusted;
        const UnattendedOutcome outcome = uninstallComponent(InstallCmsClient, L"C:\\qlxdvr", kRemoval, english, host,
                                                             host, false, PlanFormat::Text, nullptr);
        EXPECT_EQ(outcome.exitCode, 3);
        // Word for word in each language, the manifest and its fault named.
        EXPECT_TRUE(outcome.output.ends_with(
            english ? L"\r\nthe install manifest C:\\qlxdvr\\qlx-cms.manifest is not accepted (untrusted): nothing "
                      L"removed (exit code 3)\r\n"
                    : L"\r\n安装清单 C:\\qlxdvr\\qlx-cms.manifest 不可信 (untrusted): 未删除任何文件 (退出代码 3)\r\n"))
            << outcome.output.size();
        EXPECT_TRUE(host.calls.empty());
    }
    {
        RecordingInstallHost host;
        host.manifest = cms;  // the others read as another install's manifest: not accepted
        const UnattendedOutcome outcome = uninstallComponent(InstallCmsClient, L"C:\\qlxdvr", kRemoval, true, host,
                                                             host, false, PlanFormat::Text, nullptr);
        EXPECT_EQ(outcome.exitCode, 0);
        const auto removed = [&](const std::wstring& path) {
            return std::any_of(host.calls.begin(), host.calls.end(), [&](const auto& c) { return c.path == path; });
        };
        EXPECT_TRUE(removed(L"C:\\qlxdvr\\CMS\\cms_qlx.exe"));
        EXPECT_FALSE(removed(L"C:\\uninstall.exe"));
        EXPECT_FALSE(removed(L"C:\\qlxdvr\\QLX_DVR_SETUP.exe"));
        EXPECT_FALSE(removed(L"C:\\qlxdvr"));
    }
}

// /PLAN /UNINSTALL as text: the request, then each removal numbered with what it keeps or checks below it. The
// other components' manifests read as another install's here: what the components share is not listed.
TEST(Uninstall, TheRemovalListedAsText) {
    RecordingInstallHost host;
    InstallManifest cms;
    cms.component = ManifestComponent::Cms;
    cms.directory = L"C:\\qlxdvr";
    cms.files.push_back({L"CMS\\cms_qlx.exe", 10, {}, std::nullopt, 0, true});
    cms.files.push_back({L"CMS\\site.ini", 5, {}, std::nullopt, 0, false});
    cms.madeFolders.push_back(L"CMS");
    cms.records.push_back(L"C:\\qlxdvr\\CMS\\");
    cms.shortcuts.push_back({L"C:\\qlxdvr\\N.lnk", L"C:\\qlxdvr\\CMS\\cms_qlx.exe"});
    host.manifest = cms;
    const UnattendedOutcome outcome = uninstallComponent(InstallCmsClient, L"C:\\qlxdvr", kRemoval, true, host, host,
                                                         true, PlanFormat::Text, nullptr);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.output,
              L"uninstall cms from \"C:\\qlxdvr\"\r\n"
              L"the manifest of dvr is not accepted: what the components share stays\r\n"
              L"the manifest of player is not accepted: what the components share stays\r\n"
              L"1. remove-shortcut C:\\qlxdvr\\N.lnk\r\n"
              L"    while it points at: C:\\qlxdvr\\CMS\\cms_qlx.exe\r\n"
              L"2. remove-file C:\\qlxdvr\\CMS\\cms_qlx.exe\r\n"
              L"3. remove-file C:\\qlxdvr\\CMS\\site.ini\r\n"
              L"    kept if changed on this machine since its install\r\n"
              L"4. remove-folder C:\\qlxdvr\\CMS\r\n"
              L"5. drop-records 1 records\r\n"
              L"    record: C:\\qlxdvr\\CMS\\\r\n"
              L"6. remove-entry HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QLX_DVR_SETUP.cms\r\n"
              L"7. remove-manifest C:\\qlxdvr\\qlx-cms.manifest\r\n");
    EXPECT_TRUE(host.calls.empty()) << "listed, nothing done";
}

// The question and the results whose values stand in another order in each language, word for word in both; the
// result, as a box shows it, alone and whole (a failed run's on several lines).
TEST(Uninstall, QuestionAndResultsInBothLanguages) {
    InstallManifest cms;
    cms.component = ManifestComponent::Cms;
    cms.directory = L"C:\\qlxdvr";
    cms.files.push_back({L"CMS\\cms_qlx.exe", 10, {}, std::nullopt, 0, true});
    struct Case {
        bool english;
        bool manifest;
        bool inUse;
        bool fails;  // the program's removal
        int exitCode;
        const wchar_t* lastLine;
    } const cases[] = {
        {true, false, false, false, 0,
         L"not installed: nothing to remove (Integrated network management clients has no install manifest in "
         L"C:\\qlxdvr)"},
        {false, false, false, false, 0, L"未安装: 无需删除 (C:\\qlxdvr 中没有 网络集成管理客户端 的安装清单)"},
        {true, true, false, false, 0, L"Integrated network management clients removed from C:\\qlxdvr (exit code 0)."},
        {false, true, false, false, 0, L"已从 C:\\qlxdvr 卸载 网络集成管理客户端 (退出代码 0)。"},
        {true, true, true, false, 3010,
         L"Integrated network management clients removed; files in use go at the next start (exit code 3010)."},
        {false, true, true, false, 3010,
         L"已卸载 网络集成管理客户端; 正在使用的文件将在下次启动时删除 (退出代码 3010)。"},
        // What a second uninstall needs stays after a failure, and is named as not done.
        {true, true, false, true, 3,
         L"The uninstall is not complete. These steps failed:\r\nremove the file C:\\qlxdvr\\CMS\\cms_qlx.exe\r\n"
         L"remove from the list of installed programs: "
         L"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QLX_DVR_SETUP.cms\r\n"
         L"remove the install manifest C:\\qlxdvr\\qlx-cms.manifest"},
        {false, true, false, true, 3,
         L"卸载未完成。以下步骤失败:\r\n删除文件 C:\\qlxdvr\\CMS\\cms_qlx.exe\r\n"
         L"从已安装程序列表中删除: HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QLX_DVR_SETUP.cms\r\n"
         L"删除安装清单 C:\\qlxdvr\\qlx-cms.manifest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastLine);
        RecordingInstallHost host;
        if (c.manifest) host.manifest = cms;
        if (c.inUse) host.inUse.push_back(L"C:\\qlxdvr\\CMS\\cms_qlx.exe");
        if (c.fails) host.failAt = {0};
        std::wstring result;
        const UnattendedOutcome outcome = uninstallComponent(InstallCmsClient, L"C:\\qlxdvr", kRemoval, c.english, host,
                                                             host, false, PlanFormat::Text, nullptr, &result);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_TRUE(outcome.output.ends_with(joined({"\r\n", c.lastLine, "\r\n"}))) << outcome.output.size();
        EXPECT_EQ(result, c.lastLine);
    }
    EXPECT_EQ(uninstallQuestion(InstallCmsClient, L"C:\\qlxdvr", true),
              L"Remove Integrated network management clients from C:\\qlxdvr?\r\nFiles the install did not bring "
              L"(recordings, settings you added) stay.");
    EXPECT_EQ(uninstallQuestion(InstallCmsClient, L"C:\\qlxdvr", false),
              L"确定要从 C:\\qlxdvr 卸载 网络集成管理客户端 吗?\r\n不是安装带来的文件 (录像、您添加的设置) 将保留。");
}

}  // namespace
}  // namespace qlx
