// The playlist window's search bar: creation, showing and hiding, and the search request.
#include "roDivuzi.h"
#include "window/CPlaylistWnd.h"

BOOL CPlaylistWnd::CreateSearchWindow() {
    if (!searchWnd_.Create(this)) return FALSE;
    view_.SetSearchEdit(searchWnd_.Edit().hwnd());
    return TRUE;
}

void CPlaylistWnd::DestroySearchWindow() {
    view_.SetSearchEdit(nullptr);
    searchWnd_.DestroyBar();
}

void CPlaylistWnd::SetSearchShown(int value, bool focus) {
    searchShown_ = value ? 1 : 0;
    searchToggleItem_.SetIndex(searchShown_);
    searchWnd_.PlaceSearchBar(searchShown_);
    if (focus) searchWnd_.Focus();
}

void CPlaylistWnd::ShowSearchBar(int explicitValue, int value) {
    // The focus goes to the edit box also when hiding.
    SetSearchShown(explicitValue ? value : !searchShown_, true);
}

void CPlaylistWnd::FollowSearchBar() {
    if (searchWnd_.IsWindow()) SetSearchShown(searchShown_, false);
}

void CPlaylistWnd::Search(const char* text) { view_.SearchUnits(text); }

LRESULT CPlaylistWnd::OnToggleSearchBar(WPARAM, LPARAM) {
    CConfig* config = GetConfig();
    if (config && config->IsWindowVisible("playlist")) SetSearchShown(!searchShown_, false);
    return 1;
}
