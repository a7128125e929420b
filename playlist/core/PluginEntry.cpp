#include "core/PluginEntry.h"

#include "core/PluginModule.h"
#include "roDivuzi.h"
#include "window/CPlaylistWnd.h"

namespace {

// Constructed when the library is loaded; creates no window until InitializeItem.
CPlaylistWnd g_playlistWnd;

}  // namespace

CPlaylistWnd& ThePlaylistWnd() { return g_playlistWnd; }

extern "C" {

PLAYLIST_API void* InitializeItem(HWND kernel) {
    try {
        SetLanguageResource();
        SetKernelWnd(kernel);
        return g_playlistWnd.InitializeFrame(playlist::kPluginName) ? &g_playlistWnd : nullptr;
    } catch (...) {
        return nullptr;
    }
}

PLAYLIST_API void FinalizeItem() {
    try {
        g_playlistWnd.Finalize();
    } catch (...) {
    }
}

}  // extern "C"
