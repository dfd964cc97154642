#include "ui/window.h"

#include <commctrl.h>

namespace qlx::ui {

namespace {
// Finds the wrapper of a subclassed control.
constexpr const wchar_t* kWrapperProperty = L"qlx.ui.window";
}  // namespace

Window::~Window() { release(); }

void Window::attach(HWND control) {
    release();
    m_hwnd = control;
    if (!control || messageTable().empty()) return;
    // The property comes before the procedure, so subclassProc finds its wrapper from the first
    // message on.
    SetPropW(control, kWrapperProperty, this);
    m_originalProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&subclassProc)));
}

void Window::release() {
    // Without a saved procedure the control was never subclassed, so it is left untouched and only
    // the handle is forgotten.
    if (m_hwnd && m_originalProc) {
        SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_originalProc));
        RemovePropW(m_hwnd, kWrapperProperty);
    }
    m_originalProc = nullptr;
    m_hwnd = nullptr;
}

LRESULT Window::sendMessage(UINT id, WPARAM wParam, LPARAM lParam) const {
    return SendMessageW(m_hwnd, id, wParam, lParam);
}

void Window::setText(const std::wstring& text) const { SetWindowTextW(m_hwnd, text.c_str()); }

std::wstring Window::text() const { return windowText(m_hwnd); }

std::wstring windowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    // The string's own terminator takes the one written after the text.
    std::wstring text(static_cast<size_t>(length), L'\0');
    const int n = GetWindowTextW(window, text.data(), length + 1);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
}

// Outside a handler there is no current message, and the result is 0.
LRESULT Window::callDefault() { return m_current ? defaultProcessing(*m_current) : 0; }

LRESULT Window::defaultProcessing(Message& m) {
    m.result = CallWindowProcW(m_originalProc, m_hwnd, m.id, m.wParam, m.lParam);
    return m.result;
}

bool Window::dispatch(Message& m) {
    for (const MessageEntry& e : messageTable()) {
        if (m.id < e.firstMessage || m.id > e.lastMessage) continue;
        if (m.id == WM_COMMAND && (LOWORD(m.wParam) != e.controlId || HIWORD(m.wParam) != e.code)) continue;
        // A handler can send messages that come back to this same object; saving the outer one
        // lets callDefault() refer to the right message after the nested call returns.
        Message* outer = m_current;
        m_current = &m;
        e.call(*this, m);
        m_current = outer;
        // The first matching entry decides: later ones are not tried, even if this handler asked
        // for the default.
        return !m.useDefault;
    }
    return false;
}

LRESULT CALLBACK Window::subclassProc(HWND hwnd, UINT id, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<Window*>(GetPropW(hwnd, kWrapperProperty));
    if (!self) return DefWindowProcW(hwnd, id, wParam, lParam);
    // Copied first because release() clears the member, at WM_NCDESTROY below or when a handler
    // destroys the control during dispatch().
    const WNDPROC original = self->m_originalProc;
    if (id == WM_NCDESTROY) {
        self->release();
        return CallWindowProcW(original, hwnd, id, wParam, lParam);
    }
    Message m{id, wParam, lParam};
    if (self->dispatch(m)) return m.result;
    return CallWindowProcW(original, hwnd, id, wParam, lParam);
}

int ComboBox::getCurSel() const { return static_cast<int>(sendMessage(CB_GETCURSEL)); }
void ComboBox::setCurSel(int index) const { sendMessage(CB_SETCURSEL, static_cast<WPARAM>(index)); }
void ComboBox::resetContent() const { sendMessage(CB_RESETCONTENT); }
void ComboBox::addString(const wchar_t* text) const { sendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }

// Both bounds travel in one LPARAM, 16 bits each, low bound in the low word: 0 and 100 become
// 0x00640000.
void ProgressBar::setRange(int low, int high) const { sendMessage(PBM_SETRANGE, 0, MAKELPARAM(low, high)); }
void ProgressBar::setPos(int position) const { sendMessage(PBM_SETPOS, static_cast<WPARAM>(position)); }

}  // namespace qlx::ui
