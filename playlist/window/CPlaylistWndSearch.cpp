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
    // Keys typed into a hidden bar would search later for text nobody saw: a bar that hides
    // with the keyboard in it gives the keyboard to the tree.
    const HWND focused = ::GetFocus();
    const bool focusInBar = focused && searchWnd_.hwnd() && (focused == searchWnd_.hwnd() || ::IsChild(searchWnd_.hwnd(), focused));
    searchShown_ = value ? 1 : 0;
    searchWnd_.PlaceSearchBar(searchShown_);
    // The toggle shows the bar as it is.
    searchToggleItem_.SetIndex(searchWnd_.Visible());
    if (searchShown_ && focus)
        searchWnd_.Focus();
    else if (!searchShown_ && (focus || focusInBar) && view_.Tree().hwnd())
        ::SetFocus(view_.Tree().hwnd());
}

void CPlaylistWnd::ShowSearchBar(int explicitValue, int value) {
    // Shown, the bar takes the keyboard; hidden, the tree does.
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
