// The host's requests to open and save playlists, and the automatic playlist.
#include "base/Text.h"
#include "core/FileSystem.h"
#include "window/CPlaylistWnd.h"

namespace {

constexpr char kAutomaticPlaylist[] = "Mavrin.mvl";
// How long the automatic save waits for a load or numbering pass to finish.
constexpr DWORD kSettleLimitMs = 10000;

// Dispatches this thread's messages (the workers send to it) until the view's workers and the
// host's generator are done, or the limit passes.
void WaitForSettledList(CPlaylistView& view) {
    const DWORD start = ::GetTickCount();
    while ((!view.WorkersIdle() || IsGeneratorWorking()) && ::GetTickCount() - start < kSettleLimitMs) {
        MSG msg;
        if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        } else {
            ::Sleep(2);
        }
    }
}

}  // namespace

std::string CPlaylistWnd::AutomaticPlaylistPath() const {
    return appDataFolder_.empty() ? std::string() : base::JoinPath(appDataFolder_, kAutomaticPlaylist);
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
    const std::string path = AutomaticPlaylistPath();
    if (path.empty()) return;
    // The same writer as the automatic saves, which give way to it.
    view_.AutoSave().SetPath(base::ToWide(path));
    view_.AutoSave().SaveNow();
}
