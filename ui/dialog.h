// Modal dialogs built from dialog templates of the program's resources.
//
// A dialog class derives from Dialog, names its template, binds its controls in
// DoDataExchange and lists its handlers in messageTable(). The static dialog procedure
// finds the object through the pointer it stores at WM_INITDIALOG and forwards to it.
//
// Defaults: OK (Enter away from a push button, or a button with id IDOK) calls OnOK, which
// reads the data back and ends the dialog with IDOK; Cancel (Escape, a close request, a
// button with id IDCANCEL) calls OnCancel, which ends it with IDCANCEL. Enter on a push
// button clicks that button. Everything without a handler goes to the dialog manager.
//
// A template can come with initial items for its list controls: an RCDATA resource with
// the template's id holding records of WORD control id, WORD message (CB_ADDSTRING, for
// instance) and a zero-ended UTF-16 text, in the order they are sent; a zero id ends the list.
#pragma once

#include <windows.h>

#include <string>

#include "ui/window.h"

namespace qlx::ui {

class Dialog;

// One run of a dialog's data exchange, in one direction.
class DataExchange {
public:
    DataExchange(Dialog& dialog, bool saving) : m_dialog(dialog), m_saving(saving) {}
    bool saving() const { return m_saving; }
    Dialog& dialog() const { return m_dialog; }

private:
    Dialog& m_dialog;
    bool m_saving;
};

// Binds the dialog item to the wrapper, once; later runs leave it bound.
void bindControl(DataExchange& dx, int controlId, Window& control);
// Moves the item's text into the value when saving, else the value into the item.
void exchangeText(DataExchange& dx, int controlId, std::wstring& value);

class Dialog : public Window {
public:
    explicit Dialog(int templateId, HWND owner = nullptr) : m_templateId(templateId), m_owner(owner) {}
    // A template built in memory; it has no initial items.
    explicit Dialog(const DLGTEMPLATE* dialogTemplate, HWND owner = nullptr)
        : m_template(dialogTemplate), m_owner(owner) {}

    // Runs the dialog until it ends; its result, or -1 when it could not be created.
    INT_PTR DoModal();
    void EndDialog(INT_PTR result);
    // Runs the data exchange: controls into members when save is true, else members into controls.
    void UpdateData(bool save = true);

    HWND item(int controlId) const { return GetDlgItem(m_hwnd, controlId); }

protected:
    // Sends the template's initial items, then binds and fills the controls. TRUE: the dialog
    // manager puts the focus on the first control that takes it.
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(DataExchange&) {}

    // The dialog manager's processing for the message being handled follows the handler.
    LRESULT defaultProcessing(Message& message) override;

private:
    static INT_PTR CALLBACK dialogProc(HWND hwnd, UINT id, WPARAM wParam, LPARAM lParam);
    INT_PTR handle(UINT id, WPARAM wParam, LPARAM lParam);
    void sendInitialItems();

    int m_templateId = 0;
    const DLGTEMPLATE* m_template = nullptr;
    HWND m_owner;
};

}  // namespace qlx::ui
