// Display-order navigation, sorting requests, view modes and opening or closing every folder.
#include "PlaylistView.h"

namespace {

// The next row in pre-order: the first child, else the next sibling of the row or of the
// nearest ancestor that has one.
HTREEITEM NextInPreOrder(CPlaylistTree& tree, HTREEITEM row) {
    if (HTREEITEM child = tree.GetChildItem(row)) return child;
    // The climb begins with the row itself. With folder A holding a1 and a2, followed by folder B,
    // a2 has no next sibling, so the loop moves up to A and returns B. Null means the end of the
    // tree.
    for (; row; row = tree.GetParentItem(row))
        if (HTREEITEM next = tree.GetNextSiblingItem(row)) return next;
    return nullptr;
}

HTREEITEM PrevSibling(CPlaylistTree& tree, HTREEITEM row) { return tree.GetNextItem(row, TVGN_PREVIOUS); }

// Found by walking all the children, so the cost grows with their number. Null for a row without
// children.
HTREEITEM LastChild(CPlaylistTree& tree, HTREEITEM row) {
    HTREEITEM last = tree.GetChildItem(row);
    for (HTREEITEM next = last; next; next = tree.GetNextSiblingItem(next)) last = next;
    return last;
}

// The row itself or, for a folder, its last descendant: where a backward walk enters it.
HTREEITEM DeepestLast(CPlaylistTree& tree, HTREEITEM row) {
    for (HTREEITEM child = LastChild(tree, row); child; child = LastChild(tree, row)) row = child;
    return row;
}

// The previous row in pre-order.
HTREEITEM PrevInPreOrder(CPlaylistTree& tree, HTREEITEM row) {
    // The mirror of NextInPreOrder: a folder comes before its children, so the parent is the
    // previous row once no earlier sibling is left.
    if (HTREEITEM previous = PrevSibling(tree, row)) return DeepestLast(tree, previous);
    return tree.GetParentItem(row);
}

// The filter of the walks below: a null row, a row without a unit and a folder all give null, so
// the walk goes on.
FACTORY_UNIT_INFO* FileUnit(CPlaylistTree& tree, HTREEITEM row) {
    FACTORY_UNIT_INFO* unit = row ? tree.RowUnit(row) : nullptr;
    return unit && unit->nodeKind == kNodeFile ? unit : nullptr;
}

}  // namespace

// Without a start unit the walk begins at the active one. Rule 3 stays among the siblings and goes
// round; other rules run on through the whole tree, and only rule 1 starts again at the front.
FACTORY_UNIT_INFO* CPlaylistView::NextUnit(FACTORY_UNIT_INFO* from, int rule) {
    CUnitFactoryMgr* manager = GetUnitFactoryMgr();
    CPlaylistTree& tree = Tree();
    if (!manager || !tree.hwnd()) return nullptr;
    FACTORY_UNIT_INFO* start = from ? from : manager->GetActiveUnit(FALSE);
    if (!start) return manager->GetActiveUnit(TRUE);
    auto wrap = [&]() -> FACTORY_UNIT_INFO* {
        auto order = DisplayOrder();
        // An explicit start never wraps, so a caller stepping from unit to unit gets null at the
        // end instead of going round for ever.
        if (!from && rule == 1 && order && !order->empty()) return order->front();
        return nullptr;
    };
    HTREEITEM row = playlist_view::RowOf(tree, start);
    // A start unit without a row leaves nothing to walk from and is treated like the end of the
    // list.
    if (!row) return wrap();

    // First the files after the row, then the folder again from its first child. Among x, y and z,
    // y leads to z and z to x; a lone file leads back to itself. Subfolders are skipped, not
    // entered.
    if (rule == 3) {
        for (HTREEITEM next = tree.GetNextSiblingItem(row); next; next = tree.GetNextSiblingItem(next))
            if (FACTORY_UNIT_INFO* unit = FileUnit(tree, next)) return unit;
        HTREEITEM parent = tree.GetParentItem(row);
        for (HTREEITEM first = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); first;
             first = tree.GetNextSiblingItem(first))
            if (FACTORY_UNIT_INFO* unit = FileUnit(tree, first)) return unit;
        return nullptr;
    }

    // The search starts after the row's own subtree. With files 1 and 2 in folder A and 3 in
    // folder B, 2 climbs to A and finds B, which is no file, and the pre-order walk then reaches
    // 3.
    HTREEITEM found = nullptr;
    for (HTREEITEM up = row; up && !found; up = tree.GetParentItem(up)) found = tree.GetNextSiblingItem(up);
    // A folder: its first file, else the first file after it.
    for (; found; found = NextInPreOrder(tree, found))
        if (FACTORY_UNIT_INFO* unit = FileUnit(tree, found)) return unit;
    return wrap();
}

