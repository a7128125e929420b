// The host's requests to open and save playlists, and the automatic playlist.
#include "base/Text.h"
#include "ViewShared.h"
#include "core/FileSystem.h"
#include "window/CPlaylistWnd.h"

namespace {

constexpr char kAutomaticPlaylist[] = "Mavrin.mvl";
constexpr wchar_t kAutomaticPlaylistWide[] = L"Mavrin.mvl";
// How long the automatic save waits for a load or numbering pass to finish.
constexpr DWORD kSettleLimitMs = 10000;

// Until the view's workers are done and the list has settled (busy rule: that includes units the
// generator has made but not yet announced), or the limit passes.
void WaitForSettledList(CPlaylistView& view) {
    playlist_view::PumpWhile([&] { return !view.WorkersIdle() || view.IsBusy(); }, kSettleLimitMs);
}

}  // namespace

std::string CPlaylistWnd::AutomaticPlaylistPath() const {
    return appDataFolder_.empty() ? std::string() : base::JoinPath(appDataFolder_, kAutomaticPlaylist);
}

std::wstring CPlaylistWnd::AutomaticPlaylistPathWide() const {
    return appDataFolderWide_.empty() ? std::wstring() : base::JoinPath(appDataFolderWide_, kAutomaticPlaylistWide);
}

LRESULT CPlaylistWnd::OnOpenPlaylistDialog(WPARAM, LPARAM) {
    view_.OpenPlaylistDialog();
    return 1;
}

LRESULT CPlaylistWnd::OnSavePlaylistDialog(WPARAM, LPARAM) {
    view_.SavePlaylistDialog();
    return 1;
}

LRESULT CPlaylistWnd::OnAutomaticSave(WPARAM, LPARAM) {
    SaveAutomaticPlaylist();
    return 1;
}

void CPlaylistWnd::SaveAutomaticPlaylist() {
    // Saving a list that is still loading would put a part of it in place of the whole.
    WaitForSettledList(view_);
    const std::wstring path = AutomaticPlaylistPathWide();
    if (path.empty()) return;
    // The same writer as the automatic saves, which give way to it.
    view_.AutoSave().SetPath(path);
    view_.AutoSave().SaveNow();
}
