/*
 * Binds a C++ object to a template dialog: both ways of opening it pass `this` as the init
 * parameter, and the dialog procedure uses it at WM_INITDIALOG to subclass the window before the
 * init hook runs.
 */
#include "CDialogBase.h"

bool CDialogBase::CreateFromTemplate(HINSTANCE module, UINT templateId, HWND parent) {
    if (hwnd()) return true;
    HWND dialog = ::CreateDialogParamW(module, MAKEINTRESOURCEW(templateId), parent, &CDialogBase::DialogProc,
                                       reinterpret_cast<LPARAM>(this));
    return dialog != nullptr && hwnd() == dialog;
}

INT_PTR CDialogBase::RunModal(HINSTANCE module, UINT templateId, HWND parent) {
    if (hwnd()) return -1;
    return ::DialogBoxParamW(module, MAKEINTRESOURCEW(templateId), parent, &CDialogBase::DialogProc,
                             reinterpret_cast<LPARAM>(this));
}

HINSTANCE CDialogBase::OwnModule() {
    // The address of a function in this code identifies the module; the reference count is left as
    // it was, so the handle must not be freed.
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&CDialogBase::DialogProc), &module);
    return module;
}

INT_PTR CALLBACK CDialogBase::DialogProc(HWND hwnd, UINT msg, WPARAM, LPARAM lp) {
    if (msg != WM_INITDIALOG) return FALSE;
    auto* self = reinterpret_cast<CDialogBase*>(lp);
    if (!self) return FALSE;
    try {
        if (!self->Subclass(hwnd)) return FALSE;
        return self->OnInitDialog();
    } catch (...) {
        return FALSE;
    }
}
