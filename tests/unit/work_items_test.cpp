// Each step kind as a report names it, as the text plan shows it and as the JSON plan lists it.
#include <gtest/gtest.h>

#include "installer/install_runner.h"
#include "installer/work_items.h"

namespace qlx {
namespace {

// The two strings mean different things by kind: source and destination for a copy, the path and
// the folder it must lie within for a removal, the entry's name and install location for an
// uninstall entry. Both default to empty, since link() and the record-dropping step carry their
// data in other fields.
InstallStep step(StepKind kind, std::wstring path = {}, std::wstring destination = {}) {
    InstallStep s;
    s.kind = kind;
    s.path = std::move(path);
    s.destination = std::move(destination);
    return s;
}

// The path stays empty here, so the path the table expects can come only from the shortcut: folder
// C:\P\qlx and file name N.lnk give C:\P\qlx\N.lnk. Hotkey and show command are not set either,
// yet the rows expect 635 and 1. 635 is 0x027B: high byte 2 for Ctrl, low byte 0x7B for F12.
InstallStep link(StepKind kind) {
    InstallStep s = step(kind);
    s.shortcut = {L"C:\\P\\qlx", L"N.lnk", L"C:\\qlxdvr\\a.exe", L"C:\\qlxdvr", std::nullopt};
    return s;
}

// Each field as name, a letter for its type (t text, o optional text, f flag, n number) and value.
std::wstring listing(const InstallStep& s) {
    std::wstring out;
    for (const ListedField& f : workItem(s).fields(s)) {
        // Widens the name one char at a time, which holds for ASCII names only.
        out += std::wstring(f.name, f.name + std::char_traits<char>::length(f.name));
        // The type's numeric value indexes the string, so its enumerators must stay in the order
        // text, optional text, flag, number. Reordering them would change the letters in all the
        // expected listings.
        out += L"tofn"[static_cast<int>(f.type)];
        out += L'=';
        // Both text types print "(unset)" for a missing value, which keeps it apart from an empty
        // string. Flags share the number member with real numbers and so print as 0 or 1.
        out += f.type == ListedField::Type::Text || f.type == ListedField::Type::OptionalText
                   ? f.text.value_or(L"(unset)")
                   : std::to_wstring(f.number);
        out += L';';
    }
    return out;
}

TEST(WorkItems, EveryKindNamedListedAndDetailed) {
    InstallStep copyFile = step(StepKind::CopyFile, L"D:\\u.exe", L"C:\\uninstall.exe");
    InstallStep copyFileOver = copyFile;
    // Only this flag differs from the step above, so the line turns from "overwriting" to "unless
    // it exists" and the listed flag from 0 to 1, while the step's name stays the same in both
    // languages.
    copyFileOver.failIfExists = true;
    InstallStep shortcut = link(StepKind::WriteShortcut);
    InstallStep described = shortcut;
    // Swaps which optional is set: the first shortcut has a working directory and no description,
    // this one the reverse, so both are seen set and unset.
    described.shortcut.workingDirectory.reset();
    described.shortcut.description = L"qlx 36 play";
    InstallStep removeData = step(StepKind::RemoveFile, L"C:\\qlxdvr\\d.dat", L"C:\\qlxdvr");
    // That a value is present at all sets kept-if-changed to 1 and adds the detail line; the size
    // 3 appears in none of the expected texts.
    removeData.unlessChanged = ListedBytes{3, {}};
    InstallStep drop = step(StepKind::DropRecords);
    // Two records, so that the count of 2, the repeated "record" field and the one detail line per
    // record are all checked, in this order.
    drop.records = {L"C:\\a", L"C:\\b"};
    // The steps hold just the name "QLX DVR"; the full registry path is expected to be built from
    // it. The removal step is given an install location too, but its listing holds the key alone.
    const std::wstring key = L"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QLX DVR";
    struct Case {
        InstallStep step;
        const char* kind;
        // In order: stepName in English and in Chinese, the plan's line, the fields as listing()
        // writes them, and the detail. The rows fill these by position, and as all five are
        // strings, a swapped pair would still compile.
        std::wstring english, chinese, line, fields, detail;
    } const cases[] = {
        {step(StepKind::MakeDirectoryTree, L"C:\\qlxdvr"), "make-dir", L"create the folder C:\\qlxdvr",
         L"创建文件夹 C:\\qlxdvr", L"C:\\qlxdvr", L"patht=C:\\qlxdvr;", L""},
        {step(StepKind::CopyFolder, L".\\server", L"C:\\qlxdvr\\"), "copy-folder", L"copy .\\server into C:\\qlxdvr\\",
         L"复制 .\\server 到 C:\\qlxdvr\\", L".\\server into C:\\qlxdvr\\",
         L"sourcet=.\\server;destinationt=C:\\qlxdvr\\;createst=C:\\qlxdvr\\server;", L""},
        {copyFile, "copy-file", L"copy the uninstaller to C:\\uninstall.exe", L"复制卸载程序到 C:\\uninstall.exe",
         L"D:\\u.exe to C:\\uninstall.exe overwriting",
         L"sourcet=D:\\u.exe;destinationt=C:\\uninstall.exe;failIfExistsf=0;", L""},
        {copyFileOver, "copy-file", L"copy the uninstaller to C:\\uninstall.exe", L"复制卸载程序到 C:\\uninstall.exe",
         L"D:\\u.exe to C:\\uninstall.exe unless it exists",
         L"sourcet=D:\\u.exe;destinationt=C:\\uninstall.exe;failIfExistsf=1;", L""},
        {step(StepKind::BeginShortcutPlan, L"begin"), "begin-plan", L"begin", L"begin", L"begin", L"patht=begin;", L""},
        {step(StepKind::EndShortcutPlan, L"end"), "end-plan", L"end", L"end", L"end", L"patht=end;", L""},
        {shortcut, "shortcut", L"write the shortcut C:\\P\\qlx\\N.lnk", L"创建快捷方式 C:\\P\\qlx\\N.lnk",
         L"C:\\P\\qlx\\N.lnk",
         L"patht=C:\\P\\qlx\\N.lnk;foldert=C:\\P\\qlx;fileNamet=N.lnk;targett=C:\\qlxdvr\\a.exe;"
         L"workingDirectoryo=C:\\qlxdvr;descriptiono=(unset);hotkeyn=635;showCommandn=1;",
         L"    target: C:\\qlxdvr\\a.exe\r\n    working directory: C:\\qlxdvr\r\n    description: (none)\r\n"
         L"    hotkey: Ctrl+F12 (0x027B), show command: 1\r\n"},
        {described, "shortcut", L"write the shortcut C:\\P\\qlx\\N.lnk", L"创建快捷方式 C:\\P\\qlx\\N.lnk",
         L"C:\\P\\qlx\\N.lnk",
         L"patht=C:\\P\\qlx\\N.lnk;foldert=C:\\P\\qlx;fileNamet=N.lnk;targett=C:\\qlxdvr\\a.exe;"
         L"workingDirectoryo=(unset);descriptiono=qlx 36 play;hotkeyn=635;showCommandn=1;",
         L"    target: C:\\qlxdvr\\a.exe\r\n    working directory: (none)\r\n    description: qlx 36 play\r\n"
         L"    hotkey: Ctrl+F12 (0x027B), show command: 1\r\n"},
        {step(StepKind::AppendRecord, L"C:\\P\\qlx"), "record", L"record C:\\P\\qlx in the uninstall log",
         L"写入卸载记录 C:\\P\\qlx", L"C:\\P\\qlx", L"patht=C:\\P\\qlx;", L""},
        {step(StepKind::WriteManifest, L"C:\\qlxdvr\\m.txt", L"C:\\qlxdvr"), "write-manifest",
         L"write the install manifest C:\\qlxdvr\\m.txt", L"写入安装清单 C:\\qlxdvr\\m.txt", L"C:\\qlxdvr\\m.txt",
         L"patht=C:\\qlxdvr\\m.txt;", L""},
        {step(StepKind::RemoveFile, L"C:\\qlxdvr\\a.exe", L"C:\\qlxdvr"), "remove-file",
         L"remove the file C:\\qlxdvr\\a.exe", L"删除文件 C:\\qlxdvr\\a.exe", L"C:\\qlxdvr\\a.exe",
         L"patht=C:\\qlxdvr\\a.exe;withint=C:\\qlxdvr;kept-if-changedf=0;", L""},
        {removeData, "remove-file", L"remove the file C:\\qlxdvr\\d.dat", L"删除文件 C:\\qlxdvr\\d.dat",
         L"C:\\qlxdvr\\d.dat", L"patht=C:\\qlxdvr\\d.dat;withint=C:\\qlxdvr;kept-if-changedf=1;",
         L"    kept if changed on this machine since its install\r\n"},
        {step(StepKind::RemoveManifest, L"C:\\qlxdvr\\m.txt", L"C:\\qlxdvr"), "remove-manifest",
         L"remove the install manifest C:\\qlxdvr\\m.txt", L"删除安装清单 C:\\qlxdvr\\m.txt", L"C:\\qlxdvr\\m.txt",
         L"patht=C:\\qlxdvr\\m.txt;withint=C:\\qlxdvr;", L""},
        {link(StepKind::RemoveLink), "remove-shortcut", L"remove the shortcut C:\\P\\qlx\\N.lnk",
         L"删除快捷方式 C:\\P\\qlx\\N.lnk", L"C:\\P\\qlx\\N.lnk", L"patht=C:\\P\\qlx\\N.lnk;targett=C:\\qlxdvr\\a.exe;",
         L"    while it points at: C:\\qlxdvr\\a.exe\r\n"},
        {step(StepKind::RemoveFolder, L"C:\\qlxdvr\\server", L"C:\\qlxdvr"), "remove-folder",
         L"remove the folder C:\\qlxdvr\\server once empty", L"删除空文件夹 C:\\qlxdvr\\server", L"C:\\qlxdvr\\server",
         L"patht=C:\\qlxdvr\\server;withint=C:\\qlxdvr;", L""},
        {drop, "drop-records", L"remove 2 records from the uninstall log", L"从卸载日志删除 2 条记录", L"2 records",
         L"countn=2;recordt=C:\\a;recordt=C:\\b;", L"    record: C:\\a\r\n    record: C:\\b\r\n"},
        {step(StepKind::CopySetupProgram, L"D:\\setup.exe", L"C:\\qlxdvr\\setup.exe"), "copy-setup",
         L"copy the setup program to C:\\qlxdvr\\setup.exe", L"复制安装程序到 C:\\qlxdvr\\setup.exe",
         L"D:\\setup.exe to C:\\qlxdvr\\setup.exe", L"sourcet=D:\\setup.exe;destinationt=C:\\qlxdvr\\setup.exe;", L""},
        {step(StepKind::WriteUninstallEntry, L"QLX DVR", L"C:\\qlxdvr"), "uninstall-entry",
         L"register in the list of installed programs: " + key, L"写入已安装程序列表: " + key, key,
         L"keyt=" + key + L";installLocationt=C:\\qlxdvr;", L""},
        {step(StepKind::RemoveUninstallEntry, L"QLX DVR", L"C:\\qlxdvr"), "remove-entry",
         L"remove from the list of installed programs: " + key, L"从已安装程序列表中删除: " + key, key,
         L"keyt=" + key + L";", L""},
    };
    for (const Case& c : cases) {
        // Rows of the same kind share this trace, so the expected value in the failure message
        // tells them apart.
        SCOPED_TRACE(c.kind);
        // The item is chosen by the step, yet the step is passed again to line, fields and detail,
        // which take their values from it.
        const WorkItem& item = workItem(c.step);
        EXPECT_STREQ(item.kindName(), c.kind);
        EXPECT_EQ(stepName(c.step, true), c.english);
        EXPECT_EQ(stepName(c.step, false), c.chinese);
        EXPECT_EQ(item.line(c.step), c.line);
        EXPECT_EQ(listing(c.step), c.fields);
        EXPECT_EQ(item.detail(c.step), c.detail);
    }
}

}  // namespace
}  // namespace qlx
