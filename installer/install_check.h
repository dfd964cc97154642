// The checks an install passes before anything is done; a refused install changes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "installer/install_plan.h"
#include "services/security.h"

namespace qlx {

// Which file or folder a path leads to, whatever its spelling: the volume's serial number and the file index.
struct FileIdentity {
    std::uint32_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The folder the distribution is read from when no source folder is given.
inline constexpr const wchar_t* kSourceFolder = L".";

// What the checks read of the machine: how deep the distribution's folders go, which decides how long
// the copied paths will be, and what stands where the install is to write.
struct DistributionProbe {
    // The longest path inside a folder of the distribution (".\server"), spelled from the folder's own
    // name ("server\data\qlx.ini"); the name alone for an empty folder, empty when there is no folder.
    virtual std::wstring deepestEntry(const std::wstring& folder) = 0;
    // What stands at a full path, read without following a link; nothing by default.
    virtual PathFacts facts(const std::wstring&) { return {}; }
    // The first link (junction, symbolic link) anywhere below an existing folder; empty when there is none.
    virtual std::wstring linkBelow(const std::wstring&) { return {}; }
    // Which directory a path leads to; nothing when there is none to open.
    virtual std::optional<FileIdentity> identity(const std::wstring&) { return std::nullopt; }

protected:
    ~DistributionProbe() = default;  // never destroyed through the interface: no destructor in each vtable
};

// Code units on Windows: a character beyond the BMP counts twice.
std::size_t pathUnits(const std::wstring& path);

// "X:\..." or "\\server\share...": a directory that does not depend on the current one.
bool isFullInstallDirectory(const std::wstring& directory);
// Not empty and free of characters that a file name cannot hold; a trailing blank stays allowed,
// since a link file name never ends in the shortcut name.
bool isValidShortcutName(const std::wstring& name);

// What is wrong with a full directory's spelling: a \\.\ or \\?\ prefix, a character no path holds (a
// slash too), a "." or ".." folder, a folder name that Windows would silently shorten (a trailing blank
// or dot), or a device's name. Nothing when it is sound.
std::optional<std::wstring> directoryFault(const std::wstring& directory, bool englishUi);

// Whether a component folder missing from the distribution refuses: an install, a repair and a plan need
// every one (else a partial install); a check of an installed machine reads the machine only.
enum class DistributionNeeded { Whole, NotWhole };

// Why the install must not start, in the UI language; nothing when it may.
std::optional<std::wstring> refusalOf(const InstallRequest& request, const InstallEnvironment& environment,
                                      const std::vector<InstallStep>& plan, DistributionProbe& distribution,
                                      DistributionNeeded needed = DistributionNeeded::Whole);

}  // namespace qlx
