#pragma once
// Rules of the album flow that need no window: where an album's pages go, and which entries of
// its listing are pages (songs and playlists stay in the archive).
#include <string>
#include <string_view>
#include <vector>

namespace playlist_view {

// The temporary folder joined with "MavrinAlbum\" and the album's file title without its
// spaces.
std::string AlbumTargetFolder(std::string_view tempFolder, std::string_view albumPath);

// The entries to extract from a listing of "|"-terminated names: each name cut at its first
// "/", kept unless its extension is one of the played or listed kinds. Text after the last
// "|" is no entry.
std::vector<std::string> AlbumPageEntries(std::string_view listing);

// Lower case for ASCII letters only: a trail byte of a double-byte character may look like one.
std::string LowerAscii(std::string_view text);

}  // namespace playlist_view
