// The keys of the system's list of installed programs, as a 32-bit program sees them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qlx {

// Below HKEY_LOCAL_MACHINE, in the 32-bit view.
inline constexpr const wchar_t* kUninstallKeyRoot = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

struct RegistryValue {
    std::wstring name;
    bool number = false;  // a DWORD; else a string
    std::wstring text;
    std::uint32_t value = 0;
    bool operator==(const RegistryValue&) const = default;
};
using RegistryValues = std::vector<RegistryValue>;

struct UninstallRegistry {
    // Every string and DWORD value of the key below the root; nothing when there is no such key.
    virtual std::optional<RegistryValues> readKey(const std::wstring& key) = 0;
    // Creates the key or opens the one there and sets each value: one key per name, however often written.
    virtual bool writeKey(const std::wstring& key, const RegistryValues& values) = 0;
    // Deletes the key and its values; true when it is gone or was never there.
    virtual bool removeKey(const std::wstring& key) = 0;

protected:
    ~UninstallRegistry() = default;  // never destroyed through the interface: no destructor in each vtable
};

}  // namespace qlx
