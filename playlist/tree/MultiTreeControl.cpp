// Every message for the platform's tree control passes here, on the user-interface thread:
// handles are checked against the tree's own record of its rows, what the record knows is
// answered from it, and whatever the control changes is followed.
#include <atomic>
#include <unordered_map>

#include "tree/MultiTree.h"
#include "tree/RowHandleCheck.h"
#include "treecontrol/TreeControl.h"

namespace {

// Atomic so that a handler can be swapped on one thread while another loads it. Null, the starting
// value, means refused handles are turned down without a report.
std::atomic<tree::StaleRowHandler> g_staleRowHandler{nullptr};

// The block of tree messages is 256 wide: TV_FIRST itself counts and TV_FIRST + 0x100 does not.
bool IsTreeMessage(UINT msg) { return msg >= TV_FIRST && msg < TV_FIRST + 0x100; }

// These are constants the platform defines to stand where a handle could, not rows, so the check
// against the record has to let them through.
bool IsSpecial(HTREEITEM item) {
    return item == TVI_ROOT || item == TVI_FIRST || item == TVI_LAST || item == TVI_SORT;
}

// The control names the top level TVI_ROOT, while the record keeps top-level rows under a null
// parent. Parents taken from messages are converted here before they reach the record.
HTREEITEM TopLevel(HTREEITEM parent) { return parent == TVI_ROOT ? nullptr : parent; }

// The wanted place of each child, by the item data the control hands the comparison.
using SortRanks = std::unordered_map<LPARAM, size_t>;

// Compares through the rank map passed as the sort's lParam: item data ranked 2 and 5 gives -1, so
// the first row goes first. The ranks are unsigned, so they are compared rather than subtracted.
// ReorderChildren ranks each child before it sorts.
int CALLBACK CompareByRank(LPARAM first, LPARAM second, LPARAM sort) {
    const SortRanks& ranks = *reinterpret_cast<const SortRanks*>(sort);
    const auto a = ranks.find(first), b = ranks.find(second);
    const size_t ra = a == ranks.end() ? 0 : a->second, rb = b == ranks.end() ? 0 : b->second;
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

}  // namespace

// Returns the handler that was set before, so a caller can put it back later.
tree::StaleRowHandler tree::SetStaleRowHandler(StaleRowHandler handler) { return g_staleRowHandler.exchange(handler); }

// The way to the control that bypasses the record. The methods that follow the control use it,
// because ControlMessage would answer them from the very record they are about to update.
LRESULT CMultiTree::Platform(UINT msg, WPARAM wp, LPARAM lp) { return base::Window::DefaultProc(msg, wp, lp); }

// Tree messages take the path that checks handles and keeps the record. Others run in the control
// first, and the caret is compared afterwards, since a key or click may have moved it. The two
// destroy messages skip that step because the window is going away.
LRESULT CMultiTree::DefaultProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (IsTreeMessage(msg)) return ControlMessage(msg, wp, lp);
    const LRESULT result = Platform(msg, wp, lp);
    // Input and focus move the caret by the control's own rules.
    if (msg != WM_DESTROY && msg != WM_NCDESTROY) SyncCaret();
    return result;
}

// ---------------------------------------------------------------------------------------------
// Handles

