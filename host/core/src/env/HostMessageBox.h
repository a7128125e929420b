#pragma once
// The host's message boxes; tests script their answers so that nothing is ever shown.
#include <windows.h>

namespace rodivuzi {

// Icon kind 0 to 3, one or two buttons; 1 when confirmed.
int ShowHostMessageBox(HWND owner, int iconKind, const char* text, int buttonCount);
// The platform box with the caller's type; returns the platform's answer (IDOK, IDNO, ...).
int ShowSystemMessageBox(HWND owner, const char* text, const char* caption, UINT type);

}  // namespace rodivuzi
