// Layout and scrolling: the visible order, item geometry, rectangles, hit tests, scroll bars.
#include <algorithm>
#include <cstring>

#include "treecontrol/TreeControl.h"

using treecontrol::kNone;
using treecontrol::kRoot;

namespace {
// Two uses: SetIndent raises smaller values to this floor, and SetImageList lets the icon width
// set the indent only when it is above it.
constexpr int kMinimumIndent = 19;
constexpr int kMinimumHeight = 16;
constexpr int kFocusBorder = 2;
}  // namespace

// Only marks the order stale. The walk is put off until the next EnsureOrder, so a run of changes
// costs one rebuild.
void CTreeControl::Changed() { orderDirty_ = true; }

// Rebuilds rows_ and the visibleOrder of its items when the order is stale. Orders count units of
// itemHeight_, not items: three rows with integral 1, 2 and 1 get orders 0, 1 and 3, and
// maxVisibleOrder_ becomes 4. Code that reads visibleOrder or rows_ has to call this first.
void CTreeControl::EnsureOrder() {
    if (!orderDirty_) return;
    // Rows of the previous order go back to -1, the mark for hidden that EnsureVisible,
    // GetItemRect and HitTest test for. Items deleted since then may still be in rows_, hence the
    // Live check.
    for (Index r : rows_)
        if (nodes_.Live(r)) N(r).visibleOrder = -1;
    rows_.clear();
    int order = 0;
    for (Index i = N(kRoot).first; i != kNone; i = NextListItem(i)) {
        N(i).visibleOrder = order;
        order += N(i).integral;
        rows_.push_back(i);
    }
    maxVisibleOrder_ = order;
    orderDirty_ = false;
    // A different set of rows can have a different widest row, so the cached width falls with the
    // order.
    widthDirty_ = true;
}

int CTreeControl::TreeWidth() {
    if (widthDirty_) {
        // The widest row, unscrolled: each row's text is measured once and kept.
        int width = 0;
        // The offsets are relative to the scrolled view, so scrollX_ is added back. That keeps
        // widestRow_ valid while the user scrolls sideways, and scrolling need not mark it dirty.
        for (Index r : rows_) width = std::max(width, TextOffset(r) + scrollX_ + TextWidth(r) + 2);
        widestRow_ = width;
        widthDirty_ = false;
    }
    return rows_.empty() ? 0 : widestRow_;
}

// While redraw_ is off nothing is computed. The dirty flags stay set, so the work is done by the
// next call that needs it.
void CTreeControl::Relayout() {
    if (!redraw_) return;
    EnsureOrder();
    UpdateScrollBars();
}

// Counts whole rows only: a client height of 100 with rows of 16 gives 6, and the partly shown
// seventh is left out.
int CTreeControl::VisibleCount() const { return itemHeight_ > 0 ? clientHeight_ / itemHeight_ : 0; }

HFONT CTreeControl::FontFor(Index i) const {
    if ((N(i).state & TVIS_BOLD) && boldFont_) return boldFont_.get();
    return font_;
}

// Returns the cached width, or measures the text with the font the item is drawn in and caches the
// result. ResetTextWidths clears the cache when the font changes.
int CTreeControl::TextWidth(Index i) {
    if (N(i).widthKnown) return N(i).textWidth;
    const std::wstring text = TextOf(i);
    // Getting the text can end with the item gone, so the node is checked again before it is read
    // or written.
    if (!nodes_.Live(i)) return 0;
    const bool bold = FontFor(i) != font_;
    const int width = (bold ? measureBold_ : measure_).Width(text);
    // The node keeps the width in 16 bits; clamping stops a very long text from wrapping round to
    // a small width.
    N(i).textWidth = static_cast<uint16_t>(std::clamp(width, 0, 0xFFFF));
    N(i).widthKnown = 1;
    return N(i).textWidth;
}

// Walks the whole tree depth first, not just rows_, because items under closed parents also hold
// cached widths that the old font made.
void CTreeControl::ResetTextWidths() {
    for (Index i = N(kRoot).first; i != kNone;) {
        N(i).widthKnown = 0;
        widthDirty_ = true;
        if (N(i).first != kNone) {
            i = N(i).first;
            continue;
        }
        while (i != kNone && i != kRoot && N(i).next == kNone) i = N(i).parent;
        if (i == kNone || i == kRoot) break;
        i = N(i).next;
    }
}

