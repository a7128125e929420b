// Albums, file information and favourite folders: an album's pages go to a temporary folder
// and the album plug-in shows its index page; other units get the host's information dialog;
// a favourite folder is named by the user and made by the host.
#include <objbase.h>

#include "AlbumRules.h"
#include "PlaylistView.h"
#include "base/PlatformPath.h"
#include "base/Text.h"
#include "dialogs/CVirtualFolderDlg.h"
#include "formats/QzpArchive.h"

namespace {

constexpr UINT kMsgFileInfo = 0x83F3;
constexpr UINT kMsgMakeAlbum = 0x8709;
constexpr UINT kMsgShowAlbumPage = 0x870A;

// Balances CoInitialize on whichever thread opens the album.
class ComScope {
public:
    ComScope() : ok_(SUCCEEDED(::CoInitialize(nullptr))) {}
    ~ComScope() {
        if (ok_) ::CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool ok_;
};

// Under the user's profile, so spelt in the code page through its short form where needed.
std::string TempFolder() {
    wchar_t temp[MAX_PATH + 1] = {};
    DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
    return length > 0 && length <= MAX_PATH ? base::CodePagePath(std::wstring_view(temp, length)) : std::string();
}

}  // namespace

void CPlaylistView::RequestAlbum() {
    if (IsBusy()) return;
    SendCallFunction("album", kMsgMakeAlbum, 0, 0);
}

void CPlaylistView::AddFavouriteFolder() {
    // Folders exist only in folder view; the list does not change while it is busy.
    if (viewMode_.load() == 1 || IsBusy()) return;
    CVirtualFolderDlg dialog;
    if (dialog.DoModal() != IDOK || dialog.folderName().empty()) return;
    // The host makes the folder unit; it comes back through the normal load.
    if (CUnitFactoryMgr* manager = GetUnitFactoryMgr()) manager->OpenForceUnits(dialog.folderName().c_str(), kNodeFolder);
}

void CPlaylistView::OpenAlbum(FACTORY_UNIT_INFO* unit) {
    if (!unit) return;
    ComScope com;
    CQzpArchive archive;
    archive.Load();
    std::string albumPath = unit->path;
    std::string listing = archive.ListEntries(albumPath);
    if (playlist_view::LowerAscii(listing).find("dovidid.ini") == std::string::npos) {
        archive.Unload();
        SendCallFunction("_kernel", kMsgFileInfo, reinterpret_cast<WPARAM>(unit), 0);
        return;
    }
    const std::string temp = TempFolder();
    // Without one the pages would land in whatever the current folder is.
    if (temp.empty()) {
        archive.Unload();
        return;
    }
    std::string target = playlist_view::AlbumTargetFolder(temp, albumPath);
    for (const std::string& entry : playlist_view::AlbumPageEntries(listing))
        if (!archive.ExtractEntry(albumPath, target, 0, entry.c_str())) break;
    std::string index = base::JoinPath(target, "index.htm");
    SendCallFunction("album", kMsgShowAlbumPage, reinterpret_cast<WPARAM>(index.c_str()),
                     reinterpret_cast<LPARAM>(albumPath.c_str()));
    archive.Unload();
}

void CPlaylistView::ShowFileInfo() {
    std::vector<HTREEITEM> rows;
    if (Tree().hwnd())
        for (HTREEITEM item = Tree().GetFirstSelectedItem(); item; item = Tree().GetNextSelectedItem(item))
            rows.push_back(item);
    if (rows.empty()) {
        CUnitFactoryMgr* manager = GetUnitFactoryMgr();
        SendCallFunction("_kernel", kMsgFileInfo, reinterpret_cast<WPARAM>(manager ? manager->GetActiveUnit(TRUE) : nullptr), 0);
        return;
    }
    for (HTREEITEM row : rows) {
        FACTORY_UNIT_INFO* unit = Tree().RowUnit(row);
        if (!unit) continue;
        if (base::EqualsNoCase(base::ExtensionPart(unit->path), "sab")) {
            OpenAlbum(unit);
            continue;
        }
        DWORD answer = 0;
        SendCallFunction("_kernel", kMsgFileInfo, reinterpret_cast<WPARAM>(unit), reinterpret_cast<LPARAM>(&answer));
        if (answer) break;
    }
}