bool CMultiTree::RowsValid(UINT msg, WPARAM wp, LPARAM lp) {
    // Kept apart from the refusal itself: a null where a row is required is refused too, but there
    // is no stale handle to report for it.
    HTREEITEM bad = nullptr;
    bool refused = false;
    // allowNull: the message gives null a meaning of its own (the root, no item).
    auto check = [&](HTREEITEM item, bool allowNull) {
        // The first bad handle ends the checking, so an insert with both a bad parent and a bad
        // neighbour reports the parent.
        if (refused || IsSpecial(item) || (!item && allowNull)) return;
        if (item && rows_.Contains(item)) return;
        refused = true;
        bad = item;
    };
    auto item = [&](LPARAM value) { return reinterpret_cast<HTREEITEM>(value); };
    switch (msg) {
    case TVM_INSERTITEMA:
    case TVM_INSERTITEMW:
        if (const auto* insert = reinterpret_cast<const TVINSERTSTRUCTW*>(lp)) {
            check(insert->hParent, true);
            check(insert->hInsertAfter, true);
        }
        break;
    case TVM_DELETEITEM:
    case TVM_SORTCHILDREN:
        check(item(lp), true);
        break;
    case TVM_SELECTITEM:
    case TVM_SETINSERTMARK:
        check(item(lp), true);
        break;
    case TVM_SORTCHILDRENCB:
        if (const auto* sort = reinterpret_cast<const TVSORTCB*>(lp)) check(sort->hParent, true);
        break;
    case TVM_GETNEXTITEM:
        switch (wp) {
        // These relations take no starting item, so whatever lp holds is not checked.
        case TVGN_ROOT:
        case TVGN_CARET:
        case TVGN_FIRSTVISIBLE:
        case TVGN_DROPHILITE:
        case TVGN_LASTVISIBLE:
            break;
        case TVGN_CHILD:
            check(item(lp), true);
            break;
        // The other relations start from a row, so here null is refused like an unknown handle.
        default:
            check(item(lp), false);
        }
        break;
    case TVM_EXPAND:
    case TVM_ENSUREVISIBLE:
    case TVM_CREATEDRAGIMAGE:
    case TVM_EDITLABELA:
    case TVM_EDITLABELW:
    case TVM_SHOWINFOTIP:
        check(item(lp), false);
        break;
    case TVM_GETITEMSTATE:
    case TVM_MAPHTREEITEMTOACCID:
        check(reinterpret_cast<HTREEITEM>(wp), false);
        break;
    case TVM_GETITEMRECT:
        // On input the first bytes of the caller's RECT hold the item handle. The control
        // overwrites them with the rectangle, so the handle has to be read now.
        if (lp) check(*reinterpret_cast<const HTREEITEM*>(lp), false);
        break;
    case TVM_GETITEMPARTRECT:
        if (const auto* part = reinterpret_cast<const TVGETITEMPARTRECTINFO*>(lp)) check(part->hti, false);
        break;
    case TVM_GETITEMA:
    case TVM_GETITEMW:
    case TVM_SETITEMA:
    case TVM_SETITEMW:
        if (const auto* it = reinterpret_cast<const TVITEMW*>(lp)) check(it->hItem, false);
        break;
    default:
        break;
    }
    if (refused && bad) {
        // Loaded once into a local, so a handler cleared by another thread between the test and
        // the call cannot lead to a call through null.
        if (tree::StaleRowHandler handler = g_staleRowHandler.load()) handler(hwnd(), msg, bad);
    }
    return !refused;
}

// The test of RowsValid for a single handle. Null and the platform's special constants give false
// without a report; any other handle missing from the record is reported with msg as its origin.
bool CMultiTree::CheckRow(HTREEITEM item, UINT msg) {
    if (rows_.Contains(item)) return true;
    if (item && !IsSpecial(item)) {
        if (tree::StaleRowHandler handler = g_staleRowHandler.load()) handler(hwnd(), msg, item);
    }
    return false;
}

// Asks quietly: an unknown handle gives false and the stale row handler is not called. The lookup
// runs on the user-interface thread, where the record is changed.
bool CMultiTree::IsRow(HTREEITEM item) const {
    bool found = false;
    RunOnUiThread([&] { found = rows_.Contains(item); });
    return found;
}

// ---------------------------------------------------------------------------------------------
// The control's messages

