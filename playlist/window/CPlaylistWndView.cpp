// What the playlist window passes straight to its view: the host's load and refresh requests,
// the resume index, the active unit and stream title.
#include "base/Text.h"
#include "window/CPlaylistWnd.h"

LRESULT CPlaylistWnd::OnUnitsReady(WPARAM wp, LPARAM lp) {
    view_.StartLoad(static_cast<int>(wp), static_cast<int>(lp));
    return 1;
}

LRESULT CPlaylistWnd::OnRefreshRows(WPARAM, LPARAM) {
    view_.RefreshVisible(0, 1);
    return 1;
}

LRESULT CPlaylistWnd::OnRefreshRowsFrom(WPARAM wp, LPARAM) {
    view_.RefreshVisible(static_cast<int>(wp), 1);
    return 1;
}

LRESULT CPlaylistWnd::OnDurationsRead(WPARAM, LPARAM) {
    view_.OnDurationsRead();
    return 1;
}

LRESULT CPlaylistWnd::OnStoreResumeIndex(WPARAM wp, LPARAM) {
    if (!wp) return 1;
    view_.StoreResumeIndex(reinterpret_cast<HTREEITEM>(wp));
    return 0;
}

LRESULT CPlaylistWnd::OnStreamTitle(WPARAM wp, LPARAM) {
    view_.SetStreamTitle(reinterpret_cast<const char*>(wp));
    return 1;
}

int CPlaylistWnd::OnKernel844F(WPARAM, LPARAM) {
    view_.OnActiveUnitChanged();
    return 1;
}
