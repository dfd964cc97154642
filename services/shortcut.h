// Writing one shell shortcut (a link file) into an existing folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace qlx {

// Ctrl+F12: VK_F12 in the low byte, HOTKEYF_CONTROL in the high byte. Every shortcut carries it.
inline constexpr std::uint16_t kShortcutHotkey = 0x027B;
inline constexpr int kShortcutShowCommand = 1;  // SW_SHOWNORMAL
inline constexpr const wchar_t* kPlayShortcutDescription = L"qlx 36 play";
// The joined link path must fit MAX_PATH with its terminator.
inline constexpr std::size_t kMaxLinkPath = 259;

// Everything one shortcut holds; what is absent is left at the shell's default.
struct ShortcutRequest {
    std::wstring target;
    std::optional<std::wstring> workingDirectory;
    std::uint16_t hotkey = kShortcutHotkey;
    std::optional<std::wstring> description;
    int showCommand = kShortcutShowCommand;
    std::wstring linkPath;  // folder + "\" + link file name
};

// The request for a shortcut, or nothing when the joined link path is longer than kMaxLinkPath.
std::optional<ShortcutRequest> shortcutRequest(const std::wstring& target, const std::wstring& folder,
                                               const std::wstring& linkFileName,
                                               const std::optional<std::wstring>& workingDirectory,
                                               const std::optional<std::wstring>& description);
// The same with the player's fixed description.
std::optional<ShortcutRequest> playShortcutRequest(const std::wstring& target, const std::wstring& folder,
                                                   const std::wstring& linkFileName,
                                                   const std::optional<std::wstring>& workingDirectory);

// A shortcut's fields as the shell's link object reads them back; an unset string reads as empty.
struct ShortcutFields {
    std::wstring target, workingDirectory, description;
    int showCommand = 0;
    std::uint16_t hotkey = 0;
    bool operator==(const ShortcutFields&) const = default;
};

#ifdef _WIN32
// Write the link file folder\linkFileName (its name carries the extension); an absent working
// directory or description is std::nullopt, never a null pointer. COM must be initialised on the
// calling thread. True exactly when the file was saved; the folder is never created, and a joined
// path over kMaxLinkPath writes nothing.
bool writeShortcut(const std::wstring& target, const std::wstring& folder, const std::wstring& linkFileName,
                   const std::optional<std::wstring>& workingDirectory = std::nullopt,
                   const std::optional<std::wstring>& description = std::nullopt);
bool writePlayShortcut(const std::wstring& target, const std::wstring& folder, const std::wstring& linkFileName,
                       const std::optional<std::wstring>& workingDirectory = std::nullopt);
// The link file loaded through the shell's link object; nothing when it cannot be loaded.
// COM must be initialised on the calling thread.
std::optional<ShortcutFields> readShortcut(const std::wstring& linkPath);
#endif

}  // namespace qlx
