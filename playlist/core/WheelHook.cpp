#include "core/WheelHook.h"

#include "base/Handles.h"

namespace playlist::wheel_hook {
namespace {

// Process-wide hook state. The hook runs on the thread that installed it, the same thread
// that writes the state before installing, so no lock is needed.
base::UniqueHook g_hook;
HWND g_playlistWindow = nullptr;
HWND g_viewWindow = nullptr;

}  // namespace

void RecordWindows(HWND playlistWindow, HWND viewWindow) {
    g_playlistWindow = playlistWindow;
    g_viewWindow = viewWindow;
}

bool Install() {
    if (g_hook) return true;
    g_hook.reset(::SetWindowsHookExW(WH_GETMESSAGE, &GetMessageProc, nullptr, ::GetCurrentThreadId()));
    return static_cast<bool>(g_hook);
}

void Remove() { g_hook.reset(); }

bool IsInstalled() { return static_cast<bool>(g_hook); }

LRESULT CALLBACK GetMessageProc(int code, WPARAM removeFlag, LPARAM message) {
    auto* msg = reinterpret_cast<MSG*>(message);
    if (code >= 0 && msg && g_playlistWindow && g_viewWindow && msg->message == WM_MOUSEWHEEL &&
        ::GetActiveWindow() == g_playlistWindow) {
        ::SendMessageW(g_viewWindow, WM_MOUSEWHEEL, msg->wParam, msg->lParam);
        // The window the wheel was meant for gets a null message instead.
        msg->message = WM_NULL;
        msg->wParam = 0;
        msg->lParam = 0;
    }
    return ::CallNextHookEx(g_hook.get(), code, removeFlag, message);
}

}  // namespace playlist::wheel_hook
