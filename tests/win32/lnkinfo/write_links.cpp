// Writes shortcuts for the outside reader check into the folder given as the only argument.
#include <windows.h>
#include <objbase.h>

#include <cstdio>

#include "services/shortcut.h"

// Exit codes: 2 for a wrong argument count, 1 when COM or any shortcut failed, 0 when all were
// written.
int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qlx_write_links <folder>\n");
        return 2;
    }
    const std::wstring folder = argv[1];
    // The results of the folder creations are ignored, since a second run finds the folders
    // already there.
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring programs = folder + L"\\qlxdvr\\server";
    CreateDirectoryW((folder + L"\\qlxdvr").c_str(), nullptr);
    CreateDirectoryW(programs.c_str(), nullptr);
    const HANDLE exe =
        CreateFileW((programs + L"\\qlxserver.exe").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (exe != INVALID_HANDLE_VALUE) CloseHandle(exe);

    // Links of an earlier run go first, so a write that fails cannot leave an old link for the
    // reader to accept.
    for (const wchar_t* name : {L"dvr.lnk", L"play.lnk", L"help.lnk"}) DeleteFileW((folder + L"\\" + name).c_str());

    if (FAILED(CoInitialize(nullptr))) return 1;
    bool ok = qlx::writeShortcut(programs + L"\\qlxserver.exe", folder, L"dvr.lnk", programs + L"\\",
                                 std::wstring(L"数字监控系统"));
    // The call stands left of && so that it runs even after an earlier failure, while ok still
    // stays false.
    ok = qlx::writePlayShortcut(programs + L"\\qlxserver.exe", folder, L"play.lnk", programs) && ok;
    ok = qlx::writeShortcut(folder + L"\\qlxdvr\\", folder, L"help.lnk") && ok;
    CoUninitialize();
    std::fprintf(ok ? stdout : stderr, ok ? "three shortcuts written\n" : "a shortcut was not written\n");
    return ok ? 0 : 1;
}