int CTreeControl::LinesOffset(Index i) const {
    // True only when TVS_LINESATROOT comes with lines or buttons. It is the highest of the three
    // bits, so the masked value exceeds it just when another bit is set too: 4 + 1 passes, while 4
    // alone or 2 + 1 does not.
    const bool linesAtRoot = (style_ & (TVS_LINESATROOT | TVS_HASLINES | TVS_HASBUTTONS)) > TVS_LINESATROOT;
    const int level = N(i).level;
    // Without lines at the root everything moves one indent to the left. With an indent of 19 and
    // no scrolling, level 1 starts at 19 in the first case and at 0 in the second.
    return static_cast<int>(indent_) * (linesAtRoot ? level : level - 1) - scrollX_;
}

int CTreeControl::ImageOffset(Index i) const {
    // Room for the state image is kept only for items whose state image index is not zero.
    return StateOffset(i) + ((N(i).state & TVIS_STATEIMAGEMASK) ? stateImage_.cx : 0);
}

// The top edge in client pixels, measured from the first visible row. Rows above that one get a
// negative value. The order must be current.
int CTreeControl::RowTop(Index i) const {
    const int first = firstVisible_ != kNone ? N(firstVisible_).visibleOrder : 0;
    return itemHeight_ * (N(i).visibleOrder - first);
}

// Recomputes the tree's size, decides which scroll bars are needed, and brings their ranges and
// positions into line. HScroll takes its limit from treeWidth_, so that is stored before any
// scrolling.
void CTreeControl::UpdateScrollBars() {
    EnsureOrder();
    treeWidth_ = TreeWidth();
    treeHeight_ = rows_.empty() ? 0 : itemHeight_ * maxVisibleOrder_ - 1;
    if (style_ & TVS_NOSCROLL) return;

    bool vert = false, horz = false;
    // Each bar takes room from the other, so a tree that is too tall is compared with the width
    // left beside a vertical bar.
    if (treeHeight_ > clientHeight_) {
        vert = true;
        if (treeWidth_ > clientWidth_ - ::GetSystemMetrics(SM_CXVSCROLL)) horz = true;
    } else if (treeWidth_ > clientWidth_ || scrollX_ > 0) {
        horz = true;
    }
    // The reverse case: a horizontal bar can hide the last rows. With a client height of 100, a
    // bar of 17 and a tree height of 95, the tree fits at first, but 95 is more than 83, so the
    // vertical bar is needed as well.
    if (!vert && horz && treeHeight_ > clientHeight_ - ::GetSystemMetrics(SM_CYHSCROLL)) vert = true;
    if (horz && (style_ & TVS_NOHSCROLL)) horz = false;

    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_POS | SIF_RANGE | SIF_PAGE;
    info.nMin = 0;
    int scrollX = scrollX_;
    if (vert) {
        info.nPage = static_cast<UINT>(VisibleCount());
        // A page of zero means the window is lower than one row; the bar is then hidden, as it is
        // when there is no first row.
        if (info.nPage && firstVisible_ != kNone) {
            info.nPos = N(firstVisible_).visibleOrder;
            info.nMax = maxVisibleOrder_ - 1;
            ::SetScrollInfo(hwnd_, SB_VERT, &info, TRUE);
            if (!vscroll_) {
                // The flag is set before ShowScrollBar, which can change the client size and so
                // send WM_SIZE before it returns.
                vscroll_ = true;
                ::ShowScrollBar(hwnd_, SB_VERT, TRUE);
            }
        } else {
            if (vscroll_) {
                vscroll_ = false;
                ::ShowScrollBar(hwnd_, SB_VERT, FALSE);
            }
        }
    } else {
        if (vscroll_) {
            vscroll_ = false;
            ::ShowScrollBar(hwnd_, SB_VERT, FALSE);
        }
    }
    if (horz) {
        info.nPage = static_cast<UINT>(std::max(clientWidth_, 0));
        info.nPos = scrollX_;
        info.nMax = treeWidth_ - 1;
        // The furthest position that still fills the page. For a tree 300 wide in a client of 200,
        // nMax is 299 and the limit is 299 - 199 = 100, the same maximum HScroll computes.
        const int limit = info.nMax - std::max(static_cast<int>(info.nPage) - 1, 0);
        if (info.nPos > limit) {
            info.nPos = limit;
            scrollX = info.nPos;
        }
        if (!hscroll_) {
            // Must be set before the HScroll call below, which does nothing while hscroll_ is
            // false.
            hscroll_ = true;
            ::ShowScrollBar(hwnd_, SB_HORZ, TRUE);
        }
        ::SetScrollInfo(hwnd_, SB_HORZ, &info, TRUE);
        HScroll(MAKEWPARAM(SB_THUMBPOSITION, scrollX));
    } else {
        if (hscroll_) {
            hscroll_ = false;
            ::ShowScrollBar(hwnd_, SB_HORZ, FALSE);
        }
        scrollX = 0;
        if (scrollX_ != 0) HScroll(MAKEWPARAM(SB_THUMBPOSITION, scrollX));
    }
}

