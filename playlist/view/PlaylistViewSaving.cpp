// Saving the list to a playlist file (.mvl, .m3u, .pls) and the open and save dialogs.
#include <algorithm>
#include <set>

#include "FileDialog.h"
#include "PlaylistView.h"
#include "base/Text.h"
#include "formats/M3uFile.h"
#include "formats/MvlFile.h"
#include "formats/PlsFile.h"
#include "resource.h"
#include "system/AccessGrant.h"

namespace playlist_view {
namespace {

BOOL PlatformFileDialog(OPENFILENAMEW* info, bool save) {
    return save ? ::GetSaveFileNameW(info) : ::GetOpenFileNameW(info);
}

FileDialogFn g_fileDialog = &PlatformFileDialog;

}  // namespace

FileDialogFn SetFileDialog(FileDialogFn fn) {
    FileDialogFn previous = g_fileDialog;
    g_fileDialog = fn ? fn : &PlatformFileDialog;
    return previous;
}

BOOL ShowFileDialog(OPENFILENAMEW* info, bool save) { return g_fileDialog(info, save); }

}  // namespace playlist_view

namespace {

enum class PlaylistFormat { kNone, kMvl, kM3u, kPls };

// Archive and album members are written only when they are archives themselves.
constexpr char kArchiveExtensions[] = "*.qzp;*.zip;*.sab;*.rar;";
// Folder chains deeper than this are taken as a loop in the parent IDs.
constexpr int kMaxFolderDepth = 256;

PlaylistFormat FormatOf(const std::string& path) {
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c); });
    const size_t nameAt = lower.find_last_of("\\/");
    const std::string name = nameAt == std::string::npos ? lower : lower.substr(nameAt + 1);
    const size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    if (extension == "mvl") return PlaylistFormat::kMvl;
    if (extension == "m3u") return PlaylistFormat::kM3u;
    if (extension == "pls") return PlaylistFormat::kPls;
    return PlaylistFormat::kNone;
}

bool IsOnline(const FACTORY_UNIT_INFO& unit) {
    return unit.sourceKind == kSourceOnlineMusic || unit.sourceKind == kSourceOnlineVideo;
}

bool HasOnlineInfo(const FACTORY_UNIT_INFO& unit) {
    return std::any_of(std::begin(unit.online), std::end(unit.online), [](const std::string& s) { return !s.empty(); });
}

std::string TempFolder() {
    char folder[MAX_PATH + 1] = {};
    DWORD n = ::GetTempPathA(MAX_PATH + 1, folder);
    return n > 0 && n <= MAX_PATH ? std::string(folder, n) : std::string();
}

// The exclusions that apply to every format; online units are judged by the caller.
bool LeftOut(const FACTORY_UNIT_INFO& unit, const std::string& tempFolder) {
    if (unit.sourceKind == kSourceArchive) {
        const std::string extension(base::ExtensionPart(unit.title));
        if (extension.empty()) return true;
        std::string lowerList = kArchiveExtensions;
        std::string probe = "*." + extension + ";";
        std::transform(probe.begin(), probe.end(), probe.begin(),
                       [](unsigned char c) { return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c); });
        return lowerList.find(probe) == std::string::npos;
    }
    if (IsOnline(unit)) return false;
    // Files unpacked for playing live in the temporary folder and are gone next time.
    return !tempFolder.empty() && unit.path.find(tempFolder) != std::string::npos;
}

class CMvlSave {
public:
    CMvlSave(CMvlFile& file, CUnitFactory* factory, std::string hostPattern, std::string tempFolder)
        : file_(file), factory_(factory), hostPattern_(std::move(hostPattern)), tempFolder_(std::move(tempFolder)) {}

    void Unit(FACTORY_UNIT_INFO* unit) {
        WriteFolderChain(unit, 0);
        if (LeftOut(*unit, tempFolder_)) return;
        if (IsOnline(*unit) && !HasOnlineInfo(*unit)) return;
        Entry(*unit);
    }

