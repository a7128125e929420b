/*
 * Runs the modal prompt for a favourite folder's name: OnOk reads and trims the edit box and
 * closes the dialog only when something is left, while OnCancel closes it with an empty name.
 */
#include "CVirtualFolderDlg.h"

#include "base/Text.h"
#include "resource.h"
#include "roDivuzi.h"

BEGIN_MESSAGE_TABLE(CVirtualFolderDlg, CDialogBase)
    ON_COMMAND(IDOK, OnOk)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_TABLE()

INT_PTR CVirtualFolderDlg::DoModal() {
    // Cleared first, so a reused object does not return its earlier name when the dialog cannot be
    // shown.
    folderName_.clear();
    return RunModal(OwnModule(), kTemplateId, parent_);
}

std::string CVirtualFolderDlg::TrimRight(std::string text) {
    // For "Jazz" and two spaces the last kept index is 3, so erasing starts at 4; text of blanks
    // alone gives npos and is erased from 0.
    const size_t end = text.find_last_not_of(" \t");
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

BOOL CVirtualFolderDlg::OnInitDialog() {
    ::SendMessageW(Item(kNameId), EM_LIMITTEXT, kMaxNameLength, 0);
    return TRUE;
}

LRESULT CVirtualFolderDlg::OnOk(WPARAM, LPARAM) {
    HWND edit = Item(kNameId);
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(edit)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
    folderName_ = TrimRight(base::ToAnsi(text));
    if (folderName_.empty()) {
        // Enter a favourite folder name; the dialog stays.
        MavrinMsgBox(hwnd(), kMsgIconWarning, GetResourceString(OwnModule(), IDS_ENTER_FAVOURITE_NAME).c_str(), 1);
        ::SetFocus(edit);
        return 0;
    }
    EndModal(IDOK);
    return 0;
}

LRESULT CVirtualFolderDlg::OnCancel(WPARAM, LPARAM) {
    folderName_.clear();
    EndModal(IDCANCEL);
    return 0;
}
