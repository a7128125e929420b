#pragma once
// The XOR frame that shows where a resize will put the window.
#include <windows.h>

namespace playlist {

// Draws the frame of next on the screen, replacing the frame of last (either may be empty),
// one pixel wide with the halftone brush.
void DrawDragFrame(const RECT& next, const RECT& last);

}  // namespace playlist
