// Tables that bind window messages and control notifications to handler methods.
//
// A class lists its handlers once, for example:
//
//     std::span<const ui::MessageEntry> MyDialog::messageTable() const {
//         static constexpr ui::MessageEntry kTable[] = {
//             ui::onPaint<&MyDialog::OnPaint>(),
//             ui::onClicked<&MyDialog::OnStartButton>(IDC_START),
//             ui::onMessage<UM_DONE, &MyDialog::OnDone>(),
//         };
//         return kTable;
//     }
//
// Each maker checks the handler's signature at compile time and unpacks the message's
// parameters for it. Messages without an entry get the default processing.
#pragma once

#include <windows.h>

#include <span>

namespace qlx::ui {

class Window;

// The message being handled, as a handler's caller sees it.
struct Message {
    UINT id;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool useDefault = false;  // a dialog's handler asked for the dialog manager's processing
};

// Message numbers, control ids and notification codes all fit 16 bits (registered messages end at
// 0xFFFF): 12 bytes an entry, not 20.
struct MessageEntry {
    WORD firstMessage;
    WORD lastMessage;
    WORD controlId;  // WM_COMMAND entries only
    WORD code;       // WM_COMMAND entries only
    void (*call)(Window& target, Message& message);
};

namespace detail {
template <typename>
struct MethodClass;
template <typename C, typename R, typename... A>
struct MethodClass<R (C::*)(A...)> {
    using type = C;
};
template <auto Method>
using ClassOf = typename MethodClass<decltype(Method)>::type;

template <auto Method>
ClassOf<Method>& self(Window& w) {
    return static_cast<ClassOf<Method>&>(w);
}
}  // namespace detail

// BN_CLICKED of the control with this id; handler: void().
template <auto Method>
constexpr MessageEntry onClicked(int controlId) {
    return {WM_COMMAND, WM_COMMAND, static_cast<WORD>(controlId), BN_CLICKED,
            [](Window& w, Message&) { (detail::self<Method>(w).*Method)(); }};
}

// Handler: void().
template <auto Method>
constexpr MessageEntry onPaint() {
    return {WM_PAINT, WM_PAINT, 0, 0, [](Window& w, Message&) { (detail::self<Method>(w).*Method)(); }};
}

// Handler: void(UINT command, LPARAM).
template <auto Method>
constexpr MessageEntry onSysCommand() {
    return {WM_SYSCOMMAND, WM_SYSCOMMAND, 0, 0,
            [](Window& w, Message& m) { (detail::self<Method>(w).*Method)(static_cast<UINT>(m.wParam), m.lParam); }};
}

// Handler: HCURSOR().
template <auto Method>
constexpr MessageEntry onQueryDragIcon() {
    return {WM_QUERYDRAGICON, WM_QUERYDRAGICON, 0, 0,
            [](Window& w, Message& m) { m.result = reinterpret_cast<LRESULT>((detail::self<Method>(w).*Method)()); }};
}

// Every WM_CTLCOLOR* request; handler: HBRUSH(HDC, HWND child, UINT kind) with kind a CTLCOLOR_ value.
template <auto Method>
constexpr MessageEntry onCtlColor() {
    return {WM_CTLCOLORMSGBOX, WM_CTLCOLORSTATIC, 0, 0, [](Window& w, Message& m) {
                m.result = reinterpret_cast<LRESULT>((detail::self<Method>(w).*Method)(
                    reinterpret_cast<HDC>(m.wParam), reinterpret_cast<HWND>(m.lParam), m.id - WM_CTLCOLORMSGBOX));
            }};
}

// Handler: void(UINT keys, POINT client position).
template <auto Method>
constexpr MessageEntry onMouseMove() {
    return {WM_MOUSEMOVE, WM_MOUSEMOVE, 0, 0, [](Window& w, Message& m) {
                const POINT at{static_cast<short>(LOWORD(m.lParam)), static_cast<short>(HIWORD(m.lParam))};
                (detail::self<Method>(w).*Method)(static_cast<UINT>(m.wParam), at);
            }};
}

// Handler: void(UINT_PTR timer id).
template <auto Method>
constexpr MessageEntry onTimer() {
    return {WM_TIMER, WM_TIMER, 0, 0,
            [](Window& w, Message& m) { (detail::self<Method>(w).*Method)(static_cast<UINT_PTR>(m.wParam)); }};
}

// Any message, private ones included; handler: LRESULT(WPARAM, LPARAM).
template <UINT Id, auto Method>
constexpr MessageEntry onMessage() {
    static_assert(Id <= 0xFFFF, "message numbers end at 0xFFFF");
    return {Id, Id, 0, 0,
            [](Window& w, Message& m) { m.result = (detail::self<Method>(w).*Method)(m.wParam, m.lParam); }};
}

}  // namespace qlx::ui
