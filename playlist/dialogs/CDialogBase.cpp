#include "CDialogBase.h"

bool CDialogBase::CreateFromTemplate(HINSTANCE module, UINT templateId, HWND parent) {
    if (hwnd()) return true;
    HWND dialog = ::CreateDialogParamW(module, MAKEINTRESOURCEW(templateId), parent, &CDialogBase::DialogProc,
                                       reinterpret_cast<LPARAM>(this));
    return dialog != nullptr && hwnd() == dialog;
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
