#pragma once
// Asks for the address of a stream: a small modal window with an edit box.
#include <string>

#include "base/Gdi.h"
#include "base/Window.h"

namespace player {

class UrlPrompt : public base::Window {
    DECLARE_MESSAGE_TABLE()
public:
    // The address typed, or empty when the user cancelled.
    std::string Ask(HWND owner, HFONT font);

private:
    LRESULT OnCommand(WPARAM, LPARAM);
    LRESULT OnClose(WPARAM, LPARAM);
    void Finish(bool accepted);

    HWND edit_ = nullptr;
    HWND ok_ = nullptr;
    HWND cancel_ = nullptr;
    bool done_ = false;
    std::string url_;
};

}  // namespace player
