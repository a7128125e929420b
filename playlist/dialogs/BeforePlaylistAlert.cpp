/*
 * Shows a modal notice with a "don't show again" box and stores the choice in the configuration.
 * DoModal passes the object to DialogProc, which keeps it in the dialog's user data and calls OnOk
 * when the notice is confirmed.
 */
#include "dialogs/BeforePlaylistAlert.h"

#include "dialogs/CDialogBase.h"
#include "roDivuzi.h"

// The dialog holds a pointer to this object; that works because the call returns only after the
// dialog has closed.
INT_PTR CBeforePlaylistAlert::DoModal() {
    return ::DialogBoxParamW(CDialogBase::OwnModule(), MAKEINTRESOURCEW(kTemplateId), nullptr, &DialogProc,
                             reinterpret_cast<LPARAM>(this));
}

void CBeforePlaylistAlert::OnOk(HWND dialog) {
    dontShowAgain_ = ::IsDlgButtonChecked(dialog, kDontShowAgainId) == BST_CHECKED ? 1 : 0;
    // Without a configuration the choice is not stored, but the dialog still closes.
    if (CConfig* config = GetConfig()) config->SetInt(mavrin_config::kAlertSuppressed, dontShowAgain_);
    ::EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK CBeforePlaylistAlert::DialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    try {
        // Null until WM_INITDIALOG has stored the pointer, as some messages arrive earlier.
        auto* self = reinterpret_cast<CBeforePlaylistAlert*>(::GetWindowLongPtrW(dialog, DWLP_USER));
        switch (msg) {
        case WM_INITDIALOG:
            ::SetWindowLongPtrW(dialog, DWLP_USER, lp);
            self = reinterpret_cast<CBeforePlaylistAlert*>(lp);
            // The box starts checked, so a plain OK suppresses the notice from then on.
            self->dontShowAgain_ = 1;
            ::CheckDlgButton(dialog, kDontShowAgainId, BST_CHECKED);
            return TRUE;
        case WM_COMMAND:
            if (!self) return FALSE;
            if (LOWORD(wp) == IDOK) {
                self->OnOk(dialog);
                return TRUE;
            }
            // Esc and the close box store nothing: the notice comes again next time.
            if (LOWORD(wp) == IDCANCEL) {
                ::EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
        }
    } catch (...) {
        // An exception must not leave a callback that Windows calls; the message counts as not
        // handled.
        return FALSE;
    }
}
