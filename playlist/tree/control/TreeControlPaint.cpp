// Default painting: plain rows with their buttons and texts (owners that paint themselves
// replace it), and the drag image.
#include <algorithm>

#include "treecontrol/TreeControl.h"

using treecontrol::kNone;

namespace {
COLORREF Or(COLORREF colour, int system) { return colour == CLR_NONE || colour == CLR_DEFAULT ? ::GetSysColor(system) : colour; }
}  // namespace

// No background erase is requested, since Paint fills the dirty area itself.
void CTreeControl::Invalidate() {
    if (redraw_ && hwnd_) ::InvalidateRect(hwnd_, nullptr, FALSE);
}

// Fills the dirty area, then draws rows from the first visible one down to the client's bottom
// edge. EnsureOrder comes first because rows_ and the visibleOrder values are read throughout.
void CTreeControl::Paint(HDC dc, const RECT& dirty) {
    EnsureOrder();
    RECT client{};
    ::GetClientRect(hwnd_, &client);
    base::UniqueBrush background(::CreateSolidBrush(Or(background_, COLOR_WINDOW)));
    ::FillRect(dc, &dirty, background.get());
    // Without a first row that has a place in the visible order, only the background is drawn.
    if (firstVisible_ == kNone || itemHeight_ <= 0 || N(firstVisible_).visibleOrder < 0) return;
    const int first = N(firstVisible_).visibleOrder;
    // Finds the starting row by binary search, so rows scrolled off above are not visited.
    auto at = std::lower_bound(rows_.begin(), rows_.end(), first, [&](Index r, int v) { return N(r).visibleOrder < v; });
    const bool focus = ::GetFocus() == hwnd_;
    ::SetBkMode(dc, TRANSPARENT);
    // Without focus the highlight brush is grey, unless the style asks for the selection to show
    // always.
    base::UniqueBrush highlight(::CreateSolidBrush(::GetSysColor(focus || (style_ & TVS_SHOWSELALWAYS) ? COLOR_HIGHLIGHT : COLOR_BTNFACE)));
    for (; at != rows_.end(); ++at) {
        const Index i = *at;
        const int top = RowTop(i);
        if (top >= client.bottom) break;
        // A row may span several units: height 16 with integral 2 gives 32 pixels.
        const int bottom = top + itemHeight_ * N(i).integral;
        // A row outside the dirty band is skipped rather than ending the loop, since one above the
        // band can have dirty rows below it.
        if (bottom <= dirty.top || top >= dirty.bottom) continue;
        const TreeNode& node = N(i);
        // A positive children count draws a button even before any child has been inserted.
        // Top-level items have one only with TVS_LINESATROOT.
        if ((style_ & TVS_HASBUTTONS) && (node.children > 0 || node.first != kNone) &&
            ((style_ & TVS_LINESATROOT) || node.level > 0)) {
            // The box shrinks with a narrow indent: 19 gives min(9, 17) = 9, while 8 gives 6.
            const int size = std::min<int>(9, static_cast<int>(indent_) - 2);
            const int cx = LinesOffset(i) + static_cast<int>(indent_) / 2, cy = (top + bottom) / 2;
            RECT box{cx - size / 2, cy - size / 2, cx - size / 2 + size, cy - size / 2 + size};
            ::FrameRect(dc, &box, static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
            ::MoveToEx(dc, box.left + 2, cy, nullptr);
            ::LineTo(dc, box.right - 2, cy);
            // The vertical stroke turns the minus of an open item into a plus.
            if (!(node.state & TVIS_EXPANDED)) {
                ::MoveToEx(dc, cx, box.top + 2, nullptr);
                ::LineTo(dc, cx, box.bottom - 2);
            }
        }
        if (normalList_) {
            const int image = (node.state & TVIS_SELECTED) ? nodes_.SelectedImage(i) : nodes_.Image(i);
            ::ImageList_Draw(normalList_, image, dc, ImageOffset(i), top + (itemHeight_ - normalImage_.cy) / 2, ILD_TRANSPARENT);
        }
        const int left = TextOffset(i);
        const int width = TextWidth(i);
        // Measuring can need a callback text, and the parent may delete the item while supplying
        // it. The pass then stops before node is read again.
        if (!nodes_.Live(i)) break;
        // The label has 2 pixels of margin on each side of the text, matching the offsets in
        // textRect.
        RECT label{left, top, left + width + 4, bottom};
        // A drop target is filled even without focus; a selected item needs focus or
        // TVS_SHOWSELALWAYS.
        const bool chosen = (node.state & TVIS_DROPHILITED) || ((node.state & TVIS_SELECTED) && (focus || (style_ & TVS_SHOWSELALWAYS)));
        if (chosen) ::FillRect(dc, &label, highlight.get());
        ::SetTextColor(dc, chosen && focus ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : Or(textColour_, COLOR_WINDOWTEXT));
        base::SelectObjectScope font(dc, FontFor(i));
        const std::wstring text = TextOf(i);
        RECT textRect{left + 2, top, left + width + 2, bottom};
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (focus && i == caret_) ::DrawFocusRect(dc, &label);
        if (i == insertMark_) {
            const int y = insertMarkAfter_ ? bottom - 1 : top;
            ::MoveToEx(dc, left, y, nullptr);
            ::LineTo(dc, client.right, y);
        }
    }
}

// Draws the item's image and text into a bitmap and returns it as a new one-image list, which the
// caller has to destroy. Each failure returns 0.
LRESULT CTreeControl::CreateDragImage(HTREEITEM handle) {
    if (!normalList_) return 0;  // as the platform's control: a drag image needs item images
    const Index i = Find(handle);
    if (i == kNone) return 0;
    const std::wstring text = TextOf(i);
    // Fetching the text may have run the parent's code, so the item is checked again before its
    // image is read.
    if (!nodes_.Live(i)) return 0;
    int cx = 0, cy = 0;
    ::ImageList_GetIconSize(normalList_, &cx, &cy);
    base::WindowDc screen(nullptr);
    if (!screen) return 0;
    base::UniqueMemoryDc memory(::CreateCompatibleDC(screen.get()));
    if (!memory) return 0;
    SIZE size{};
    {
        base::SelectObjectScope font(memory.get(), font_);
        if (!text.empty()) ::GetTextExtentPoint32W(memory.get(), text.c_str(), static_cast<int>(text.size()), &size);
    }
    // Caps the bitmap for very long texts: 5000 pixels of text beside a 16-pixel image is cut to
    // 4096.
    const int width = std::min<int>(size.cx + cx, 4096);
    const int height = std::min<int>(std::max<int>(size.cy, cy), 1024);
    if (width <= 0 || height <= 0) return 0;
    // Made from the screen's DC, as a new memory DC has a monochrome bitmap selected and a bitmap
    // compatible with it would be monochrome too.
    base::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.get(), width, height));
    if (!bitmap) return 0;
    {
        // This block's end deselects the bitmap, which must not be selected in a DC when
        // ImageList_Add reads it.
        base::SelectObjectScope selected(memory.get(), bitmap.get());
        base::SelectObjectScope font(memory.get(), font_);
        RECT all{0, 0, width, height};
        ::FillRect(memory.get(), &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        ::ImageList_Draw(normalList_, nodes_.Image(i), memory.get(), 0, 0, ILD_NORMAL);
        ::SetBkMode(memory.get(), TRANSPARENT);
        RECT textRect{cx, 0, width, height};
        ::DrawTextW(memory.get(), text.c_str(), static_cast<int>(text.size()), &textRect, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    }
    HIMAGELIST list = ::ImageList_Create(width, height, ILC_COLOR, 1, 1);
    if (!list) return 0;
    // The list keeps its own copy of the pixels, so bitmap can be released on return.
    if (::ImageList_Add(list, bitmap.get(), nullptr) < 0) {
        ::ImageList_Destroy(list);
        return 0;
    }
    return reinterpret_cast<LRESULT>(list);
}
