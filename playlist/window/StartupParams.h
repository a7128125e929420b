#pragma once
// Pieces of the start-up step that stand on their own.
#include <string_view>

#include "roDivuzi.h"

namespace playlist_startup {

// A song-list entry of the file list (every character inverted) as the host's online track
// record: "*" starts the next of six strings, "$" is dropped, text after the sixth is dropped.
PCUBEUNIT SongListEntryToUnit(std::string_view inverted);
// The wide form: 16-bit units inverted, then converted to the system code page.
PCUBEUNIT SongListEntryToUnit(std::wstring_view inverted);

}  // namespace playlist_startup
