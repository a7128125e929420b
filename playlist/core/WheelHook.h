#pragma once
// The get-message hook that sends the mouse wheel to the playlist view while the playlist
// window is active, whichever of its children has the focus.
#include <windows.h>

namespace playlist::wheel_hook {

// The windows the hook routes between; written before the hook is installed.
void RecordWindows(HWND playlistWindow, HWND viewWindow);
// Installs the hook on the calling thread; false when the platform refuses.
bool Install();
// Removes the hook if one is installed.
void Remove();
bool IsInstalled();

LRESULT CALLBACK GetMessageProc(int code, WPARAM removeFlag, LPARAM message);

}  // namespace playlist::wheel_hook
