/*
 * Loads the playlist library, finds its two entry points, starts it with the kernel window and
 * later takes it down in the opposite order. One flag records that FinalizeItem is owed, another
 * that the plug-in runs; they differ after a failed initialisation.
 */
#include "PlaylistPlugin.h"

#include "base/PlatformPath.h"
#include "base/Text.h"

namespace player {

bool PlaylistPlugin::Load(HWND kernel, std::string* error) {
    // The full path: the plug-in is never searched for along the library path.
    std::wstring path = base::JoinPath(base::ModuleFolder(nullptr), L"playlist.dll");
    module_.reset(::LoadLibraryW(path.c_str()));
    if (!module_) {
        *error = base::Format("playlist.dll could not be loaded (error %lu)", ::GetLastError());
        return false;
    }
    using InitializeFn = void* (*)(HWND);
    auto initialize = reinterpret_cast<InitializeFn>(::GetProcAddress(module_.get(), "InitializeItem"));
    finalize_ = reinterpret_cast<void (*)()>(::GetProcAddress(module_.get(), "FinalizeItem"));
    if (!initialize || !finalize_) {
        *error = "playlist.dll lacks InitializeItem or FinalizeItem";
        // The pointer leads into the library, so it is cleared before the library is released.
        // initialised_ is still false here, so a later Unload calls nothing.
        finalize_ = nullptr;
        module_.reset();
        return false;
    }
    // A failed initialisation still needs FinalizeItem before unloading.
    initialised_ = true;
    if (!initialize(kernel)) {
        *error = "the playlist could not be initialised";
        // The library stays loaded on this path; Unload, run by the destructor at the latest,
        // finalises and releases it.
        return false;
    }
    ready_ = true;
    return true;
}

void PlaylistPlugin::Unload() {
    // This must come before module_.reset(), while the function's code is still mapped. The resets
    // below turn a second Unload into a no-op.
    if (initialised_ && finalize_) finalize_();
    initialised_ = false;
    ready_ = false;
    finalize_ = nullptr;
    module_.reset();
}

}  // namespace player
