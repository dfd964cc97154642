// The unattended command line: splitting as the C runtime does, then the switches.
#include <gtest/gtest.h>

#include "cmdline/command_line.h"

namespace qlx {
namespace {

using Args = std::vector<std::wstring>;

// Each line is split without treating its first word as a program name. Blanks and tabs separate
// arguments only outside quotes, and empty or blank lines give no arguments at all, not one empty
// argument. Quotes may open in the middle of an argument and are dropped, so /DIR="D:\DVR Files"
// stays one argument. Inside quotes a doubled quote gives one literal quote. An unclosed quote
// runs to the end of the line, which is why the trap case yields a single argument that swallows
// /S.
TEST(CommandLine, SplitsAsTheRuntimeDoes) {
    struct Case {
        const wchar_t* line;
        Args expected;
    } const cases[] = {
        {L"", {}},
        {L"   \t ", {}},
        {L"/S /COMPONENT=dvr", {L"/S", L"/COMPONENT=dvr"}},
        {L"  /S\t\t/PLAN  ", {L"/S", L"/PLAN"}},
        {L"/DIR=\"D:\\DVR Files\" /S", {L"/DIR=D:\\DVR Files", L"/S"}},
        {L"\"/DIR=D:\\DVR Files\"", {L"/DIR=D:\\DVR Files"}},
        {L"/NAME=\"a \"\"b\"\" c\"", {L"/NAME=a \"b\" c"}},
        {L"/DIR=C:\\a\\b\\", {L"/DIR=C:\\a\\b\\"}},          // backslashes not before a quote stay
        {L"/DIR=\"C:\\a b\\\\\"", {L"/DIR=C:\\a b\\"}},      // 2n backslashes before a quote give n
        {L"/NAME=x\\\"y", {L"/NAME=x\"y"}},                  // 2n+1 give n and a literal quote
        {L"/DIR=\"C:\\a b\\\" /S", {L"/DIR=C:\\a b\" /S"}},  // the classic trap: \" does not end the quote
        {L"/NAME=\"数字 监控\"", {L"/NAME=数字 监控"}},
        {L"/NAME=\"\"", {L"/NAME="}},
        {L"\"unclosed quote", {L"unclosed quote"}},
    };
    // The failure message gives the line's length in characters, not its text, so find the case by
    // counting.
    for (const Case& c : cases) EXPECT_EQ(splitArguments(c.line), c.expected) << std::wstring(c.line).size();
}

// A whole process command line starts with the program, which argumentsOf drops before it splits
// the rest. The name may be quoted with a blank inside, as in C:\QLX Setup, or bare and ended by
// the first blank. A line with nothing but the name gives an empty list.
TEST(CommandLine, ProgramNameIsSkipped) {
    EXPECT_EQ(argumentsOf(L"\"C:\\QLX Setup\\QLX_DVR_SETUP.exe\" /S /COMPONENT=cms"), (Args{L"/S", L"/COMPONENT=cms"}));
    EXPECT_EQ(argumentsOf(L"C:\\x\\QLX_DVR_SETUP.exe /PLAN"), (Args{L"/PLAN"}));
    EXPECT_EQ(argumentsOf(L"QLX_DVR_SETUP.exe"), Args{});
    EXPECT_EQ(argumentsOf(L"\"C:\\a\\b\\QLX_DVR_SETUP.exe\""), Args{})
        << "a trailing backslash in the name is no escape";
}

TEST(CommandLine, GoodCommandLines) {
    {
        // No arguments at all is not an error: it selects the dialogs. Arguments without a mode
        // are refused instead, as BadCommandLines shows for /COMPONENT=dvr alone.
        const auto o = parseCommandLine({});
        EXPECT_EQ(o.mode, RunMode::Dialogs);
    }
    {
        const auto o = parseCommandLine({L"/s", L"/component=DVR"});
        EXPECT_EQ(o.mode, RunMode::Silent);
        EXPECT_EQ(o.component, InstallDvrSystem);
        // Switches left out stay without a value, so callers can tell them from a switch given
        // with an empty one, as /DIR= below.
        EXPECT_FALSE(o.installDir);
        EXPECT_FALSE(o.shortcutName);
        EXPECT_TRUE(o.silentAsked);
    }
    {
        // The component comes before the mode here, since the order of the switches carries no
        // meaning.
        const auto o = parseCommandLine({L"/COMPONENT=player", L"/Plan=JSON", L"/DIR=E:\\p q", L"/NAME=Player "});
        EXPECT_EQ(o.mode, RunMode::Plan);
        EXPECT_EQ(o.planFormat, PlanFormat::Json);
        EXPECT_EQ(o.component, InstallPlayer);
        EXPECT_EQ(o.installDir, L"E:\\p q");
        EXPECT_EQ(o.shortcutName, L"Player ") << "the value as given, trailing blank too";
    }
    {
        // Naming text explicitly gives the same format as a bare /PLAN.
        const auto o = parseCommandLine({L"/PLAN=text", L"/COMPONENT=cms"});
        EXPECT_EQ(o.planFormat, PlanFormat::Text);
        EXPECT_EQ(o.component, InstallCmsClient);
    }
    {
        // /DIR= and /LOG= differ on purpose: an empty directory passes the parser, while an empty
        // log name is an UnknownArgument in BadCommandLines.
        const auto o = parseCommandLine({L"/S", L"/COMPONENT=cms", L"/LOG=C:\\logs\\setup.log", L"/DIR="});
        EXPECT_EQ(o.logFile, L"C:\\logs\\setup.log");
        EXPECT_EQ(o.installDir, L"") << "an empty directory is given, and refused later by the checks";
    }
    {
        // Asking for help and a refused command line share RunMode::Usage; only the error tells
        // them apart, and here it is None.
        const auto o = parseCommandLine({L"/?"});
        EXPECT_EQ(o.mode, RunMode::Usage);
        EXPECT_EQ(o.error, UsageError::None);
    }
    // The check and the repair: /VERIFY takes /PLAN's formats and prints; /REPAIR shows nothing, like /S.
    struct Mode {
        Args arguments;
        RunMode mode;
        PlanFormat format;
        bool silent;
    } const modes[] = {
        {{L"/VERIFY", L"/COMPONENT=dvr"}, RunMode::Verify, PlanFormat::Text, true},
        {{L"/verify=Json", L"/COMPONENT=cms", L"/ALLUSERS"}, RunMode::Verify, PlanFormat::Json, true},
        {{L"/Verify=TEXT", L"/COMPONENT=player"}, RunMode::Verify, PlanFormat::Text, true},
        {{L"/repair", L"/COMPONENT=dvr", L"/LOG=C:\\r.log"}, RunMode::Repair, PlanFormat::Text, true},
    };
    // /REPAIR takes no format, so its row expects the default Text. /VERIFY counts as silentAsked
    // although it prints, because the flag says that no window may appear.
    for (const Mode& m : modes) {
        const auto o = parseCommandLine(m.arguments);
        EXPECT_EQ(o.mode, m.mode) << m.arguments[0].size();
        EXPECT_EQ(o.planFormat, m.format) << m.arguments[0].size();
        EXPECT_EQ(o.silentAsked, m.silent) << m.arguments[0].size();
    }
}

// Switch names and the words of /PLAN and /COMPONENT in any case; the values of /DIR, /NAME and /LOG as given.
TEST(CommandLine, SwitchesInAnyCase) {
    // The rows mix lower, upper and alternating case, and the third also reverses the order of the
    // switches. Values must come back with their own case, such as mixed.LOG from /Log=mixed.LOG.
    struct Case {
        Args arguments;
        RunMode mode;
        PlanFormat format;
        InstallType component;
        const wchar_t *dir, *name, *log;  // null: not given
    } const cases[] = {
        {{L"/s", L"/component=cms", L"/dir=C:\\Low", L"/name=low", L"/log=C:\\low.log"},
         RunMode::Silent,
         PlanFormat::Text,
         InstallCmsClient,
         L"C:\\Low",
         L"low",
         L"C:\\low.log"},
        {{L"/S", L"/Component=Player", L"/Dir=D:\\Mixed", L"/Name=Mixed", L"/Log=mixed.LOG"},
         RunMode::Silent,
         PlanFormat::Text,
         InstallPlayer,
         L"D:\\Mixed",
         L"Mixed",
         L"mixed.LOG"},
        {{L"/lOg=x", L"/nAmE=n", L"/dIr=E:\\x", L"/cOmPoNeNt=dVr", L"/s"},
         RunMode::Silent,
         PlanFormat::Text,
         InstallDvrSystem,
         L"E:\\x",
         L"n",
         L"x"},
        {{L"/plan", L"/component=DVR"}, RunMode::Plan, PlanFormat::Text, InstallDvrSystem, nullptr, nullptr, nullptr},
        {{L"/Plan=Text", L"/COMPONENT=cms"},
         RunMode::Plan,
         PlanFormat::Text,
         InstallCmsClient,
         nullptr,
         nullptr,
         nullptr},
        {{L"/pLaN=jSoN", L"/COMPONENT=PLAYER", L"/NAME=P"},
         RunMode::Plan,
         PlanFormat::Json,
         InstallPlayer,
         nullptr,
         L"P",
         nullptr},
    };
    // Turns an optional into a C string for EXPECT_STREQ, with a marker for a missing value so
    // that it differs from an empty one. It takes a reference because the pointer it returns leads
    // into the options, which must outlive the comparison.
    const auto given = [](const std::optional<std::wstring>& got) { return got ? got->c_str() : L"(none)"; };
    for (const Case& c : cases) {
        std::wstring line;
        // The joined line serves only the trace; the parser gets the arguments already split.
        for (const std::wstring& a : c.arguments) line += a + L" ";
        // Narrowing character by character works here because these rows are plain ASCII. Rows
        // with Chinese text would need a real conversion to be readable.
        SCOPED_TRACE(testing::Message() << std::string(line.begin(), line.end()));
        const auto o = parseCommandLine(c.arguments);
        // On failure this prints the argument the parser objected to, which is quicker to act on
        // than the mode mismatch that follows.
        EXPECT_EQ(o.error, UsageError::None) << std::string(o.faultyArgument.begin(), o.faultyArgument.end());
        EXPECT_EQ(o.mode, c.mode);
        EXPECT_EQ(o.planFormat, c.format);
        EXPECT_EQ(o.component, c.component);
        EXPECT_STREQ(given(o.installDir), c.dir ? c.dir : L"(none)");
        EXPECT_STREQ(given(o.shortcutName), c.name ? c.name : L"(none)");
        EXPECT_STREQ(given(o.logFile), c.log ? c.log : L"(none)");
        EXPECT_TRUE(o.silentAsked) << "every mode is unattended";
    }
}

// /ALLUSERS goes with every mode and is read from the options whatever the mode is.
TEST(CommandLine, AllUsers) {
    // The flag is off unless given, so an ordinary install never turns it on by default.
    EXPECT_FALSE(parseCommandLine({L"/S", L"/COMPONENT=dvr"}).allUsers);
    // The switch stands last, first and in the middle, in three spellings, to show that neither
    // place nor case matters.
    for (const Args& arguments :
         {Args{L"/S", L"/COMPONENT=dvr", L"/ALLUSERS"}, Args{L"/allusers", L"/PLAN=json", L"/COMPONENT=cms"},
          Args{L"/S", L"/AllUsers", L"/COMPONENT=player", L"/LOG=C:\\x.log"}}) {
        const auto o = parseCommandLine(arguments);
        // The flag alone would not prove acceptance, because a refused line might set it too; a
        // mode other than Usage does.
        EXPECT_NE(o.mode, RunMode::Usage) << arguments.size();
        EXPECT_TRUE(o.allUsers) << arguments.size();
    }
    // A switch that takes no value is not recognised with one, so /ALLUSERS=1 is unknown, not a
    // bad value.
    EXPECT_EQ(parseCommandLine({L"/S", L"/COMPONENT=dvr", L"/ALLUSERS=1"}).error, UsageError::UnknownArgument);
    // Repeats are found after case is ignored, so /ALLUSERS and /allusers count as the same
    // switch.
    EXPECT_EQ(parseCommandLine({L"/S", L"/COMPONENT=dvr", L"/ALLUSERS", L"/allusers"}).error, UsageError::GivenTwice);
    EXPECT_EQ(parseCommandLine({L"/ALLUSERS"}).error, UsageError::NothingToDo) << "it is no mode of its own";
    // Switch names are not translated, so the same search must succeed in both languages.
    for (const bool english : {true, false}) EXPECT_NE(usageText(english).find(L"/ALLUSERS"), std::wstring::npos);
}

// /SOURCE: a full path in every mode, kept with one trailing backslash; a relative or malformed one is refused.
TEST(CommandLine, SourceFolder) {
    struct Good {
        Args arguments;
        const wchar_t* source;
    } const good[] = {
        {{L"/S", L"/COMPONENT=dvr", L"/SOURCE=D:\\dist"}, L"D:\\dist\\"},
        {{L"/source=\\\\srv\\share\\QLX 安装\\", L"/PLAN=json", L"/COMPONENT=cms"}, L"\\\\srv\\share\\QLX 安装\\"},
        {{L"/VERIFY", L"/Source=C:\\", L"/COMPONENT=player"}, L"C:\\"},
        {{L"/REPAIR", L"/COMPONENT=dvr", L"/SOURCE=e:\\a b\\c"}, L"e:\\a b\\c\\"},
    };
    for (const Good& g : good) {
        const auto o = parseCommandLine(g.arguments);
        EXPECT_NE(o.mode, RunMode::Usage) << std::string(o.faultyArgument.begin(), o.faultyArgument.end());
        EXPECT_EQ(o.sourceFolder, g.source);
    }
    EXPECT_FALSE(parseCommandLine({L"/S", L"/COMPONENT=dvr"}).sourceFolder) << "the current directory then";
    for (const wchar_t* bad : {L"/SOURCE=", L"/SOURCE=dist", L"/SOURCE=.\\dist", L"/SOURCE=\\dist", L"/SOURCE=D:dist",
                               L"/SOURCE=C:\\a\\..\\b", L"/SOURCE=C:\\a\"b", L"/SOURCE=\\\\?\\C:\\dist",
                               L"/SOURCE=C:\\dist\\nul", L"/SOURCE=C:\\a\tb", L"/SOURCE"}) {
        const auto o = parseCommandLine({L"/S", L"/COMPONENT=dvr", bad});
        EXPECT_EQ(o.mode, RunMode::Usage) << std::wstring(bad).size();
        EXPECT_EQ(o.faultyArgument, bad);
        // Without an equals sign the switch is not recognised at all, so no path check takes
        // place. /SOURCE= has a value, though an empty one, and fails as BadSource.
        EXPECT_EQ(o.error, std::wstring(bad) == L"/SOURCE" ? UsageError::UnknownArgument : UsageError::BadSource);
    }
    EXPECT_EQ(parseCommandLine({L"/DRIVER", L"/S", L"/SOURCE=C:\\dist"}).error, UsageError::DriverWithOthers)
        << "the driver's programs are not taken from it";
    // Both values are good paths; the second is refused merely for being the second, and it does
    // not replace the first.
    const auto twice = parseCommandLine({L"/S", L"/COMPONENT=dvr", L"/SOURCE=C:\\a", L"/source=C:\\b"});
    EXPECT_EQ(twice.error, UsageError::GivenTwice);
    EXPECT_EQ(usageErrorText(parseCommandLine({L"/S", L"/COMPONENT=dvr", L"/SOURCE=dist"}), true),
              L"/SOURCE takes the full path of the distribution's root folder: /SOURCE=dist");
    for (const bool english : {true, false}) EXPECT_NE(usageText(english).find(L"/SOURCE="), std::wstring::npos);
}

// Engines add /NORESTART to every install; the program never restarts the machine, so it changes nothing else.
TEST(CommandLine, NoRestartChangesNothing) {
    // Each command line is parsed twice, with and without the switch, and the two results
    // compared. The four lines take one mode each and between them carry the directory, log,
    // format, name and all-users options, so a side effect on one of those would show.
    for (const Args& arguments :
         {Args{L"/S", L"/COMPONENT=dvr", L"/DIR=D:\\d", L"/LOG=x.log"}, Args{L"/PLAN=json", L"/COMPONENT=cms"},
          Args{L"/VERIFY", L"/COMPONENT=player", L"/ALLUSERS"}, Args{L"/REPAIR", L"/COMPONENT=dvr", L"/NAME=n"}}) {
        const auto without = parseCommandLine(arguments);
        for (const wchar_t* spelling : {L"/NORESTART", L"/norestart", L"/NoRestart"}) {
            Args with = arguments;
            // The switch goes second, between the mode and the rest, to show it does not disturb
            // what follows. This needs at least one argument in each list, or begin() + 1 would
            // pass the end.
            with.insert(with.begin() + 1, spelling);
            const auto o = parseCommandLine(with);
            EXPECT_EQ(o.error, UsageError::None) << arguments.size();
            EXPECT_TRUE(o.noRestart);
            EXPECT_EQ(o.mode, without.mode);
            EXPECT_EQ(o.planFormat, without.planFormat);
            EXPECT_EQ(o.component, without.component);
            EXPECT_EQ(o.installDir, without.installDir);
            EXPECT_EQ(o.shortcutName, without.shortcutName);
            EXPECT_EQ(o.logFile, without.logFile);
            EXPECT_EQ(o.allUsers, without.allUsers);
            EXPECT_EQ(o.silentAsked, without.silentAsked);
        }
    }
    // The same three rules as for /ALLUSERS: no value, no repeat, and not enough on its own.
    EXPECT_EQ(parseCommandLine({L"/S", L"/COMPONENT=dvr", L"/NORESTART=1"}).error, UsageError::UnknownArgument);
    EXPECT_EQ(parseCommandLine({L"/S", L"/COMPONENT=dvr", L"/NORESTART", L"/norestart"}).error, UsageError::GivenTwice);
    EXPECT_EQ(parseCommandLine({L"/NORESTART"}).error, UsageError::NothingToDo) << "it is no mode of its own";
    for (const bool english : {true, false}) EXPECT_NE(usageText(english).find(L"/NORESTART"), std::wstring::npos);
}

TEST(CommandLine, BadCommandLines) {
    // The faulty argument is kept exactly as typed, and for a repeat it is the later one: /S /s
    // names /s. Errors about the combination, such as two modes or a missing component, blame no
    // single argument and leave it empty. Names must match whole, so /COMPONENTS=dvr is unknown,
    // not a form of /COMPONENT. In the last row /? turns an otherwise good install into a help
    // request, without an error.
    struct Case {
        Args arguments;
        UsageError error;
        const wchar_t* faulty;
    } const cases[] = {
        {{L"/X"}, UsageError::UnknownArgument, L"/X"},
        {{L"S"}, UsageError::UnknownArgument, L"S"},
        {{L"/"}, UsageError::UnknownArgument, L"/"},
        {{L"-S", L"/COMPONENT=dvr"}, UsageError::UnknownArgument, L"-S"},
        {{L"/S=1", L"/COMPONENT=dvr"}, UsageError::UnknownArgument, L"/S=1"},
        {{L"/?=x"}, UsageError::UnknownArgument, L"/?=x"},
        {{L"/S", L"/COMPONENT"}, UsageError::UnknownArgument, L"/COMPONENT"},
        {{L"/S", L"/COMPONENT=dvr", L"/DIR"}, UsageError::UnknownArgument, L"/DIR"},
        {{L"/S", L"/COMPONENT=dvr", L"/LOG="}, UsageError::UnknownArgument, L"/LOG="},
        {{L"/S", L"/COMPONENTS=dvr"}, UsageError::UnknownArgument, L"/COMPONENTS=dvr"},
        {{L"/S", L"/s", L"/COMPONENT=dvr"}, UsageError::GivenTwice, L"/s"},
        {{L"/S", L"/COMPONENT=dvr", L"/component=cms"}, UsageError::GivenTwice, L"/component=cms"},
        {{L"/S", L"/COMPONENT=dvr", L"/DIR=C:\\a", L"/Dir=C:\\b"}, UsageError::GivenTwice, L"/Dir=C:\\b"},
        {{L"/PLAN=xml", L"/COMPONENT=dvr"}, UsageError::BadPlanFormat, L"/PLAN=xml"},
        {{L"/PLAN=", L"/COMPONENT=dvr"}, UsageError::BadPlanFormat, L"/PLAN="},
        {{L"/S", L"/COMPONENT=client"}, UsageError::BadComponent, L"/COMPONENT=client"},
        {{L"/S", L"/COMPONENT="}, UsageError::BadComponent, L"/COMPONENT="},
        {{L"/S", L"/PLAN", L"/COMPONENT=dvr"}, UsageError::TwoModes, L""},
        {{L"/COMPONENT=dvr"}, UsageError::NothingToDo, L""},
        {{L"/DIR=C:\\x"}, UsageError::NothingToDo, L""},
        {{L"/S"}, UsageError::NoComponent, L""},
        {{L"/PLAN", L"/NAME=x"}, UsageError::NoComponent, L""},
        {{L"/PLAN", L"/COMPONENT=dvr", L"/LOG=x.log"}, UsageError::LogWithoutSilent, L""},
        {{L"/VERIFY", L"/COMPONENT=dvr", L"/LOG=x.log"}, UsageError::LogWithoutSilent, L""},
        {{L"/VERIFY=xml", L"/COMPONENT=dvr"}, UsageError::BadPlanFormat, L"/VERIFY=xml"},
        {{L"/REPAIR=1", L"/COMPONENT=dvr"}, UsageError::UnknownArgument, L"/REPAIR=1"},
        {{L"/S", L"/REPAIR", L"/COMPONENT=dvr"}, UsageError::TwoModes, L""},
        {{L"/VERIFY", L"/PLAN", L"/COMPONENT=dvr"}, UsageError::TwoModes, L""},
        {{L"/REPAIR"}, UsageError::NoComponent, L""},
        {{L"/S", L"/COMPONENT=dvr", L"/?"}, UsageError::None, L""},
    };
    for (const Case& c : cases) {
        const auto o = parseCommandLine(c.arguments);
        // Whatever the fault, the mode must be Usage, so that a caller that looks only at the mode
        // never starts an install from a refused line.
        EXPECT_EQ(o.mode, RunMode::Usage) << c.arguments.size();
        EXPECT_EQ(o.error, c.error) << c.arguments.back().size();
        EXPECT_EQ(o.faultyArgument, c.faulty);
    }
    // The parser has to note a mode even when it refuses the line, because an unattended caller
    // could not close a message box.
    EXPECT_TRUE(parseCommandLine({L"/s", L"/bogus"}).silentAsked) << "a bad command line with /S shows no window";
    // In the last list the mode comes after the bad argument and has a bad format itself, yet it
    // still counts. The search for modes therefore cannot stop at the first error.
    for (const Args& arguments : {Args{L"/PLAN", L"/bogus"}, Args{L"/verify=json", L"/COMPONENT"},
                                  Args{L"/Repair", L"/x"}, Args{L"/bogus", L"/plan=xml"}})
        EXPECT_TRUE(parseCommandLine(arguments).silentAsked) << "nor with another mode: " << arguments.size();
    // A person who typed this without a mode can be shown the error in a window.
    EXPECT_FALSE(parseCommandLine({L"/COMPONENT=dvr", L"/bogus"}).silentAsked) << "typed without a mode";
    EXPECT_FALSE(parseCommandLine({L"/?"}).silentAsked);
    // /SILENT begins with /S and /PLANS with /PLAN; matching by prefix would wrongly silence both.
    EXPECT_FALSE(parseCommandLine({L"/SILENT", L"/PLANS"}).silentAsked) << "only the modes' own names";
}

// Each refusal word for word in both languages, the argument at fault after those that name one.
TEST(CommandLine, EveryUsageErrorInBothLanguages) {
    // Many rows hold more than one fault, so they also fix which error wins. /S /s, /PLAN=xml and
    // /S /SOURCE=x lack a component too, but the fault in a single argument is reported first. /S
    // /REPAIR gives TwoModes before NoComponent, and /DRIVER /REPAIR gives DriverWithOthers.
    // Reordering the parser's checks can therefore fail this test even when each check still
    // works.
    struct Case {
        Args arguments;
        UsageError error;
        const wchar_t* english;
        const wchar_t* chinese;
    } const cases[] = {
        {{L"/X"}, UsageError::UnknownArgument, L"Unknown or malformed argument: /X", L"无法识别或格式错误的参数: /X"},
        {{L"/S", L"/s"}, UsageError::GivenTwice, L"Given more than once: /s", L"参数重复: /s"},
        {{L"/PLAN=xml"},
         UsageError::BadPlanFormat,
         L"/PLAN takes text or json: /PLAN=xml",
         L"/PLAN 只能取 text 或 json: /PLAN=xml"},
        {{L"/S", L"/COMPONENT=x"},
         UsageError::BadComponent,
         L"/COMPONENT takes dvr, cms or player: /COMPONENT=x",
         L"/COMPONENT 只能取 dvr、cms 或 player: /COMPONENT=x"},
        {{L"/S", L"/REPAIR"},
         UsageError::TwoModes,
         L"Give only one of /S, /PLAN, /VERIFY and /REPAIR.",
         L"/S、/PLAN、/VERIFY 和 /REPAIR 只能使用其中一个。"},
        {{L"/NORESTART"},
         UsageError::NothingToDo,
         L"Give /S to install, /PLAN to print the plan, /VERIFY to check or /REPAIR to mend.",
         L"请指定 /S (安装)、/PLAN (列出计划)、/VERIFY (检查) 或 /REPAIR (修复)。"},
        {{L"/VERIFY"}, UsageError::NoComponent, L"/COMPONENT is required.", L"必须指定 /COMPONENT。"},
        {{L"/VERIFY", L"/COMPONENT=cms", L"/LOG=a"},
         UsageError::LogWithoutSilent,
         L"/LOG goes with /S, /REPAIR or /DRIVER only.",
         L"/LOG 只能与 /S、/REPAIR 或 /DRIVER 一起使用。"},
        {{L"/S", L"/SOURCE=x"},
         UsageError::BadSource,
         L"/SOURCE takes the full path of the distribution's root folder: /SOURCE=x",
         L"/SOURCE 必须是安装文件根文件夹的完整路径: /SOURCE=x"},
        {{L"/DRIVER", L"/REPAIR"},
         UsageError::DriverWithOthers,
         L"/DRIVER goes with /S, /PLAN or /LOG only.",
         L"/DRIVER 只能与 /S、/PLAN 或 /LOG 一起使用。"},
        {{L"/UNINSTALL", L"/ALLUSERS"},
         UsageError::UninstallWithOthers,
         L"/UNINSTALL goes with /COMPONENT, /DIR, /S, /PLAN, /LOG and /NORESTART only.",
         L"/UNINSTALL 只能与 /COMPONENT、/DIR、/S、/PLAN、/LOG 和 /NORESTART 一起使用。"},
    };
    for (const Case& c : cases) {
        const auto o = parseCommandLine(c.arguments);
        // The error is printed as a number, its position in the enum, to identify the row.
        EXPECT_EQ(o.error, c.error) << static_cast<int>(c.error);
        // One parsed result serves both texts: the language is chosen when the message is made,
        // not while parsing.
        EXPECT_EQ(usageErrorText(o, true), c.english) << static_cast<int>(c.error);
        EXPECT_EQ(usageErrorText(o, false), c.chinese) << static_cast<int>(c.error);
    }
}

// Here the wording depends on more than the error code: on the language, on whether there is an
// error, and on which switch was at fault.
TEST(CommandLine, MessagesInTheUiLanguage) {
    const auto o = parseCommandLine({L"/S", L"/COMPONENT=client"});
    EXPECT_EQ(usageErrorText(o, true), L"/COMPONENT takes dvr, cms or player: /COMPONENT=client");
    EXPECT_EQ(usageErrorText(o, false), L"/COMPONENT 只能取 dvr、cms 或 player: /COMPONENT=client");
    // Help was asked for, so there is nothing to complain about and the text is empty. A caller
    // can print it before the usage without a special case.
    EXPECT_EQ(usageErrorText(parseCommandLine({L"/?"}), true), L"");
    // /PLAN and /VERIFY share BadPlanFormat, so the message has to take the switch's name from the
    // faulty argument. A fixed text would blame /PLAN here.
    EXPECT_EQ(usageErrorText(parseCommandLine({L"/VERIFY=xml", L"/COMPONENT=dvr"}), true),
              L"/VERIFY takes text or json: /VERIFY=xml");
    // An empty format is quoted back as typed, so the message ends in /PLAN= with nothing behind
    // it.
    EXPECT_EQ(usageErrorText(parseCommandLine({L"/PLAN=", L"/COMPONENT=dvr"}), false),
              L"/PLAN 只能取 text 或 json: /PLAN=");
    for (const bool english : {true, false}) {
        const std::wstring usage = usageText(english);
        // The value lists, such as [=text|json] and dvr|cms|player, are searched for literally in
        // both languages. A new format or component that changes them in the usage text needs the
        // same change here.
        for (const wchar_t* word : {L"/S", L"/PLAN", L"/VERIFY[=text|json]", L"/REPAIR", L"/COMPONENT=dvr|cms|player",
                                    L"/DIR", L"/NAME", L"/LOG"})
            EXPECT_NE(usage.find(word), std::wstring::npos) << english;
    }
}

}  // namespace
}  // namespace qlx