// Makes item the top row, moved back if needed so that no blank space is left below the last row.
// With updatePos false the view moves but the scroll bar's position is not written, which VScroll
// uses while the thumb is dragged.
void CTreeControl::SetFirstVisible(Index item, bool updatePos) {
    EnsureOrder();
    if (item != kNone) {
        // The number of rows that would stay empty under the last one. With 10 visible rows, 25 in
        // total and an item at order 20, the gap is 5 and the view starts five rows earlier. A
        // tree shorter than the window falls back to the first root item.
        const int gap = VisibleCount() - maxVisibleOrder_ + N(item).visibleOrder;
        if (gap > 0) {
            item = ListItem(item, -gap);
            if (item == kNone) item = N(kRoot).first;
        }
    }
    if (firstVisible_ == item) return;
    const bool both = firstVisible_ != kNone && item != kNone;
    firstVisible_ = item;
    if (both && updatePos) ::SetScrollPos(hwnd_, SB_VERT, N(item).visibleOrder, TRUE);
    Invalidate();
}

// Opens closed ancestors, then scrolls as little as needed to show the item. Returns true only
// when a new first row was asked for; sideways movement alone gives false.
bool CTreeControl::EnsureVisible(Index i, bool horizontal) {
    EnsureOrder();
    if (N(i).visibleOrder < 0) {
        for (Index parent = N(i).parent; parent != kRoot && parent != kNone && nodes_.Live(i);) {
            // Expanding can remove nodes, so the next ancestor is read beforehand, and both the
            // parent and the item are checked afterwards.
            const Index above = N(parent).parent;
            if (!(N(parent).state & TVIS_EXPANDED)) ExpandItem(parent, true);
            if (!nodes_.Live(parent)) break;
            parent = above;
        }
        if (!nodes_.Live(i)) return false;
        EnsureOrder();
    }
    const int count = VisibleCount();
    const bool hasFirst = firstVisible_ != kNone;
    int position = -1;
    // With no first row, position stays -1 and the item itself becomes the first row, just as it
    // does when it lies above the view.
    if (hasFirst) position = N(i).visibleOrder - N(firstVisible_).visibleOrder;
    Index newFirst = kNone;
    if (position < 0) {
        newFirst = i;
    } else if (position >= count && position > 0 && !(style_ & TVS_NOSCROLL)) {
        // Puts the item on the last whole row: 12 rows below the first with 10 visible gives a
        // step of 3. The test for position > 0 keeps the first row in place when not even one
        // whole row fits.
        newFirst = ListItem(firstVisible_, position - count + 1);
    }
    if (horizontal) {
        int x = TextWidth(i);
        TEXTMETRICW metrics{};
        {
            base::WindowDc dc(hwnd_, true);
            if (dc) ::GetTextMetricsW(dc.get(), &metrics);
        }
        // The label is given two wide characters of slack and counts as at least three wide, so a
        // short text is not left right at the edge.
        x += metrics.tmMaxCharWidth * 2;
        x = std::max(x, static_cast<int>(metrics.tmMaxCharWidth) * 3);
        const int offset = TextOffset(i);
        int pos;
        if (offset < 0)
            pos = offset;
        else if (offset + x > clientWidth_)
            pos = x > clientWidth_ ? offset : offset + x - clientWidth_;
        else
            pos = 0;
        // pos is the shift from the present scroll position. In a client of 200, a label at 150
        // that needs 80 moves the view by 30; one wider than the client is aligned at its left
        // edge instead. HScroll clamps the result.
        HScroll(MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(scrollX_ + pos)));
    }
    if (newFirst != kNone && newFirst != firstVisible_) {
        SetFirstVisible(newFirst, true);
        return true;
    }
    return false;
}

