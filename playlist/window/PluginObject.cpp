#include "window/CPlaylistWnd.h"

namespace {

// Constructed when the library is loaded; it creates no window until the host initialises it.
CPlaylistWnd g_playlistWnd;

}  // namespace

CPlaylistWnd& ThePlaylistWnd() { return g_playlistWnd; }
