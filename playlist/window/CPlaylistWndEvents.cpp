// The playlist window's skin events, buttons, slider, search toggle, notice layout and window
// messages.
#include <algorithm>
#include <iterator>

#include "base/Text.h"
#include "core/PluginModule.h"
#include "window/CPlaylistWnd.h"

namespace {

// Transport commands of kernel message 0x83ED.
constexpr UINT kCmdOpen = 0x20, kCmdPrevious = 0x30, kCmdPlay = 0x40, kCmdStop = 0x60, kCmdNext = 0x70;

}  // namespace

int CPlaylistWnd::OnSkinEvent(const char* itemName, SKIN_EVENT_INFO* info) {
    if (!itemName || !info || !info->event) return 0;
    using Action = void (*)(CPlaylistWnd&, int a, int b);
    struct Row {
        const char* item;
        const char* event;
        Action action;
    };
    // Searched in order; names match regardless of case (the view's item is bound as "PlayList").
    static const Row kRows[] = {
        {"Playlist", "OnPosChanged", [](CPlaylistWnd& w, int a, int) { w.sliderItem_.SetPos(a); }},
        {"Playlist", "OnRecalcSliderRange", [](CPlaylistWnd& w, int, int) { w.UpdateSliderRange(); }},
        {"SliderPlaylist", "OnPosChanging", [](CPlaylistWnd& w, int a, int b) { w.ScrollFromSlider(a, b); }},
        // The event's 32-bit arguments cannot carry a text pointer; the view keeps the text.
        {"Playlist", "OnRecalcTotalTime",
         [](CPlaylistWnd& w, int, int) {
             if (w.totalTimeItem_.IsBound()) w.totalTimeItem_.SetText(w.view_.TotalTimeText().c_str());
         }},
        {"ButtonMinimize", "OnClick",
         [](CPlaylistWnd& w, int, int) { MavrinMsgBox(w.hwnd(), kMsgIconInfo, "OnButtonMinimizeClick", 1, 0, 0, 0, 0); }},
        {"ButtonShade", "OnClick", [](CPlaylistWnd&, int, int) {}},
        {"ButtonExit", "OnClick", [](CPlaylistWnd& w, int, int) { w.CloseFromButton(); }},
        {"Button_Prev", "OnClick", [](CPlaylistWnd& w, int, int) { w.SendTransport(kCmdPrevious); }},
        {"Button_Play", "OnClick", [](CPlaylistWnd& w, int, int) { w.SendTransport(kCmdPlay); }},
        {"Button_Stop", "OnClick", [](CPlaylistWnd& w, int, int) { w.SendTransport(kCmdStop); }},
        {"Button_Next", "OnClick", [](CPlaylistWnd& w, int, int) { w.SendTransport(kCmdNext); }},
        {"Button_Open", "OnClick", [](CPlaylistWnd& w, int, int) { w.SendTransport(kCmdOpen); }},
        {"Button_Viewmode", "OnClick", [](CPlaylistWnd& w, int, int) { w.view_.ShowContextMenu(0, "Button_Viewmode"); }},
        {"Button_Addlist", "OnClick", [](CPlaylistWnd& w, int, int) { w.view_.ShowContextMenu(1, "Button_Addlist"); }},
        {"Button_Savelist", "OnClick", [](CPlaylistWnd& w, int, int) { w.view_.ShowContextMenu(2, "Button_Savelist"); }},
        {"Button_Sortlist", "OnClick", [](CPlaylistWnd& w, int, int) { w.view_.ShowContextMenu(3, "Button_Sortlist"); }},
        {"Button_Remlist", "OnClick", [](CPlaylistWnd& w, int, int) { w.view_.ShowContextMenu(4, "Button_Remlist"); }},
        {"TogSearch", "OnClick", [](CPlaylistWnd& w, int a, int b) { w.ShowSearchBar(a, b); }},
        {"Button_MakeAlbum", "OnClick", [](CPlaylistWnd& w, int, int) { w.view_.RequestAlbum(); }},
    };
    const auto row = std::find_if(std::begin(kRows), std::end(kRows), [&](const Row& r) {
        return base::EqualsNoCase(itemName, r.item) && base::EqualsNoCase(info->event, r.event);
    });
    if (row != std::end(kRows)) row->action(*this, info->first, info->second);
    return 1;
}

