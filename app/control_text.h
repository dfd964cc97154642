// A text that code sets over a dialog template's own, by control id.
#pragma once

namespace qlx {

struct ControlText {
    int id;
    const wchar_t* text;
};

}  // namespace qlx
