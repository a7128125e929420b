// The tag batch dialog, reached through the kernel message the host maps to the view's command.
#include "CPlaylistWnd.h"
#include "CTagBatchDlg.h"

LRESULT CPlaylistWnd::OnTagBatchDialog(WPARAM, LPARAM) {
    if (!view_.hwnd()) return 0;
    return CTagBatchDlg::Open(view_) ? 1 : 0;
}
