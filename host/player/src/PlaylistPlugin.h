#pragma once
// The playlist plug-in, loaded by file name at start-up.
#include <string>

#include "base/Handles.h"

namespace player {

class PlaylistPlugin {
public:
    ~PlaylistPlugin() { Unload(); }
    // Loads playlist.dll from the player's folder and initialises it; the error text on failure.
    bool Load(HWND kernel, std::string* error);
    // FinalizeItem, then the library goes.
    void Unload();
    // InitializeItem succeeded: the plug-in runs.
    bool ready() const { return ready_; }

private:
    base::UniqueModule module_;
    void (*finalize_)() = nullptr;
    bool initialised_ = false;  // FinalizeItem is due
    bool ready_ = false;
};

}  // namespace player
