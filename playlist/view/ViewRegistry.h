#pragma once
// The view's values under HKCU\Software\Orvanta\Mavrin: the resume index and the album
// hand-over.
#include <windows.h>

#include <string>

namespace playlist_view {

constexpr const char kViewRegistryKey[] = "Software\\Orvanta\\Mavrin";

// "promptlyIndex"; reads give 0 when the value is missing or unreadable.
DWORD ReadResumeIndex();
bool WriteResumeIndexValue(DWORD value);

// Reads "promptlyAlbum" and "promptlyUnit" (at most 1024 bytes), then resets "promptlyAlbum"
// to 0. A failing key leaves album 0 and the title empty.
void TakeAlbumHandOver(DWORD* album, std::string* unitTitle);

}  // namespace playlist_view