    // A favourite folder that holds no file yet is the user's all the same: it is written after
    // the files, with the folders around it.
    void EmptyFavourite(FACTORY_UNIT_INFO* unit) {
        if (unit->nodeKind != kNodeFolder || !IsFavourite(*unit) || written_.count(unit->unitId)) return;
        WriteFolderChain(unit, 0);
        if (written_.insert(unit->unitId).second) Entry(*unit);
    }

private:
    static bool IsFavourite(const FACTORY_UNIT_INFO& unit) {
        return unit.imageKind == kImageFavouriteClosed || unit.imageKind == kImageFavouriteOpen;
    }

    void WriteFolderChain(FACTORY_UNIT_INFO* unit, int depth) {
        if (!factory_ || !unit->parentId || depth > kMaxFolderDepth) return;
        FACTORY_UNIT_INFO* folder = factory_->FindUnit(unit->parentId);
        if (!folder || folder == unit) return;
        WriteFolderChain(folder, depth + 1);
        if (!written_.insert(folder->unitId).second) return;
        Entry(*folder);
    }

    void Entry(FACTORY_UNIT_INFO& unit) {
        std::string pattern;
        {
            base::ScopedCriticalSection hold(&unit.lock);
            pattern = unit.pattern;
        }
        // A title built with another pattern is rebuilt after loading; its time is read again then.
        const int duration = base::EqualsNoCase(pattern, hostPattern_) ? static_cast<int>(unit.duration) : 0;
        const int kindSum = unit.sourceKind + unit.nodeKind;
        if (IsOnline(unit) && HasOnlineInfo(unit)) {
            std::string info = base::Format("%s*%s*%s*%s*%s*%s|", unit.online[0].c_str(), unit.online[1].c_str(),
                                            unit.online[2].c_str(), unit.online[3].c_str(), unit.online[4].c_str(),
                                            unit.online[5].c_str());
            file_.WriteOnlineEntry(info, unit.path, unit.unitId, unit.parentId, unit.expanded, kindSum, unit.sourceKind);
        } else if (unit.hasWidePath && !unit.widePath.empty()) {
            file_.WriteWideEntry(duration, unit.title, unit.widePath, unit.unitId, unit.parentId, unit.expanded, kindSum);
        } else {
            file_.WriteFileEntry(duration, unit.title, unit.path, unit.unitId, unit.parentId, unit.expanded, kindSum,
                                 IsFavourite(unit) ? 5 : 0);
        }
    }

    CMvlFile& file_;
    CUnitFactory* factory_;
    std::string hostPattern_;
    std::string tempFolder_;
    std::set<UINT> written_;
};

}  // namespace

int CPlaylistView::SaveToFile(const std::string& path) {
    lastSaveOk_ = false;
    // A torn-down view has let its list go: what it would write is an empty list over the user's.
    if (path.empty() || tornDown_) return 0;
    const PlaylistFormat format = FormatOf(path);
    if (format == PlaylistFormat::kNone) return 0;
    bool complete = false;
    try {
        // Published in one step by the numbering pass: a complete list, old or new.
        auto order = DisplayOrder();
        static const std::vector<FACTORY_UNIT_INFO*> kNone;
        const std::vector<FACTORY_UNIT_INFO*>& units = order ? *order : kNone;
        const std::string tempFolder = TempFolder();
        CConfig* config = GetConfig();
        const std::string hostPattern = config ? config->GetString(mavrin_config::kTitlePattern, "") : std::string();

        if (format == PlaylistFormat::kMvl) {
            CMvlFile file;
            const bool opened = file.WriteHeader(path) != 0;
            if (opened) {
                CMvlSave save(file, GetUnitFactory(), hostPattern, tempFolder);
                for (FACTORY_UNIT_INFO* unit : units) {
                    if (!unit) continue;
                    try {
                        save.Unit(unit);
                    } catch (...) {
                    }
                }
                if (CUnitFactory* factory = GetUnitFactory()) {
                    for (FACTORY_UNIT_INFO* unit : factory->GetAllUnits()) {
                        try {
                            save.EmptyFavourite(unit);
                        } catch (...) {
                        }
                    }
                }
            }
            complete = file.Close() && opened;  // the finished file replaces the old one only now
        } else if (format == PlaylistFormat::kM3u) {
            CM3uFile file;
            const bool opened = file.WriteHeader(path) != 0;
            if (opened) {
                for (FACTORY_UNIT_INFO* unit : units) {
                    if (!unit || IsOnline(*unit) || LeftOut(*unit, tempFolder)) continue;
                    try {
                        file.WriteEntry(0, unit->title, unit->path);
                    } catch (...) {
                    }
                }
            }
            complete = file.Close() && opened;
        } else {
            CPlsFile file;
            file.SetFileName(path);
            int written = 0;
            for (FACTORY_UNIT_INFO* unit : units) {
                if (!unit || IsOnline(*unit) || LeftOut(*unit, tempFolder)) continue;
                try {
                    file.WriteEntry(written + 1, unit->path);
                    ++written;
                } catch (...) {
                }
            }
            complete = file.WriteCount(written);
        }
    } catch (...) {
    }
    lastSaveOk_ = complete;
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    CAccessGrant grant;
    if (grant.Init("everyone", 0xF003F, 3)) grant.GrantFile(path);
    grant.Release();
    return 1;
}

