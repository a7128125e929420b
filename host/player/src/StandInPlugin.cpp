/*
 * Gives a plug-in name a hidden window that counts the messages from 0x8000 to 0xBFFF and answers
 * each with 1. Start creates the window first, because registration needs its handle.
 */
#include "StandInPlugin.h"

#include "roDivuzi.h"

namespace player {
namespace {
constexpr wchar_t kClassName[] = L"MavrinStandInPlugin";
}

BEGIN_MESSAGE_TABLE(StandInPlugin, base::Window)
    ON_MESSAGE_RANGE(0x8000, 0xBFFF, OnKernelMessage)
END_MESSAGE_TABLE()

StandInPlugin::~StandInPlugin() {
    // The name is withdrawn while the window still exists, so it is not left bound to a dead
    // handle.
    UnregisterPlugin(name_.c_str());
    Destroy();
}

bool StandInPlugin::Start(HWND owner) {
    static ATOM atom = RegisterWindowClass(kClassName, 0, nullptr, nullptr, nullptr, nullptr);
    if (!atom) return false;
    if (!Create(0, kClassName, L"", WS_POPUP, RECT{}, owner, 0)) return false;
    return RegisterPlugin(name_.c_str(), hwnd()) != FALSE;
}

LRESULT StandInPlugin::OnKernelMessage(WPARAM, LPARAM) {
    ++received_;
    return 1;
}

}  // namespace player
