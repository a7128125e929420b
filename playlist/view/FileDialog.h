#pragma once
// The platform's open and save dialogs behind one seam, so that tests can answer them as the
// user would without a modal dialog on screen.
#include <windows.h>
#include <commdlg.h>

namespace playlist_view {

using FileDialogFn = BOOL (*)(OPENFILENAMEW* info, bool save);

// Puts fn in place of the platform's dialogs (null: the platform's again); returns the previous.
FileDialogFn SetFileDialog(FileDialogFn fn);
BOOL ShowFileDialog(OPENFILENAMEW* info, bool save);

}  // namespace playlist_view
