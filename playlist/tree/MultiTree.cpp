/*
 * Gives a tree control with a single caret row a selection of many rows, and turns mouse and
 * keyboard input into selection changes and notifications to the parent window. The input handlers
 * decide which rows are meant and mostly change them through SetItemState, which keeps the caret
 * apart from the selection and announces the changes; a SelectionRange around several changes can
 * merge their announcements into one. Shift clicks and Shift arrows share anchor_, the fixed end
 * of the range. Work asked for by another thread is carried to the control's thread first. With
 * multiSelect_ off, the press, key and focus handlers fall back to the default handling.
 */
#include "tree/MultiTree.h"

#include <windowsx.h>

#include <cstdlib>

namespace {
constexpr UINT kActionMask = 0x0003;  // TVE_COLLAPSE, TVE_EXPAND, TVE_TOGGLE
constexpr UINT kRunOnUiThreadMessage = WM_APP + 0x101;  // lParam: const std::function<void()>*
}  // namespace

// The A and W forms of the expand notification share one handler, which reads only the action and
// the item handle; these lie at the same place in both structures.
BEGIN_MESSAGE_TABLE(CMultiTree, CDragTree)
    ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDown)
    ON_MESSAGE(WM_RBUTTONDOWN, OnRButtonDown)
    ON_MESSAGE(WM_RBUTTONUP, OnRButtonUp)
    ON_MESSAGE(WM_KEYDOWN, OnKeyDown)
    ON_MESSAGE(WM_SETFOCUS, OnSetFocus)
    ON_MESSAGE(kRunOnUiThreadMessage, OnRunOnUiThread)
    ON_REFLECTED_NOTIFY(TVN_ITEMEXPANDEDA, OnItemExpanded)
    ON_REFLECTED_NOTIFY(TVN_ITEMEXPANDEDW, OnItemExpanded)
END_MESSAGE_TABLE()

// ---------------------------------------------------------------------------------------------
// The control's own operations

bool CMultiTree::OnControlThread() const {
    // The thread id is looked up once and then cached. Relaxed order is enough, because threads
    // that race here store the same id and no other data depends on it.
    DWORD thread = controlThread_.load(std::memory_order_relaxed);
    if (!thread && hwnd()) {
        thread = ::GetWindowThreadProcessId(hwnd(), nullptr);
        controlThread_.store(thread, std::memory_order_relaxed);
    }
    return thread == ::GetCurrentThreadId();
}

// On the control's own thread the message goes straight to DefaultProc; from other threads it has
// to go through Send. Without a window the answer is 0, which callers read as no item, no state or
// failure.
LRESULT CMultiTree::Control(UINT msg, WPARAM wp, LPARAM lp) const {
    if (!hwnd()) return 0;
    if (OnControlThread()) return const_cast<CMultiTree*>(this)->DefaultProc(msg, wp, lp);
    return Send(msg, wp, lp);
}

// Without a window, or already on the control's thread, fn runs in place, so nested calls cost no
// further message. Otherwise only its address travels: SendMessageW returns after the handler has
// run it, so fn and what it captures by reference outlive the call.
void CMultiTree::RunOnUiThread(const std::function<void()>& fn) const {
    if (!hwnd() || OnControlThread()) {
        fn();
        return;
    }
    ::SendMessageW(hwnd(), kRunOnUiThreadMessage, 0, reinterpret_cast<LPARAM>(&fn));
}

LRESULT CMultiTree::OnRunOnUiThread(WPARAM, LPARAM lp) {
    if (lp) (*reinterpret_cast<const std::function<void()>*>(lp))();
    return 1;
}

