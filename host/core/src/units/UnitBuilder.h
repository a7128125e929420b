#pragma once
// Turns one path, URL or online record into unit records: a file unit, a folder unit with the
// units of its music files below it (sub-folders nested), a stream unit, an online unit or a
// favourite folder. IDs are fresh; nothing is added to the factory here.
#include <memory>
#include <string>
#include <vector>

#include "roDivuzi.h"
#include "units/FolderWalk.h"

namespace rodivuzi {

using UnitBatch = std::vector<std::unique_ptr<FACTORY_UNIT_INFO>>;

class CUnitBuilder {
public:
    // Appends, in pre-order, the units a path gives (none for a missing path, an unknown file
    // kind or a folder without music below it). Playlist files are not handled here. Folders
    // are walked within the request's limits.
    static void AddPath(const std::wstring& path, UINT parentId, UnitBatch& out, CFolderWalk& walk);
    // Walks a folder known to exist.
    static void AddFolderPath(const std::wstring& path, UINT parentId, UnitBatch& out, CFolderWalk& walk);
    // A file unit for a path that need not exist (playlist entries).
    static std::unique_ptr<FACTORY_UNIT_INFO> MakeFileUnit(const std::wstring& path, UINT parentId);
    // The same for a list entry that brings its own title (none: the file name) and perhaps its
    // path in 8 bits as well, taken as the unit's path when it is ASCII (what the conversion
    // would give; ansiPath is either empty or path in the system code page): a long list costs no
    // conversion and no title it would throw away.
    static std::unique_ptr<FACTORY_UNIT_INFO> MakeListedFileUnit(const std::wstring& path, std::string ansiPath,
                                                                 std::string title, UINT parentId);
    // MakeListedFileUnit for an ASCII path given in 8 bits alone (no conversion either way).
    static std::unique_ptr<FACTORY_UNIT_INFO> MakeListedAsciiFileUnit(std::string_view path, std::string_view title,
                                                                      UINT parentId);
    static std::unique_ptr<FACTORY_UNIT_INFO> MakeUrlUnit(const std::wstring& url, UINT parentId);
    static std::unique_ptr<FACTORY_UNIT_INFO> MakeFolderUnit(const std::wstring& path, UINT parentId);
    static std::unique_ptr<FACTORY_UNIT_INFO> MakeOnlineUnit(const std::string (&text)[6], int sourceKind,
                                                             UINT parentId);
    static std::unique_ptr<FACTORY_UNIT_INFO> MakeFavouriteFolder(const std::string& name, UINT parentId);

    // The path an online unit is known by: its stream address (text 4) when it has one, else
    // "pcube://" and its track ID (text 0). Saved playlists do not store it, so it is rebuilt
    // from the six strings.
    static std::string OnlinePath(const std::string (&text)[6]);
    // Sets path (8-bit) and, when the 8-bit code page cannot express it, the UTF-16 path.
    static void SetPaths(FACTORY_UNIT_INFO& unit, const std::wstring& path);

private:
    static bool AddFolder(const std::wstring& folder, UINT parentId, int depth, UnitBatch& out, CFolderWalk& walk);
};

}  // namespace rodivuzi
