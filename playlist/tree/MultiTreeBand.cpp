// The rubber band of the multi-selection tree.
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "base/Gdi.h"
#include "tree/MultiTree.h"

namespace {

constexpr UINT_PTR kBandTimer = 1;
constexpr UINT kBandTimerPeriod = 75;

void DrawBand(HWND hwnd, const RECT& band) {
    base::WindowDc dc(hwnd);
    if (dc) ::DrawFocusRect(dc.get(), &band);
}

// Edges count as inside, so that a band only one pixel wide still meets the rows it crosses.
bool Meets(const RECT& a, const RECT& band) {
    return a.left <= band.right && band.left < a.right && a.top <= band.bottom && band.top < a.bottom;
}

}  // namespace

struct CMultiTree::BandStart {
    std::unordered_map<HTREEITEM, UINT> rows;  // handle to row ID
    // Whether the row is one of the starting list: the same handle and still the same row.
    bool Has(const CTreeRows& tree, HTREEITEM item) const {
        auto it = rows.find(item);
        return it != rows.end() && tree.IsRow(item, it->second);
    }
};

void CMultiTree::TrackBand(bool left, UINT keys, POINT point) {
    const HWND self = hwnd();
    const bool shift = (keys & MK_SHIFT) != 0;
    const bool ctrl = (keys & MK_CONTROL) != 0;
    if (::GetFocus() != self) ::SetFocus(self);
    ::SetCapture(self);

    BandStart start;
    if (shift || ctrl) {
        std::vector<HTREEITEM> selected;
        GetSelectedList(selected);
        for (HTREEITEM item : selected) start.rows.emplace(item, rows_.IdOf(item));
    }

    ::SetTimer(self, kBandTimer, kBandTimerPeriod, nullptr);
    const int cx = ::GetSystemMetrics(SM_CXDRAG);
    const int cy = ::GetSystemMetrics(SM_CYDRAG);
    int hpos = ::GetScrollPos(self, SB_HORZ);
    int vpos = ::GetScrollPos(self, SB_VERT);
    // The row pitch: Wine's item rectangles are one pixel shorter than the rows, so the
    // control's item height is taken, and the first row's rectangle only without one.
    int rowHeight = static_cast<int>(Send(TVM_GETITEMHEIGHT));
    RECT first{};
    if (rowHeight <= 0 && GetItemRect(GetRootItem(), &first, FALSE)) rowHeight = first.bottom - first.top;
    // The fixed corner in content coordinates, so that it stays put while the list scrolls.
    const POINT fixed{point.x + hpos, point.y + vpos * rowHeight};

    bool started = false;
    RECT band{};
    MSG ending{};
    bool haveEnding = false;
    MSG msg;
    while (NextTrackingMessage(self, msg)) {

        POINT pos{};
        bool havePos = false;
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            SelectAll(FALSE);
            ending = msg;
            haveEnding = true;
            break;
        }
        if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP) {
            ending = msg;
            haveEnding = true;
            break;
        }
        if (msg.message == WM_TIMER && msg.hwnd == self && msg.wParam == kBandTimer) {
            POINT cursor{};
            ::GetCursorPos(&cursor);
            ::ScreenToClient(self, &cursor);
            const RECT client = ClientRect();
            if (::PtInRect(&client, cursor)) {
                ::DispatchMessageW(&msg);
                continue;
            }
            // The mouse rests outside: keep scrolling as if it moved.
            pos = cursor;
            havePos = true;
        } else if (msg.message == WM_MOUSEMOVE && msg.hwnd == self) {
            pos = POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
            havePos = true;
        } else {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
            continue;
        }

        if (!havePos) continue;
        if (!started) {
            if (std::abs(pos.x - point.x) <= cx && std::abs(pos.y - point.y) <= cy) continue;
            started = true;
            if (!shift && !ctrl) {
                SelectAll(FALSE);
                ::UpdateWindow(self);
            }
            band = RECT{};
            DrawBand(self, band);
        }
        DrawBand(self, band);
        const RECT client = ClientRect();
        if (pos.y < client.top)
            Send(WM_VSCROLL, SB_LINEUP);
        else if (pos.y >= client.bottom)
            Send(WM_VSCROLL, SB_LINEDOWN);
        hpos = ::GetScrollPos(self, SB_HORZ);
        vpos = ::GetScrollPos(self, SB_VERT);
        const POINT corner{fixed.x - hpos, fixed.y - vpos * rowHeight};
        band = RECT{std::min(corner.x, pos.x), std::min(corner.y, pos.y), std::max(corner.x, pos.x),
                    std::max(corner.y, pos.y)};
        ApplyBand(band, keys, start);
        ::UpdateWindow(self);
        DrawBand(self, band);
    }

    ::KillTimer(self, kBandTimer);
    if (::GetCapture() == self) ::ReleaseCapture();
    if (!::IsWindow(self)) return;
    if (started)
        DrawBand(self, band);
    else if (!shift && !ctrl)
        SelectAll(FALSE);  // a plain click on empty space clears the selection
    NotifySimple(left ? NM_CLICK : NM_RCLICK);
    if (haveEnding) {
        ::TranslateMessage(&ending);
        ::DispatchMessageW(&ending);
    }
}

void CMultiTree::ApplyBand(const RECT& band, UINT keys, const BandStart& start) {
    const bool ctrl = (keys & MK_CONTROL) != 0;
    // Every row lies one item height below the one before, so the rectangles come from the first
    // visible row's: a message per row would make each move of a band over a long list quadratic.
    const HTREEITEM firstVisible = GetFirstVisibleItem();
    RECT shape{};
    if (!firstVisible || !GetItemRect(firstVisible, &shape, FALSE)) return;
    int pitch = static_cast<int>(Control(TVM_GETITEMHEIGHT));
    if (pitch <= 0) pitch = shape.bottom - shape.top;
    int firstIndex = 0;
    for (HTREEITEM i = GetRootItem(); i && i != firstVisible; i = GetNextVisibleItem(i)) ++firstIndex;

    SelectionRange range(*this);
    int index = 0;
    for (HTREEITEM i = GetRootItem(); i; i = GetNextVisibleItem(i), ++index) {
        RECT r = shape;
        const int offset = (index - firstIndex) * pitch;
        r.top += offset;
        r.bottom += offset;
        bool meets = r.top <= band.bottom && band.top < r.bottom;
        if (meets && bandLabelOnly_) meets = GetItemRect(i, &r, TRUE) != FALSE;
        meets = meets && Meets(r, band);
        const bool selected = IsSelected(i);
        const bool listed = start.Has(rows_, i);
        if (meets) {
            // Shift only adds: a row of the starting list stays selected while the band covers it.
            if (!selected && !listed)
                SetItemState(i, TVIS_SELECTED, TVIS_SELECTED);
            else if (listed && ctrl && selected)
                SetItemState(i, 0, TVIS_SELECTED);
        } else if (listed) {
            if (!selected) SetItemState(i, TVIS_SELECTED, TVIS_SELECTED);
        } else if (selected) {
            SetItemState(i, 0, TVIS_SELECTED);
        }
    }
}