LRESULT CMultiTree::ControlMessage(UINT msg, WPARAM wp, LPARAM lp) {
    // A refused message never reaches the control. The caller gets 0, which for these messages
    // reads as failure or as no item.
    if (!RowsValid(msg, wp, lp)) return 0;
    switch (msg) {
    case TVM_GETNEXTITEM: {
        const HTREEITEM item = reinterpret_cast<HTREEITEM>(lp);
        const CTreeRows::Node* node = rows_.Find(item);
        // Only the child relation gives TVI_ROOT a meaning the record can answer; the rest is left
        // to the control.
        if (item == TVI_ROOT && wp != TVGN_CHILD) return Platform(msg, wp, lp);
        HTREEITEM answer = nullptr;
        switch (wp) {
        case TVGN_ROOT: answer = rows_.First(); break;
        case TVGN_CHILD: answer = !item || item == TVI_ROOT ? rows_.First() : node ? rows_.FirstChild(item) : nullptr; break;
        case TVGN_NEXT: answer = node ? node->next : nullptr; break;
        case TVGN_PREVIOUS: answer = node ? node->prev : nullptr; break;
        case TVGN_PARENT: answer = node ? node->parent : nullptr; break;
        case TVGN_NEXTVISIBLE: answer = rows_.NextVisible(item); break;
        case TVGN_PREVIOUSVISIBLE: answer = rows_.PrevVisible(item); break;
        default: return Platform(msg, wp, lp);
        }
        // A handle can get this far without being in the record: TVGN_ROOT leaves lp unchecked,
        // and the special constants pass the check. The answer worked out above is then dropped
        // and the control is asked.
        if (!node && item && item != TVI_ROOT) return Platform(msg, wp, lp);
        return reinterpret_cast<LRESULT>(answer);
    }
    case TVM_GETITEMSTATE:
        return static_cast<LRESULT>(AnswerState(reinterpret_cast<HTREEITEM>(wp), static_cast<UINT>(lp)));
    case TVM_GETITEMA:
    case TVM_GETITEMW: {
        auto* it = reinterpret_cast<TVITEMW*>(lp);
        const CTreeRows::Node* node = it ? rows_.Find(it->hItem) : nullptr;
        // A request for nothing beyond the item data is answered without the control. TVIF_PARAM
        // alone ends here, while TVIF_PARAM with TVIF_TEXT goes on.
        if (node && !(it->mask & ~(TVIF_HANDLE | TVIF_PARAM))) {
            it->lParam = rows_.Param(it->hItem);
            return TRUE;
        }
        const LRESULT result = Platform(msg, wp, lp);
        // The record has the last word on the selected and expanded bits, so they are written over
        // the control's. Other state bits stay as the control gave them.
        if (result && node && (it->mask & TVIF_STATE)) {
            it->state = node->selected ? (it->state | TVIS_SELECTED) : (it->state & ~TVIS_SELECTED);
            it->state = node->expanded ? (it->state | TVIS_EXPANDED) : (it->state & ~TVIS_EXPANDED);
        }
        return result;
    }
    case TVM_SETITEMA:
    case TVM_SETITEMW: {
        const auto* it = reinterpret_cast<const TVITEMW*>(lp);
        CTreeRows::Node* node = it ? rows_.Find(it->hItem) : nullptr;
        if (!node) return Platform(msg, wp, lp);
        // TVITEMA and TVITEMW differ only in the text's type.
        TVITEMW rest = *it;
        // Selection is applied through ApplySelected and taken out of the copy, so the control
        // does not act on it a second time. With a stateMask of TVIS_SELECTED and TVIS_EXPANDED,
        // the control still receives the expanded bit; with TVIS_SELECTED alone the whole state
        // part is dropped.
        if ((rest.mask & TVIF_STATE) && (rest.stateMask & TVIS_SELECTED)) {
            ApplySelected(*node, (rest.state & TVIS_SELECTED) != 0);
            rest.stateMask &= ~TVIS_SELECTED;
            if (!rest.stateMask) rest.mask &= ~TVIF_STATE;
        }
        if (!(rest.mask & ~TVIF_HANDLE)) return TRUE;
        // The original msg goes with the copy, because it tells the control whether the text
        // pointer is ANSI or wide.
        const LRESULT result = Platform(msg, wp, reinterpret_cast<LPARAM>(&rest));
        if (result) FollowSetItem(rest);
        return result;
    }
    case TVM_INSERTITEMA:
    case TVM_INSERTITEMW: {
        // The control goes first, since its result is the handle under which the row is recorded.
        const LRESULT result = Platform(msg, wp, lp);
        // TVINSERTSTRUCTA and TVINSERTSTRUCTW differ only in the text's type.
        if (result) FollowInsert(reinterpret_cast<HTREEITEM>(result), *reinterpret_cast<const TVINSERTSTRUCTW*>(lp));
        return result;
    }
    case TVM_DELETEITEM: {
        const HTREEITEM item = reinterpret_cast<HTREEITEM>(lp);
        const CTreeRows::Node* node = rows_.Find(item);
        // Copied before the deletion, because the node and its links are gone once FollowDelete
        // has erased the row.
        const HTREEITEM parent = node ? node->parent : nullptr;
        const LRESULT result = Platform(msg, wp, lp);
        if (result) {
            FollowDelete(item);
            // Only a parent left without children can change its open state; asking the
            // control costs a search of its item list under Wine.
            const CTreeRows::Node* above = parent ? rows_.Find(parent) : nullptr;
            if (above && !above->hasChildren) RefreshExpanded(parent);
        }
        // Deleting the caret row makes the control choose another caret, which has to be picked up
        // as selected.
        SyncCaret();
        return result;
    }
    case TVM_EXPAND: {
        const LRESULT result = Platform(msg, wp, lp);
        // Read back rather than worked out from wp: a toggle names no final state, and an
        // expansion can be turned down by a notification. Closing a folder around the caret also
        // moves the caret, hence the comparison that follows.
        RefreshExpanded(reinterpret_cast<HTREEITEM>(lp));
        SyncCaret();
        return result;
    }
    case TVM_SELECTITEM:
    case TVM_ENSUREVISIBLE: {
        // Both open the rows above the item.
        const LRESULT result = Platform(msg, wp, lp);
        // A null item, which clears the caret, has no rows above it to refresh.
        if (lp) RefreshAncestors(reinterpret_cast<HTREEITEM>(lp));
        SyncCaret();
        return result;
    }
    case TVM_SORTCHILDREN: {
        const LRESULT result = Platform(msg, wp, lp);
        if (result) FollowSort(TopLevel(reinterpret_cast<HTREEITEM>(lp)), wp != 0);
        return result;
    }
    case TVM_SORTCHILDRENCB: {
        const LRESULT result = Platform(msg, wp, lp);
        if (result) FollowSort(TopLevel(reinterpret_cast<const TVSORTCB*>(lp)->hParent), wp != 0);
        return result;
    }
    default:
        return Platform(msg, wp, lp);
    }
}

