// Navigation: the item relations, the visible (list) order and the selection.
#include <algorithm>

#include "treecontrol/TreeControl.h"

using treecontrol::kNone;
using treecontrol::kRoot;

// Walks the open tree in row order: into an open item's first child, else on to the next sibling
// of the nearest item on the way up that has one. From the last child of A, with B after A, the
// climb passes A and returns B. Children of a closed item are skipped.
CTreeControl::Index CTreeControl::NextListItem(Index i) const {
    const TreeNode& node = N(i);
    if ((node.state & TVIS_EXPANDED) && node.first != kNone) return node.first;
    for (Index up = i; up != kNone && up != kRoot; up = N(up).parent)
        if (N(up).next != kNone) return N(up).next;
    return kNone;
}

// The reverse step. The row above is the previous sibling's deepest open last descendant, or the
// parent when there is no previous sibling. The root has no row, so the first top-level item
// yields kNone.
CTreeControl::Index CTreeControl::PrevListItem(Index i) const {
    const TreeNode& node = N(i);
    if (node.prev != kNone) {
        Index below = node.prev;
        while ((N(below).state & TVIS_EXPANDED) && N(below).last != kNone) below = N(below).last;
        return below;
    }
    return node.parent == kRoot || node.parent == kNone ? kNone : node.parent;
}

// Follows last children down while items are open. The root counts as open whatever its state bits
// say, and an empty tree ends on the root itself, returned as kNone.
CTreeControl::Index CTreeControl::LastListItem(Index i) const {
    Index last = i;
    while (N(last).last != kNone && (last == kRoot || (N(last).state & TVIS_EXPANDED))) last = N(last).last;
    return last == kRoot ? kNone : last;
}

// Moves count rows down, or up if negative, and stops at the first or last row instead of failing.
// With 5 rows, position 3 and count 4, the target 7 is clamped to 4.
CTreeControl::Index CTreeControl::ListItem(Index i, long count) {
    if (i == kNone || count == 0) return i;
    EnsureOrder();
    if (N(i).visibleOrder >= 0 && !rows_.empty()) {
        // A visible item steps through the rows directly.
        const int order = N(i).visibleOrder;
        // The binary search relies on rows_ being sorted by visibleOrder, which is compared as a
        // key and not used as an index. The test for i afterwards rejects an item that is not in
        // rows_.
        auto at = std::lower_bound(rows_.begin(), rows_.end(), order,
                                   [&](Index r, int v) { return N(r).visibleOrder < v; });
        if (at != rows_.end() && *at == i) {
            const long position = static_cast<long>(at - rows_.begin());
            const long target = std::clamp(position + count, 0L, static_cast<long>(rows_.size()) - 1);
            return rows_[static_cast<size_t>(target)];
        }
    }
    // An item without a row is stepped link by link; previous keeps the last item reached, so
    // running off either end returns that one.
    Index previous = i;
    long steps = count > 0 ? count : -count;
    while (steps-- > 0 && i != kNone) {
        previous = i;
        i = count > 0 ? NextListItem(i) : PrevListItem(i);
    }
    return i != kNone ? i : previous;
}

