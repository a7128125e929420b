// The view's side of drag and drop: which rows may take a drop, where dropped units go, and
// the hand-over of other plug-ins' items.
#include "PlaylistView.h"

namespace {

constexpr UINT kStreamDropMessage = 0x87D4;

bool Selected(CPlaylistTree& tree, HTREEITEM row) {
    return row && (tree.GetItemState(row, TVIS_SELECTED) & TVIS_SELECTED) != 0;
}

// The fallback matters for a first sibling: with no row before it, the caller's TVI_FIRST stands
// in as the insert-after handle.
HTREEITEM PreviousSiblingOr(CPlaylistTree& tree, HTREEITEM row, HTREEITEM none) {
    HTREEITEM previous = tree.GetNextItem(row, TVGN_PREVIOUS);
    return previous ? previous : none;
}

}  // namespace

// Returns 1 when the drop is allowed and 0 when it is refused. Two tests run in turn: the
// ancestors of the target against the dragged row, then, if checkSelection is set, the target and
// its ancestors against the selection.
int CPlaylistView::CanDropOn(HTREEITEM target, int checkSelection) {
    CPlaylistTree& tree = Tree();
    const HTREEITEM dragged = tree.DragState().source;
    if (dragged) {
        // The climb starts at the parent, so the dragged row itself passes here; only the
        // selection test below can refuse it.
        for (HTREEITEM up = tree.GetParentItem(target); up; up = tree.GetParentItem(up))
            if (up == dragged) return 0;
    }
    if (!checkSelection || !target) return 1;
    if (Selected(tree, target)) return 0;
    // Rows may not land inside themselves: no selected ancestor (the parent included).
    for (HTREEITEM up = tree.GetParentItem(target); up; up = tree.GetParentItem(up))
        if (Selected(tree, up)) return 0;
    return 1;
}

// Turns a target row and mark into a parent and an insert-after handle. Some paths leave one or
// both outputs unwritten, so the caller must set them to null first.
void CPlaylistView::DropPosition(const TREE_DRAG_STATE& drop, HTREEITEM* parent, HTREEITEM* insertAfter) {
    CPlaylistTree& tree = Tree();
    const HTREEITEM target = drop.target;
    FACTORY_UNIT_INFO* unit = target ? tree.RowUnit(target) : nullptr;
    if (target && !unit) return;
    // No target row counts as a folder, which makes the top level the place to insert.
    const int kind = unit ? unit->nodeKind : kNodeFolder;
    // A row that is not a folder takes no children, so mark 2 acts like mark 1. With siblings A,
    // B, C, either mark on B gives A as insert-after, on A gives TVI_FIRST; mark 3 on B gives B.
    if (kind != kNodeFolder) {
        *parent = tree.GetParentItem(target);
        if (drop.mark == 1 || drop.mark == 2)
            *insertAfter = PreviousSiblingOr(tree, target, TVI_FIRST);
        else if (drop.mark == 3)
            *insertAfter = target;
        return;
    }
    switch (drop.mark) {
    case 1:
        if (target) {
            *parent = tree.GetParentItem(target);
            *insertAfter = PreviousSiblingOr(tree, target, TVI_FIRST);
        } else {
            *insertAfter = TVI_FIRST;
        }
        break;
    // Into the folder, behind its last child; without a target, to the top of the list.
    case 2:
        *parent = target;
        *insertAfter = target ? TVI_LAST : TVI_FIRST;
        break;
    case 3:
        if (target) {
            // Below a folder row: just after the folder, on the folder's own level.
            *parent = tree.GetParentItem(target);
            *insertAfter = target;
        } else {
            *insertAfter = TVI_LAST;
        }
        break;
    default:
        break;
    }
}

void CPlaylistView::MoveSelection(const TREE_DRAG_STATE& drop) { MoveSelection(drop.target, drop.mark); }

void CPlaylistView::InsertDropped(HDROP data, const TREE_DRAG_STATE& drop) {
    CUnitFactoryMgr* manager = GetUnitFactoryMgr();
    if (!manager || !data) return;
    HTREEITEM parentRow = nullptr;
    HTREEITEM afterRow = nullptr;
    DropPosition(drop, &parentRow, &afterRow);
    FACTORY_GENERATOR_INFO info;
    info.owner = hwnd();
    info.drop = data;
    info.parent = parentRow ? Tree().RowUnit(parentRow) : nullptr;
    // TVI_FIRST and TVI_LAST are special values, not rows, so they are sorted out before RowUnit
    // is asked about the handle.
    if (afterRow == TVI_FIRST) {
        info.insertAfter = kInsertFirst;
    } else if (afterRow == TVI_LAST) {
        info.insertAfter = kInsertLast;
    } else if (afterRow) {
        FACTORY_UNIT_INFO* after = Tree().RowUnit(afterRow);
        info.insertAfter = after ? after->unitId : 0;
    } else {
        info.insertAfter = 0;
    }
    manager->InsertData(info);
}

void CPlaylistView::ExternalDropped(HTREEITEM target, DWORD value) {
    // Other values belong to the plug-in that started the drag.
    if (value != 0) return;
    FACTORY_UNIT_INFO* unit = target ? Tree().RowUnit(target) : nullptr;
    // The unit is null when the drop hit no row.
    PostCallFunction("stream", kStreamDropMessage, reinterpret_cast<WPARAM>(unit), 0);
}