namespace {

// String 4011 with its "|" separators as the dialog's zero separators.
std::wstring DialogFilter(const std::string& text) {
    std::wstring filter = base::ToWide(text);
    std::replace(filter.begin(), filter.end(), L'|', L'\0');
    filter.push_back(L'\0');
    return filter;
}

}  // namespace

void CPlaylistView::SavePlaylistDialog() {
    if (IsBusy() || dialogOpen_) return;
    dialogOpen_ = 1;
    try {
        const std::wstring filter = DialogFilter(HostString(IDS_PLAYLIST_FILTER));
        std::vector<wchar_t> name(MAX_PATH * 4, L'\0');
        OPENFILENAMEW info{};
        info.lStructSize = sizeof(info);
        info.hwndOwner = hwnd();
        info.lpstrFilter = filter.c_str();
        info.lpstrFile = name.data();
        info.nMaxFile = static_cast<DWORD>(name.size());
        // One default extension: the dialog would append the whole text.
        info.lpstrDefExt = L"mvl";
        info.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER;
        if (playlist_view::ShowFileDialog(&info, true)) {
            std::string path = base::ToAnsi(name.data());
            if (base::ExtensionPart(base::FileNamePart(path)).empty()) path += ".mvl";
            SaveToFile(path);
        }
    } catch (...) {
    }
    dialogOpen_ = 0;
}

void CPlaylistView::OpenPlaylistDialog() {
    if (IsBusy() || dialogOpen_) return;
    dialogOpen_ = 1;
    try {
        const std::wstring filter = DialogFilter(HostString(IDS_PLAYLIST_FILTER));
        CConfig* config = GetConfig();
        const std::wstring folder =
            base::ToWide(config ? config->GetString(mavrin_config::kLastPlaylistFolder, "") : std::string());
        // 10240 bytes, as the dialog's list of chosen names may be long.
        std::vector<wchar_t> names(10240 / sizeof(wchar_t), L'\0');
        OPENFILENAMEW info{};
        info.lStructSize = sizeof(info);
        info.hwndOwner = hwnd();
        info.lpstrFilter = filter.c_str();
        info.lpstrFile = names.data();
        info.nMaxFile = static_cast<DWORD>(names.size());
        info.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
        info.Flags = OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_EXPLORER;
        if (playlist_view::ShowFileDialog(&info, false) && IsWindow()) {
            // One name is the full path; several are the folder, then each name, zero-separated.
            std::vector<std::string> files;
            const wchar_t* first = names.data();
            const wchar_t* next = first + wcslen(first) + 1;
            if (*next == L'\0') {
                files.push_back(base::ToAnsi(first));
            } else {
                for (; *next; next += wcslen(next) + 1)
                    files.push_back(base::JoinPath(base::ToAnsi(first), base::ToAnsi(next)));
            }
            RemoveAll(1);
            if (CUnitFactoryMgr* manager = GetUnitFactoryMgr())
                for (const std::string& file : files) manager->LoadPlaylistFile(file.c_str(), TRUE, FALSE);
            if (!files.empty() && config) {
                const std::string& last = files.back();
                const size_t cut = last.find_last_of("\\/");
                config->SetString(mavrin_config::kLastPlaylistFolder,
                                  cut == std::string::npos ? "" : last.substr(0, cut).c_str());
            }
        }
    } catch (...) {
    }
    dialogOpen_ = 0;
}
