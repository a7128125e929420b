// Exported routing functions.
#include "roDivuzi.h"
#include "routing/PluginRouter.h"

using rodivuzi::PluginRouter;

extern "C" {

void SetKernelWnd(HWND kernel) { PluginRouter::Instance().SetKernel(kernel); }

HWND GetKernelWnd() { return PluginRouter::Instance().Kernel(); }

BOOL RegisterPlugin(const char* name, HWND window) {
    try {
        // Building the key and the map entry can throw for lack of memory. No exception may cross
        // the C interface, so the caller sees a refused registration.
        return PluginRouter::Instance().Register(name, window);
    } catch (...) {
        return FALSE;
    }
}

void UnregisterPlugin(const char* name) {
    try {
        PluginRouter::Instance().Unregister(name);
    } catch (...) {
    }
}

HWND GetPluginWnd(const char* name) {
    try {
        return PluginRouter::Instance().Find(name);
    } catch (...) {
        return nullptr;
    }
}

LRESULT SendCallFunction(const char* target, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        // Zero is also the result for an unknown target or a destroyed window, and a handler may
        // return it too, so callers cannot read it as failure.
        return PluginRouter::Instance().Send(target, message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

BOOL PostCallFunction(const char* target, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        // TRUE means only that the message was queued, not that the target has handled it.
        return PluginRouter::Instance().Post(target, message, wParam, lParam);
    } catch (...) {
        return FALSE;
    }
}

}  // extern "C"
