// What the playlist window passes straight to its view: the host's load and refresh requests,
// the resume index, the active unit and stream title, and the view's own skin events.
#include <algorithm>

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

void CPlaylistWnd::UpdateSliderRange() {
    CPlaylistTree& tree = view_.Tree();
    if (!tree.hwnd()) return;
    SCROLLINFO info{sizeof(info), SIF_RANGE};
    tree.GetTreeScrollInfo(SB_VERT, &info);
    const int maximum = info.nMax;
    const int visible = static_cast<int>(tree.GetVisibleCount());
    if (maximum <= 0)
        sliderItem_.SetRange(0, 0);
    else
        sliderItem_.SetRange(0, std::max(1, maximum - visible + 1));
}

int CPlaylistWnd::OnSkinEvent(const char* itemName, SKIN_EVENT_INFO* info) {
    if (!itemName || !info || !info->event) return 0;
    if (base::EqualsNoCase(itemName, "Playlist")) {
        if (base::EqualsNoCase(info->event, "OnPosChanged")) {
            sliderItem_.SetPos(info->first);
        } else if (base::EqualsNoCase(info->event, "OnRecalcSliderRange")) {
            UpdateSliderRange();
        } else if (base::EqualsNoCase(info->event, "OnRecalcTotalTime")) {
            // The event's 32-bit arguments cannot carry a text pointer; the view keeps the text.
            if (totalTimeItem_.IsBound()) totalTimeItem_.SetText(view_.TotalTimeText().c_str());
        }
    } else if (base::EqualsNoCase(itemName, "TogSearch") && base::EqualsNoCase(info->event, "OnClick")) {
        ShowSearchBar(info->first, info->second);
    }
    return 1;
}
