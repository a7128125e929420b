/*
 * Turns Enter and Esc in the search box into calls to the bar, and reads the box's text as ANSI.
 */
#include "CPLSearchEdit.h"

#include "CSearchUnitWnd.h"

BEGIN_MESSAGE_TABLE(CPLSearchEdit, base::Window)
    ON_MESSAGE(WM_CHAR, OnChar)
END_MESSAGE_TABLE()

std::string CPLSearchEdit::Text() const {
    const int length = ::GetWindowTextLengthA(hwnd());
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const int copied = ::GetWindowTextA(hwnd(), text.data(), length + 1);
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

LRESULT CPLSearchEdit::OnChar(WPARAM wp, LPARAM) {
    // Handled keys skip Default(), since a single-line edit control would answer them with a beep.
    if (wp == VK_RETURN) {
        if (bar_) bar_->StartSearch();
        return 0;
    }
    if (wp == VK_ESCAPE) {
        if (bar_) bar_->HideByEscape();
        return 0;
    }
    return Default();
}
