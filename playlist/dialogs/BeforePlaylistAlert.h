#pragma once
// The notice shown before files opened with "/play" replace the list: the previous list was
// saved and can be opened again; a ticked box stops the notice from coming back.
#include <windows.h>

class CBeforePlaylistAlert {
public:
    static constexpr UINT kTemplateId = 4004;
    static constexpr int kDontShowAgainId = 1026;

    // Modal, without a parent. IDOK or IDCANCEL (-1 when the dialog could not be shown).
    INT_PTR DoModal();
    int dontShowAgain() const { return dontShowAgain_; }

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
    void OnOk(HWND dialog);

    int dontShowAgain_ = 1;
};
