/*
 * Turns the text of a Windows command line into checked options, and turns a refused line into
 * words in English or Chinese. The program name is cut off first, the rest is split by quoting
 * rules, and each argument is then looked up in one table of switches. Single arguments are judged
 * as they are read, combinations only after the last one, so the order of switches does not change
 * which combinations are accepted. Nothing is thrown for bad input: an error travels inside the
 * returned options as a mode, a reason and the argument at fault. No state is kept between calls.
 */
#include "cmdline/command_line.h"

#include "installer/install_check.h"
#include "installer/install_texts.h"
#include "services/strings.h"

namespace qlx {

namespace {

// Only space and tab part arguments; a line break counts as part of the argument it stands in.
bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Changes a to z only, whatever the locale; any other character comes back as it is and must match
// exactly.
wchar_t upper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

// `b` is ASCII.
bool sameIgnoringCase(std::wstring_view a, const char* b) {
    // The loop ends with the shorter of the two texts, so the last line must see that both have
    // ended: "DI" against "DIR" agrees for two letters, but the R left over makes it false.
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (upper(a[i]) != upper(static_cast<wchar_t>(b[i]))) return false;
    return i == a.size() && !b[i];
}

// The switches, in the order of Switch, and whether each takes a value.
enum class Takes : unsigned char { Nothing, Value, Either };
// Each value is both a row of kSwitches and a bit of `given` in parseArguments. A new switch needs
// its row at the same position, and kSwitchCount itself is shifted by too, so it must stay below
// the 32 bits of an unsigned.
enum Switch {
    kHelp,
    kSilent,
    kPlan,
    kVerify,
    kRepair,
    kDriver,
    kUninstall,
    kComponent,
    kDir,
    kName,
    kLog,
    kSource,
    kAllUsers,
    kNoRestart,
    kMsi,
    kSwitchCount
};
// Names stand without their slash. The array is sized by kSwitchCount, so a row forgotten would
// leave a null name at the end, which the lookup would read through.
constexpr struct {
    const char* name;
    Takes takes;
} kSwitches[kSwitchCount] = {{"?", Takes::Nothing},         {"S", Takes::Nothing},         {"PLAN", Takes::Either},
                             {"VERIFY", Takes::Either},     {"REPAIR", Takes::Nothing},    {"DRIVER", Takes::Nothing},
                             {"UNINSTALL", Takes::Nothing}, {"COMPONENT", Takes::Value},   {"DIR", Takes::Value},
                             {"NAME", Takes::Value},        {"LOG", Takes::Value},         {"SOURCE", Takes::Value},
                             {"ALLUSERS", Takes::Nothing},  {"NORESTART", Takes::Nothing}, {"MSI", Takes::Nothing}};

// The argument by reference, and none by a function of its own: no string built at each call. Never inlined:
// made at a dozen places, each would make the options in its own code.
[[gnu::noinline]] CommandLineOptions usageError(UsageError error) {
    // Starts from fresh options, so nothing taken from earlier arguments survives an error.
    CommandLineOptions options;
    options.mode = RunMode::Usage;
    options.error = error;
    return options;
}

// Keeps the argument as the user gave it, slash and value included, for usageErrorText to show.
[[gnu::noinline]] CommandLineOptions usageError(UsageError error, const std::wstring& argument) {
    CommandLineOptions options = usageError(error);
    options.faultyArgument = argument;
    return options;
}

CommandLineOptions parseArguments(const std::vector<std::wstring>& arguments);

}  // namespace

// Quotes may open and close anywhere in an argument and are dropped: /DIR="D:\DVR Files" /S gives
// /DIR=D:\DVR Files and /S. A quote never closed runs to the end of the line.
std::vector<std::wstring> splitArguments(const std::wstring& line) {
    std::vector<std::wstring> arguments;
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && isBlank(line[i])) ++i;
        // Looked at after the blanks are skipped, so blanks at the end of the line add no empty
        // argument.
        if (i >= line.size()) break;
        std::wstring argument;
        bool quoted = false;
        // A blank ends the argument only outside quotes. The argument is stored even when nothing
        // was added to it, so "" standing alone gives an empty one.
        while (i < line.size() && (quoted || !isBlank(line[i]))) {
            // Backslashes are counted before any is written, as their meaning depends on whether a
            // quote follows the run.
            std::size_t backslashes = 0;
            while (i < line.size() && line[i] == L'\\') ++backslashes, ++i;
            if (i < line.size() && line[i] == L'"') {
                // Before a quote two backslashes make one, and an odd one left over makes the
                // quote a plain character. Three and a quote give one backslash and a quote. So
                // /DIR="D:\DVR\" /S is a single argument, /DIR=D:\DVR" /S, because its last quote
                // closes nothing.
                argument.append(backslashes / 2, L'\\');
                if (backslashes % 2) {
                    argument += L'"';
                } else if (quoted && i + 1 < line.size() && line[i + 1] == L'"') {
                    argument += L'"';  // "" inside quotes is one quote
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                // With no quote behind them the backslashes stand for themselves, so ordinary
                // paths need no doubling.
                argument.append(backslashes, L'\\');
                if (i < line.size() && (quoted || !isBlank(line[i]))) argument += line[i++];
            }
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

std::vector<std::wstring> argumentsOf(const std::wstring& line) { return splitArguments(argumentsText(line)); }

// The program name has simpler rules than the arguments: a backslash never escapes a quote there,
// so it has to go before splitArguments sees the line. What is returned still begins with its
// blank: "C:\a b\x.exe" /S leaves " /S".
std::wstring argumentsText(const std::wstring& line) {
    std::size_t i = 0;
    if (i < line.size() && line[i] == L'"') {
        const auto close = line.find(L'"', 1);
        // Without a closing quote the whole line is the program name and no arguments remain.
        // Otherwise the loop below also drops text stuck to the closing quote.
        i = close == std::wstring::npos ? line.size() : close + 1;
    }
    while (i < line.size() && !isBlank(line[i])) ++i;
    return line.substr(i);
}

// parseArguments compares the value of /COMPONENT with these names, so changing one changes what
// the command line accepts.
const char* componentSwitchName(InstallType type) {
    switch (type) {
        case InstallDvrSystem:
            return "dvr";
        case InstallCmsClient:
            return "cms";
        case InstallPlayer:
            return "player";
    }
    return "";
}

// The flag is set after parsing, as an error returns fresh options that would lose it. A caller
// can thus tell that a run without dialogs was wanted even when the line is refused.
CommandLineOptions parseCommandLine(const std::vector<std::wstring>& arguments) {
    CommandLineOptions options = parseArguments(arguments);
    for (const std::wstring& argument : arguments) {
        // Here the name keeps its slash, and /PLAN=json is cut to /PLAN. Without an equals sign
        // the whole argument is compared.
        const std::wstring_view name = std::wstring_view(argument).substr(0, argument.find(L'='));
        for (const char* mode : {"/S", "/PLAN", "/VERIFY", "/REPAIR"})
            if (sameIgnoringCase(name, mode)) options.silentAsked = true;
    }
    return options;
}

std::wstring logNotWritableText(bool englishUi, const std::wstring& path) {
    return joined({inUiLanguage(englishUi, "The log file cannot be written: ", L"无法写入日志文件: "), path});
}

namespace {

// The first fault met is the one reported. Reaching /? also ends the reading, so "/? /X" asks for
// help while "/X /?" is an error.
CommandLineOptions parseArguments(const std::vector<std::wstring>& arguments) {
    CommandLineOptions options;
    // An empty line is no error; NothingToDo below is for lines that hold switches but no mode.
    if (arguments.empty()) return options;
    // A bit a switch given: the switches without a value are read from it, and a second one is refused.
    unsigned given = 0;
    for (const std::wstring& argument : arguments) {
        if (argument.size() < 2 || argument[0] != L'/') return usageError(UsageError::UnknownArgument, argument);
        const std::wstring_view whole(argument);
        // The first equals sign divides, so a value may hold more of them: /DIR=D:\a=b has its
        // sign at 4, the name is the 3 characters after the slash, and the value is D:\a=b.
        const auto equals = whole.find(L'=');
        const bool hasValue = equals != std::wstring_view::npos;
        const std::wstring_view value = hasValue ? whole.substr(equals + 1) : std::wstring_view();
        const std::wstring_view name = whole.substr(1, hasValue ? equals - 1 : std::wstring_view::npos);
        // Ends at kSwitchCount when no name matches, which marks an unknown switch from here on.
        int which = 0;
        while (which < kSwitchCount && !sameIgnoringCase(name, kSwitches[which].name)) ++which;
        // Comes before the check of the value, so a second /DIR without one is reported as a
        // repetition.
        if (which < kSwitchCount && (given >> which & 1)) return usageError(UsageError::GivenTwice, argument);
        given |= 1u << which;
        const Takes takes = which < kSwitchCount ? kSwitches[which].takes : Takes::Nothing;
        // An empty value is refused for /LOG only; /DIR= and /NAME= pass here as given but empty.
        if (which == kSwitchCount || (takes == Takes::Nothing && hasValue) || (takes == Takes::Value && !hasValue) ||
            (which == kLog && value.empty()))
            return usageError(UsageError::UnknownArgument, argument);
        // Switches missing from these cases carry no value and are read from `given` after the
        // loop.
        switch (which) {
            case kHelp:
                return usageError(UsageError::None);  // the usage text asked for
            case kPlan:
            case kVerify:
                // A bare switch and "text" both leave the format at its default; only "json"
                // changes it.
                if (hasValue && sameIgnoringCase(value, "json")) {
                    options.planFormat = PlanFormat::Json;
                } else if (hasValue && !sameIgnoringCase(value, "text")) {
                    return usageError(UsageError::BadPlanFormat, argument);
                }
                break;
            case kComponent:
                for (const InstallType type : {InstallDvrSystem, InstallCmsClient, InstallPlayer})
                    if (sameIgnoringCase(value, componentSwitchName(type))) options.component = type;
                // An unset component can only mean that no name matched, since a second /COMPONENT
                // was refused above.
                if (!options.component) return usageError(UsageError::BadComponent, argument);
                break;
            case kDir:
            case kName:
            case kLog:
                // One assignment serves three switches by choosing the member to fill. The text is
                // stored unchecked.
                options.*(which == kDir    ? &CommandLineOptions::installDir
                          : which == kName ? &CommandLineOptions::shortcutName
                                           : &CommandLineOptions::logFile) = std::wstring(value);
                break;
            case kSource: {
                // The package's copy runs in C:\, where any user may make a "server" folder: never relative.
                std::wstring source(value);
                if (!isFullInstallDirectory(source) || directoryFault(source, true))
                    return usageError(UsageError::BadSource, argument);
                if (source.back() != L'\\') source += L'\\';
                options.sourceFolder = std::move(source);
                break;
            }
        }
    }
    const auto has = [given](Switch s) { return (given >> s & 1) != 0; };
    const bool silent = has(kSilent), plan = has(kPlan), verify = has(kVerify), repair = has(kRepair);
    options.allUsers = has(kAllUsers);
    options.noRestart = has(kNoRestart);
    options.underPackage = has(kMsi);
    // Options that describe a component's install, which /DRIVER refuses.
    const bool installOption = options.component || options.installDir || options.shortcutName || options.allUsers;
    if (has(kDriver)) {
        // The driver's programs are started from beside the setup program, never from /SOURCE's folder.
        if (verify || repair || installOption || options.sourceFolder || options.planFormat == PlanFormat::Json ||
            (silent && plan))
            return usageError(UsageError::DriverWithOthers);
        // A plan carries out no step, so there is nothing to log; the same rule returns for the
        // other modes below.
        if (plan && options.logFile) return usageError(UsageError::LogWithoutSilent);
        // /DRIVER is a mode by itself and needs no /S; whether /S was given shows in silentAsked.
        options.mode = RunMode::Driver;
        options.driverPlanOnly = plan;
        return options;
    }
    if (has(kUninstall)) {
        if (verify || repair || options.shortcutName || options.allUsers)
            return usageError(UsageError::UninstallWithOthers);
        if (silent && plan) return usageError(UsageError::TwoModes);
        if (!options.component) return usageError(UsageError::NoComponent);
        if (plan && options.logFile) return usageError(UsageError::LogWithoutSilent);
        options.uninstall = true;
        // With /PLAN the mode alone does not tell a removal from an install, so code handling Plan
        // must look at `uninstall` too.
        options.mode = plan ? RunMode::Plan : RunMode::Uninstall;
        return options;
    }
    // Each flag counts as 0 or 1: /S with /VERIFY makes 2 and is refused, /COMPONENT=dvr alone
    // makes 0 and is told that a mode is needed.
    const int modes = silent + plan + verify + repair;
    if (modes > 1) return usageError(UsageError::TwoModes);
    if (modes == 0) return usageError(UsageError::NothingToDo);
    if (!options.component) return usageError(UsageError::NoComponent);
    if ((plan || verify) && options.logFile) return usageError(UsageError::LogWithoutSilent);
    // Exactly one of the four is set by now, so the last choice needs no test.
    options.mode = silent ? RunMode::Silent : plan ? RunMode::Plan : verify ? RunMode::Verify : RunMode::Repair;
    return options;
}

}  // namespace

// The rows are found by position: a new UsageError needs its row at the same place, or later
// errors show the wrong text.
std::wstring usageErrorText(const CommandLineOptions& o, bool englishUi) {
    // In the order of UsageError after None; `named`: the argument at fault follows.
    static constexpr struct {
        const char* english;
        const wchar_t* chinese;
        bool named;
    } kTexts[] = {
        {"Unknown or malformed argument: ", L"无法识别或格式错误的参数: ", true},
        {"Given more than once: ", L"参数重复: ", true},
        {nullptr, nullptr, true},  // BadPlanFormat: the switch's own name first
        {"/COMPONENT takes dvr, cms or player: ", L"/COMPONENT 只能取 dvr、cms 或 player: ", true},
        {"Give only one of /S, /PLAN, /VERIFY and /REPAIR.", L"/S、/PLAN、/VERIFY 和 /REPAIR 只能使用其中一个。",
         false},
        {"Give /S to install, /PLAN to print the plan, /VERIFY to check or /REPAIR to mend.",
         L"请指定 /S (安装)、/PLAN (列出计划)、/VERIFY (检查) 或 /REPAIR (修复)。", false},
        {"/COMPONENT is required.", L"必须指定 /COMPONENT。", false},
        {"/LOG goes with /S, /REPAIR or /DRIVER only.", L"/LOG 只能与 /S、/REPAIR 或 /DRIVER 一起使用。", false},
        {"/SOURCE takes the full path of the distribution's root folder: ",
         L"/SOURCE 必须是安装文件根文件夹的完整路径: ", true},
        {"/DRIVER goes with /S, /PLAN or /LOG only.", L"/DRIVER 只能与 /S、/PLAN 或 /LOG 一起使用。", false},
        {"/UNINSTALL goes with /COMPONENT, /DIR, /S, /PLAN, /LOG and /NORESTART only.",
         L"/UNINSTALL 只能与 /COMPONENT、/DIR、/S、/PLAN、/LOG 和 /NORESTART 一起使用。", false},
    };
    const std::wstring& a = o.faultyArgument;
    // Must come before the lookup, where None would give the index -1.
    if (o.error == UsageError::None) return {};
    // /PLAN=xml reads "/PLAN takes text or json: /PLAN=xml"; one row could not name both /PLAN and
    // /VERIFY.
    if (o.error == UsageError::BadPlanFormat)
        return joined({std::wstring_view(a).substr(0, a.find(L'=')),
                       englishUi ? TextPart(" takes text or json: ") : TextPart(L" 只能取 text 或 json: "), a});
    const auto& t = kTexts[static_cast<int>(o.error) - 1];
    return joined({inUiLanguage(englishUi, t.english, t.chinese), t.named ? TextPart(a) : TextPart("")});
}

// Both languages describe the same switches and exit codes, so a change to parseArguments has to
// be told in each.
std::wstring usageText(bool englishUi) {
    // ASCII only: one byte a character in the exe.
    if (englishUi)
        return toWide(
            "QLX_DVR_SETUP.exe [/S | /PLAN[=text|json] | /VERIFY[=text|json] | /REPAIR]\r\n"
            "                  /COMPONENT=dvr|cms|player [/DIR=<directory>]\r\n"
            "                  [/NAME=<shortcut name>] [/LOG=<file>] [/ALLUSERS] [/NORESTART]\r\n"
            "                  [/SOURCE=<folder>]\r\n"
            "\r\n"
            "Without arguments the setup program shows its main menu.\r\n"
            "  /S          install without any window, then exit\r\n"
            "  /PLAN       print every step the install would take and change nothing (json: for programs)\r\n"
            "  /VERIFY     compare the machine with every step of the plan: ok, missing or differs\r\n"
            "  /REPAIR     without any window, do again the steps that are not ok, then verify again\r\n"
            "  /COMPONENT  dvr: the DVR system, cms: the CMS client, player: the player\r\n"
            "  /DIR        the installation directory (default: qlxdvr at the root of the system drive)\r\n"
            "  /NAME       the shortcut name (default: the component's name)\r\n"
            "  /LOG        with /S or /REPAIR: append one UTF-8 line per step to the file, as the steps happen\r\n"
            "  /ALLUSERS   the shortcuts go into the Start menu and onto the desktop of all users (the\r\n"
            "              uninstall log names them there); run as the system account, they always do\r\n"
            "  /NORESTART  accepted; the setup program never restarts the machine\r\n"
            "  /MSI        run by the package: a file replaced at the next start exits 0, the lock waits\r\n"
            "  /DRIVER     the capture card's driver for this machine, waited for; with /S, /PLAN, /LOG\r\n"
            "  /SOURCE     the full path of the distribution's root folder, which the components are copied\r\n"
            "              from (default: the current directory): start the program from the distribution's\r\n"
            "              root or give /SOURCE=\r\n"
            "  /UNINSTALL  remove what the component's install manifest lists (with /S: no window; with\r\n"
            "              /PLAN: list the removal); exit 3010: a file in use goes at the next start\r\n"
            "Quote a value that holds blanks: /DIR=\"D:\\DVR Files\". Switches are case-insensitive.\r\n"
            "\r\n"
            "Exit codes: 0 installed, every step done (/VERIFY, /REPAIR: as planned); 1 usage error;\r\n"
            "            2 input refused, nothing changed; 3 installed with failed steps (/REPAIR: some still not "
            "ok);\r\n"
            "            4 /VERIFY: not as planned; 1618 another install was running.\r\n");
    // Wide, as the Chinese characters do not fit the one-byte text used above.
    return L"QLX_DVR_SETUP.exe [/S | /PLAN[=text|json] | /VERIFY[=text|json] | /REPAIR]\r\n"
           L"                  /COMPONENT=dvr|cms|player [/DIR=<目录>]\r\n"
           L"                  [/NAME=<快捷方式名称>] [/LOG=<文件>] [/ALLUSERS] [/NORESTART]\r\n"
           L"                  [/SOURCE=<文件夹>]\r\n"
           L"\r\n"
           L"不带参数时显示主菜单。\r\n"
           L"  /S          不显示任何窗口进行安装，然后退出\r\n"
           L"  /PLAN       列出安装将执行的每个步骤，不做任何更改 (json: 供程序读取)\r\n"
           L"  /VERIFY     按计划逐步检查本机: ok、missing (缺少) 或 differs (不同)\r\n"
           L"  /REPAIR     不显示任何窗口，重做不是 ok 的步骤，然后再检查一次\r\n"
           L"  /COMPONENT  dvr: 数字监控系统, cms: 网络集成管理客户端, player: 播放器\r\n"
           L"  /DIR        安装目录 (默认: 系统盘根目录下的 qlxdvr)\r\n"
           L"  /NAME       快捷方式名称 (默认: 组件名称)\r\n"
           L"  /LOG        与 /S 或 /REPAIR 一起使用: 每执行一个步骤即向该文件追加一行 UTF-8 文字\r\n"
           L"  /ALLUSERS   快捷方式放入所有用户的开始菜单和桌面 (卸载记录也记下这些路径);\r\n"
           L"              以系统帐户运行时总是如此\r\n"
           L"  /NORESTART  可以指定; 安装程序从不重新启动计算机\r\n"
           L"  /MSI        由安装包运行: 重新启动时替换的文件以 0 退出, 安装锁一直等待\r\n"
           L"  /DRIVER     安装本机采集卡的驱动程序并等待其结束; 可与 /S、/PLAN、/LOG 一起使用\r\n"
           L"  /SOURCE     安装文件根文件夹的完整路径，组件从这里复制 (默认: 当前目录):\r\n"
           L"              请从安装文件的根文件夹启动本程序，或指定 /SOURCE=\r\n"
           L"  /UNINSTALL  删除该组件安装清单所列的内容 (与 /S: 不显示窗口; 与 /PLAN: 列出删除步骤);\r\n"
           L"              退出代码 3010: 正在使用的文件在下次启动时删除\r\n"
           L"含空格的值请加引号: /DIR=\"D:\\DVR Files\"。开关不区分大小写。\r\n"
           L"\r\n"
           L"退出代码: 0 安装完成，所有步骤成功 (/VERIFY、/REPAIR: 与计划一致); 1 命令行错误;\r\n"
           L"          2 输入被拒绝，未做任何更改; 3 已安装，但有步骤失败 (/REPAIR: 仍有步骤不是 ok);\r\n"
           L"          4 /VERIFY: 与计划不一致; 1618 另一个安装程序正在运行。\r\n";
}

}  // namespace qlx