// Splits the question in two: the selected and expanded bits come from the record, and the control
// is asked for what remains. A mask of TVIS_SELECTED and TVIS_BOLD costs one call for the bold
// bit; TVIS_SELECTED alone costs none.
UINT CMultiTree::AnswerState(HTREEITEM item, UINT mask) {
    const CTreeRows::Node* node = rows_.Find(item);
    if (!node) return static_cast<UINT>(Platform(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), mask));
    const UINT rest = mask & ~(TVIS_SELECTED | TVIS_EXPANDED);
    // The control may return bits outside the mask. Cutting the answer to rest keeps its own
    // selected bit from slipping in beside the record's.
    UINT state = rest ? static_cast<UINT>(Platform(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), rest)) & rest : 0;
    if ((mask & TVIS_SELECTED) && node->selected) state |= TVIS_SELECTED;
    if ((mask & TVIS_EXPANDED) && node->expanded) state |= TVIS_EXPANDED;
    return state;
}

// ---------------------------------------------------------------------------------------------
// Following the control

void CMultiTree::FollowInsert(HTREEITEM item, const TVINSERTSTRUCTW& insert) {
    // Mirrors an insertion the control has already made. The record needs the sibling before the
    // new row, so that is worked out first, from the record where the request settles it.
    const HTREEITEM parent = TopLevel(insert.hParent);
    const HTREEITEM after = insert.hInsertAfter;
    HTREEITEM prev = nullptr;
    const CTreeRows::Node* afterNode = after == TVI_FIRST || after == TVI_LAST ? nullptr : rows_.Find(after);
    if (after == TVI_FIRST) {
        prev = nullptr;
    } else if (after == TVI_LAST) {
        const CTreeRows::Node* parentNode = parent ? rows_.Find(parent) : nullptr;
        // The new row is not recorded yet, so the last recorded child is its neighbour: after A
        // and B, a row added last gets B. An empty level gives null.
        prev = parent ? (parentNode ? rows_.LastChild(parent) : nullptr) : rows_.Last();
    } else if (afterNode && afterNode->parent == parent) {
        prev = after;
    } else {
        // Sorted, or placed by rules of the control's own: ask where it went.
        prev = reinterpret_cast<HTREEITEM>(
            Platform(TVM_GETNEXTITEM, TVGN_PREVIOUS, reinterpret_cast<LPARAM>(item)));
    }
    const TVITEMW& it = insert.item;
    CTreeRows::Held* prepared = nullptr;
    // The prepared record is used only when the item data points at that very record, so another
    // insertion made meanwhile cannot take it.
    if (preparing_ && (it.mask & TVIF_PARAM) && CTreeRows::RecordOf(*preparing_) == reinterpret_cast<TREE_ROW_INFO*>(it.lParam))
        prepared = preparing_;
    CTreeRows::Node* node = rows_.Insert(item, parent, prev, prepared);
    if (!node) return;
    // A new row has no item data of its own kept apart unless it differs from its record.
    const LPARAM param = (it.mask & TVIF_PARAM) ? it.lParam : 0;
    // Item data equal to the address of the row's own record, or zero for a row without one, is
    // already implied and is not stored again.
    if (param != (node->hasRecord ? reinterpret_cast<LPARAM>(&node->record) : 0)) rows_.SetParam(item, param);
    if (it.mask & TVIF_STATE) {
        // A state bit counts only if stateMask names it as well; with a zero stateMask the row
        // starts unselected and closed.
        node->selected = (it.state & it.stateMask & TVIS_SELECTED) != 0;
        node->expanded = (it.state & it.stateMask & TVIS_EXPANDED) != 0;
    }
}

