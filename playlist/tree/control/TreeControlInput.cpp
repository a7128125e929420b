// Keyboard, mouse and focus.
#include <windowsx.h>

#include "treecontrol/TreeControl.h"

using treecontrol::kNone;
using treecontrol::kRoot;

// The parent hears of the key first. The caret is read after that, because the receiver may have
// moved it or deleted its item.
LRESULT CTreeControl::KeyDown(WPARAM key) {
    NMTVKEYDOWN keyDown{};
    keyDown.wVKey = static_cast<WORD>(key);
    keyDown.flags = 0;
    SendNotify(TVN_KEYDOWN, &keyDown.hdr);
    const Index caret = caret_;
    if (caret == kNone || !nodes_.Live(caret)) return FALSE;
    // With Ctrl held the keys scroll the view and leave the caret where it is.
    if (::GetAsyncKeyState(VK_CONTROL) & 0x8000) return ScrollKeyDown(key);
    // The moves below count in list rows, so the row order must be up to date.
    EnsureOrder();
    Index target = kNone;
    switch (key) {
    case VK_UP:
        target = PrevListItem(caret);
        // On the first row this gives the caret itself, and the test at the end then does nothing.
        if (target == kNone) target = N(kRoot).first;
        break;
    case VK_DOWN: target = NextListItem(caret); break;
    case VK_RETURN: SendSimpleNotify(NM_RETURN); break;
    case VK_HOME: target = N(kRoot).first; break;
    case VK_END: target = LastListItem(kRoot); break;
    case VK_LEFT:
        // An open item is closed and the caret stays; on a closed one the caret goes to the
        // parent, and at the top level nothing happens.
        if (N(caret).state & TVIS_EXPANDED)
            CollapseItem(caret, false, true);
        else if (N(caret).parent != kRoot)
            target = N(caret).parent;
        break;
    case VK_RIGHT:
        if (HasChildren(caret)) {
            // The first press opens the item, the next one moves to its first child.
            if (!(N(caret).state & TVIS_EXPANDED))
                ExpandItem(caret, true);
            else
                target = N(caret).first;
        }
        break;
    case VK_MULTIPLY: ExpandAll(caret); break;
    case VK_ADD: ExpandItem(caret, true); break;
    case VK_SUBTRACT: CollapseItem(caret, false, true); break;
    // A page is as many rows as fit: with 10 visible, the caret on row 30 aims at row 20.
    case VK_PRIOR: target = ListItem(caret, -VisibleCount()); break;
    case VK_NEXT: target = ListItem(caret, VisibleCount()); break;
    case VK_BACK: target = N(caret).parent == kRoot ? kNone : N(caret).parent; break;
    default: break;
    }
    if (target != kNone && target != caret && nodes_.Live(target)) {
        // Selecting may be refused, and its notifications may delete the target, hence the second
        // Live test before scrolling.
        if (DoSelectItem(TVGN_CARET, target, TVC_BYKEYBOARD) && nodes_.Live(target)) EnsureVisible(target, false);
    }
    return FALSE;
}

LRESULT CTreeControl::ScrollKeyDown(WPARAM key) {
    switch (key) {
    case VK_PRIOR: VScroll(SB_PAGEUP); break;
    case VK_NEXT: VScroll(SB_PAGEDOWN); break;
    case VK_END: VScroll(SB_BOTTOM); break;
    case VK_HOME: VScroll(SB_TOP); break;
    case VK_LEFT: HScroll(SB_LINEUP); break;
    case VK_UP: VScroll(SB_LINEUP); break;
    case VK_RIGHT: HScroll(SB_LINEDOWN); break;
    case VK_DOWN: VScroll(SB_LINEDOWN); break;
    default: break;
    }
    return 0;
}

// Tells a drag from a click with a message loop of its own: true once the pointer leaves the zone,
// false on a button message, WM_QUIT, lost capture or a destroyed window. Other messages are
// dispatched meanwhile, so callers must test the window and the item again afterwards.
bool CTreeControl::TrackMouse(POINT pt) {
    const int cx = ::GetSystemMetrics(SM_CXDRAG), cy = ::GetSystemMetrics(SM_CYDRAG);
    // With a drag width of 4 and a press at x = 100 the zone is 96 to 104; PtInRect leaves out the
    // right edge, so 103 is still a click and 104 a drag.
    const RECT zone{pt.x - cx, pt.y - cy, pt.x + cx, pt.y + cy};
    const HWND self = hwnd_;
    ::SetCapture(self);
    for (;;) {
        MSG msg;
        if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD)) {
            if (msg.message == WM_MOUSEMOVE) {
                const POINT at{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
                if (::PtInRect(&zone, at)) continue;
                ::ReleaseCapture();
                return true;
            }
            if (msg.message >= WM_LBUTTONDOWN && msg.message <= WM_RBUTTONDBLCLK) break;
            // The loop has taken WM_QUIT off the queue, so it is posted again for the program's
            // main loop.
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            ::DispatchMessageW(&msg);
        } else {
            ::WaitMessage();
        }
        if (!::IsWindow(self) || ::GetCapture() != self) return false;
    }
    ::ReleaseCapture();
    return false;
}

CTreeControl::Index CTreeControl::HitAt(LPARAM lp, TVHITTESTINFO& hit) {
    hit.pt = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    HitTest(&hit);
    return Find(hit.hItem);
}

