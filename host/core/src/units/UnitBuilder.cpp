/*
 * Builds the unit records for files, URLs, folders, online entries and favourites, and walks
 * folders on disk into them. Each Make method starts from NewUnit, which gives a fresh ID and the
 * parent, then sets kinds, path and title. AddPath sorts a path into URL, folder or file; folders
 * go through AddFolderPath, which asks the walk's permission, to the recursive AddFolder. Units
 * are appended in pre-order, a folder before its contents, because children need its ID.
 */
#include "units/UnitBuilder.h"

#include <algorithm>

#include "base/Handles.h"
#include "base/Text.h"
#include "units/UnitFactoryImpl.h"
#include "units/UnitKinds.h"

namespace rodivuzi {
namespace {

// Converts to the system code page and tells through `lossy`, which may be null, whether a
// character had no equivalent there.
std::string ToAnsiLossy(const std::wstring& text, bool* lossy) {
    // ASCII text is the same bytes in the system code page: no call to the platform, whose
    // conversion takes its slow path for a double-byte code page under Wine.
    if (std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; })) {
        if (lossy) *lossy = false;
        return base::ToAnsi(text);
    }
    BOOL usedDefault = FALSE;
    std::string out;
    // The size limit keeps the doubled buffer size within an int.
    if (!text.empty() && text.size() < 0x10000000) {
        // One call in the common case: a double-byte code page needs at most two bytes a unit.
        out.resize(text.size() * 2);
        // Without WC_NO_BEST_FIT_CHARS a character could turn into a lookalike with usedDefault
        // still FALSE, and the path would then name another file without being marked lossy.
        int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                                      out.data(), static_cast<int>(out.size()), nullptr, &usedDefault);
        // The first buffer was too small or the call failed: ask for the exact size, then convert
        // again. If that fails too, the text stays empty.
        if (n <= 0) {
            n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
            out.resize(n > 0 ? static_cast<size_t>(n) : 0);
            if (n > 0)
                ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                                      out.data(), n, nullptr, &usedDefault);
        } else {
            out.resize(static_cast<size_t>(n));
        }
    }
    if (lossy) *lossy = usedDefault != FALSE;
    return out;
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::unique_ptr<FACTORY_UNIT_INFO> NewUnit(UINT parentId) {
    auto unit = std::make_unique<FACTORY_UNIT_INFO>();
    unit->unitId = CUnitFactoryImpl::NewUnitId();
    unit->parentId = parentId;
    unit->insertAfter = kInsertLast;
    return unit;
}

// A file unit of that kind (a file of no music kind keeps its place in a list all the same).
std::unique_ptr<FACTORY_UNIT_INFO> NewFileUnit(const FileKind& kind, UINT parentId) {
    auto unit = NewUnit(parentId);
    unit->nodeKind = kNodeFile;
    unit->imageKind = kind.music ? kind.imageKind : kImageUnlabelled;
    unit->sourceKind = kind.music ? kind.sourceKind : kSourceLocal;
    return unit;
}

std::wstring TrimFolder(std::wstring path) {
    // "C:\" keeps its backslash; "C:\Music\" loses it.
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

// Names as a file manager lists them: case ignored, digit runs by value where the platform can.
bool NameLess(const std::wstring& a, const std::wstring& b) {
    // Tried once, on the first comparison. Only digit sorting puts "a2" before "a10"; a platform
    // that ignores the flag compares "2" with "1", and one that rejects it returns 0, so both fall
    // back to ignoring case alone.
    static const DWORD flags = [] {
        DWORD natural = NORM_IGNORECASE | SORT_DIGITSASNUMBERS;
        return ::CompareStringEx(LOCALE_NAME_USER_DEFAULT, natural, L"a2", -1, L"a10", -1, nullptr, nullptr, 0) ==
                       CSTR_LESS_THAN
                   ? natural
                   : static_cast<DWORD>(NORM_IGNORECASE);
    }();
    int r = ::CompareStringEx(LOCALE_NAME_USER_DEFAULT, flags, a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), nullptr, nullptr, 0);
    if (r == CSTR_EQUAL) return a < b;  // stable order for names equal but for case
    return r == CSTR_LESS_THAN;
}

}  // namespace