LRESULT CTreeControl::GetItemRect(BOOL textOnly, RECT* rect) {
    if (!rect) return FALSE;
    HTREEITEM handle = nullptr;
    static_assert(sizeof(RECT) >= sizeof(HTREEITEM));
    // On entry the caller's rectangle holds the item handle in its first bytes. It has to be
    // copied out before the rectangle is overwritten with the answer.
    std::memcpy(&handle, rect, sizeof(handle));
    const Index i = Find(handle);
    if (i == kNone) return FALSE;
    EnsureOrder();
    // Items under a closed parent have no rectangle. Items merely scrolled out of view do, with
    // coordinates outside the client area.
    if (N(i).visibleOrder < 0) return FALSE;
    const int top = RowTop(i);
    const int bottom = top + itemHeight_ * N(i).integral - 1;
    if (textOnly) {
        const int left = TextOffset(i);
        *rect = RECT{left, top, left + TextWidth(i) + 4, bottom};
    } else {
        *rect = RECT{0, top, clientWidth_, bottom};
    }
    return TRUE;
}

CTreeControl::Index CTreeControl::ItemAtPoint(POINT pt) {
    EnsureOrder();
    if (firstVisible_ == kNone || itemHeight_ <= 0) return kNone;
    const int first = N(firstVisible_).visibleOrder;
    // Turns pixels into order units: y = 40 with rows of 16 and a first order of 3 gives row 5.
    const int row = pt.y / itemHeight_ + first;
    if (first < 0) {
        // A first row that a closed parent hides (its parent refused to open): the rows are
        // looked for from it in list order, as the platform does.
        for (Index i = firstVisible_; i != kNone; i = NextListItem(i))
            if (row >= N(i).visibleOrder && row < N(i).visibleOrder + N(i).integral) return i;
        return kNone;
    }
    // rows_ is sorted by visibleOrder, so the candidate is the last row that starts at or before
    // the wanted one. With orders 0, 1 and 3, row 2 finds the item at 1, which covers it if its
    // integral is 2. The check below rejects points past the last row.
    auto at = std::upper_bound(rows_.begin(), rows_.end(), row, [&](int v, Index r) { return v < N(r).visibleOrder; });
    if (at == rows_.begin()) return kNone;
    const Index item = *(at - 1);
    const TreeNode& node = N(item);
    if (node.visibleOrder < first || row >= node.visibleOrder + node.integral) return kNone;
    return item;
}

LRESULT CTreeControl::HitTest(TVHITTESTINFO* info) {
    if (!info) return 0;
    info->hItem = nullptr;
    RECT client{};
    ::GetClientRect(hwnd_, &client);
    UINT status = 0;
    const LONG x = info->pt.x, y = info->pt.y;
    if (x < client.left) status |= TVHT_TOLEFT;
    else if (x > client.right) status |= TVHT_TORIGHT;
    if (y < client.top) status |= TVHT_ABOVE;
    else if (y > client.bottom) status |= TVHT_BELOW;
    // Outside the client area only the direction is reported, and two flags can combine, such as
    // above and to the left.
    if (status) {
        info->flags = status;
        return 0;
    }
    const Index i = ItemAtPoint(info->pt);
    if (i == kNone) {
        info->flags = TVHT_NOWHERE;
        return 0;
    }
    // A hidden first row (its parent refused to open) has no geometry of its own yet: the
    // platform's control measures it from the left edge.
    const bool laidOut = N(i).visibleOrder >= 0;
    const int text = laidOut ? TextOffset(i) : 0;
    // The parts are tested from right to left, so each test needs only its left edge; the ones
    // before it have ruled out everything further right.
    if (x >= text + TextWidth(i)) info->flags = TVHT_ONITEMRIGHT;
    else if (x >= text) info->flags = TVHT_ONITEMLABEL;
    else if (x >= ImageOffset(i)) info->flags = TVHT_ONITEMICON;
    else if (x >= StateOffset(i)) info->flags = TVHT_ONITEMSTATEICON;
    else if (x >= LinesOffset(i) && (style_ & TVS_HASBUTTONS)) info->flags = TVHT_ONITEMBUTTON;
    else info->flags = TVHT_ONITEMINDENT;
    info->hItem = H(i);
    return reinterpret_cast<LRESULT>(info->hItem);
}

