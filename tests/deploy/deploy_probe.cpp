// qlx_deploy_probe: what Windows itself says about a deployed setup program, as the deploy tests read it.
//   qlx_deploy_probe trust <file>      prints WinVerifyTrust's answer for the file's Authenticode signature
//   qlx_deploy_probe product <code>    prints MsiQueryProductStateW's answer for a product code
//   qlx_deploy_probe run <command line> runs it, waits, and prints its whole exit code (wine hands a
//                                       Unix parent only the low 8 bits of it)
//   qlx_deploy_probe install <package> <property> <value> <log>
//                                       installs the package without UI through the API, the property set
//                                       by MsiSetPropertyW (wine's msiexec drops every quote of its command
//                                       line), and prints the result
#include <windows.h>
#include <msi.h>
#include <msiquery.h>
#include <softpub.h>
#include <wintrust.h>

#include <cstdio>
#include <string>

namespace {

// The generic Authenticode policy without any user interface, the way a deployment engine asks it.
LONG verifyTrust(const wchar_t* path) {
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof file;
    file.pcwszFilePath = path;
    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG result = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return result;
}

const char* trustName(LONG result) {
    switch (static_cast<unsigned long>(result)) {
        case 0:
            return "S_OK";
        case 0x800B0100UL:
            return "TRUST_E_NOSIGNATURE";
        case 0x80096010UL:
            return "TRUST_E_BAD_DIGEST";
        case 0x800B0109UL:
            return "CERT_E_UNTRUSTEDROOT";
        case 0x800B010AUL:
            return "CERT_E_CHAINING";
        case 0x80096004UL:
            return "TRUST_E_CERT_SIGNATURE";
        default:
            return "other";
    }
}

const char* stateName(INSTALLSTATE state) {
    switch (state) {
        case INSTALLSTATE_DEFAULT:
            return "installed";
        case INSTALLSTATE_ABSENT:
            return "absent";
        case INSTALLSTATE_ADVERTISED:
            return "advertised";
        case INSTALLSTATE_UNKNOWN:
            return "unknown";
        case INSTALLSTATE_INVALIDARG:
            return "invalid-argument";
        default:
            return "other";
    }
}

// Runs the command line as given (after "run ") and returns its exit code; 57005 (0xDEAD) when it was
// ended after 3 minutes.
bool runAndWait(const wchar_t* commandLine, DWORD& exitCode) {
    std::wstring line = commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    // An install that waits for an answer nobody gives fails here instead of holding up the test.
    if (WaitForSingleObject(process.hProcess, 180000) == WAIT_TIMEOUT) {
        TerminateProcess(process.hProcess, 0xDEAD);
        WaitForSingleObject(process.hProcess, 10000);
    }
    const BOOL got = GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return got != FALSE;
}

// What follows the mode word on the program's own command line, quotes and all.
const wchar_t* afterMode(const wchar_t* line) {
    bool quoted = false;
    for (; *line && (quoted || (*line != L' ' && *line != L'\t')); ++line)
        if (*line == L'"') quoted = !quoted;
    while (*line == L' ' || *line == L'\t') ++line;
    for (; *line && *line != L' ' && *line != L'\t'; ++line) {
    }
    while (*line == L' ' || *line == L'\t') ++line;
    return line;
}

// The way a deployment tool's own code installs: the package opened, a property set, INSTALL run.
UINT installWithProperty(const wchar_t* package, const wchar_t* property, const wchar_t* value, const wchar_t* log) {
    MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    MsiEnableLogW(INSTALLLOGMODE_VERBOSE | INSTALLLOGMODE_INFO | INSTALLLOGMODE_ERROR | INSTALLLOGMODE_PROPERTYDUMP |
                      INSTALLLOGMODE_ACTIONSTART,
                  log, 0);
    MSIHANDLE handle = 0;
    UINT result = MsiOpenPackageW(package, &handle);
    if (result != ERROR_SUCCESS) return result;
    result = MsiSetPropertyW(handle, property, value);
    if (result == ERROR_SUCCESS) result = MsiDoActionW(handle, L"INSTALL");
    MsiCloseHandle(handle);
    return result;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (argc == 3 && mode == L"trust") {
        const LONG result = verifyTrust(argv[2]);
        std::printf("%s 0x%08lX\n", trustName(result), static_cast<unsigned long>(result));
        return 0;
    }
    if (argc == 3 && mode == L"product") {
        const INSTALLSTATE state = MsiQueryProductStateW(argv[2]);
        std::printf("%s %d\n", stateName(state), static_cast<int>(state));
        return 0;
    }
    if (argc >= 3 && mode == L"run") {
        DWORD exitCode = 0;
        if (!runAndWait(afterMode(GetCommandLineW()), exitCode)) {
            std::printf("not started %lu\n", GetLastError());
            return 1;
        }
        std::printf("exit %lu\n", exitCode);
        return 0;
    }
    if (argc == 6 && mode == L"install") {
        std::printf("exit %u\n", installWithProperty(argv[2], argv[3], argv[4], argv[5]));
        return 0;
    }
    std::fputs(
        "usage: qlx_deploy_probe trust <file> | product <product code> | run <command line> | install <package> "
        "<property> <value> <log>\n",
        stderr);
    return 2;
}
