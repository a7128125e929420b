#pragma once
// The favourite folder dialog: asks for the name of a new favourite folder (a named group of
// units in the playlist). Modal; OK takes a name that is not empty once trailing spaces go.
#include <windows.h>

#include <string>

#include "CDialogBase.h"

class CVirtualFolderDlg : public CDialogBase {
    DECLARE_MESSAGE_TABLE()

public:
    static constexpr UINT kTemplateId = 4003;
    static constexpr int kNameId = 4034;
    // Longer names are not taken by the edit box.
    static constexpr int kMaxNameLength = 255;

    explicit CVirtualFolderDlg(HWND parent = nullptr) : parent_(parent) {}

    // IDOK or IDCANCEL; -1 when the dialog could not be shown.
    INT_PTR DoModal();
    // The entered name without its trailing spaces, valid after IDOK.
    const std::string& folderName() const { return folderName_; }

    // Trailing spaces and tabs removed; leading ones stay.
    static std::string TrimRight(std::string text);

protected:
    BOOL OnInitDialog() override;

private:
    LRESULT OnOk(WPARAM wp, LPARAM lp);
    LRESULT OnCancel(WPARAM wp, LPARAM lp);

    HWND parent_;
    std::string folderName_;
};