void CMultiTree::FollowDelete(HTREEITEM item) {
    // Members that still name an erased row are cleared, because the control may give a later row
    // the same handle, which would then pass for the old anchor, caret or drag row.
    CTreeRows::Erased erased = rows_.Erase(item);
    for (CTreeRows::Held& held : erased) {
        const HTREEITEM gone = held.key();
        if (gone == anchor_) anchor_ = nullptr;
        if (gone == caret_) caret_ = nullptr;
        if (gone == dragState_.source) dragState_.source = nullptr;
        if (gone == dragState_.target) dragState_.target = nullptr;
    }
    // Called after the members are cleared and while the erased rows are still held, so the hook
    // can still look at them.
    OnRowsErased(item, erased);
}

void CMultiTree::OnRowsErased(HTREEITEM, CTreeRows::Erased&) {}

// Walks the children in the control's new order and hands the list to the record. The walk has to
// use Platform: the record still holds the old order, and ControlMessage would give it back. A
// null parent stands for the top level.
void CMultiTree::FollowSort(HTREEITEM parent, bool recurse) {
    std::vector<HTREEITEM> children;
    HTREEITEM child = reinterpret_cast<HTREEITEM>(
        parent ? Platform(TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(parent))
               : Platform(TVM_GETNEXTITEM, TVGN_ROOT, 0));
    for (; child; child = reinterpret_cast<HTREEITEM>(Platform(TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child))))
        children.push_back(child);
    rows_.Reorder(parent, children);
    if (!recurse) return;
    // Runs over the collected list, so reordering deeper levels does not disturb the walk. Rows
    // without children are passed over.
    for (HTREEITEM c : children)
        if (const CTreeRows::Node* node = rows_.Find(c); node && node->hasChildren) FollowSort(c, true);
}

// Takes over what the control has accepted. The caller has already applied selection and removed
// it from the item, so only item data and the expanded bit are left to record.
void CMultiTree::FollowSetItem(const TVITEMW& item) {
    CTreeRows::Node* node = rows_.Find(item.hItem);
    if (!node) return;
    if (item.mask & TVIF_PARAM) rows_.SetParam(item.hItem, item.lParam);
    if ((item.mask & TVIF_STATE) && (item.stateMask & TVIS_EXPANDED))
        node->expanded = (item.state & TVIS_EXPANDED) != 0;
}

