// Inputs checked at Install, before anything is done.
#include <gtest/gtest.h>

#include <map>

#include "installer/install_check.h"

namespace qlx {
namespace {

// Answers deepestEntry from a map, so the checks run without a distribution on disk. A test that
// needs a missing folder or a very long path edits the map of its own copy before handing it to
// refusal.
struct FakeDistribution : DistributionProbe {
    // The key is the folder as the plan names it, the value its deepest entry counted from the
    // distribution's root. The value therefore starts with the folder's own name, because that
    // name lands below the install directory as well: .\cms gives {Dir}\cms\cms_qlx.exe. A value
    // that is just the folder's name still counts as present.
    std::map<std::wstring, std::wstring> deepest{{L".\\server", L"server\\data\\qlx.ini"},
                                                 {L".\\driver", L"driver\\x64\\usb\\drvInstall.exe"},
                                                 {L".\\document_english", L"document_english\\manual.txt"},
                                                 {L".\\document_说明文档", L"document_说明文档"},
                                                 {L".\\cms", L"cms\\cms_qlx.exe"},
                                                 {L".\\PLAY", L"PLAY\\QLX_ONECHANEL_PLAY.exe"}};
    // An empty result is how a missing folder shows, so erasing a key from the map is enough to
    // make a component incomplete.
    std::wstring deepestEntry(const std::wstring& folder) override {
        const auto found = deepest.find(folder);
        return found == deepest.end() ? L"" : found->second;
    }
};

// The leading 1 is englishUi. No source folder is set here, so the plan looks for the component
// folders below the current one, as .\server and so on.
const InstallEnvironment kEnglish{1, L"C", L"D:\\QLX Setup\\", L"C:\\Users\\u\\Start Menu\\Programs",
                                  L"C:\\Users\\u\\Desktop"};

// Differs from kEnglish in the leading 0 alone, which switches the messages to Chinese and the
// manual to document_说明文档.
const InstallEnvironment kChinese{0, L"C", L"D:\\QLX Setup\\", L"C:\\Users\\u\\Start Menu\\Programs",
                                  L"C:\\Users\\u\\Desktop"};

// Runs the whole check as one call: it builds the request, derives the plan from it and asks
// refusalOf. No value means the input is accepted, otherwise the text is what the user would read.
// The environment and the distribution are taken by value, so the defaults stay the same for every
// test.
std::optional<std::wstring> refusal(InstallType type, const std::wstring& dir, const std::wstring& name,
                                    InstallEnvironment env = kEnglish, FakeDistribution distribution = {}) {
    const InstallRequest request{type, dir, name};
    // The plan and the check must get the same request and environment, since the paths being
    // measured come out of the plan while the typed text comes out of the request.
    return refusalOf(request, env, buildInstallPlan(request, env), distribution);
}

// A full directory starts with a drive letter, a colon and a backslash, or with a server and a
// share that both have a name. C:qlxdvr depends on the drive's current folder and \qlxdvr on the
// current drive, so neither says where the install would land.
TEST(InstallCheck, Directories) {
    struct Case {
        const wchar_t* dir;
        bool full;
    } const cases[] = {
        {L"C:\\qlxdvr", true},
        {L"d:\\Program Files\\qlx\\", true},
        {L"C:\\", true},
        {L"\\\\server\\share", true},
        {L"\\\\server\\share\\dvr", true},
        {L"", false},
        {L"qlxdvr", false},
        {L".\\qlxdvr", false},
        {L"..\\qlxdvr", false},
        {L"C:", false},
        {L"C:qlxdvr", false},
        {L"\\qlxdvr", false},
        {L"\\\\server", false},
        {L"\\\\server\\", false},
        {L"\\\\\\share", false},
        {L"1:\\x", false},
        {L"C:/qlxdvr", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isFullInstallDirectory(c.dir), c.full) << std::wstring(c.dir).size();
}

TEST(InstallCheck, ShortcutNames) {
    for (const wchar_t* ok : {L"Player ", L"数字监控系统", L"a.b", L"名 称", L"x y z"})
        EXPECT_TRUE(isValidShortcutName(ok));
    EXPECT_FALSE(isValidShortcutName(L""));
    // Each character is tried inside a name and as the whole name. The failure message prints its
    // number because control characters would not show.
    for (const wchar_t bad : std::wstring(L"\\/:*?\"<>|\t\r\n\x01\x1f")) {
        EXPECT_FALSE(isValidShortcutName(std::wstring(L"ab") + bad + L"c")) << static_cast<int>(bad);
        EXPECT_FALSE(isValidShortcutName(std::wstring(1, bad))) << static_cast<int>(bad);
    }
}

// Each row runs once per language, so both texts must belong to the same reason. C:\qlx/dvr starts
// like a full path and is refused for its slash, whereas C:/qlxdvr already fails
// isFullInstallDirectory.
TEST(InstallCheck, RefusalsInTheUiLanguage) {
    InstallEnvironment chinese = kEnglish;
    chinese.englishUi = 0;
    struct Case {
        const wchar_t *dir, *name, *english, *chineseText;
    } const cases[] = {
        {L"", L"N", L"Please enter the installation directory.", L"请输入安装目录。"},
        {L"qlx", L"N", L"The installation directory must be a full path such as C:\\qlxdvr.",
         L"安装目录必须是完整路径，例如 C:\\qlxdvr。"},
        {L"C:\\qlxdvr", L"", L"Please enter the shortcut name.", L"请输入快捷方式名称。"},
        {L"C:\\qlx/dvr", L"N",
         L"The installation directory cannot contain any of these characters: / * ? \" < > | or a : after the drive "
         L"letter.",
         L"安装目录不能包含下列字符: / * ? \" < > |，盘符之后也不能有 :。"},
        {L"C:\\qlx\\..\\Windows", L"N",
         L"The installation directory cannot contain a \".\" or \"..\" folder: \"..\". Type the full path without "
         L"it.",
         L"安装目录不能包含 \".\" 或 \"..\" 文件夹: \"..\"。请输入不含它的完整路径。"},
        {L"\\\\?\\C:\\qlx", L"N", L"The installation directory cannot begin with \\\\.\\ or \\\\?\\.",
         L"安装目录不能以 \\\\.\\ 或 \\\\?\\ 开头。"},
        {L"C:\\CONIN$", L"N", L"\"CONIN$\" is a name that Windows reserves for a device; choose another.",
         L"\"CONIN$\" 是 Windows 保留的设备名称，请另选一个。"},
        {L"C:\\qlxdvr", L"a/b", L"A shortcut name cannot contain any of these characters: \\ / : * ? \" < > |",
         L"快捷方式名称不能包含下列字符: \\ / : * ? \" < > |"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusal(InstallCmsClient, c.dir, c.name), c.english);
        EXPECT_EQ(refusal(InstallCmsClient, c.dir, c.name, chinese), c.chineseText);
    }
    // The closing blank in the name is deliberate. A shortcut name may end in one because .lnk
    // follows it, while a folder name in the directory may not.
    for (const InstallType type : {InstallDvrSystem, InstallCmsClient, InstallPlayer}) {
        EXPECT_EQ(refusal(type, L"C:\\qlxdvr", L"Default name "), std::nullopt);
        EXPECT_EQ(refusal(type, L"\\\\nas\\share\\qlx", L"N"), std::nullopt);
    }
}

// A DVR record is {Dir}\document_english\ : with a 110-unit directory that is 128 units, the most a record holds.
TEST(InstallCheck, RecordLimitIs128CodeUnits) {
    const std::wstring base = L"C:\\";
    const std::wstring fits = base + std::wstring(110 - base.size(), L'd');
    EXPECT_EQ(refusal(InstallDvrSystem, fits, L"N"), std::nullopt);
    const auto refused = refusal(InstallDvrSystem, fits + L"d", L"N");
    ASSERT_TRUE(refused);
    // The text quotes the whole path and its length, so the user can see how much to cut: 111 + 18
    // = 129, one too many.
    EXPECT_EQ(*refused, L"The path " + fits +
                            L"d\\document_english\\ would be 129 characters long; at most 128 fit. "
                            L"Choose a shorter installation directory or shortcut name.");
    // A character beyond the BMP is two code units: the same length in characters no longer fits.
    const std::wstring astral = base + std::wstring(110 - base.size() - 1, L'd') + L"\U0001F600";
    // 3 + 106 letters and one emoji are 110 characters but 111 UTF-16 units, so the record would
    // again be 129 long.
    EXPECT_TRUE(refusal(InstallDvrSystem, astral, L"N"));
    InstallEnvironment chinese = kEnglish;
    chinese.englishUi = 0;
    // The Chinese manual's folder name is shorter.
    EXPECT_EQ(refusal(InstallDvrSystem, fits + L"ddd", L"N", chinese), std::nullopt);
    const auto chineseRefusal = refusal(InstallDvrSystem, fits + L"dddd", L"N", chinese);
    ASSERT_TRUE(chineseRefusal);
    EXPECT_TRUE(chineseRefusal->starts_with(L"路径 " + fits + L"dddd\\document_说明文档\\ 将有 129 个字符"));
}

// A desktop link is also recorded, so its record's 128 units bind first; the Start-menu link is not
// recorded, and on its own {Menu}\{Name}.lnk may have 259 characters, not 260.
TEST(InstallCheck, LinkPathLimitIs259) {
    // With no desktop folder there is no desktop record to measure, which leaves the Start-menu
    // link as the path that reaches its limit first.
    InstallEnvironment env = kEnglish;
    env.desktopFolder.clear();
    env.programsFolder = L"C:\\" + std::wstring(120, L'k');
    const std::wstring menu = env.programsFolder + L"\\qlx";
    // The programs folder has 123 units and \qlx makes 127, so room is 259 - 127 - 1 - 4 = 127. A
    // name of 127 letters gives a link path of 259, and one of 128 gives 260.
    const size_t room = 259 - menu.size() - 1 - 4;  // "\" and ".lnk"
    EXPECT_EQ(refusal(InstallCmsClient, L"C:\\q", std::wstring(room, L'n'), env), std::nullopt);
    const auto refused = refusal(InstallCmsClient, L"C:\\q", std::wstring(room + 1, L'n'), env);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->starts_with(L"The path " + menu + L"\\n"));
    EXPECT_NE(refused->find(L"260 characters long; at most 259"), std::wstring::npos);
}

// The deepest file of a copied folder as it will land: {Dir}\ + its path inside the distribution.
TEST(InstallCheck, CopiedPathsMeasuredOnTheDistribution) {
    FakeDistribution deep;
    deep.deepest[L".\\PLAY"] = L"PLAY\\" + std::wstring(240, L'p');  // 245 units
    const std::wstring dir = L"C:\\abcdefghi";                       // 12: 12 + 1 + 245 = 258
    EXPECT_EQ(refusal(InstallPlayer, dir, L"N", kEnglish, deep), std::nullopt);
    // Two more letters make 14 + 1 + 245 = 260. The directory itself is short, so this refusal can
    // come only from the files inside the copied folder and not from the 128-unit record limit.
    const auto refused = refusal(InstallPlayer, dir + L"jk", L"N", kEnglish, deep);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->starts_with(L"The path " + dir + L"jk\\PLAY\\ppp"));
    EXPECT_NE(refused->find(L"260 characters long; at most 259"), std::wstring::npos);
    // A trailing backslash does not land twice.
    EXPECT_EQ(refusal(InstallPlayer, dir + L"\\", L"N", kEnglish, deep), std::nullopt);
}

// Started from another folder, or from a distribution that lacks a part: refused before anything is done,
// naming the folder and where to start from, whichever of the component's folders is missing.
TEST(InstallCheck, MissingComponentFolderIsRefused) {
    // Shows which folders each component depends on. The DVR system needs server, driver and the
    // manual in the language of the UI; the client needs cms and the player PLAY.
    struct Case {
        InstallType type;
        bool english;
        const wchar_t* folder;
    } const cases[] = {
        {InstallDvrSystem, true, L".\\server"},
        {InstallDvrSystem, true, L".\\driver"},
        {InstallDvrSystem, true, L".\\document_english"},
        {InstallDvrSystem, false, L".\\document_说明文档"},
        {InstallDvrSystem, false, L".\\server"},
        {InstallCmsClient, true, L".\\cms"},
        {InstallCmsClient, false, L".\\cms"},
        {InstallPlayer, true, L".\\PLAY"},
    };
    for (const Case& c : cases) {
        InstallEnvironment env = kEnglish;
        env.englishUi = c.english ? 1 : 0;
        FakeDistribution distribution;
        // The complete distribution must pass first. Only then does the refusal after the erase
        // prove that this one folder caused it.
        EXPECT_EQ(refusal(c.type, L"C:\\qlxdvr", L"N", env, distribution), std::nullopt) << c.type << c.english;
        distribution.deepest.erase(c.folder);
        const std::wstring folder = c.folder;
        EXPECT_EQ(refusal(c.type, L"C:\\qlxdvr", L"N", env, distribution),
                  c.english ? L"The distribution's folder " + folder +
                                  L" is not in the current folder. Start the setup program from the root of the "
                                  L"distribution, the folder that holds it and its component folders."
                            : L"当前文件夹中没有安装源的文件夹 " + folder +
                                  L"。请从安装源的根目录 (安装程序及各组件文件夹所在的文件夹) 启动安装程序。")
            << c.type << c.english;
    }
    // Below /SOURCE's folder the current folder plays no part.
    for (const bool english : {true, false}) {
        // The source folder is put in front of the component names as it stands, closing backslash
        // included, so the map needs keys such as D:\dist\cms.
        InstallEnvironment env = kEnglish;
        env.englishUi = english ? 1 : 0;
        env.sourceFolder = L"D:\\dist\\";
        FakeDistribution distribution;
        // driver is left out here on purpose. The fake still holds its default .\driver entry, so
        // the DVR refusal below also shows that a folder in the current directory does not fill
        // the gap.
        for (const wchar_t* folder : {L"server", L"document_english", L"document_说明文档", L"cms", L"PLAY"})
            distribution.deepest[std::wstring(L"D:\\dist\\") + folder] = folder;
        // The client passes although driver is missing, because the check asks just for the
        // folders that the chosen component copies.
        EXPECT_EQ(refusal(InstallCmsClient, L"C:\\qlxdvr", L"N", env, distribution), std::nullopt) << english;
        EXPECT_EQ(refusal(InstallDvrSystem, L"C:\\qlxdvr", L"N", env, distribution),
                  english ? L"The distribution's folder D:\\dist\\driver is missing: /SOURCE must name the root of a "
                            L"whole distribution."
                          : L"缺少安装源的文件夹 D:\\dist\\driver。/SOURCE 必须指定完整安装源的根目录。");
    }
    // With nothing found at all, one folder is reported and not a list. It is .\server, the first
    // that the DVR system needs.
    FakeDistribution none;
    none.deepest.clear();
    const auto refused = refusal(InstallDvrSystem, L"C:\\qlxdvr", L"N", kEnglish, none);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->starts_with(L"The distribution's folder .\\server ")) << "the first of them is named";
    EXPECT_EQ(refusal(InstallPlayer, L"C:\\qlxdvr", L"", kEnglish, none), L"Please enter the shortcut name.")
        << "what was typed is checked first";
    // A check of the installed machine reads the machine: the distribution may be partial or gone.
    const InstallRequest request{InstallDvrSystem, L"C:\\qlxdvr", L"N"};
    // The helper leaves the last argument out and so gets the default, which refuses this same
    // empty distribution above. NotWhole drops that demand, while the typed directory and name
    // still go through the check.
    EXPECT_EQ(refusalOf(request, kEnglish, buildInstallPlan(request, kEnglish), none, DistributionNeeded::NotWhole),
              std::nullopt);
}