void CPlaylistWnd::UpdateSliderRange() {
    CPlaylistTree& tree = view_.Tree();
    if (!tree.hwnd()) return;
    SCROLLINFO info{sizeof(info), SIF_RANGE};
    tree.GetTreeScrollInfo(SB_VERT, &info);
    const int visible = static_cast<int>(tree.GetVisibleCount());
    // Wine leaves the old range in place once the rows fit again, so the rows shown decide that
    // case, counted up to one more than fit: a list that fits has the range 0..1.
    int shown = 0;
    for (HTREEITEM row = tree.GetRootItem(); row && shown <= visible; row = tree.GetNextVisibleItem(row)) ++shown;
    if (shown == 0)
        sliderItem_.SetRange(0, 0);
    else if (shown <= visible || info.nMax <= 0)
        sliderItem_.SetRange(0, 1);
    else
        sliderItem_.SetRange(0, std::max(1, info.nMax - visible + 1));
}

void CPlaylistWnd::ScrollFromSlider(int position, int dragging) {
    CPlaylistTree& tree = view_.Tree();
    if (!tree.hwnd()) return;
    if (dragging) {
        // One repaint for the whole move, not one per row passed.
        Send(WM_SETREDRAW, FALSE);
        tree.ScrollToRow(position);
        Send(WM_SETREDRAW, TRUE);
    } else {
        tree.ScrollToRow(position);
    }
    view_.Invalidate(false);
}

void CPlaylistWnd::SendTransport(UINT command) { SendCallFunction("_kernel", 0x83ED, command, 0); }

void CPlaylistWnd::CloseFromButton() {
    HideSearchBar();
    if (CConfig* config = GetConfig())
        config->SetWindowVisible(playlist::kPluginName, !config->IsWindowVisible(playlist::kPluginName));
    // The host shows or hides the window.
    SendCallFunction("_kernel", 0x83EB, 5, 0);
}

// ---------------------------------------------------------------------------------------------
// The notice window; what the window asks of it is in CPlaylistWndNotice.cpp.

void CPlaylistWnd::LayoutForNotice(int showing) {
    if (!NoticeBound()) {
        if (NoticeVisible()) HideNotice();
        return;
    }
    CSkinItem edge, list;
    const bool hasEdge = edge.Bind(&skin(), "SliderEdge") != FALSE;
    list.Bind(&skin(), "PlayList");
    RECT e{}, p{}, s{};
    if (hasEdge) edge.GetRect(&e);
    list.GetRect(&p);
    sliderItem_.GetRect(&s);
    const int n = NoticeHeight();
    const RECT w = WindowRect();
    const int width = w.right - w.left, height = w.bottom - w.top;
    if (!ShowNotice(showing)) return;
    const int d = showing ? -n : n;
    // Sizes of the form "size minus the window's" follow the window's right or bottom edge.
    auto modify = [](const CSkinItem& item, int left, int top, int cx, int cy) {
        const POINT position{left, top};
        const SIZE size{cx, cy};
        item.Command("ModifyPos", reinterpret_cast<INT_PTR>(&position), reinterpret_cast<INT_PTR>(&size));
    };
    modify(list, p.left, p.top, (p.right - p.left) - width, (p.bottom - p.top) + d - height);
    modify(sliderItem_, s.left - width, s.top, s.right - s.left, (s.bottom - s.top) + d - height);
    if (hasEdge) modify(edge, e.left - width, e.top + d - height, e.right - e.left, e.bottom - e.top);
}

// ---------------------------------------------------------------------------------------------
// Window messages

LRESULT CPlaylistWnd::OnWindowSize(WPARAM, LPARAM) {
    LRESULT result = Default();
    FollowSearchBar();
    return result;
}

LRESULT CPlaylistWnd::OnWindowMove(WPARAM wp, LPARAM lp) {
    LRESULT result = CSkinFrameWnd::OnMove(wp, lp);
    FollowSearchBar();
    return result;
}

LRESULT CPlaylistWnd::OnShowWindowMessage(WPARAM wp, LPARAM) {
    LRESULT result = Default();
    if (!wp) {
        HideSearchBar();
    } else if (firstShow_) {
        LayoutForNotice(1);
        firstShow_ = 0;
    }
    return result;
}

LRESULT CPlaylistWnd::OnSetCursorMessage(WPARAM, LPARAM) {
    if (view_.hwnd() && view_.IsBusy()) {
        ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
        return 0;
    }
    return Default();
}
