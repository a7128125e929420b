#pragma once
// A row handle is used only while its row exists: a message that would hand the tree control the
// handle of a deleted row (or of no row of this tree) never reaches the control, which on Windows
// would read freed memory (Wine only refuses it). The message does nothing and returns 0.
//
// Tests switch on the checking mode by installing a handler, which hears of every such use on
// the user-interface thread: a use that would crash on Windows then fails the test here.
#include <windows.h>
#include <commctrl.h>

namespace tree {

using StaleRowHandler = void (*)(HWND tree, UINT message, HTREEITEM row);

// Installs handler (null: none) for every tree of this module; returns the one before.
StaleRowHandler SetStaleRowHandler(StaleRowHandler handler);

}  // namespace tree
