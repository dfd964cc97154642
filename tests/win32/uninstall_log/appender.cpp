// qlx_log_appender <log> <letter> <count> <start event>: one of the setup programs of the append race. Waits
// for the event, then appends <count> records "<letter>:\<i>" one by one; the exit code is how many failed.
#include <windows.h>

#include <cwchar>
#include <string>

#include "services/uninstall_log.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 5) return 1000000;
    const std::wstring log = argv[1], letter = argv[2];
    const int count = static_cast<int>(std::wcstol(argv[3], nullptr, 10));
    const HANDLE start = OpenEventW(SYNCHRONIZE, FALSE, argv[4]);
    if (!start || WaitForSingleObject(start, 60000) != WAIT_OBJECT_0) return 1000001;
    CloseHandle(start);
    int failed = 0;
    for (int i = 0; i < count; ++i)
        if (!qlx::appendUninstallRecordTo(log, letter + L":\\" + std::to_wstring(i))) ++failed;
    return failed;
}
