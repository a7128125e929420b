#include "units/PlaylistLoader.h"

#include <shlobj.h>

#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "base/PlatformPath.h"
#include "base/Text.h"
#include "units/UnitKinds.h"

#include "formats/M3uFile.h"
#include "formats/MvlFile.h"
#include "formats/PlsFile.h"

namespace rodivuzi {
namespace {

std::wstring LowerExtension(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return {};
    std::wstring ext = path.substr(dot + 1);
    for (wchar_t& c : ext)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return ext;
}

// The list's own full path: its entries are resolved against its folder and drive.
std::wstring FullPath(const std::wstring& path) {
    DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring full(n, L'\0');
    n = ::GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
    if (n == 0 || n >= full.size()) return path;
    full.resize(n);
    return full;
}

}  // namespace

std::wstring CPlaylistLoader::AutomaticPlaylistPath() {
    const std::wstring folder = base::ShellFolderPath(CSIDL_APPDATA);
    if (folder.empty()) return {};
    return base::JoinPath(base::JoinPath(folder, L"Orvanta\\Mavrin"), L"Mavrin.mvl");
}

void CPlaylistLoader::SplitOnlineInfo(const std::string& text, std::string (&out)[6]) {
    for (std::string& s : out) s.clear();
    std::string_view body = text;
    if (!body.empty() && body.back() == '|') body.remove_suffix(1);
    int field = 0;
    for (char c : body) {
        if (c == '*')
            ++field;
        else if (c != '$' && field < 6)
            out[field].push_back(c);
    }
}

bool CPlaylistLoader::Read(const std::wstring& path, UINT parentId, UnitBatch& out, CFolderWalk& walk) {
    std::wstring ext = LowerExtension(path);
    if (ext == L"mvl") return ReadMvl(path, parentId, out);
    if (ext == L"m3u" || ext == L"m3u8") return ReadM3u(FullPath(path), parentId, out, walk);
    if (ext == L"pls") return ReadPls(FullPath(path), parentId, out, walk);
    return false;
}

// One entry of an M3U or PLS list: a URL, a folder (walked) or a file (kept even when missing,
// so that a list on an unplugged drive survives). Only names without a music extension are
// looked up on disk: a list of 100,000 songs costs no file system call per song (a folder
// named like "x.mp3" is then taken for a missing file).
void CPlaylistLoader::AddListEntry(const M3U_ENTRY_INFO& entry, const std::wstring& list, UINT parentId,
                                   UnitBatch& out, CFolderWalk& walk) {
    const std::wstring path = formats::ResolveEntryPath(entry.path, list);
    if (path.empty()) return;  // nothing a file system could open
    std::unique_ptr<FACTORY_UNIT_INFO> unit;
    if (IsUrl(std::wstring_view(path))) {
        unit = CUnitBuilder::MakeUrlUnit(path, parentId);
    } else if (!KindOfFile(path).music && !IsPlaylistFile(path)) {
        DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            CUnitBuilder::AddFolderPath(path, parentId, out, walk);
            return;
        }
    }
    if (!unit) {
        unit = CUnitBuilder::MakeListedFileUnit(path, {}, base::ToAnsi(entry.title), parentId);
    } else if (!entry.title.empty()) {
        unit->title = base::ToAnsi(entry.title);
    }
    if (entry.duration > 0) unit->duration = static_cast<UINT>(entry.duration);
    out.push_back(std::move(unit));
}

