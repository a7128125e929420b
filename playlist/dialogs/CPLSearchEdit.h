#pragma once
// The search bar's text box: Enter searches, Esc hides the bar.
#include <string>

#include "base/Window.h"

class CSearchUnitWnd;

class CPLSearchEdit : public base::Window {
    DECLARE_MESSAGE_TABLE()

public:
    void SetBar(CSearchUnitWnd* bar) { bar_ = bar; }
    std::string Text() const;

private:
    LRESULT OnChar(WPARAM, LPARAM);
    CSearchUnitWnd* bar_ = nullptr;
};
