/*
 * Gives the handle of the module this code is linked into, which is its load address.
 */
#include "core/PluginModule.h"

// Supplied by the linker at the start of the module; only its address is used.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace playlist {

HINSTANCE PluginModule() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

}  // namespace playlist
