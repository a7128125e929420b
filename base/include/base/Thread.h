#pragma once
// Threads that keep their module loaded. A worker of a plug-in may outlive the plug-in's
// finalisation (a teardown that stops waiting); its code must not be unmapped under it. The
// thread holds a reference to the module its code lives in and gives it up as it exits
// (FreeLibraryAndExitThread), so the library is unloaded only after the thread's last
// instruction in it.
#include <windows.h>

namespace base {

// Starts routine(parameter) on a new thread that pins the module holding this code. Returns the
// thread's handle (the caller closes it), or null when no thread could be made (routine is not
// called then).
HANDLE StartPinnedThread(LPTHREAD_START_ROUTINE routine, void* parameter);

}  // namespace base
