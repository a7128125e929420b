#pragma once
// What a path is as a unit: music file kinds by extension, archives, playlists and URLs.
#include <string>
#include <string_view>

#include "formats/EntryPath.h"

namespace rodivuzi {

// Image kind used for music formats that have no icon of their own (FLAC, APE, trackers).
constexpr int kImageUnlabelled = 8;

struct FileKind {
    bool music = false;     // becomes a unit
    int imageKind = 0;
    int sourceKind = 0;     // 0 local, 1 archive or album
    bool keepExtension = false;  // archives keep it in their title (saving looks at it)
};

// By the extension of a file name (ASCII, any case); music == false for anything else.
FileKind KindOfFile(std::wstring_view path);
// The same for a path known to be ASCII (what the wide form would give, without converting).
FileKind KindOfAsciiFile(std::string_view path);
// .mvl, .m3u, .m3u8 and .pls.
bool IsPlaylistFile(std::wstring_view path);
// "scheme://"; the playlist readers' rule.
using formats::IsUrl;
// The host part of a URL ("" when there is none).
std::string UrlHost(std::string_view url);

// The title a file unit shows until its tags are read: the file name, without the extension
// unless the kind keeps it.
std::wstring TitleFromPath(std::wstring_view path, bool keepExtension);
// The same for an ASCII path: a part of it.
std::string_view TitleFromAsciiPath(std::string_view path, bool keepExtension);

}  // namespace rodivuzi