// Moves the first row according to the scroll code. MouseWheel comes through here too, so the
// wheel has no effect while there is no vertical bar. A target of kNone leaves the view as it is.
LRESULT CTreeControl::VScroll(WPARAM wp) {
    if (!vscroll_) return 0;
    EnsureOrder();
    const Index old = firstVisible_;
    if (old == kNone) return 0;
    const int code = LOWORD(wp);
    Index target = kNone;
    switch (code) {
    case SB_TOP: target = N(kRoot).first; break;
    case SB_BOTTOM: target = LastListItem(kRoot); break;
    case SB_LINEUP: target = PrevListItem(old); break;
    case SB_LINEDOWN: target = NextListItem(old); break;
    case SB_PAGEUP: target = ListItem(old, -std::max(1, VisibleCount())); break;
    case SB_PAGEDOWN: target = ListItem(old, std::max(1, VisibleCount())); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        target = ListItem(N(kRoot).first, static_cast<long>(static_cast<short>(HIWORD(wp))));
        break;
    default: return 0;
    }
    if (target != kNone) {
        // Dragging moves the view without writing the bar's position. When the thumb is released
        // the target is often the present first row already, so the position is written here even
        // though nothing moves.
        if (target != old)
            SetFirstVisible(target, code != SB_THUMBTRACK);
        else if (code == SB_THUMBPOSITION)
            ::SetScrollPos(hwnd_, SB_VERT, N(target).visibleOrder, TRUE);
    }
    return 0;
}

// Changes scrollX_, in pixels, and keeps it between 0 and the part of the tree that does not fit.
// It relies on treeWidth_ from the last UpdateScrollBars. A line step is one row height and a page
// is the client width.
LRESULT CTreeControl::HScroll(WPARAM wp) {
    if (!hscroll_) return FALSE;
    const int code = LOWORD(wp);
    const int maxWidth = treeWidth_ - clientWidth_;
    int scrollX = scrollX_;
    if (maxWidth <= 0) {
        scrollX = 0;
    } else {
        switch (code) {
        case SB_LINELEFT: scrollX -= itemHeight_; break;
        case SB_LINERIGHT: scrollX += itemHeight_; break;
        case SB_PAGELEFT: scrollX -= clientWidth_; break;
        case SB_PAGERIGHT: scrollX += clientWidth_; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: scrollX = static_cast<short>(HIWORD(wp)); break;
        case SB_ENDSCROLL: return 0;
        default: break;
        }
        scrollX = std::clamp(scrollX, 0, maxWidth);
    }
    if (scrollX != scrollX_) {
        scrollX_ = scrollX;
        Invalidate();
    }
    if (code != SB_THUMBTRACK) ::SetScrollPos(hwnd_, SB_HORZ, scrollX_, TRUE);
    return 0;
}

LRESULT CTreeControl::MouseWheel(WPARAM wp, LPARAM lp) {
    if (GET_KEYSTATE_WPARAM(wp) & (MK_SHIFT | MK_CONTROL)) return ::DefWindowProcW(hwnd_, WM_MOUSEWHEEL, wp, lp);
    if (firstVisible_ == kNone) return TRUE;
    UINT lines = 3;
    ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    const short delta = GET_WHEEL_DELTA_WPARAM(wp);
    // Small movements in one direction add up until they make a whole line; a change of direction
    // drops what was left over.
    if ((delta < 0 && wheelRemainder_ < 0) || (delta > 0 && wheelRemainder_ > 0))
        wheelRemainder_ += delta;
    else
        wheelRemainder_ = delta;
    if (wheelRemainder_ && lines && lines != WHEEL_PAGESCROLL) {
        // With 3 lines per notch, a delta of 30 gives 0.75, so nothing scrolls and 30 is kept.
        // Another 30 makes 60, or 1.5: one line is scrolled, 40 is taken off and 20 remains.
        const int scroll = static_cast<int>(static_cast<int>(lines) * static_cast<float>(wheelRemainder_) / WHEEL_DELTA);
        wheelRemainder_ -= WHEEL_DELTA * scroll / static_cast<int>(lines);
        EnsureOrder();
        int target = N(firstVisible_).visibleOrder - scroll;
        target = std::clamp(target, 0, std::max(maxVisibleOrder_, 0));
        // VScroll reads the position as a signed 16-bit number, so a larger target is capped to
        // keep it from turning negative.
        VScroll(MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(std::min(target, 0x7FFF))));
    }
    return TRUE;
}

LRESULT CTreeControl::OnSize(WPARAM wp, LPARAM lp) {
    if (wp == SIZE_RESTORED) {
        clientWidth_ = static_cast<short>(LOWORD(lp));
        clientHeight_ = static_cast<short>(HIWORD(lp));
        EnsureOrder();
        // The new client height must already be stored. Passing the same first row again lets a
        // taller window pull earlier rows into view instead of showing blank space at the end.
        SetFirstVisible(firstVisible_, true);
        UpdateScrollBars();
    }
    Invalidate();
    return 0;
}

