#pragma once
// A modeless dialog from a template, dispatched through base::Window's message tables: the
// dialog procedure only binds the object at WM_INITDIALOG (the window is then subclassed), so
// every later message goes through the table and what it leaves to the dialog manager.
#include <windows.h>

#include "base/Window.h"

class CDialogBase : public base::Window {
public:
    // Creates the dialog from template id of module; OnInitDialog runs before this returns.
    bool CreateFromTemplate(HINSTANCE module, UINT templateId, HWND parent);

protected:
    // Runs once with the dialog bound; the return value is WM_INITDIALOG's (TRUE: default focus).
    virtual BOOL OnInitDialog() { return TRUE; }
    HWND Item(int id) const { return ::GetDlgItem(hwnd(), id); }

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
};
