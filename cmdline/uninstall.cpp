#include "cmdline/uninstall.h"

#include <algorithm>

#include "cmdline/plan_listing.h"
#include "installer/install_texts.h"
#include "installer/work_items.h"
#include "services/paths.h"
#include "services/strings.h"

namespace qlx {

namespace {

struct LineObserver final : StepObserver {
    explicit LineObserver(RunLines& lines) : lines(lines) {}
    void stepPerformed(const StepResult& r) override {
        if (!listedStep(r.step)) return;
        lines.add(resultLine(r, ++n));
        for (const std::wstring& note : r.notes) lines.add(joined({"    ", note}));
    }
    RunLines& lines;
    std::size_t n = 0;
};

std::wstring bare(std::wstring path) {
    while (path.size() > 3 && path.back() == L'\\') path.pop_back();
    return path;
}

// The component's name in a sentence: the shortcut names keep a trailing blank.
std::wstring nameOf(InstallType type, bool englishUi) {
    std::wstring name = defaultShortcutName(type, englishUi);
    while (!name.empty() && name.back() == L' ') name.pop_back();
    return name;
}

// The text with "%1" and "%2" replaced by the values: the sentences whose values stand in another order in each
// language, one text each, not a join for each language. The texts hold no other "%".
template <typename Char>
std::wstring withValues(const Char* text, const std::wstring& first, const std::wstring& second) {
    std::wstring out;
    for (; *text; ++text) {
        if (text[0] == '%' && (text[1] == '1' || text[1] == '2'))
            out += *++text == '1' ? first : second;
        else
            out += static_cast<wchar_t>(*text);
    }
    return out;
}

std::wstring sentence(bool englishUi, const char* english, const wchar_t* chinese, const std::wstring& first,
                      const std::wstring& second) {
    return englishUi ? withValues(english, first, second) : withValues(chinese, first, second);
}

std::wstring failedText(const InstallReport& report, bool englishUi) {
    return failedStepsText(joined({inUiLanguage(englishUi, "The uninstall is not complete. These steps failed:",
                                                L"卸载未完成。以下步骤失败:")}),
                           report, englishUi);
}

}  // namespace

std::wstring uninstallDirectory(const CommandLineOptions& options, const std::wstring& ownFolder,
                                bool ownFolderHoldsManifest, const std::wstring& driveLetter) {
    if (options.installDir) return bare(*options.installDir);
    if (ownFolderHoldsManifest) return bare(ownFolder);
    return bare(defaultInstallDirectory(driveLetter));
}

std::wstring uninstallQuestion(InstallType type, const std::wstring& directory, bool englishUi) {
    const std::wstring name = nameOf(type, englishUi);
    return sentence(englishUi,
                    "Remove %1 from %2?\r\nFiles the install did not bring (recordings, settings you added) stay.",
                    L"确定要从 %2 卸载 %1 吗?\r\n不是安装带来的文件 (录像、您添加的设置) 将保留。", name, directory);
}

UnattendedOutcome uninstallComponent(InstallType type, const std::wstring& directory,
                                     const UninstallEnvironment& environment, bool englishUi, InstallHost& host,
                                     VerifyHost& questions, bool listOnly, PlanFormat format, LineSink* log,
                                     std::wstring* result) {
    RunLines lines{{}, log};
    // The last line said: the run's result.
    const auto closing = [&](std::wstring text, int exitCode) {
        lines.add(text);
        if (result) *result = std::move(text);
        return UnattendedOutcome{exitCode, std::move(lines.output)};
    };
    const std::wstring name = nameOf(type, englishUi);
    const ManifestComponent component = manifestComponentOf(type);
    lines.add(joined({"uninstall ", componentSwitchName(type), " from \"", directory, "\""}));
    const ManifestRead read = host.readManifest(directory, component);
    if (!read.manifest && read.fault == ManifestFault::Missing) {
        // An older setup's install: its programs are there (a folder holding only what the site left is none).
        std::wstring found;
        for (const ShortcutRow& row : shortcutPlanOf(type).rows) {
            const std::wstring folder = bare(directory + row.englishFolder);
            if (row.program && questions.fileFacts(directory + row.englishFolder + row.program) &&
                found.find(folder) == std::wstring::npos)
                append(found, {found.empty() ? "" : ", ", folder});
        }
        if (found.empty())
            return closing(sentence(englishUi, "not installed: nothing to remove (%1 has no install manifest in %2)",
                                    L"未安装: 无需删除 (%2 中没有 %1 的安装清单)", name, directory),
                           kExitInstalled);
        return closing(
            joined({name,
                    inUiLanguage(englishUi, " was installed by an older setup that wrote no install manifest; found: ",
                                 L" 由旧版安装程序安装, 没有安装清单; 找到: "),
                    found,
                    inUiLanguage(englishUi,
                                 ". Run /REPAIR /COMPONENT=", L"。请在安装光盘或共享目录中运行 /REPAIR /COMPONENT="),
                    componentSwitchName(type),
                    inUiLanguage(englishUi,
                                 " from the distribution to write the manifest, then uninstall again. Nothing removed "
                                 "(exit code 3).",
                                 L" 写入安装清单, 然后再卸载。未删除任何文件 (退出代码 3)。")}),
            kExitStepsFailed);
    }
    if (!read.manifest)
        return closing(
            joined({inUiLanguage(englishUi, "the install manifest ", L"安装清单 "), manifestPath(directory, component),
                    inUiLanguage(englishUi, " is not accepted (", L" 不可信 ("), manifestFaultName(read.fault),
                    inUiLanguage(englishUi, "): nothing removed (exit code 3)", L"): 未删除任何文件 (退出代码 3)")}),
            kExitStepsFailed);
    // Two other components at most: made in place, the ones not found dropped, no growing list instantiated.
    std::vector<InstallManifest> others(2);
    std::size_t found = 0;
    for (const ManifestComponent other : {ManifestComponent::Dvr, ManifestComponent::Cms, ManifestComponent::Player}) {
        if (other == component) continue;
        ManifestRead theirs = host.readManifest(directory, other);
        if (theirs.manifest) {
            others[found++] = std::move(*theirs.manifest);
        } else if (theirs.fault != ManifestFault::Missing) {
            // What it might name cannot be told: nothing shared goes.
            InstallManifest& unknown = others[found++];
            unknown.directory = directory;
            unknown.madeFolders.push_back(L"*");
            lines.add(joined(
                {"the manifest of ", componentName(other), " is not accepted: what the components share stays"}));
        }
    }
    while (others.size() > found) others.pop_back();
    const std::vector<InstallStep> plan = buildUninstallPlan(*read.manifest, others, environment);
    if (listOnly) {
        ListingInstallHost listing;
        const InstallReport planned = runInstallSteps(plan, listing);
        const InstallRequest request{type, directory, read.manifest->shortcutName};
        if (format == PlanFormat::Json)
            return {kExitInstalled, planJson(request, englishUi, ShortcutScope::CurrentUser, planned, std::nullopt)};
        // A removal is never a folder the system does not give, nor present already: listed as the plan is.
        appendListedSteps(lines.output, planned);
        return {kExitInstalled, lines.output};
    }
    LineObserver observer(lines);
    const InstallReport report = runInstallSteps(plan, host, &observer);
    const int exitCode = runExitCode(report);
    return closing(exitCode == kExitStepsFailed ? failedText(report, englishUi)
                   : exitCode == kExitRestartNeeded
                       ? sentence(englishUi, "%1 removed; files in use go at the next start (exit code 3010).",
                                  L"已卸载 %1; 正在使用的文件将在下次启动时删除 (退出代码 3010)。", name, directory)
                       : sentence(englishUi, "%1 removed from %2 (exit code 0).", L"已从 %2 卸载 %1 (退出代码 0)。",
                                  name, directory),
                   exitCode);
}

}  // namespace qlx