// A lone UTF-16 surrogate names no file: the path written and the one a conversion makes differ.
TEST(InstallCheck, LoneSurrogatesAreRefused) {
    const std::wstring dirText =
        L"The installation directory contains an incomplete character (a lone UTF-16 surrogate); it names no file.";
    const std::wstring nameText =
        L"The shortcut name contains an incomplete character (a lone UTF-16 surrogate); it names no file.";
    struct Case {
        std::wstring dir, name;
        std::optional<std::wstring> refused;
    } const cases[] = {
        {std::wstring(L"C:\\qlx") + wchar_t(0xD800), L"N", dirText},
        {std::wstring(L"C:\\") + wchar_t(0xDC00) + L"x", L"N", dirText},
        {std::wstring(L"C:\\a") + wchar_t(0xDBFF) + wchar_t(0xD800) + wchar_t(0xDC00), L"N", dirText},
        {std::wstring(L"C:\\a") + wchar_t(0xDC00) + wchar_t(0xD800), L"N", dirText},
        {L"C:\\qlxdvr", std::wstring(L"cam") + wchar_t(0xD83D), nameText},
        {L"C:\\qlxdvr", std::wstring(1, wchar_t(0xDE00)) + L"cam", nameText},
        {L"relative", std::wstring(1, wchar_t(0xD800)), nameText},
        // A whole pair is one character beyond the BMP, as Windows hands it over.
        {std::wstring(L"C:\\cam") + wchar_t(0xD83D) + wchar_t(0xDCF7),
         std::wstring(L"n") + wchar_t(0xD83D) + wchar_t(0xDE00), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusal(InstallCmsClient, c.dir, c.name), c.refused) << c.dir.size() << " " << c.name.size();
    // The same two faults in the Chinese UI, one in the directory and one in the name, each with
    // its own text.
    EXPECT_EQ(refusal(InstallCmsClient, std::wstring(L"C:\\qlx") + wchar_t(0xD800), L"N", kChinese),
              L"安装目录包含不完整的字符 (单独的 UTF-16 代理项)，无法作为文件名。");
    EXPECT_EQ(refusal(InstallCmsClient, L"C:\\qlx", std::wstring(1, wchar_t(0xDFFF)), kChinese),
              L"快捷方式名称包含不完整的字符 (单独的 UTF-16 代理项)，无法作为文件名。");
}

// Directories as users type them; what each gives.
TEST(InstallCheck, BadAndOddDirectories) {
    const std::wstring tooLongRecord = L"C:\\" + std::wstring(120, L'x');
    // Several rows break more than one rule, and the text they expect fixes which is reported
    // first. "Com1 " is refused for its closing blank and not as a device, and ".." gets its own
    // message although it ends in a dot. A device name is recognised in either case and with an
    // extension, as in nul.txt, but not as the start of a longer word such as CONSOLE.
    struct Case {
        std::wstring dir;
        const wchar_t* refusalStart;  // nullptr: accepted
    } const cases[] = {
        {L"", L"Please enter the installation directory."},
        {L"qlxdvr", L"The installation directory must be a full path"},
        {L"C:qlxdvr", L"The installation directory must be a full path"},
        {L"C:\\", nullptr},  // the drive root: the folders land there
        {L"\\\\nas\\share", nullptr},
        {L"\\\\nas\\share\\dvr\\", nullptr},
        {L"C:\\\\qlx\\\\dvr", nullptr},  // doubled backslashes: Windows reads them as one
        {L"C:\\qlx dvr\\数字监控", nullptr},
        {L"C:\\\U0001F4F7 cam", nullptr},
        {L"C:\\qlxdvr ", L"A folder name in the installation directory cannot end in a blank or a dot: \"qlxdvr \""},
        {L"C:\\qlx.\\dvr", L"A folder name in the installation directory cannot end in a blank or a dot: \"qlx.\""},
        // . and .. segments: Windows folds them away, so the install would land elsewhere than typed.
        {L"C:\\a\\..\\qlxdvr", L"The installation directory cannot contain a \".\" or \"..\" folder: \"..\""},
        {L"C:\\qlxdvr\\..\\Windows", L"The installation directory cannot contain a \".\" or \"..\" folder"},
        {L"C:\\.\\qlxdvr", L"The installation directory cannot contain a \".\" or \"..\" folder: \".\""},
        {L"C:\\qlxdvr\\.", L"The installation directory cannot contain a \".\" or \"..\" folder"},
        {L"C:\\qlxdvr\\..\\", L"The installation directory cannot contain a \".\" or \"..\" folder"},
        {L"\\\\nas\\..\\dvr", L"The installation directory cannot contain a \".\" or \"..\" folder"},
        {L"\\\\nas\\share\\.\\dvr", L"The installation directory cannot contain a \".\" or \"..\" folder"},
        {L"C:\\.qlx\\..dvr\\a.b", nullptr},  // names that begin with dots are names
        // A slash is no separator to the folder tree, so C:\fs/deep/x would land in C:\fs.
        {L"C:\\fs/deep/x", L"The installation directory cannot contain any of these characters: / * ?"},
        {L"C:\\qlxdvr/", L"The installation directory cannot contain any of these characters"},
        // Device and verbatim paths reach past the file system's own rules.
        {L"\\\\.\\C:\\qlxdvr", L"The installation directory cannot begin with \\\\.\\ or \\\\?\\"},
        {L"\\\\?\\C:\\qlxdvr", L"The installation directory cannot begin with \\\\.\\ or \\\\?\\"},
        {L"\\\\.\\pipe\\qlx", L"The installation directory cannot begin with \\\\.\\ or \\\\?\\"},
        {L"\\\\?\\UNC\\nas\\share", L"The installation directory cannot begin with \\\\.\\ or \\\\?\\"},
        {L"\\\\.x\\share", nullptr},
        {L"C:\\CON", L"\"CON\" is a name that Windows reserves for a device"},
        {L"C:\\x\\nul.txt\\y", L"\"nul.txt\" is a name that Windows reserves for a device"},
        {L"C:\\Com1 ", L"A folder name in the installation directory cannot end in a blank"},
        {L"C:\\lpt9", L"\"lpt9\" is a name that Windows reserves"},
        {L"C:\\COM0", L"\"COM0\" is a name that Windows reserves"},
        {L"C:\\x\\lpt0.log", L"\"lpt0.log\" is a name that Windows reserves"},
        {L"C:\\COM\u00B9", L"\"COM\u00B9\" is a name that Windows reserves"},
        {L"C:\\x\\lpt\u00B3.txt\\y", L"\"lpt\u00B3.txt\" is a name that Windows reserves"},
        {L"C:\\CONIN$", L"\"CONIN$\" is a name that Windows reserves"},
        {L"C:\\conout$.log\\y", L"\"conout$.log\" is a name that Windows reserves"},
        {L"C:\\COM\u2074", nullptr},  // superscript four is no device
        {L"C:\\CONIN", nullptr},
        {L"C:\\CONSOLE", nullptr},
        {L"C:\\a*b", L"The installation directory cannot contain any of these characters"},
        {L"C:\\a?b", L"The installation directory cannot contain any of these characters"},
        {L"C:\\a\"b", L"The installation directory cannot contain any of these characters"},
        {L"C:\\a|b", L"The installation directory cannot contain any of these characters"},
        {L"C:\\a:b", L"The installation directory cannot contain any of these characters"},
        {L"C:\\a\tb", L"The installation directory cannot contain any of these characters"},
        {tooLongRecord, L"The path C:\\xxxx"},
    };
    // The DVR system is used because its manual folder gives the record that the last row needs to
    // exceed. Texts are compared by their beginning, since what follows may quote the path.
    for (const Case& c : cases) {
        const auto refused = refusal(InstallDvrSystem, c.dir, L"N");
        if (!c.refusalStart) {
            EXPECT_EQ(refused, std::nullopt) << c.dir.size();
        } else {
            // The optional is dereferenced on the next line, so a directory that was wrongly
            // accepted has to stop the test here.
            ASSERT_TRUE(refused) << c.dir.size();
            EXPECT_TRUE(refused->starts_with(c.refusalStart)) << refused->size();
        }
    }
}

// Every control character, not only the tab a user may paste, in a folder and in a share's name; the
// characters beside that range stay allowed.
TEST(InstallCheck, EveryControlCharacterInTheDirectoryIsRefused) {
    InstallEnvironment chinese = kEnglish;
    chinese.englishUi = 0;
    // Counts from 0x01 to 0x20, then jumps straight to 0x7F and ends after it. The two last values
    // are the neighbours that must stay allowed, the blank and DEL.
    for (std::uint32_t c = 0x01; c <= 0x7F; c == 0x20 ? c = 0x7F : ++c) {
        const std::wstring bad(1, static_cast<wchar_t>(c));
        // The character is placed in the middle of a folder name, at the start of a deeper one and
        // inside a share name, so that a check which skips the share part of a network path would
        // be noticed.
        for (const std::wstring& dir :
             {L"C:\\qlx" + bad + L"dvr", L"C:\\a\\" + bad + L"b", L"\\\\nas\\sh" + bad + L"re\\d"}) {
            const auto english = refusal(InstallDvrSystem, dir, L"N");
            const auto inChinese = refusal(InstallDvrSystem, dir, L"N", chinese);
            // The blank and DEL must be accepted in the same three places. The continue moves on
            // to the next directory, not to the next character.
            if (c >= 0x20) {
                EXPECT_EQ(english, std::nullopt) << c;
                continue;
            }
            ASSERT_TRUE(english && inChinese) << c;
            EXPECT_TRUE(english->starts_with(L"The installation directory cannot contain any of these characters"))
                << c;
            EXPECT_TRUE(inChinese->starts_with(L"安装目录不能包含下列字符")) << c;
        }
    }
}

TEST(InstallCheck, BadAndOddShortcutNames) {
    struct Case {
        std::wstring name;
        const wchar_t* refusalStart;
    } const cases[] = {
        {L"", L"Please enter the shortcut name."},
        {L"..", nullptr},  // "...lnk": no folder can be reached through it
        {L"..\\..\\Startup\\x", L"A shortcut name cannot contain"},
        {L"../x", L"A shortcut name cannot contain"},
        {L"name...", nullptr},
        {L"name   ", nullptr},
        {L" ", nullptr},
        {L"CON", L"\"CON\" is a name that Windows reserves"},
        {L"aux.player", L"\"aux.player\" is a name that Windows reserves"},
        {L"con man", nullptr},
        {L"CONOUT$", L"\"CONOUT$\" is a name that Windows reserves"},
        {L"lpt\u00B2", L"\"lpt\u00B2\" is a name that Windows reserves"},
        {L"COM0.player", L"\"COM0.player\" is a name that Windows reserves"},
        {std::wstring(100, L'n'), L"The path "},  // the desktop record passes 128 units
    };
    for (const Case& c : cases) {
        const auto refused = refusal(InstallPlayer, L"C:\\qlxdvr", c.name);
        if (!c.refusalStart) {
            EXPECT_EQ(refused, std::nullopt) << c.name.size();
        } else {
            ASSERT_TRUE(refused) << c.name.size();
            EXPECT_TRUE(refused->starts_with(c.refusalStart)) << refused->size();
        }
    }
    for (const wchar_t bad : std::wstring(L"\\/:*?\"<>|\x01\x1f\x7f")) {
        // DEL lies outside the refused control range 0x01 to 0x1F, so it is the one character of
        // this list that must pass, just as it does in a directory.
        if (bad == 0x7f) {
            EXPECT_EQ(refusal(InstallCmsClient, L"C:\\q", std::wstring(L"a") + bad), std::nullopt) << "DEL is allowed";
            continue;
        }
        // Control characters get the same text as the printable ones, although the text lists just
        // the printable ones.
        EXPECT_EQ(refusal(InstallCmsClient, L"C:\\q", std::wstring(L"a") + bad),
                  L"A shortcut name cannot contain any of these characters: \\ / : * ? \" < > |")
            << static_cast<int>(bad);
    }
}

}  // namespace
}  // namespace qlx
