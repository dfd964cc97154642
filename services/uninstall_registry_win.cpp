/*
 * Reads, writes and deletes one program's entry below the uninstall root of HKEY_LOCAL_MACHINE.
 * Reading and writing ask for the 32-bit view by flag; the delete has no flag to pass and gets
 * that view from being called in a 32-bit process. A registry handle lives within a single call,
 * so the one shared object holds no state and the calls need no order among themselves. A key that
 * cannot be opened gives nothing or false, while a value that readKey cannot represent is left out
 * and the rest is still returned.
 */
#include <windows.h>

#include "services/uninstall_registry_win.h"

namespace qlx {

namespace {

#ifndef KEY_WOW64_32KEY
#define KEY_WOW64_32KEY 0x0200
#endif

class Win32UninstallRegistry final : public UninstallRegistry {
public:
    std::optional<RegistryValues> readKey(const std::wstring& key) override {
        HKEY opened = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (kUninstallKeyRoot + key).c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY,
                          &opened) != ERROR_SUCCESS)
            return std::nullopt;
        RegistryValues values;
        for (DWORD index = 0;; ++index) {
            wchar_t name[256];
            BYTE data[4096];
            // The sizes go in as capacities and come back as lengths, so they are set anew for
            // each index. The name's length comes back without its terminator.
            DWORD nameSize = 256, dataSize = sizeof data - sizeof(wchar_t), type = 0;
            const LONG got = RegEnumValueW(opened, index, name, &nameSize, nullptr, &type, data, &dataSize);
            if (got == ERROR_MORE_DATA) continue;  // no value of ours is that long
            if (got != ERROR_SUCCESS) break;
            RegistryValue value;
            value.name.assign(name, nameSize);
            if (type == REG_DWORD && dataSize == 4) {
                value.number = true;
                CopyMemory(&value.value, data, 4);
            } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
                // The stored size is in bytes and usually counts the terminator: "ab" comes as 6
                // bytes, makes three characters, and the loop below drops the last one.
                value.text.assign(reinterpret_cast<const wchar_t*>(data), dataSize / sizeof(wchar_t));
                while (!value.text.empty() && value.text.back() == L'\0') value.text.pop_back();
            } else {
                continue;
            }
            values.push_back(std::move(value));
        }
        RegCloseKey(opened);
        return values;
    }

    bool removeKey(const std::wstring& key) override {
        // Our key has no subkeys; a 32-bit program's delete is in the 32-bit view (RegDeleteKeyEx is not on XP).
        const LONG result = RegDeleteKeyW(HKEY_LOCAL_MACHINE, (kUninstallKeyRoot + key).c_str());
        return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
    }

    bool writeKey(const std::wstring& key, const RegistryValues& values) override {
        HKEY opened = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, (kUninstallKeyRoot + key).c_str(), 0, nullptr, 0,
                            KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &opened, nullptr) != ERROR_SUCCESS)
            return false;
        bool written = true;
        for (const RegistryValue& v : values) {
            const BYTE* data =
                v.number ? reinterpret_cast<const BYTE*>(&v.value) : reinterpret_cast<const BYTE*>(v.text.c_str());
            // In bytes, with the terminator: an empty string takes 2, "abc" takes 8.
            const DWORD size = v.number ? 4 : static_cast<DWORD>((v.text.size() + 1) * sizeof(wchar_t));
            // The call stands before `&& written`, so after one value fails the later ones are
            // still set and the result stays false.
            written =
                RegSetValueExW(opened, v.name.c_str(), 0, v.number ? REG_DWORD : REG_SZ, data, size) == ERROR_SUCCESS &&
                written;
        }
        // On the disk before the run reports it done.
        written = RegFlushKey(opened) == ERROR_SUCCESS && written;
        RegCloseKey(opened);
        return written;
    }
};

Win32UninstallRegistry gRegistry;

}  // namespace

UninstallRegistry& win32UninstallRegistry() { return gRegistry; }

}  // namespace qlx
