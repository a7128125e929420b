// The playlist window's notice banner: its creation, its room in the layout and its first show.
#include "window/CPlaylistWnd.h"

BOOL CPlaylistWnd::CreateNoticeWindow() { return noticeWnd_.Create(hwnd(), this); }

void CPlaylistWnd::LayoutForNotice(int showing) {
    HWND notice = noticeWnd_.hwnd();
    if (!noticeWnd_.skinItem().IsBound()) {
        if (notice && ::IsWindowVisible(notice)) ::ShowWindow(notice, SW_HIDE);
        return;
    }
    // Room is given back only by a banner that took it.
    const bool hadRoom = noticeWnd_.shown() != 0;
    CSkinItem edgeItem, listItem;
    const bool hasEdge = edgeItem.Bind(&skin(), "SliderEdge");
    listItem.Bind(&skin(), "PlayList");
    RECT edge{}, list{}, slider{};
    if (hasEdge) edgeItem.GetRect(&edge);
    listItem.GetRect(&list);
    sliderItem_.GetRect(&slider);
    const int noticeHeight = noticeWnd_.ClientRect().bottom;
    const RECT client = ClientRect();
    const int width = client.right, height = client.bottom;

    if (!noticeWnd_.ShowNotice(showing)) return;
    if (!showing && !hadRoom) return;
    const int d = showing ? -noticeHeight : noticeHeight;
    // Width or height minus the window's: the far edges keep following the window.
    auto modify = [](const CSkinItem& item, POINT position, SIZE size) {
        item.Command("ModifyPos", reinterpret_cast<INT_PTR>(&position), reinterpret_cast<INT_PTR>(&size));
    };
    modify(listItem, POINT{list.left, list.top},
           SIZE{(list.right - list.left) - width, (list.bottom - list.top) + d - height});
    modify(sliderItem_, POINT{slider.left - width, slider.top},
           SIZE{slider.right - slider.left, (slider.bottom - slider.top) + d - height});
    if (hasEdge)
        modify(edgeItem, POINT{edge.left - width, edge.top + d - height},
               SIZE{edge.right - edge.left, edge.bottom - edge.top});
}

void CPlaylistWnd::FollowNoticeAfterSkinChange() {
    if (noticeWnd_.hwnd() && ::IsWindowVisible(noticeWnd_.hwnd())) LayoutForNotice(1);
}

LRESULT CPlaylistWnd::OnShowWindowNotice(WPARAM wp, LPARAM lp) {
    const LRESULT result = Default();
    // A notice is asked for once per start of the program.
    if (wp && firstShow_) {
        firstShow_ = 0;
        LayoutForNotice(1);
    }
    return result;
}
