/*
 * Hosts a header control above a tree control in one child window, so that a tree can be shown
 * with columns. Create must come first: it registers the window classes, then makes the outer
 * window, the header and the tree, and places them through LayoutChildren, which also runs on
 * later size changes. The column methods keep no copy of widths or alignments but ask the header
 * each time; only the column count and the totals from TotalColumnWidth are held here.
 */
#include "tree/HeaderTreeWnd.h"

#include <algorithm>
#include <cstring>

#include "treecontrol/TreeControl.h"

BEGIN_MESSAGE_TABLE(CHeaderTreeWnd, base::Window)
    ON_MESSAGE(WM_SIZE, OnSize)
    ON_MESSAGE(WM_NOTIFY, OnNotify)
    ON_MESSAGE(WM_NOTIFYFORMAT, OnNotifyFormat)
END_MESSAGE_TABLE()

CHeaderTreeWnd::~CHeaderTreeWnd() {
    // Destroyed in this destructor's body, while header_ and tree_ still exist for messages that
    // arrive during the teardown.
    if (IsWindow()) Destroy();
}

BOOL CHeaderTreeWnd::Create(DWORD treeStyle, const RECT& rect, HWND parent, UINT id) {
    // The static initializer runs once per process, on the first Create; later windows reuse the
    // registered class.
    static const bool ready = [] {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
        ::InitCommonControlsEx(&icc);
        base::Window::RegisterWindowClass(kClassName, CS_DBLCLKS, nullptr, ::LoadCursorA(nullptr, IDC_ARROW),
                                          nullptr, nullptr);
        return true;
    }();
    (void)ready;
    parent_ = parent;
    // The children take the two ids after the window's own: with id 100 the header gets 101 and
    // the tree 102.
    headerId_ = static_cast<int>(id) + 1;
    if (!base::Window::Create(0, kClassName, kWindowName, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, id))
        return FALSE;
    // Children are placed in client coordinates, so a rect of (10, 20, 210, 320) becomes (0, 0,
    // 200, 300). Both start at that full size and overlap until LayoutChildren divides the area.
    const RECT inner{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    if (!header_.CreateControl(0, WC_HEADERW, nullptr, WS_CHILD | WS_VISIBLE | HDS_HORZ, inner, hwnd(),
                               static_cast<UINT_PTR>(headerId_)))
        return FALSE;
    if (!tree_.CreateControl(0, CTreeControl::ClassName(), nullptr, WS_CHILD | WS_VISIBLE | treeStyle, inner, hwnd(),
                             static_cast<UINT_PTR>(id) + 2, CTreeControl::Module()))
        return FALSE;
    // The tree frees its rows' records itself: its control announces no deletion.
    tree_.Send(TVM_SETEXTENDEDSTYLE, CTreeControl::kExQuietDeletions, CTreeControl::kExQuietDeletions);
    tree_.SetOwner(this);
    LayoutChildren();
    return TRUE;
}

LRESULT CHeaderTreeWnd::OnNotifyFormat(WPARAM, LPARAM lp) {
    // The children talk in the system's 8-bit strings.
    return lp == NF_QUERY ? NFR_ANSI : Default();
}

int CHeaderTreeWnd::InsertColumn(int index, const char* text, int alignment, int width) {
    HDITEMA item{};
    item.mask = HDI_TEXT | HDI_FORMAT;
    item.pszText = const_cast<char*>(text ? text : "");
    item.cchTextMax = static_cast<int>(strlen(item.pszText));
    // The same codes come back from GetColumnAlignment: 1 is right, 2 is centre, and other values
    // fall to left.
    item.fmt = HDF_STRING | (alignment == 1 ? HDF_RIGHT : alignment == 2 ? HDF_CENTER : HDF_LEFT);
    // A width of -1 leaves HDI_WIDTH out of the mask, so no width is passed to the header.
    if (width != -1) {
        item.mask |= HDI_WIDTH;
        item.cxy = width;
    }
    const int inserted =
        static_cast<int>(header_.Send(HDM_INSERTITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
    ++columnCount_;
    return inserted;
}

BOOL CHeaderTreeWnd::SetColumnWidth(int index, int width) {
    if (index < 0 || index >= static_cast<int>(header_.Send(HDM_GETITEMCOUNT))) return FALSE;
    HDITEMA item{};
    item.mask = HDI_WIDTH;
    item.cxy = width;
    return header_.Send(HDM_SETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) ? TRUE : FALSE;
}

int CHeaderTreeWnd::GetColumnWidth(int index) const {
    HDITEMA item{};
    item.mask = HDI_WIDTH;
    if (index < 0 || !header_.Send(HDM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)))
        return 0;
    return item.cxy;
}

int CHeaderTreeWnd::GetColumnAlignment(int index) const {
    HDITEMA item{};
    item.mask = HDI_FORMAT;
    if (index < 0 || !header_.Send(HDM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)))
        return 0;
    if (item.fmt & HDF_RIGHT) return 1;
    if (item.fmt & HDF_CENTER) return 2;
    return 0;
}

int CHeaderTreeWnd::TotalColumnWidth() {
    int total = 0;
    for (int i = 0; i < columnCount_; ++i) total += GetColumnWidth(i);
    totalColumnWidth_ = total;
    if (tree_.IsWindow()) treeClientWidth_ = tree_.ClientRect().right;
    // Columns that fit exactly do not count as wider: 300 against a client width of 280 gives 1,
    // 280 against 280 gives 0.
    widerThanTree_ = totalColumnWidth_ > treeClientWidth_ ? 1 : 0;
    return total;
}

void CHeaderTreeWnd::LayoutChildren() {
    const RECT client = ClientRect();
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    // The header gives way in a low window: with 10 pixels of height and a header height of 20 it
    // gets 10 and the tree 0, never a negative height.
    const int headerHeight = std::min(TreeHeaderHeight(), std::max(height, 0));
    if (header_.IsWindow()) ::MoveWindow(header_.hwnd(), 0, 0, width, headerHeight, TRUE);
    if (tree_.IsWindow()) ::MoveWindow(tree_.hwnd(), 0, headerHeight, width, height - headerHeight, TRUE);
}

LRESULT CHeaderTreeWnd::OnSize(WPARAM, LPARAM) {
    LRESULT result = Default();
    // WM_SIZE already arrives while Create is making the outer window, before the tree exists.
    if (tree_.IsWindow()) LayoutChildren();
    return result;
}

LRESULT CHeaderTreeWnd::OnNotify(WPARAM, LPARAM lp) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
    if (hdr && header_.IsWindow() && hdr->hwndFrom == header_.hwnd() &&
        (hdr->code == HDN_ITEMCHANGEDA || hdr->code == HDN_ITEMCHANGEDW)) {
        if (tree_.IsWindow()) ::InvalidateRect(tree_.hwnd(), nullptr, TRUE);
        return 0;
    }
    return Default();
}
