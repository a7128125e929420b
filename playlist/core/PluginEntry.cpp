#include "core/PluginEntry.h"

#include "core/PluginModule.h"
#include "roDivuzi.h"
#include "window/CPlaylistWnd.h"

extern "C" {

PLAYLIST_API void* InitializeItem(HWND kernel) {
    try {
        SetLanguageResource();
        SetKernelWnd(kernel);
        return ThePlaylistWnd().InitializeFrame(playlist::kPluginName) ? &ThePlaylistWnd() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

PLAYLIST_API void FinalizeItem() {
    try {
        ThePlaylistWnd().Finalize();
    } catch (...) {
    }
}

}  // extern "C"
