// Every text the install dialog shows, in Chinese and English, and its defaults by component.
#pragma once

#include <string>

#include "services/security.h"
#include "services/strings.h"
#include "ui/control_text.h"
#include "installer/install_types.h"

namespace qlx {

// The English text kept narrow, the Chinese wide: one part either way, joined in one call.
constexpr TextPart inUiLanguage(bool englishUi, const char* english, const wchar_t* chinese) {
    return englishUi ? TextPart(english) : TextPart(chinese);
}

// A text of one piece in the UI language: one call where each text would build its own join.
std::wstring uiText(bool englishUi, const char* english, const wchar_t* chinese);

// Trailing blanks are part of the names.
const wchar_t* defaultShortcutName(InstallType type, bool englishUi);
// Shown in control 1011 in both languages.
std::wstring componentDescription(InstallType type, bool englishUi);

std::wstring installCompleteText(bool englishUi);
// What an install says that is complete but for files in use, which the next start puts in place.
std::wstring restartPendingHeader(bool englishUi);

// What a refused install says.
std::wstring emptyDirectoryText(bool englishUi);
std::wstring relativeDirectoryText(bool englishUi, const std::wstring& example);
std::wstring badDirectoryCharacterText(bool englishUi);
std::wstring folderEndsBadlyText(bool englishUi, const std::wstring& folder);
std::wstring dotFolderText(bool englishUi, const std::wstring& folder);
std::wstring devicePathText(bool englishUi);
std::wstring reservedNameText(bool englishUi, const std::wstring& name);
std::wstring emptyNameText(bool englishUi);
std::wstring badNameCharacterText(bool englishUi);
std::wstring pathTooLongText(bool englishUi, const std::wstring& path, std::size_t length, std::size_t limit);
std::wstring threadNotStartedText(bool englishUi);

// Why the install does not write into what stands at path (a link, a file, a folder of another owner).
std::wstring unsafeFolderText(bool englishUi, const std::wstring& path, PathFault why);

// What an install with failed steps says: the header, one line per step shown, how many more.
std::wstring failedStepsHeader(bool englishUi);
std::wstring moreFailedStepsText(bool englishUi, std::size_t count);

}  // namespace qlx