FACTORY_UNIT_INFO* CPlaylistView::PrevUnit(FACTORY_UNIT_INFO* from, int rule) {
    CUnitFactoryMgr* manager = GetUnitFactoryMgr();
    CPlaylistTree& tree = Tree();
    if (!manager || !tree.hwnd()) return nullptr;
    // Asks for the active unit with TRUE where NextUnit passes FALSE, and has no second attempt
    // when there is none.
    FACTORY_UNIT_INFO* start = from ? from : manager->GetActiveUnit(TRUE);
    if (!start) return nullptr;
    auto wrap = [&]() -> FACTORY_UNIT_INFO* {
        auto order = DisplayOrder();
        // Needs two units, so stepping back in a list of one gives null, whereas NextUnit's wrap
        // accepts a single unit.
        if (!from && rule == 1 && order && order->size() >= 2) return order->back();
        return nullptr;
    };
    HTREEITEM row = playlist_view::RowOf(tree, start);
    if (!row) return wrap();

    if (rule == 3) {
        for (HTREEITEM previous = PrevSibling(tree, row); previous; previous = PrevSibling(tree, previous))
            if (FACTORY_UNIT_INFO* unit = FileUnit(tree, previous)) return unit;
        HTREEITEM parent = tree.GetParentItem(row);
        HTREEITEM last = parent ? LastChild(tree, parent) : nullptr;
        // Top-level rows have no parent to ask for its last child, so the last one is found by
        // walking them all.
        if (!parent)
            for (HTREEITEM top = tree.GetRootItem(); top; top = tree.GetNextSiblingItem(top)) last = top;
        for (; last; last = PrevSibling(tree, last))
            if (FACTORY_UNIT_INFO* unit = FileUnit(tree, last)) return unit;
        return nullptr;
    }

    // From 3 in folder B this climbs to B, steps back to folder A and enters it at its last
    // descendant, file 2.
    HTREEITEM found = nullptr;
    for (HTREEITEM up = row; up && !found; up = tree.GetParentItem(up)) found = PrevSibling(tree, up);
    // A folder: its last file, else the last file before it.
    for (found = found ? DeepestLast(tree, found) : nullptr; found; found = PrevInPreOrder(tree, found))
        if (FACTORY_UNIT_INFO* unit = FileUnit(tree, found)) return unit;
    return wrap();
}

// Returns 1 only if the manager accepted the sort; 0 means that the view is busy, there is no
// manager or it refused.
int CPlaylistView::RequestSort(int key) {
    if (IsBusy()) return 0;
    CUnitFactoryMgr* manager = GetUnitFactoryMgr();
    return manager && manager->PrepareSortListThread(key, 0, 0) ? 1 : 0;
}

void CPlaylistView::SetViewMode(int mode) {
    mode = mode ? 1 : 0;
    // Choosing the current mode again does nothing, which spares a reload.
    if (viewMode_.load() == mode) return;
    // Stored before StartLoad, so that the load finds the new mode.
    viewMode_.store(mode);
    if (CConfig* config = GetConfig()) config->SetInt(mavrin_config::kViewMode, mode);
    StartLoad(1, 0);
}