// The largest of the minimum, the font's line height plus the border, and the icon height, rounded
// down to even unless the style allows odd heights. A font line of 17 gives 19, then 18. Without a
// device context the font counts as zero.
int CTreeControl::NaturalHeight() const {
    TEXTMETRICW metrics{};
    {
        base::WindowDc dc(nullptr);
        if (dc) {
            base::SelectObjectScope font(dc.get(), font_);
            ::GetTextMetricsW(dc.get(), &metrics);
        }
    }
    int height = kMinimumHeight;
    if (metrics.tmHeight + metrics.tmExternalLeading + kFocusBorder > height)
        height = metrics.tmHeight + metrics.tmExternalLeading + kFocusBorder;
    if (normalImage_.cy > height) height = normalImage_.cy;
    if (!(style_ & TVS_NONEVENHEIGHT)) height &= ~1;
    return height;
}

// -1 returns to the natural height, which then follows font and icon changes; any other value is
// kept through them. Returns the previous height.
LRESULT CTreeControl::SetItemHeight(int height) {
    const int previous = itemHeight_;
    if (height == -1) {
        itemHeight_ = NaturalHeight();
        heightSet_ = false;
    } else {
        itemHeight_ = height == 0 ? 1 : height;
        heightSet_ = true;
    }
    // A height of 1 is left out because clearing its low bit would make it 0. Negative values end
    // up as 1 on the next line, so later divisions have a positive height.
    if (!(style_ & TVS_NONEVENHEIGHT) && itemHeight_ != 1) itemHeight_ &= ~1;
    if (itemHeight_ <= 0) itemHeight_ = 1;
    if (itemHeight_ != previous) {
        UpdateScrollBars();
        Invalidate();
    }
    return previous;
}

LRESULT CTreeControl::SetIndent(UINT indent) {
    if (indent < static_cast<UINT>(kMinimumIndent)) indent = kMinimumIndent;
    if (indent_ != indent) {
        indent_ = std::min<UINT>(indent, 0x7FFF);
        widthDirty_ = true;
        Relayout();
        Invalidate();
    }
    return 0;
}

// Installs the list for the given kind and returns the one it replaces, without destroying it; an
// unknown kind returns null. Only the normal list affects row height and indent.
LRESULT CTreeControl::SetImageList(WPARAM kind, HIMAGELIST list) {
    HIMAGELIST previous = nullptr;
    const SIZE old = normalImage_;
    auto sizeOf = [](HIMAGELIST l) {
        int cx = 0, cy = 0;
        if (l) ::ImageList_GetIconSize(l, &cx, &cy);
        return SIZE{cx, cy};
    };
    if (kind == TVSIL_NORMAL) {
        previous = normalList_;
        normalList_ = list;
        normalImage_ = sizeOf(list);
    } else if (kind == TVSIL_STATE) {
        previous = stateList_;
        stateList_ = list;
        stateImage_ = sizeOf(list);
    }
    widthDirty_ = true;
    if (old.cx != normalImage_.cx || old.cy != normalImage_.cy) {
        if (old.cy != normalImage_.cy && !heightSet_) itemHeight_ = NaturalHeight();
        // An icon wider than the minimum indent becomes the new indent, so a 32-pixel icon gives
        // 32.
        if (normalImage_.cx > kMinimumIndent && normalImage_.cx != static_cast<int>(indent_))
            indent_ = static_cast<UINT>(normalImage_.cx);
        UpdateScrollBars();
    }
    Invalidate();
    return reinterpret_cast<LRESULT>(previous);
}

// A null font selects the default font, or the stock GUI font if there is none. The bold font is
// derived from the chosen font and owned here.
LRESULT CTreeControl::SetFont(HFONT font, BOOL redraw) {
    font_ = font ? font : (defaultFont_ ? defaultFont_.get() : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
    LOGFONTW logFont{};
    boldFont_.reset();
    if (::GetObjectW(font_, sizeof(logFont), &logFont)) {
        logFont.lfWeight = FW_BOLD;
        boldFont_.reset(::CreateFontIndirectW(&logFont));
    }
    measure_.Reset(font_);
    // If no bold font could be made, bold items are measured with the regular one, which matches
    // what FontFor returns.
    measureBold_.Reset(boldFont_ ? boldFont_.get() : font_);
    if (!heightSet_) itemHeight_ = NaturalHeight();
    // The cached widths must go before UpdateScrollBars, which measures the rows again with the
    // new font.
    ResetTextWidths();
    UpdateScrollBars();
    if (redraw) Invalidate();
    return 0;
}
