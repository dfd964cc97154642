// A window handle with a message table, and the small control wrappers bound to dialog items.
#pragma once

#include <windows.h>

#include <span>
#include <string>

#include "ui/message_table.h"

namespace qlx::ui {

class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window();

    HWND hwnd() const { return m_hwnd; }

    // Takes over an existing control. A class with a message table subclasses it, so its
    // handlers see the control's messages first; the binding ends when the control is destroyed.
    void attach(HWND control);

    LRESULT sendMessage(UINT id, WPARAM wParam = 0, LPARAM lParam = 0) const;
    void setText(const std::wstring& text) const;
    std::wstring text() const;

protected:
    virtual std::span<const MessageEntry> messageTable() const { return {}; }
    // Inside a handler: the processing the message would have had without the handler.
    LRESULT callDefault();
    virtual LRESULT defaultProcessing(Message& message);

    // Runs the table's handler for the message; false when there is none or it asked for the default.
    bool dispatch(Message& message);

    HWND m_hwnd = nullptr;

private:
    static LRESULT CALLBACK subclassProc(HWND hwnd, UINT id, WPARAM wParam, LPARAM lParam);
    void release();

    WNDPROC m_originalProc = nullptr;
    Message* m_current = nullptr;
};

std::wstring windowText(HWND window);

class Button : public Window {};

class ComboBox : public Window {
public:
    int getCurSel() const;
    void setCurSel(int index) const;
    void resetContent() const;
    void addString(const wchar_t* text) const;
};

class ProgressBar : public Window {
public:
    void setRange(int low, int high) const;
    void setPos(int position) const;
};

}  // namespace qlx::ui