// Asks the control directly, since AnswerState would return the recorded bit that is being
// refreshed.
void CMultiTree::RefreshExpanded(HTREEITEM item) {
    CTreeRows::Node* node = rows_.Find(item);
    if (!node) return;
    node->expanded =
        (Platform(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

void CMultiTree::RefreshAncestors(HTREEITEM item) {
    const CTreeRows::Node* node = rows_.Find(item);
    for (HTREEITEM parent = node ? node->parent : nullptr; parent;) {
        const CTreeRows::Node* above = rows_.Find(parent);
        if (!above) break;
        // Selecting or showing a row opens the folders above it and closes none of them, so a
        // folder recorded as open needs no question.
        if (!above->expanded) RefreshExpanded(parent);
        parent = above->parent;
    }
}

// A call from another thread is ignored, as the record may be changed on the control's thread
// alone.
void CMultiTree::NoteExpanded(HTREEITEM item) {
    if (OnControlThread()) RefreshExpanded(item);
}

void CMultiTree::SyncCaret() {
    if (!hwnd()) return;
    const HTREEITEM now = reinterpret_cast<HTREEITEM>(Platform(TVM_GETNEXTITEM, TVGN_CARET, 0));
    // An unmoved caret leaves the selection alone, so several selected rows survive messages that
    // do not move it.
    if (now == caret_) return;
    // The control deselects the item it stops being the caret of and selects its new caret.
    if (CTreeRows::Node* old = rows_.Find(caret_)) ApplySelected(*old, false);
    // Stored even when the new caret is null or not recorded, so the next comparison starts from
    // what the control reports.
    caret_ = now;
    if (CTreeRows::Node* node = rows_.Find(now)) ApplySelected(*node, true);
}

// ---------------------------------------------------------------------------------------------
// Reordering

BOOL CMultiTree::ReorderChildren(HTREEITEM parent, const std::vector<HTREEITEM>& order) {
    // Stays FALSE through each early return below; TRUE means the control and the record both have
    // the wanted order.
    BOOL done = FALSE;
    RunOnUiThread([&] {
        parent = TopLevel(parent);
        const CTreeRows::Node* parentNode = rows_.Find(parent);
        if (!hwnd() || (parent && !parentNode)) return;
        // Counts the recorded children and compares them with the wanted order in one pass. For
        // children A, B, C and the order C, A, B, the first comparison clears same, but counting
        // goes on to 3 for the size check.
        size_t count = 0;
        bool same = true;
        for (HTREEITEM child = rows_.FirstChild(parent); child; child = rows_.Find(child)->next) {
            same = same && count < order.size() && order[count] == child;
            ++count;
        }
        if (count != order.size()) return;
        // Nothing to move, so the control is not touched.
        if (same) {
            done = TRUE;
            return;
        }
        // Our own control takes the order in one pass; the platform's is sorted by rank below.
        const CTreeControl::Order given{order.data(), order.size()};
        // Zero means the control did not take the message, and the sort by rank follows.
        if (Platform(CTreeControl::ReorderMessage(), reinterpret_cast<WPARAM>(parent ? parent : TVI_ROOT),
                     reinterpret_cast<LPARAM>(&given))) {
            rows_.Reorder(parent, order);
            done = TRUE;
            return;
        }
        // Each child once, by an item data of its own (the row's record).
        SortRanks ranks;
        ranks.reserve(order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            const CTreeRows::Node* node = rows_.Find(order[i]);
            // Refuses a row from another parent, a row listed twice and two rows with equal item
            // data, which the comparison could not tell apart. As the sizes already match, passing
            // this test for each entry means the order names each child once.
            if (!node || node->parent != parent || !ranks.emplace(rows_.Param(order[i]), i).second) return;
        }
        TVSORTCB sort{};
        sort.hParent = parent ? parent : TVI_ROOT;
        sort.lpfnCompare = &CompareByRank;
        // The map is a local, which is enough because the control finishes sorting before the call
        // returns.
        sort.lParam = reinterpret_cast<LPARAM>(&ranks);
        // Straight to the control: the record follows from the order given, not by asking the
        // control for every child (a search of its item list each, under Wine).
        if (!Platform(TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort))) return;
        // Reached only after the control has sorted, so a failed sort leaves the record in its old
        // order.
        rows_.Reorder(parent, order);
        done = TRUE;
    });
    return done;
}
