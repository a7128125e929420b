// Kernel messages to "playlist" that run a unit command of the view.
#include "window/CPlaylistWnd.h"

LRESULT CPlaylistWnd::OnRemoveUnitAndPlay(WPARAM wp, LPARAM lp) {
    // 0 when the view was busy (or the unit is not in the list): nothing was removed.
    return view_.RemoveUnitAndPlay(reinterpret_cast<FACTORY_UNIT_INFO*>(wp), reinterpret_cast<FACTORY_UNIT_INFO*>(lp));
}

LRESULT CPlaylistWnd::OnRemoveAllUnits(WPARAM, LPARAM) {
    return view_.RemoveAll(1);
}

LRESULT CPlaylistWnd::OnInsertDropped(WPARAM wp, LPARAM) {
    // No drop target: the host's units go to the end of the list.
    view_.InsertDropped(reinterpret_cast<HDROP>(wp), TREE_DRAG_STATE{});
    return 1;
}

LRESULT CPlaylistWnd::OnPlaySelected(WPARAM, LPARAM) {
    view_.PlaySelected();
    return 1;
}