// Answers in two stages: codes that need no item first, then those relative to the handle. An
// empty answer from the first stage matches no case in the second and so ends as 0.
LRESULT CTreeControl::GetNextItem(UINT code, HTREEITEM handle) {
    Index answer = kNone;
    switch (code) {
    case TVGN_CHILD:
        // Without a handle the child asked for is the first top-level item; with one, the second
        // switch answers.
        if (handle) break;
        [[fallthrough]];
    case TVGN_ROOT: answer = N(kRoot).first; break;
    case TVGN_CARET: answer = caret_; break;
    case TVGN_FIRSTVISIBLE: answer = firstVisible_; break;
    case TVGN_DROPHILITE: answer = drop_; break;
    case TVGN_LASTVISIBLE: answer = LastListItem(kRoot); break;
    default: break;
    }
    if (answer != kNone) return reinterpret_cast<LRESULT>(H(answer));

    // TVI_ROOT is a special value that Find would refuse, so it is mapped to the root slot here.
    const Index i = handle == TVI_ROOT ? kRoot : Find(handle);
    if (i == kNone) return 0;
    switch (code) {
    case TVGN_NEXT: answer = N(i).next; break;
    case TVGN_PREVIOUS: answer = N(i).prev; break;
    case TVGN_PARENT: answer = N(i).parent == kRoot ? kNone : N(i).parent; break;
    case TVGN_CHILD: answer = N(i).first; break;
    case TVGN_NEXTVISIBLE: answer = i == kRoot ? N(kRoot).first : NextListItem(i); break;
    case TVGN_PREVIOUSVISIBLE: answer = i == kRoot ? kNone : PrevListItem(i); break;
    default: break;
    }
    return reinterpret_cast<LRESULT>(H(answer));
}

// A null handle clears the selection, while a handle that Find rejects fails without changing
// anything.
LRESULT CTreeControl::SelectItem(UINT code, HTREEITEM handle) {
    Index i = kNone;
    if (handle) {
        i = Find(handle);
        if (i == kNone) return FALSE;
    }
    // The caret itself is taken as chosen whatever the code, as the platform's control does.
    if (i == caret_) return TRUE;
    // The flag is stripped because DoSelectItem compares the code as a whole.
    return DoSelectItem(code & ~TVSI_NOSINGLEEXPAND, i, TVC_UNKNOWN) ? TRUE : FALSE;
}

// Returns false only for a caret change that the parent refused or that lost one of its items
// meanwhile; codes it does not know return true.
bool CTreeControl::DoSelectItem(UINT code, Index item, UINT cause) {
    focused_ = kNone;
    switch (code) {
    case TVGN_CARET: {
        const Index previous = caret_;
        if (previous == item) {
            if (item != kNone) EnsureVisible(item, false);
            break;
        }
        // Asked before any state changes, so a refusal leaves nothing to undo.
        if (SendTreeNotify(TVN_SELCHANGINGW, cause, TVIF_TEXT | TVIF_HANDLE | TVIF_STATE | TVIF_PARAM, previous, item))
            return false;
        // The parent may delete items while it handles the message, so both slots are checked
        // before their state is written.
        if (previous != kNone && !nodes_.Live(previous)) return false;
        if (item != kNone && !nodes_.Live(item)) return false;
        if (previous != kNone) N(previous).state &= ~TVIS_SELECTED;
        if (item != kNone) N(item).state |= TVIS_SELECTED;
        caret_ = item;
        if (item != kNone) EnsureVisible(item, false);
        Invalidate();
        // Sent once the state bits and caret_ agree, so a handler that queries the tree sees the
        // new selection. An item gone by now is reported as kNone.
        SendTreeNotify(TVN_SELCHANGEDW, cause, TVIF_TEXT | TVIF_HANDLE | TVIF_STATE | TVIF_PARAM,
                       previous != kNone && nodes_.Live(previous) ? previous : kNone,
                       item != kNone && nodes_.Live(item) ? item : kNone);
        break;
    }
    case TVGN_DROPHILITE:
        // One item at most carries the drop highlight: the old one loses its bit before drop_
        // moves. A kNone item just clears it.
        if (drop_ != kNone) N(drop_).state &= ~TVIS_DROPHILITED;
        drop_ = item;
        if (item != kNone) N(item).state |= TVIS_DROPHILITED;
        Invalidate();
        break;
    case TVGN_FIRSTVISIBLE:
        if (item != kNone) {
            EnsureVisible(item, false);
            // Checked again because the item may not have survived being brought into view.
            if (nodes_.Live(item)) SetFirstVisible(item, true);
            Invalidate();
        }
        break;
    default:
        break;
    }
    return true;
}
