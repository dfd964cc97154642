/*
 * Runs modal dialogs by tying a C++ object to a dialog window. DoModal passes the object's address
 * as the creation parameter, dialogProc keeps it in DWLP_USER from WM_INITDIALOG until
 * WM_NCDESTROY, and handle() offers each message in between to the message table before the OK and
 * Cancel defaults. WM_INITDIALOG itself goes straight to OnInitDialog, so a table entry for it
 * would not run.
 */
#include "ui/dialog.h"

namespace qlx::ui {

void bindControl(DataExchange& dx, int controlId, Window& control) {
    // The exchange runs again at OK, so a wrapper that already has a handle is left alone instead
    // of being subclassed anew.
    if (!control.hwnd()) control.attach(dx.dialog().item(controlId));
}

void exchangeText(DataExchange& dx, int controlId, std::wstring& value) {
    HWND item = dx.dialog().item(controlId);
    if (dx.saving()) {
        value = windowText(item);
    } else {
        SetWindowTextW(item, value.c_str());
    }
}

INT_PTR Dialog::DoModal() {
    if (m_template)
        return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), m_template, m_owner, &dialogProc,
                                       reinterpret_cast<LPARAM>(this));
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_templateId), m_owner, &dialogProc,
                           reinterpret_cast<LPARAM>(this));
}

void Dialog::EndDialog(INT_PTR result) { ::EndDialog(m_hwnd, result); }

void Dialog::UpdateData(bool save) {
    DataExchange dx(*this, save);
    DoDataExchange(dx);
}

BOOL Dialog::OnInitDialog() {
    // The lists are filled before the exchange, so a DoDataExchange that selects an entry finds it
    // there.
    sendInitialItems();
    UpdateData(false);
    return TRUE;
}

void Dialog::OnOK() {
    UpdateData(true);
    EndDialog(IDOK);
}

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT Dialog::defaultProcessing(Message& m) {
    // Only a flag is set: handle() returns FALSE once the handler is done, and the dialog manager
    // acts then. A handler's callDefault() therefore gets 0 here, not the real result.
    m.useDefault = true;
    return 0;
}

void Dialog::sendInitialItems() {
    if (m_template) return;
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(m_templateId), MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (!found) return;
    const DWORD size = SizeofResource(module, found) / sizeof(WORD);
    HGLOBAL loaded = LoadResource(module, found);
    const auto* data = loaded ? static_cast<const WORD*>(LockResource(loaded)) : nullptr;
    if (!data) return;
    DWORD at = 0;
    // A record needs an id, a message and at least one text word. With text "AB" it takes five
    // words: at goes from 0 to 2, stops on the zero at 4, and moves to 5 for the next id.
    while (at + 2 < size && data[at] != 0) {
        const int controlId = data[at];
        const UINT message = data[at + 1];
        const auto* text = reinterpret_cast<const wchar_t*>(data + at + 2);
        at += 2;
        while (at < size && data[at] != 0) ++at;
        if (at >= size) return;  // a text without its zero: stop rather than read past the resource
        SendDlgItemMessageW(m_hwnd, controlId, message, 0, reinterpret_cast<LPARAM>(text));
        ++at;
    }
}

INT_PTR CALLBACK Dialog::dialogProc(HWND hwnd, UINT id, WPARAM wParam, LPARAM lParam) {
    Dialog* self = nullptr;
    if (id == WM_INITDIALOG) {
        self = reinterpret_cast<Dialog*>(lParam);
        SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
        // Set before handle() runs, because OnInitDialog reaches its controls through m_hwnd.
        self->m_hwnd = hwnd;
    } else {
        self = reinterpret_cast<Dialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    }
    if (!self) return FALSE;  // the messages before WM_INITDIALOG
    const INT_PTR result = self->handle(id, wParam, lParam);
    if (id == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        self->m_hwnd = nullptr;
    }
    return result;
}

INT_PTR Dialog::handle(UINT id, WPARAM wParam, LPARAM lParam) {
    if (id == WM_INITDIALOG) return OnInitDialog();

    Message m{id, wParam, lParam};
    if (dispatch(m)) {
        // These few give their result as the procedure's own; all others through DWLP_MSGRESULT.
        if ((id >= WM_CTLCOLORMSGBOX && id <= WM_CTLCOLORSTATIC) || id == WM_QUERYDRAGICON || id == WM_COMPAREITEM ||
            id == WM_VKEYTOITEM || id == WM_CHARTOITEM)
            return static_cast<INT_PTR>(m.result);
        // Written after the handler has returned, since messages handled in the meantime may use
        // the same slot; the TRUE below makes the dialog manager pass it on.
        SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, m.result);
        return TRUE;
    }
    // dispatch() is also false when a handler asked for the default; the flag tells that from a
    // missing entry and keeps OnOK and OnCancel from running as well.
    if (m.useDefault) return FALSE;
    if (id == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == IDOK) {
            OnOK();
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            OnCancel();
            return TRUE;
        }
    }
    return FALSE;
}

}  // namespace qlx::ui
