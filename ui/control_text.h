// Texts of the user interface: each in Chinese and English, and by control id where code sets
// them over a dialog template's own.
#pragma once

namespace qlx {

struct TextPair {
    const wchar_t* chinese;
    const wchar_t* english;
};

constexpr const wchar_t* pick(const TextPair& p, bool englishUi) { return englishUi ? p.english : p.chinese; }

// A text whose English is ASCII, kept one byte a character and widened where it is used.
struct NarrowTextPair {
    const wchar_t* chinese;
    const char* english;
};

// A control's English text: ASCII, kept one byte a character, widened where it is set.
struct ControlText {
    int id;
    const char* text;
};

}  // namespace qlx
