#include "core/PluginEntry.h"

#include "core/PluginModule.h"
#include "core/Registration.h"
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

// Failures are reported to the registration tool as errors rather than as success.
PLAYLIST_API HRESULT DllRegisterServer() {
    try {
        LONG result = playlist::WriteRegistrationRecord();
        return result == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(result);
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// S_FALSE (1) once the record is gone, as the host's tools expect.
PLAYLIST_API HRESULT DllUnregisterServer() {
    try {
        LONG result = playlist::RemoveRegistrationRecord();
        return result == ERROR_SUCCESS ? S_FALSE : HRESULT_FROM_WIN32(result);
    } catch (...) {
        return E_UNEXPECTED;
    }
}

}  // extern "C"
