/*
 * Checks open, load, drop and sort requests on the caller's thread, packs each into a GeneratorJob
 * and queues it on CUnitGenerator. TRUE from these calls means queued, not opened: the units are
 * built later. Finding the active unit and FindUnitPlayUnit bypass the queue and ask
 * CUnitFactoryImpl directly, so they see only units already added. The try blocks turn an
 * exception into FALSE for the caller.
 */
#include "units/UnitFactoryMgrImpl.h"

#include "base/Text.h"
#include "units/PlaylistLoader.h"
#include "units/UnitFactoryImpl.h"
#include "units/UnitGenerator.h"
#include "units/UnitKinds.h"

namespace rodivuzi {

// Allocated once and never deleted, so no destructor runs at process exit while another thread may
// still call in.
CUnitFactoryMgrImpl& CUnitFactoryMgrImpl::Instance() {
    static CUnitFactoryMgrImpl* manager = new CUnitFactoryMgrImpl();
    return *manager;
}

// Empty paths are dropped first, and a list left empty is refused without a job. With
// parentFromAnchor set, a unit ID in insertAfter also picks the folder: the new units join that
// unit's folder, or the top level if the unit is gone when the job runs.
BOOL CUnitFactoryMgrImpl::OpenWide(std::vector<std::wstring> paths, BOOL play, UINT insertAfter) {
    std::erase_if(paths, [](const std::wstring& path) { return path.empty(); });
    if (paths.empty()) return FALSE;
    GeneratorJob job;
    job.kind = GeneratorJob::Kind::kPaths;
    job.paths = std::move(paths);
    job.play = play;
    job.insertAfter = insertAfter;
    job.parentFromAnchor = true;
    return CUnitGenerator::Instance().Enqueue(std::move(job)) ? TRUE : FALSE;
}

BOOL CUnitFactoryMgrImpl::OpenUnits(const std::vector<std::string>& paths, BOOL play, UINT insertAfter, LPARAM) {
    try {
        std::vector<std::wstring> wide;
        wide.reserve(paths.size());
        for (const std::string& path : paths) wide.push_back(base::ToWide(path));
        return OpenWide(std::move(wide), play, insertAfter);
    } catch (...) {
        return FALSE;
    }
}

BOOL CUnitFactoryMgrImpl::OpenUnitsUnicode(const std::vector<std::wstring>& paths, BOOL play, UINT insertAfter,
                                           LPARAM) {
    try {
        return OpenWide(paths, play, insertAfter);
    } catch (...) {
        return FALSE;
    }
}

BOOL CUnitFactoryMgrImpl::OpenUrl(const char* url, BOOL play, UINT insertAfter, LPARAM) {
    if (!url || !IsUrl(std::string_view(url))) return FALSE;
    try {
        return OpenWide({base::ToWide(url)}, play, insertAfter);
    } catch (...) {
        return FALSE;
    }
}

BOOL CUnitFactoryMgrImpl::OpenUnitsPcube(const std::vector<PCUBEUNIT>& units, BOOL play, UINT insertAfter) {
    if (units.empty()) return FALSE;
    try {
        GeneratorJob job;
        job.kind = GeneratorJob::Kind::kOnline;
        job.online = units;
        job.play = play;
        job.insertAfter = insertAfter;
        job.parentFromAnchor = true;
        return CUnitGenerator::Instance().Enqueue(std::move(job)) ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

BOOL CUnitFactoryMgrImpl::LoadPlaylistFile(const char* path, BOOL play, BOOL replace) {
    try {
        // The temporary wide string lives until the whole call ends, and the callee copies it.
        // Null and empty both become L"", which selects the automatic playlist.
        return LoadPlaylistFileUnicode((path && *path) ? base::ToWide(path).c_str() : L"", play, replace);
    } catch (...) {
        return FALSE;
    }
}

BOOL CUnitFactoryMgrImpl::LoadPlaylistFileUnicode(const wchar_t* path, BOOL play, BOOL replace) {
    try {
        std::wstring file = (path && *path) ? std::wstring(path) : CPlaylistLoader::AutomaticPlaylistPath();
        if (file.empty() || !IsPlaylistFile(file)) return FALSE;
        // A missing file or a directory is refused before queuing, because a replacing job retires
        // the old units even when reading yields no new ones.
        DWORD attributes = ::GetFileAttributesW(file.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return FALSE;
        GeneratorJob job;
        job.kind = GeneratorJob::Kind::kPlaylist;
        job.paths.push_back(std::move(file));
        job.play = play;
        job.replace = replace;
        return CUnitGenerator::Instance().Enqueue(std::move(job)) ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

BOOL CUnitFactoryMgrImpl::FindUnitPlayUnit(const char* first, const char* second) {
    if (!first || !*first) return FALSE;
    try {
        return FindAndPlay(first, second);
    } catch (...) {
        return FALSE;
    }
}

BOOL CUnitFactoryMgrImpl::FindAndPlay(const char* first, const char* second) {
    std::string_view key = first;
    std::string_view other = second ? second : "";
    // A file unit named by its title or path; a second text, when given, must match the other.
    for (FACTORY_UNIT_INFO* unit : CUnitFactoryImpl::Instance().GetAllUnitRefs()) {
        if (unit->nodeKind != kNodeFile) continue;
        const std::string title = unit->title;
        bool byTitle = base::EqualsNoCase(title, key);
        bool byPath = base::EqualsNoCase(unit->path, key);
        if (!byTitle && !byPath) continue;
        // After a title hit, second must be the path; after a path hit it may be the title or the
        // path again. Two units titled "Intro" are told apart by passing the path as second.
        if (!other.empty() && !base::EqualsNoCase(byTitle ? unit->path : title, other) &&
            !base::EqualsNoCase(unit->path, other))
            continue;
        // The first match decides: if there is no audio object or Play refuses, later matches are
        // not tried.
        CAudio* audio = GetAudio();
        return audio && audio->Play(unit) ? TRUE : FALSE;
    }
    return FALSE;
}

FACTORY_UNIT_INFO* CUnitFactoryMgrImpl::GetActiveUnit(BOOL fallback) {
    CUnitFactoryImpl& factory = CUnitFactoryImpl::Instance();
    if (FACTORY_UNIT_INFO* active = factory.GetActiveUnit()) return active;
    return fallback ? factory.FirstFileUnit() : nullptr;
}

UnitRef CUnitFactoryMgrImpl::GetActiveUnitRef(BOOL fallback) {
    return CUnitFactoryImpl::Instance().ActiveUnitRef(fallback != FALSE);
}

BOOL CUnitFactoryMgrImpl::IsGeneratorWorking() { return CUnitGenerator::Instance().IsWorking() ? TRUE : FALSE; }

BOOL CUnitFactoryMgrImpl::InsertData(const FACTORY_GENERATOR_INFO& info) {
    if (!info.drop) return FALSE;
    try {
        std::vector<std::wstring> paths;
        UINT count = ::DragQueryFileW(info.drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            UINT length = ::DragQueryFileW(info.drop, i, nullptr, 0);
            std::wstring path(length + 1, L'\0');
            // The queried length excludes the terminator: eight characters need a buffer of nine,
            // and the copy's return value, again eight, trims the terminator off. A failed query
            // gives 0 and the empty path is skipped.
            path.resize(::DragQueryFileW(info.drop, i, path.data(), length + 1));
            if (!path.empty()) paths.push_back(std::move(path));
        }
        if (paths.empty()) return FALSE;
        GeneratorJob job;
        job.kind = GeneratorJob::Kind::kPaths;
        job.paths = std::move(paths);
        CUnitFactoryImpl& factory = CUnitFactoryImpl::Instance();
        // The pointer may be stale, so it is looked up before its fields are read. A folder takes
        // the units itself, any other unit passes on its own folder, and with no live parent
        // parentId stays 0.
        if (info.parent && factory.IsAlive(info.parent))
            job.parentId = info.parent->nodeKind == kNodeFolder ? info.parent->unitId : info.parent->parentId.load();
        job.insertAfter = info.insertAfter;
        // The caller chose the folder; an anchor elsewhere only orders the new units.
        job.parentFromAnchor = false;
        return CUnitGenerator::Instance().Enqueue(std::move(job)) ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

// Kinds other than a folder are opened as a path, where insertAfter 0 becomes kInsertLast in the
// generator. For a folder, name is no path: the job makes one favourite folder from it.
BOOL CUnitFactoryMgrImpl::OpenForceUnits(const char* name, int nodeKind) {
    if (!name || !*name) return FALSE;
    if (nodeKind != kNodeFolder) return OpenUnits({name}, FALSE, 0, 0);
    try {
        GeneratorJob job;
        job.kind = GeneratorJob::Kind::kFavourite;
        job.name = name;
        return CUnitGenerator::Instance().Enqueue(std::move(job)) ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

// Accepts the sort keys 0 to 3 of SortUnits. Sharing the queue with the open requests keeps their
// order, so a sort also covers units whose opening was queued before it.
BOOL CUnitFactoryMgrImpl::PrepareSortListThread(int key, WPARAM, LPARAM) {
    if (key < 0 || key > 3) return FALSE;
    try {
        GeneratorJob job;
        job.kind = GeneratorJob::Kind::kSort;
        job.sortKey = key;
        return CUnitGenerator::Instance().Enqueue(std::move(job)) ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

}  // namespace rodivuzi