// Where a drag may start, NM_CLICK waits until TrackMouse has ruled the drag out; elsewhere it is
// sent at once. A nonzero answer to it stops the selection or toggle, but the control still takes
// the focus.
LRESULT CTreeControl::LButtonDown(LPARAM lp) {
    const HWND self = hwnd_;
    TVHITTESTINFO hit{};
    const Index item = HitAt(lp, hit);
    if (item != kNone && (hit.flags & TVHT_ONITEM)) {
        focused_ = item;
        Invalidate();
    }
    // TVHT_ONITEM covers icon, label and state icon but not the button, so a press on the button
    // can't start a drag.
    const bool track = (hit.flags & TVHT_ONITEM) && !(style_ & TVS_DISABLEDRAGDROP);
    if (!track && SendSimpleNotify(NM_CLICK)) {
        if (::IsWindow(self)) ::SetFocus(self);
        return 0;
    }
    if (!::IsWindow(self)) return 0;
    if (hit.flags & TVHT_ONITEMBUTTON) {
        if (nodes_.Live(item)) ToggleItem(item, true);
    } else {
        if (track) {
            if (TrackMouse(hit.pt)) {
                if (!::IsWindow(self)) return 0;
                if (nodes_.Live(item)) {
                    SendDragNotify(TVN_BEGINDRAGW, item, hit.pt);
                    if (::IsWindow(self) && nodes_.Live(item)) drop_ = item;
                }
                focused_ = kNone;
                // A drag ends here: it neither selects the item nor takes the focus.
                return 0;
            }
            if (!::IsWindow(self)) return 0;
            if (SendSimpleNotify(NM_CLICK)) {
                if (::IsWindow(self)) ::SetFocus(self);
                return 0;
            }
            if (!::IsWindow(self)) return 0;
        }
        // Narrower than TVHT_ONITEM: a click on the state icon does not select.
        if ((hit.flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL)) && nodes_.Live(item))
            DoSelectItem(TVGN_CARET, item, TVC_BYMOUSE);
    }
    if (::IsWindow(self)) ::SetFocus(self);
    return 0;
}

LRESULT CTreeControl::LButtonDoubleClick(LPARAM lp) {
    const HWND self = hwnd_;
    ::SetFocus(self);
    if (!::IsWindow(self)) return 0;
    TVHITTESTINFO hit{};
    Index item = HitAt(lp, hit);
    if (item == kNone) return 0;
    // A nonzero answer means the parent has dealt with the double click, so nothing is toggled.
    if (SendSimpleNotify(NM_DBLCLK) || !::IsWindow(self) || !nodes_.Live(item)) return TRUE;
    switch (hit.flags) {
    case TVHT_ONITEMINDENT:
        if (!(style_ & TVS_HASLINES)) break;
        {
            // A double click on a line toggles the ancestor whose line it is. With an indent of
            // 19, x = 45 gives level 2, or 3 without lines at the root; the loop climbs until the
            // item is no deeper than that.
            int level = indent_ ? hit.pt.x / static_cast<int>(indent_) : 0;
            if (!(style_ & TVS_LINESATROOT)) ++level;
            while (N(item).level > level && N(item).parent != kRoot) item = N(item).parent;
        }
        ToggleItem(item, true);
        break;
    case TVHT_ONITEMLABEL:
    case TVHT_ONITEMICON:
    case TVHT_ONITEMBUTTON:
    case TVHT_ONITEMSTATEICON:
        ToggleItem(item, true);
        break;
    default:
        break;
    }
    return TRUE;
}

// A drag is reported with TVN_BEGINRDRAG. A plain click takes the focus first and then sends
// NM_RCLICK.
LRESULT CTreeControl::RButtonDown(LPARAM lp) {
    const HWND self = hwnd_;
    TVHITTESTINFO hit{};
    const Index item = HitAt(lp, hit);
    if (item != kNone) {
        focused_ = item;
        Invalidate();
    }
    if (TrackMouse(hit.pt)) {
        if (!::IsWindow(self)) return 0;
        if (item != kNone && nodes_.Live(item)) {
            SendDragNotify(TVN_BEGINRDRAGW, item, hit.pt);
            if (::IsWindow(self) && nodes_.Live(item)) drop_ = item;
        }
    } else {
        if (!::IsWindow(self)) return 0;
        ::SetFocus(self);
        if (!::IsWindow(self)) return 0;
        // Unless the parent answers nonzero, the click becomes a WM_CONTEXTMENU, which carries
        // screen coordinates, hence the conversion.
        if (!SendSimpleNotify(NM_RCLICK) && ::IsWindow(self)) {
            POINT screen = hit.pt;
            ::ClientToScreen(self, &screen);
            ::SendMessageW(self, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(self), MAKELPARAM(screen.x, screen.y));
        }
    }
    if (::IsWindow(self)) {
        // The row is marked just for the length of the press, whichever way it ended.
        focused_ = kNone;
        Invalidate();
    }
    return 0;
}

// The caret is settled before the parent hears NM_SETFOCUS.
LRESULT CTreeControl::OnSetFocus() {
    // Without a caret, the first row shown becomes it.
    if (caret_ == kNone && firstVisible_ != kNone) DoSelectItem(TVGN_CARET, firstVisible_, TVC_UNKNOWN);
    Invalidate();
    SendSimpleNotify(NM_SETFOCUS);
    return 0;
}

LRESULT CTreeControl::OnKillFocus() {
    Invalidate();
    SendSimpleNotify(NM_KILLFOCUS);
    return 0;
}
