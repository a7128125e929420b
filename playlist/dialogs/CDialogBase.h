#pragma once
// A dialog from a template, modeless or modal, dispatched through base::Window's message
// tables: the dialog procedure only binds the object at WM_INITDIALOG (the window is then
// subclassed), so every later message goes through the table and what it leaves to the dialog
// manager.
#include <windows.h>

#include "base/Window.h"

class CDialogBase : public base::Window {
public:
    // Creates the dialog from template id of module; OnInitDialog runs before this returns.
    bool CreateFromTemplate(HINSTANCE module, UINT templateId, HWND parent);
    // Runs the dialog modally until a handler calls EndModal; its result, or -1 when the
    // dialog could not be made.
    INT_PTR RunModal(HINSTANCE module, UINT templateId, HWND parent);
    // The module that holds this code holds the templates as well (the plug-in, or a test program).
    static HINSTANCE OwnModule();

protected:
    // Runs once with the dialog bound; the return value is WM_INITDIALOG's (TRUE: default focus).
    virtual BOOL OnInitDialog() { return TRUE; }
    HWND Item(int id) const { return ::GetDlgItem(hwnd(), id); }
    void EndModal(INT_PTR result) { ::EndDialog(hwnd(), result); }

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
};
