#pragma once
// The module this code is linked into: playlist.dll in the product. Its resources and window
// classes belong to it, not to the host's executable.
#include <windows.h>

namespace playlist {

HINSTANCE PluginModule();

// The name under which the host and the other plug-ins address this plug-in.
constexpr const char kPluginName[] = "playlist";

}  // namespace playlist
