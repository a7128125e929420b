#pragma once
// A plug-in the player carries only as a stand-in ("stream", "control", ...): a hidden window
// bound to the plug-in's name that accepts every kernel message. The core library's record
// keeps what each one was sent.
#include <string>

#include "base/Window.h"

namespace player {

class StandInPlugin : public base::Window {
    DECLARE_MESSAGE_TABLE()
public:
    explicit StandInPlugin(std::string name) : name_(std::move(name)) {}
    ~StandInPlugin() override;
    bool Start(HWND owner);
    int received() const { return received_; }

private:
    LRESULT OnKernelMessage(WPARAM wParam, LPARAM lParam);

    std::string name_;
    int received_ = 0;
};

}  // namespace player