// Keeps the wide path only when the 8-bit one lost characters; hasWidePath tells which of the two
// names the file. Both fields are set either way, so a unit can be given a new path.
void CUnitBuilder::SetPaths(FACTORY_UNIT_INFO& unit, const std::wstring& path) {
    bool lossy = false;
    unit.path = ToAnsiLossy(path, &lossy);
    if (lossy) {
        unit.widePath = path;
        unit.hasWidePath = TRUE;
    } else {
        unit.widePath.clear();
        unit.hasWidePath = FALSE;
    }
}

std::unique_ptr<FACTORY_UNIT_INFO> CUnitBuilder::MakeFileUnit(const std::wstring& path, UINT parentId) {
    return MakeListedFileUnit(path, {}, {}, parentId);
}

// `ansiPath` is the caller's 8-bit form of the same path, or empty. It is taken over only when it
// is ASCII and as long as the wide path; the contents are not compared, so passing another path of
// that length would go unnoticed. Otherwise the path is converted here. An empty title is replaced
// by one made from the file name.
std::unique_ptr<FACTORY_UNIT_INFO> CUnitBuilder::MakeListedFileUnit(const std::wstring& path, std::string ansiPath,
                                                                    std::string title, UINT parentId) {
    FileKind kind = KindOfFile(path);
    auto unit = NewFileUnit(kind, parentId);
    if (!ansiPath.empty() && ansiPath.size() == path.size() && IsAscii(ansiPath))
        unit->path = std::move(ansiPath);
    else
        SetPaths(*unit, path);
    if (title.empty())
        unit->title = ToAnsiLossy(TitleFromPath(path, kind.keepExtension), nullptr);
    else
        unit->title = std::move(title);
    return unit;
}

// The path must be pure ASCII, which the caller checks: its bytes are stored as they are, with no
// conversion and no wide path.
std::unique_ptr<FACTORY_UNIT_INFO> CUnitBuilder::MakeListedAsciiFileUnit(std::string_view path,
                                                                         std::string_view title, UINT parentId) {
    FileKind kind = KindOfAsciiFile(path);
    auto unit = NewFileUnit(kind, parentId);
    unit->path.assign(path);
    unit->title.set(title.empty() ? TitleFromAsciiPath(path, kind.keepExtension) : title);
    return unit;
}

std::unique_ptr<FACTORY_UNIT_INFO> CUnitBuilder::MakeUrlUnit(const std::wstring& url, UINT parentId) {
    auto unit = NewUnit(parentId);
    unit->nodeKind = kNodeFile;
    unit->imageKind = kImageBroadcast;
    unit->sourceKind = kSourceStream;
    SetPaths(*unit, url);
    // Copies the converted path, so it has to come after SetPaths.
    unit->title = unit->path;
    unit->secondText = "URL";
    return unit;
}

std::unique_ptr<FACTORY_UNIT_INFO> CUnitBuilder::MakeFolderUnit(const std::wstring& path, UINT parentId) {
    std::wstring folder = TrimFolder(path);
    auto unit = NewUnit(parentId);
    unit->nodeKind = kNodeFolder;
    unit->imageKind = kImageFolderClosed;
    unit->sourceKind = kSourceLocal;
    SetPaths(*unit, folder);
    // The extension is kept because a dot in a folder's name does not start one. A path that
    // yields no title shows the whole path instead.
    std::wstring title = TitleFromPath(folder, true);
    if (title.empty()) title = folder;
    unit->title = ToAnsiLossy(title, nullptr);
    return unit;
}

std::string CUnitBuilder::OnlinePath(const std::string (&text)[6]) {
    if (!text[4].empty()) return text[4];
    return "pcube://" + text[0];
}

std::unique_ptr<FACTORY_UNIT_INFO> CUnitBuilder::MakeOnlineUnit(const std::string (&text)[6], int sourceKind,
                                                                UINT parentId) {
    auto unit = NewUnit(parentId);
    unit->nodeKind = kNodeFile;
    // Any kind other than online video becomes online music.
    unit->sourceKind = sourceKind == kSourceOnlineVideo ? kSourceOnlineVideo : kSourceOnlineMusic;
    unit->imageKind = kImageUnlabelled;
    for (int i = 0; i < 6; ++i) unit->online[i] = text[i];
    unit->path = OnlinePath(text);
    // Artist and song, as the view's default title style shows them.
    unit->title = text[1].empty() ? text[2] : text[2].empty() ? text[1] : text[1] + " - " + text[2];
    return unit;
}

