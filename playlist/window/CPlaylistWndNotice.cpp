// The playlist window's notice banner: its creation and what the layout asks of it.
#include "window/CPlaylistWnd.h"

BOOL CPlaylistWnd::CreateNoticeWindow() { return noticeWnd_.Create(hwnd(), this); }

bool CPlaylistWnd::NoticeBound() const { return noticeWnd_.skinItem().IsBound() != FALSE; }

bool CPlaylistWnd::NoticeVisible() const { return noticeWnd_.hwnd() && ::IsWindowVisible(noticeWnd_.hwnd()); }

void CPlaylistWnd::HideNotice() {
    if (noticeWnd_.hwnd()) ::ShowWindow(noticeWnd_.hwnd(), SW_HIDE);
}

int CPlaylistWnd::NoticeHeight() const { return noticeWnd_.hwnd() ? noticeWnd_.ClientRect().bottom : 0; }

int CPlaylistWnd::ShowNotice(int showing) {
    // Only a banner that took room gives it back; hiding one that never showed changes nothing.
    const bool hadRoom = noticeWnd_.shown() != 0;
    const int result = noticeWnd_.ShowNotice(showing);
    return showing || hadRoom ? result : 0;
}
