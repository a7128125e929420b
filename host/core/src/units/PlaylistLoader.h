#pragma once
// Reads a playlist file (.mvl with its folder structure, .m3u, .m3u8, .pls) into unit records.
// The readers are the same classes the playlist's save flow writes with.
#include <string>

#include "units/FolderWalk.h"
#include "units/UnitBuilder.h"

struct M3U_ENTRY_INFO;

namespace rodivuzi {

class CPlaylistLoader {
public:
    // The automatic playlist: %APPDATA%\Orvanta\Mavrin\Mavrin.mvl.
    static std::wstring AutomaticPlaylistPath();
    // Appends the file's units in pre-order; top-level units get `parentId`. False when the
    // file cannot be read as a playlist (nothing is appended then). Entries that are folders
    // are walked within `walk`'s limits.
    static bool Read(const std::wstring& path, UINT parentId, UnitBatch& out, CFolderWalk& walk);

    // "s0*s1*s2*s3*s4*s5|" back into six strings: "*" moves to the next string, "$" is dropped,
    // text beyond the sixth string is dropped, a final "|" ends the text.
    static void SplitOnlineInfo(const std::string& text, std::string (&out)[6]);

private:
    static bool ReadMvl(const std::wstring& path, UINT parentId, UnitBatch& out);
    static bool ReadM3u(const std::wstring& path, UINT parentId, UnitBatch& out, CFolderWalk& walk);
    static bool ReadPls(const std::wstring& path, UINT parentId, UnitBatch& out, CFolderWalk& walk);
    static void AddListEntry(const M3U_ENTRY_INFO& entry, const std::wstring& list, UINT parentId, UnitBatch& out,
                             CFolderWalk& walk);
};

}  // namespace rodivuzi