std::unique_ptr<FACTORY_UNIT_INFO> CUnitBuilder::MakeFavouriteFolder(const std::string& name, UINT parentId) {
    auto unit = NewUnit(parentId);
    unit->nodeKind = kNodeFolder;
    unit->imageKind = kImageFavouriteClosed;
    unit->sourceKind = kSourceLocal;
    // A favourite has no place on disk, so its name stands in the path too.
    unit->path = name;
    unit->title = name;
    return unit;
}

// Adds a folder and the music below it, and returns whether any was added; on false `out` is as it
// was before.
bool CUnitBuilder::AddFolder(const std::wstring& folder, UINT parentId, int depth, UnitBatch& out,
                             CFolderWalk& walk) {
    // Enter comes last because it marks the folder as walked: one refused for its depth or after a
    // stop is not marked.
    if (depth > CFolderWalk::kMaxDepth || walk.Stopped() || !walk.Enter(folder)) return false;
    std::vector<std::wstring> folders;
    std::vector<std::wstring> files;
    {
        // This block closes the find handle before the recursion, so a deep tree does not hold one
        // open per level.
        WIN32_FIND_DATAW data{};
        base::UniqueFindHandle find(::FindFirstFileExW(base::JoinPath(folder, L"*").c_str(), FindExInfoBasic, &data,
                                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
        if (!find) return false;
        do {
            std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            bool music = false;
            const bool hidden = (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
            if (!hidden && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                // Junctions and links to folders are not followed, since they can lead back up the
                // tree.
                if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) folders.push_back(std::move(name));
            } else if (!hidden && KindOfFile(name).music) {
                files.push_back(std::move(name));
                music = true;
            }
            // Every name counts, also hidden ones and files that are not music, so a huge folder
            // without music still brings up the question.
            if (!walk.SeeName(music)) break;  // the user stopped: what was found so far stays
        } while (::FindNextFileW(find.get(), &data));
    }
    if (folders.empty() && files.empty()) return false;
    std::sort(folders.begin(), folders.end(), NameLess);
    std::sort(files.begin(), files.end(), NameLess);

    size_t start = out.size();
    out.push_back(MakeFolderUnit(folder, parentId));
    UINT folderId = out.back()->unitId;
    bool any = false;
    // The |= calls AddFolder for each subfolder even when music was already found; a || would skip
    // the rest. After a stop the calls return at once, but the files listed below are still added.
    for (const std::wstring& name : folders) any |= AddFolder(base::JoinPath(folder, name), folderId, depth + 1, out, walk);
    for (const std::wstring& name : files) {
        out.push_back(MakeFileUnit(base::JoinPath(folder, name), folderId));
        any = true;
    }
    // Nothing was added below, so shrinking to `start` removes just this folder's own unit.
    if (!any) out.resize(start);  // no music anywhere below: no folder unit
    return any;
}

// Only the folder that was named is checked as a root; subfolders go straight to AddFolder. Depth
// counts from 0 here.
void CUnitBuilder::AddFolderPath(const std::wstring& path, UINT parentId, UnitBatch& out, CFolderWalk& walk) {
    std::wstring folder = TrimFolder(path);
    if (walk.BeginFolder(folder)) AddFolder(folder, parentId, 0, out, walk);
}

// URLs are told apart first, as they have no attributes on disk. Unlike a playlist entry, a
// missing path or a file that is not music adds nothing.
void CUnitBuilder::AddPath(const std::wstring& path, UINT parentId, UnitBatch& out, CFolderWalk& walk) {
    if (path.empty()) return;
    if (IsUrl(path)) {
        out.push_back(MakeUrlUnit(path, parentId));
        return;
    }
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        AddFolderPath(path, parentId, out, walk);
        return;
    }
    if (KindOfFile(path).music) out.push_back(MakeFileUnit(path, parentId));
}

}  // namespace rodivuzi