namespace {

bool IsArchivePath(const std::wstring& path) {
    FileKind kind = KindOfFile(path);
    return kind.music && kind.sourceKind == kSourceArchive;
}

bool IsAsciiText(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

int FolderImage(bool favourite, bool album, bool expanded) {
    if (favourite) return expanded ? kImageFavouriteOpen : kImageFavouriteClosed;
    if (album) return kImageAlbum;
    return expanded ? kImageFolderOpen : kImageFolderClosed;
}

// An entry kept for the second pass: the parser's views, and for the rare entries whose text
// is stored encoded (a UTF-16 path, scrambled online info) the text decoded once.
struct MvlListed {
    MVL_ENTRY_VIEW view;
    int decoded = -1;  // index into the decoded entries, -1 when the view's text is the text
};

// The duration as the C library's atoi reads it (the view is not terminated).
int DurationOf(std::string_view text) {
    char digits[32];
    if (text.size() < sizeof digits) {
        std::memcpy(digits, text.data(), text.size());
        digits[text.size()] = '\0';
        return std::atoi(digits);
    }
    return std::atoi(std::string(text).c_str());
}

}  // namespace

bool CPlaylistLoader::ReadMvl(const std::wstring& path, UINT parentId, UnitBatch& out) {
    CMvlFile file;
    if (!file.OpenForRead(path)) return false;
    // The first pass keeps views into the file's bytes (which stay put while `file` lives) and
    // learns which IDs are parents.
    std::vector<MvlListed> entries;
    std::vector<MVL_ENTRY_INFO> decoded;
    std::unordered_set<int> parents;
    for (MVL_ENTRY_VIEW view; file.ReadEntryView(view);) {
        const bool online = view.formMarker == kSourceOnlineMusic || view.formMarker == kSourceOnlineVideo;
        MvlListed listed{view, -1};
        size_t textSize = view.raw.size();
        size_t length = textSize;
        if (view.formMarker == 1 || online) {
            MVL_ENTRY_INFO entry;
            CMvlFile::DecodeEntry(view, entry);
            textSize = entry.text.size();
            length = view.formMarker == 1 ? entry.widePath.size() : entry.text.size();
            listed.decoded = static_cast<int>(decoded.size());
            decoded.push_back(std::move(entry));
        }
        // The header's line end, or a line too long to keep; an online entry may carry no info.
        if (textSize == 0 && !online) continue;
        if (!online && length > formats::kMaxPathChars) continue;  // no file system opens it
        if (view.parentId != 0) parents.insert(view.parentId);
        entries.push_back(listed);
    }

    // The file's IDs belong to an earlier run; every unit gets a fresh one. Only those of
    // parents are looked up again.
    std::unordered_map<int, UINT> newIds;
    newIds.reserve(parents.size());
    std::wstring entryPath;  // one buffer for every entry's path: no allocation an entry
    for (const MvlListed& listed : entries) {
        const MVL_ENTRY_VIEW& entry = listed.view;
        const MVL_ENTRY_INFO* coded = listed.decoded >= 0 ? &decoded[listed.decoded] : nullptr;
        const std::string_view text = coded ? std::string_view(coded->text) : entry.raw;
        auto parent = newIds.find(entry.parentId);
        UINT parentOfEntry = (entry.parentId != 0 && parent != newIds.end()) ? parent->second : parentId;
        // The wide path is made only where it is asked for: an ASCII path's checks take the
        // 8-bit text as it is.
        const bool ascii = entry.formMarker != 1 && IsAsciiText(text);
        bool widened = false;
        auto wide = [&]() -> const std::wstring& {
            if (!widened) {
                if (entry.formMarker == 1)
                    entryPath.assign(coded->widePath);
                else if (ascii)
                    entryPath.assign(text.begin(), text.end());
                else
                    entryPath = base::ToWide(text);
                widened = true;
            }
            return entryPath;
        };
        auto isUrl = [&] { return ascii ? IsUrl(text) : IsUrl(std::wstring_view(wide())); };
        bool expanded = entry.expanded != 0;
        std::unique_ptr<FACTORY_UNIT_INFO> unit;
        bool titled = false;  // the unit has the entry's title already

        if (entry.formMarker == kSourceOnlineMusic || entry.formMarker == kSourceOnlineVideo) {
            std::string online[6];
            SplitOnlineInfo(coded->text, online);
            unit = CUnitBuilder::MakeOnlineUnit(online, entry.formMarker, parentOfEntry);
        } else {
            // The kind sum folds source and node kind together; the path and the file's own
            // structure tell the ambiguous sums apart.
            bool folder = false, favourite = entry.formMarker == 5, album = false;
            int source = kSourceLocal;
            switch (entry.kindSum) {
            case 2:
                if (favourite || parents.count(entry.unitId) || !IsArchivePath(wide()))
                    folder = true;
                else
                    source = kSourceArchive;
                break;
            case 3:
                if (isUrl()) {
                    source = kSourceStream;
                } else {
                    folder = true;
                    album = true;
                    source = kSourceArchive;
                }
                break;
            case 4: source = kSourceOnlineMusic; break;
            case 5: source = kSourceOnlineVideo; break;
            default: source = isUrl() ? kSourceStream : kSourceLocal; break;
            }
            const int duration = DurationOf(entry.duration);
            const bool ownTitle = !entry.duration.empty() && duration >= 0;
            if (folder) {
                unit = favourite ? CUnitBuilder::MakeFavouriteFolder(std::string(text), parentOfEntry)
                                 : CUnitBuilder::MakeFolderUnit(wide(), parentOfEntry);
                unit->sourceKind = source;
                unit->imageKind = FolderImage(favourite, album, expanded);
            } else if (source == kSourceStream) {
                unit = CUnitBuilder::MakeUrlUnit(wide(), parentOfEntry);
            } else if (source == kSourceOnlineMusic || source == kSourceOnlineVideo) {
                std::string online[6];
                unit = CUnitBuilder::MakeOnlineUnit(online, source, parentOfEntry);
                unit->path.assign(text);
            } else if (source != kSourceArchive) {
                // The entry's title (kept below on the same condition) and 8-bit path go to the
                // unit as they are.
                const std::string_view title = ownTitle ? entry.title : std::string_view();
                if (ascii)
                    unit = CUnitBuilder::MakeListedAsciiFileUnit(text, title, parentOfEntry);
                else
                    unit = CUnitBuilder::MakeListedFileUnit(
                        wide(), entry.formMarker == 1 ? std::string() : std::string(text), std::string(title),
                        parentOfEntry);
                titled = true;
            } else {
                // A member of an album or archive: the path is the archive, the title the song.
                unit = CUnitBuilder::MakeFileUnit(wide(), parentOfEntry);
                unit->sourceKind = kSourceArchive;
                if (!entry.title.empty()) {
                    FileKind member = KindOfFile(base::ToWide(entry.title));
                    if (member.music && member.sourceKind == kSourceLocal) unit->imageKind = member.imageKind;
                }
            }
            // A duration of 0 with a title: the name of a stream or a missing file, kept until
            // tags can be read.
            if (unit->nodeKind == kNodeFile && ownTitle) {
                if (duration > 0) unit->duration = static_cast<UINT>(duration);
                if (!titled && !entry.title.empty()) unit->title.set(entry.title);
            }
        }
        unit->expanded = expanded ? TRUE : FALSE;
        if (entry.unitId != 0 && parents.count(entry.unitId)) newIds[entry.unitId] = unit->unitId;
        out.push_back(std::move(unit));
    }
    return true;
}

bool CPlaylistLoader::ReadM3u(const std::wstring& path, UINT parentId, UnitBatch& out, CFolderWalk& walk) {
    CM3uFile file;
    if (!file.OpenForRead(path)) return false;
    for (M3U_ENTRY_INFO entry; file.ReadEntry(entry) && !walk.Stopped();) AddListEntry(entry, path, parentId, out, walk);
    return true;
}

bool CPlaylistLoader::ReadPls(const std::wstring& path, UINT parentId, UnitBatch& out, CFolderWalk& walk) {
    if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    CPlsFile file;
    const int count = file.ReadCount(path);  // the entries present, however many the file claims
    M3U_ENTRY_INFO entry;
    for (int number = 1; number <= count && !walk.Stopped(); ++number)
        if (file.ReadEntry(number, entry)) AddListEntry(entry, path, parentId, out, walk);
    return true;
}

}  // namespace rodivuzi