HTREEITEM CMultiTree::GetNextItem(HTREEITEM item, UINT code) const {
    return reinterpret_cast<HTREEITEM>(Control(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

UINT CMultiTree::GetVisibleCount() const { return static_cast<UINT>(Control(TVM_GETVISIBLECOUNT)); }

LPARAM CMultiTree::GetItemData(HTREEITEM item) const {
    TVITEMW it{};
    it.mask = TVIF_HANDLE | TVIF_PARAM;
    it.hItem = item;
    if (!item || !Control(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it))) return 0;
    return it.lParam;
}

// The control reads the item handle from the start of the same rectangle it fills. The caller's
// rectangle is therefore overwritten even when the call fails, and its content counts only after a
// nonzero result.
BOOL CMultiTree::GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const {
    if (!item || !rect) return FALSE;
    *reinterpret_cast<HTREEITEM*>(rect) = item;
    return static_cast<BOOL>(Control(TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(rect)));
}

HTREEITEM CMultiTree::HitTest(POINT point, UINT* flags) const {
    TVHITTESTINFO info{};
    info.pt = point;
    HTREEITEM item = reinterpret_cast<HTREEITEM>(Control(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    if (flags) *flags = info.flags;
    return item;
}

// Moving the caret also moves the control's own single selection: the old caret row loses its
// selected state and the new one gains it. A null item leaves the tree without a caret. Callers
// that want other rows to stay selected must restore them.
BOOL CMultiTree::SelectCaret(HTREEITEM item) {
    return static_cast<BOOL>(Control(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)));
}

// Writes the state directly, without the announcements of SetItemState. It suits repairs after a
// caret move, where the selection is only put back to what it was.
BOOL CMultiTree::SetControlState(HTREEITEM item, UINT state, UINT mask) {
    TVITEMW it{};
    it.mask = TVIF_HANDLE | TVIF_STATE;
    it.hItem = item;
    it.state = state;
    it.stateMask = mask;
    return static_cast<BOOL>(Control(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it)));
}

UINT CMultiTree::ControlState(HTREEITEM item, UINT mask) const {
    if (!item) return 0;
    return static_cast<UINT>(Control(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), mask));
}

// ---------------------------------------------------------------------------------------------
// Item states

BOOL CMultiTree::SetItemState(HTREEITEM item, UINT state, UINT mask) {
    // The whole call is repeated on the control's thread, not step by step, because the caret and
    // selection steps below depend on each other. The caller waits, so result can be captured by
    // reference.
    if (hwnd() && !OnControlThread()) {
        BOOL result = FALSE;
        RunOnUiThread([&] { result = SetItemState(item, state, mask); });
        return result;
    }
    if (!multiSelect_) return SetControlState(item, state, mask);
    if (!item || !CheckRow(item, TVM_SETITEMW)) return FALSE;

    // The focus bit is taken out because the control holds it as its caret, not as a settable
    // state. The block below turns it into SelectCaret calls; st and mk carry what remains to be
    // done.
    UINT st = state & ~TVIS_FOCUSED;
    UINT mk = mask & ~TVIS_FOCUSED;
    const bool setsSelected = (mk & TVIS_SELECTED) && (st & TVIS_SELECTED);

    if (mask & TVIS_FOCUSED) {
        HTREEITEM caret = GetCaretItem();
        const bool isCaret = item == caret;
        // Both selection states are read before the caret moves, since the move changes them.
        // Example: A is the selected caret and B is to get focus and selection. The caret is
        // cleared, A is selected again, B becomes the caret and is thereby selected, mk drops to 0
        // and the call returns TRUE with both rows selected.
        const bool caretSelected = caret && IsSelected(caret);
        const bool wasSelected = IsSelected(item);
        if (state & TVIS_FOCUSED) {
            if (!isCaret && caretSelected) {
                // Moving the caret deselects its old item; the old item keeps its selection.
                SelectCaret(nullptr);
                SetControlState(caret, TVIS_SELECTED, TVIS_SELECTED);
                ::UpdateWindow(hwnd());
            }
            if (!isCaret && !SelectCaret(item)) return FALSE;
            if (setsSelected) {
                // The row is selected already, either by the caret move or because it was the
                // selected caret before. Only an unselected caret row still needs the step below.
                if (!isCaret || caretSelected) mk &= ~TVIS_SELECTED;
            } else if (!(mk & TVIS_SELECTED) && !wasSelected) {
                mk |= TVIS_SELECTED;  // the caret move selected it; put that back
                st &= ~TVIS_SELECTED;
            }
        } else if (isCaret) {
            // Giving up the caret also drops the row's selection, so a row that was selected gets
            // it back, unless the caller asked for it to be cleared.
            SelectCaret(nullptr);
            if (setsSelected) {
                if (wasSelected) {
                    SetControlState(item, TVIS_SELECTED, TVIS_SELECTED);
                    mk &= ~TVIS_SELECTED;
                }
            } else if (!(mk & TVIS_SELECTED) && wasSelected) {
                SetControlState(item, TVIS_SELECTED, TVIS_SELECTED);
            }
        }
        if (mk == 0) return TRUE;
    }

    if (mk & TVIS_SELECTED) {
        const bool selecting = (st & TVIS_SELECTED) != 0;
        if (rangeDepth_ > 0 && selectionNotify_ == SelectionNotify::kPerRange) {
            // One announcement for the whole range, before its first change.
            if (rangeState_ == RangeState::kVetoed) return FALSE;
            // The announcement waits for the first real change, so a range that changes nothing
            // sends none. A refusal is remembered and turns down the remaining selection changes
            // until the outermost range ends.
            if (rangeState_ == RangeState::kNone) {
                if (NotifySelection(TVN_SELCHANGINGA, nullptr, selecting)) {
                    rangeState_ = RangeState::kVetoed;
                    return FALSE;
                }
                rangeState_ = RangeState::kAnnounced;
            }
            SetControlState(item, st & TVIS_SELECTED, TVIS_SELECTED);
            rangeChanged_ = true;
        } else {
            // Outside a merged range each row is announced by itself: the parent may refuse before
            // the change and is told after it.
            if (NotifySelection(TVN_SELCHANGINGA, item, selecting)) return FALSE;
            SetControlState(item, st & TVIS_SELECTED, TVIS_SELECTED);
            NotifySelection(TVN_SELCHANGEDA, item, selecting);
        }
        mk &= ~TVIS_SELECTED;
    }
    if (mk == 0) return TRUE;
    // State bits other than focus and selection go to the control unannounced.
    return SetControlState(item, st, mk);
}

CMultiTree::SelectionRange::SelectionRange(CMultiTree& tree) : tree_(tree) { ++tree_.rangeDepth_; }

CMultiTree::SelectionRange::~SelectionRange() {
    // Ranges can nest, and only the outermost one closes the announcement. The state is reset
    // before the parent is told, so a handler that changes the selection in reply starts with a
    // fresh range.
    if (--tree_.rangeDepth_ > 0) return;
    const bool changed = tree_.rangeChanged_;
    tree_.rangeState_ = RangeState::kNone;
    tree_.rangeChanged_ = false;
    if (changed) tree_.NotifySelection(TVN_SELCHANGEDA, nullptr, true);
}

void CMultiTree::ApplySelected(CTreeRows::Node& node, bool selected) {
    if (node.selected == selected) return;
    node.selected = selected;
    InvalidateSelection();
}

void CMultiTree::InvalidateSelection() {
    // One invalidation until the next paint, however many rows change.
    if (!selectionPainted_ || !hwnd()) return;
    selectionPainted_ = false;
    ::InvalidateRect(hwnd(), nullptr, FALSE);
}

UINT CMultiTree::GetItemState(HTREEITEM item, UINT mask) const {
    // The focus bit is answered from the caret, not from the control's state word, to match how
    // SetItemState sets it.
    UINT state = ControlState(item, mask & ~TVIS_FOCUSED) & ~TVIS_FOCUSED;
    if ((mask & TVIS_FOCUSED) && item && GetCaretItem() == item) state |= TVIS_FOCUSED;
    return state;
}

LRESULT CMultiTree::NotifySelection(UINT code, HTREEITEM item, bool selecting) {
    NMTREEVIEWA nm{};
    nm.hdr.hwndFrom = hwnd();
    nm.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(hwnd()));
    nm.hdr.code = code;
    // The row goes into itemNew when it is being selected and into itemOld when it is being
    // deselected; the other part stays zeroed. A nonzero reply to the changing code means the
    // parent refuses.
    TVITEMA& part = selecting ? nm.itemNew : nm.itemOld;
    part.mask = TVIF_HANDLE | TVIF_PARAM;
    part.hItem = item;  // null for a range
    part.lParam = item ? GetItemData(item) : 0;
    return ::SendMessageW(::GetParent(hwnd()), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

void CMultiTree::NotifySimple(UINT code) {
    NMHDR hdr{hwnd(), static_cast<UINT_PTR>(::GetDlgCtrlID(hwnd())), code};
    ::SendMessageW(::GetParent(hwnd()), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

void CMultiTree::NotifyDrag(UINT code, HTREEITEM item, POINT point) {
    NMTREEVIEWA nm{};
    nm.hdr.hwndFrom = hwnd();
    nm.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(hwnd()));
    nm.hdr.code = code;
    nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM;
    nm.itemNew.hItem = item;
    nm.itemNew.lParam = GetItemData(item);
    nm.ptDrag = point;
    ::SendMessageW(::GetParent(hwnd()), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// ---------------------------------------------------------------------------------------------
// Selection in visible order

HTREEITEM CMultiTree::GetFirstSelectedItem() const {
    HTREEITEM found = nullptr;
    RunOnUiThread([&] {
        for (HTREEITEM i = GetRootItem(); i && !found; i = GetNextVisibleItem(i))
            if (IsSelected(i)) found = i;
    });
    return found;
}

HTREEITEM CMultiTree::GetNextSelectedItem(HTREEITEM item) const {
    if (!item) return nullptr;
    HTREEITEM found = nullptr;
    RunOnUiThread([&] {
        for (HTREEITEM i = GetNextVisibleItem(item); i && !found; i = GetNextVisibleItem(i))
            if (IsSelected(i)) found = i;
    });
    return found;
}

UINT CMultiTree::GetSelectedCount() const {
    UINT count = 0;
    // The whole walk crosses to the control's thread once; the calls inside it then run in place.
    // Each search resumes after the last hit, so the count takes one pass over the rows.
    RunOnUiThread([&] {
        for (HTREEITEM i = GetFirstSelectedItem(); i; i = GetNextSelectedItem(i)) ++count;
    });
    return count;
}

void CMultiTree::GetSelectedList(std::vector<HTREEITEM>& list) const {
    list.clear();
    RunOnUiThread([&] {
        for (HTREEITEM i = GetFirstSelectedItem(); i; i = GetNextSelectedItem(i)) list.push_back(i);
    });
}

BOOL CMultiTree::FocusItem(HTREEITEM item) {
    // A null item means taking the focus away from the present caret; SetItemState keeps that
    // row's selection. Without a caret there is nothing to do and the result is FALSE.
    if (item) return SetItemState(item, TVIS_FOCUSED, TVIS_FOCUSED);
    HTREEITEM caret = GetCaretItem();
    if (!caret) return FALSE;
    return SetItemState(caret, 0, TVIS_FOCUSED);
}

void CMultiTree::SelectAll(BOOL select) { SelectAllIgnore(select, nullptr); }

void CMultiTree::SelectAllIgnore(BOOL select, HTREEITEM ignore) {
    RunOnUiThread([&] { SelectAllOnUi(select != FALSE, ignore); });
}

void CMultiTree::SelectAllOnUi(bool want, HTREEITEM ignore) {
    SelectionRange range(*this);
    for (HTREEITEM i = GetRootItem(); i; i = GetNextVisibleItem(i)) {
        // The ignored row keeps its state whatever it is. Rows already in the wanted state are
        // skipped, so they cause no announcement.
        if (i == ignore || IsSelected(i) == want) continue;
        SetItemState(i, want ? TVIS_SELECTED : 0, TVIS_SELECTED);
    }
}

void CMultiTree::SelectRows(const std::vector<HTREEITEM>& rows) {
    RunOnUiThread([&] {
        SelectionRange range(*this);
        for (HTREEITEM row : rows) SetItemState(row, TVIS_SELECTED, TVIS_SELECTED);
    });
}

// The ends may come in either order. With rows A to E, first D, last B and only set, the walk
// deselects A, meets B, selects B to D and then deselects E. Without only, the rows outside the
// span keep their state.
void CMultiTree::SelectRange(HTREEITEM first, HTREEITEM last, BOOL only, BOOL toggle) {
    // A missing end (no anchor yet) makes the range one item, not the rest of the list.
    if (!first) first = last;
    if (!last) last = first;
    if (!first) return;

    RunOnUiThread([&] {
        SelectionRange range(*this);
        HTREEITEM i = GetRootItem();
        for (; i && i != first && i != last; i = GetNextVisibleItem(i))
            if (only && IsSelected(i)) SetItemState(i, 0, TVIS_SELECTED);
        if (!i) return;

        // The walk stopped at whichever end is displayed first, so the span closes at the other
        // one. For a single item both are the same row and the loop ends after one step.
        const HTREEITEM other = i == first ? last : first;
        while (i) {
            if (!IsSelected(i))
                SetItemState(i, TVIS_SELECTED, TVIS_SELECTED);
            else if (toggle && i != first)
                SetItemState(i, 0, TVIS_SELECTED);
            const bool end = i == other;
            i = GetNextVisibleItem(i);
            if (end) break;
        }
        for (; i; i = GetNextVisibleItem(i))
            if (only && IsSelected(i)) SetItemState(i, 0, TVIS_SELECTED);
    });
}

BOOL CMultiTree::SetMultiSelect(BOOL on) {
    const BOOL previous = multiSelect_;
    multiSelect_ = on ? TRUE : FALSE;
    // Switching off leaves at most the caret row selected. The rows are cleared with
    // SetControlState, so this sweep announces no changes, and the caret's selection is noted
    // beforehand and set again afterwards.
    if (!on) {
        RunOnUiThread([&] {
            HTREEITEM caret = GetCaretItem();
            const bool caretSelected = caret && IsSelected(caret);
            for (HTREEITEM i = GetRootItem(); i; i = GetNextVisibleItem(i))
                if (i != caret && IsSelected(i)) SetControlState(i, 0, TVIS_SELECTED);
            if (caretSelected) SetControlState(caret, TVIS_SELECTED, TVIS_SELECTED);
        });
    }
    return previous;
}

// The result does not tell whether rows were deselected, but whether the caret lies among the rows
// visited; OnItemExpanded uses it to find a caret that has just been hidden.
BOOL CMultiTree::DeselectChildren(HTREEITEM item, BOOL recurse) {
    bool caretSeen = false;
    RunOnUiThread([&] {
        SelectionRange range(*this);
        caretSeen = DeselectChildrenOf(item, recurse != FALSE, GetCaretItem());
    });
    return caretSeen ? TRUE : FALSE;
}

bool CMultiTree::DeselectChildrenOf(HTREEITEM item, bool recurse, HTREEITEM caret) {
    bool caretSeen = false;
    for (HTREEITEM c = GetChildItem(item); c; c = GetNextSiblingItem(c)) {
        if (c == caret) caretSeen = true;
        if (IsSelected(c)) SetItemState(c, 0, TVIS_SELECTED);
        // Only expanded children are entered. The recursive call stands before the || because the
        // other order would skip whole branches once the caret had been seen.
        if (recurse && (ControlState(c, TVIS_EXPANDED) & TVIS_EXPANDED) && GetChildItem(c))
            caretSeen = DeselectChildrenOf(c, recurse, caret) || caretSeen;
    }
    return caretSeen;
}

LRESULT CMultiTree::OnItemExpanded(WPARAM, LPARAM lp) {
    const auto* nm = reinterpret_cast<const NMTREEVIEWA*>(lp);
    if (!multiSelect_ || !nm) return 0;
    const UINT action = nm->action;
    // The low two bits hold the action and further flags may be set above them: TVE_COLLAPSE with
    // TVE_COLLAPSERESET is 0x8001, which masks to 1 and counts as a collapse. Expanding leaves the
    // selection alone.
    if ((action & kActionMask) != TVE_COLLAPSE && !(action & TVE_COLLAPSERESET)) return 0;
    HTREEITEM item = nm->itemNew.hItem;
    NoteExpanded(item);
    // The caret must not stay on a row that is no longer displayed, as the arrow keys and Shift
    // ranges start from it.
    if (DeselectChildren(item, TRUE) && !IsSelected(item)) SelectCaret(nullptr);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Mouse

LRESULT CMultiTree::OnLButtonDown(WPARAM wp, LPARAM lp) {
    if (!multiSelect_) return Default();
    OnMousePress(true, wp, lp);
    return 0;
}

LRESULT CMultiTree::OnRButtonDown(WPARAM wp, LPARAM lp) {
    if (!multiSelect_) return Default();
    OnMousePress(false, wp, lp);
    return 0;
}

// Swallowed, so the default handling does not turn the release into a context menu message. The
// parent learns of a right click through NM_RCLICK from the tracking loops.
LRESULT CMultiTree::OnRButtonUp(WPARAM, LPARAM) { return 0; }

LRESULT CMultiTree::OnSetFocus(WPARAM, LPARAM) {
    // The platform's control makes its first row the caret (and selects it) when it gains the
    // focus without a caret; here the focus alone never changes the selection.
    if (!multiSelect_ || GetCaretItem()) return Default();
    // The control may choose either of these two rows as its new caret, so their selection is
    // noted before it acts. Afterwards the caret is removed again and the row stays selected only
    // if it was before.
    const HTREEITEM firstVisible = GetFirstVisibleItem();
    const HTREEITEM root = GetRootItem();
    const bool firstSelected = IsSelected(firstVisible);
    const bool rootSelected = IsSelected(root);
    const LRESULT result = Default();
    if (HTREEITEM caret = GetCaretItem()) {
        const bool wasSelected = (caret == firstVisible && firstSelected) || (caret == root && rootSelected);
        SelectCaret(nullptr);
        if (wasSelected) SetControlState(caret, TVIS_SELECTED, TVIS_SELECTED);
    }
    return result;
}

void CMultiTree::OnMousePress(bool left, WPARAM wp, LPARAM lp) {
    const POINT point{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    const UINT keys = static_cast<UINT>(wp);
    UINT flags = 0;
    HTREEITEM item = HitTest(point, &flags);
    const LONG style = ::GetWindowLongW(hwnd(), GWL_STYLE);
    const bool onButton = (flags & TVHT_ONITEMBUTTON) != 0;
    const bool onCheckbox = (flags & TVHT_ONITEMSTATEICON) && (style & TVS_CHECKBOXES);
    // Expand buttons, and checkboxes under the left button, stay with the control and do not touch
    // the selection. A right press on a checkbox counts as a press on its row.
    if (onButton || (left && onCheckbox)) {
        Default();
        return;
    }
    // A press beside the rows or in the indent starts a rubber band instead of a click.
    if (!item || (flags & (TVHT_NOWHERE | TVHT_ONITEMINDENT))) {
        TrackBand(left, keys, point);
        return;
    }
    OnButtonDown(item, left, keys);
    TrackClick(item, left, keys, point);
}

void CMultiTree::OnButtonDown(HTREEITEM item, bool left, UINT keys) {
    const bool shift = (keys & MK_SHIFT) != 0;
    const bool ctrl = (keys & MK_CONTROL) != 0;
    auto selectAndFocus = [&] {
        // Pressing a row that is already selected keeps the others selected, so that the whole
        // group can be dragged. TrackClick narrows the selection to this row if the button is
        // released without a drag.
        if (!IsSelected(item)) SelectAllIgnore(FALSE, item);
        SetItemState(item, TVIS_FOCUSED | TVIS_SELECTED, TVIS_FOCUSED | TVIS_SELECTED);
    };
    if (left) {
        if (shift) {
            // The anchor survives the Shift click, so further Shift clicks stretch or shrink the
            // range from the same row. With Ctrl as well, the range is added and the rows outside
            // it stay.
            if (!anchor_) anchor_ = GetCaretItem();
            SelectRange(anchor_, item, !ctrl, FALSE);
            SetItemState(item, TVIS_FOCUSED, TVIS_FOCUSED);
        } else {
            // A Ctrl press changes no row yet; TrackClick toggles it on release, or selects it if
            // a drag begins.
            if (!ctrl) selectAndFocus();
            anchor_ = nullptr;
        }
    } else if (ctrl && !shift) {
        anchor_ = item;
    } else if (!shift) {
        selectAndFocus();
    }
}

bool CMultiTree::NextTrackingMessage(HWND self, MSG& msg) {
    // Losing the capture ends the tracking, for instance when a dispatched message opens another
    // window that takes it. GetMessageW gives 0 for WM_QUIT and -1 for an error, and both end the
    // loop too.
    if (::GetCapture() != self) return false;
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) ::PostQuitMessage(static_cast<int>(msg.wParam));  // leave the quit to the outer loop
    return got > 0;
}

void CMultiTree::TrackClick(HTREEITEM item, bool left, UINT keys, POINT point) {
    const HWND self = hwnd();
    // The row ID is kept with the handle, because a handle alone cannot show whether it still
    // stands for the same row after the loop.
    const UINT row = rows_.IdOf(item);
    ::SetCapture(self);
    const int cx = ::GetSystemMetrics(SM_CXDRAG);
    const int cy = ::GetSystemMetrics(SM_CYDRAG);
    enum { kNeither, kClick, kDrag } outcome = kNeither;
    MSG msg;
    while (NextTrackingMessage(self, msg)) {
        if (msg.message == WM_MOUSEMOVE && msg.hwnd == self) {
            const POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
            // The move must exceed the system's drag distance: with 4 pixels and a press at x =
            // 100, 104 is still a click and 105 a drag.
            if (std::abs(p.x - point.x) > cx || std::abs(p.y - point.y) > cy) {
                outcome = kDrag;
                break;
            }
            continue;
        }
        if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP) {
            outcome = kClick;
            break;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    // The capture is released only if it is still held here; another window may have taken it
    // meanwhile. The window itself may also be gone, and then nothing after the next check may
    // run.
    if (::GetCapture() == self) ::ReleaseCapture();
    if (!::IsWindow(self)) return;

    // The loop dispatched messages that may have deleted rows (the list replaced, a removal by
    // the host, a worker's sent message): the pressed row counts only if it is still there.
    const bool pressedRowLives = rows_.IsRow(item, row);
    const bool shift = (keys & MK_SHIFT) != 0;
    const bool ctrl = (keys & MK_CONTROL) != 0;
    if (outcome == kClick) {
        // Only a left click without Shift still has selection work on release. Ctrl toggles the
        // row, while a plain click reduces the selection to it; the right button and Shift did
        // their part on the press.
        if (left && !shift && pressedRowLives) {
            UINT selected = TVIS_SELECTED;
            if (ctrl)
                selected = IsSelected(item) ? 0 : TVIS_SELECTED;
            else
                SelectAllIgnore(FALSE, item);
            SetItemState(item, selected | TVIS_FOCUSED, TVIS_SELECTED | TVIS_FOCUSED);
        }
        if (::GetFocus() != self) ::SetFocus(self);
        NotifySimple(left ? NM_CLICK : NM_RCLICK);
    } else if (outcome == kDrag && pressedRowLives) {
        // After a Ctrl press the row may still be unselected, so it is selected before the drag is
        // announced. With TVS_DISABLEDRAGDROP the selection still changes but no drag notification
        // is sent.
        SetItemState(item, TVIS_FOCUSED | TVIS_SELECTED, TVIS_FOCUSED | TVIS_SELECTED);
        if (!(::GetWindowLongW(self, GWL_STYLE) & TVS_DISABLEDRAGDROP))
            NotifyDrag(left ? TVN_BEGINDRAGA : TVN_BEGINRDRAGA, item, point);
    }
}

// ---------------------------------------------------------------------------------------------
// Keys

LRESULT CMultiTree::OnKeyDown(WPARAM wp, LPARAM lp) {
    if (!multiSelect_) return Default();
    const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
    const bool shift = ::GetKeyState(VK_SHIFT) < 0;
    switch (wp) {
    case VK_UP:
    case VK_DOWN: {
        const bool up = wp == VK_UP;
        HTREEITEM caret = GetCaretItem();
        // Worked out before Default moves the caret. It is null at either end of the list or when
        // there is no caret.
        HTREEITEM next = caret ? (up ? GetPrevVisibleItem(caret) : GetNextVisibleItem(caret)) : nullptr;
        if (shift) {
            if (!anchor_) anchor_ = caret;
            LRESULT result = Default();
            // Default has moved the caret and with it the control's single selection, so the whole
            // range is built again. With the anchor on row 3 and the caret on row 5, Shift+Down
            // selects rows 3 to 6 and clears the rest. At the list's end the range stops at the
            // caret.
            SelectRange(anchor_, next ? next : caret, TRUE, FALSE);
            return result;
        }
        if (ctrl) {
            if (!anchor_) anchor_ = caret;
            // The list scrolls and only the focus moves; done here so that it does not depend
            // on how the platform's control treats Ctrl.
            Send(WM_VSCROLL, up ? SB_LINEUP : SB_LINEDOWN);
            SetItemState(next ? next : caret, TVIS_FOCUSED, TVIS_FOCUSED);
            return 0;
        }
        anchor_ = nullptr;
        // At the end of the list the key does nothing and the selection stays as it is.
        if (!next) return 0;
        // Cleared first, because the control's own caret move deselects only the old caret row and
        // would leave the others selected.
        SelectAll(FALSE);
        return Default();
    }
    case VK_HOME:
    case VK_END:
        if (shift) return 0;
        return Default();
    default:
        return Default();
    }
}
