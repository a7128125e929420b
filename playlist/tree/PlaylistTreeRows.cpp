// Rows of the playlist tree and how workers reach them.
#include <algorithm>

#include "tree/PlaylistTree.h"

bool CPlaylistTree::OnUiThread() const { return OnControlThread(); }

// The lambda hands the pointer out of WithRecord, so it lasts no longer than the row's record
// does. Null comes back when the row has none. The accessors below do their work inside the
// callback instead.
TREE_ROW_INFO* CPlaylistTree::RowRecord(HTREEITEM row) const {
    return rows_.WithRecord(row, [](TREE_ROW_INFO* record) { return record; });
}

// ---------------------------------------------------------------------------------------------
// Insertion

HTREEITEM CPlaylistTree::InsertRowOnUi(const TREE_ROW_INSERT& row) {
    if (!hwnd()) return nullptr;
    // The record is filled completely before the control hears of the item, because messages sent
    // during the insertion can already ask for the row.
    CTreeRows::Held prepared = rows_.Prepare();
    TREE_ROW_INFO* record = CTreeRows::RecordOf(prepared);
    record->SetTexts(row.text, row.text1, row.text2);
    // Zero means no kind was given and leaves the record's own default in place.
    if (row.nodeKind) record->SetNodeKind(row.nodeKind);
    record->unit = UnitRef(row.unit);
    TVINSERTSTRUCTA insert{};
    insert.hParent = row.parent;
    insert.hInsertAfter = row.insertAfter;
    // TVIF_PARAM is added whatever mask the caller gave, otherwise the control would ignore lParam
    // and the item would not lead to its record.
    insert.item.mask = row.mask | TVIF_PARAM;
    insert.item.pszText = const_cast<char*>(row.text.c_str());
    insert.item.iImage = row.image;
    insert.item.iSelectedImage = row.selectedImage;
    insert.item.state = row.state;
    insert.item.stateMask = row.stateMask;
    insert.item.lParam = reinterpret_cast<LPARAM>(record);
    // Set only while the message runs, so that the handling of the insertion can move the record
    // out of `prepared`. It points at a local and has to be cleared before this method returns.
    preparing_ = &prepared;
    HTREEITEM item = reinterpret_cast<HTREEITEM>(Control(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    preparing_ = nullptr;
    if (!item) return nullptr;  // the record goes with the failed insertion
    // The row's node took the record; were it left over, the control's item would point at it.
    if (prepared) orphans_.push_back(std::move(prepared));
    ++rowCount_;
    return item;
}

// Single-row form for any thread. Null text becomes an empty string, and the fields not set here
// keep the defaults of TREE_ROW_INSERT. The result stays null if the insertion fails.
HTREEITEM CPlaylistTree::InsertRow(UINT mask, const char* text, int image, int selectedImage, UINT state,
                                   UINT stateMask, FACTORY_UNIT_INFO* unit, HTREEITEM parent,
                                   HTREEITEM insertAfter) {
    TREE_ROW_INSERT row;
    row.mask = mask;
    row.text = text ? text : "";
    row.image = image;
    row.selectedImage = selectedImage;
    row.state = state;
    row.stateMask = stateMask;
    row.unit = unit;
    row.parent = parent;
    row.insertAfter = insertAfter;
    HTREEITEM item = nullptr;
    RunOnUiThread([&] { item = InsertRowOnUi(row); });
    return item;
}

// Inserts the whole batch in one trip to the UI thread. Items keep the order of the input, with
// null where an insertion failed, so items[i] belongs to rows[i]. A parent must exist before the
// call, since the new handles are known only afterwards.
std::vector<HTREEITEM> CPlaylistTree::InsertRows(const std::vector<TREE_ROW_INSERT>& rows) {
    std::vector<HTREEITEM> items;
    items.reserve(rows.size());
    RunOnUiThread([&] {
        rows_.Reserve(rows.size());
        for (const TREE_ROW_INSERT& row : rows) items.push_back(InsertRowOnUi(row));
    });
    return items;
}

// ---------------------------------------------------------------------------------------------
// Record fields

BOOL CPlaylistTree::SetRowText(HTREEITEM row, int column, const char* text) {
    const bool written = rows_.WithRecord(row, [&](TREE_ROW_INFO* record) {
        return record && record->SetText(column, text ? text : "");
    });
    // False covers both a row without a record and a column the record does not have; neither asks
    // for a repaint.
    if (!written) return FALSE;
    if (OnUiThread())
        RepaintRow(row);
    else
        QueueRepaint(row);  // one posted message for any number of rows
    return TRUE;
}

// Returns a copy made under the record's lock. A missing row, a bad column and a text that is
// really empty all give an empty string.
std::string CPlaylistTree::GetRowText(HTREEITEM row, int column) const {
    return rows_.WithRecord(row, [&](TREE_ROW_INFO* record) { return record ? record->Text(column) : std::string(); });
}

BOOL CPlaylistTree::SetRowUnit(HTREEITEM row, FACTORY_UNIT_INFO* unit) {
    return rows_.WithRecord(row, [&](TREE_ROW_INFO* record) {
        if (!record) return FALSE;
        record->SetUnit(unit);
        return TRUE;
    });
}

// The kind is more than a label: DeleteRowOnUi reads it, and OnRowsErased decides by it which
// records are freed.
BOOL CPlaylistTree::SetRowNodeKind(HTREEITEM row, int nodeKind) {
    return rows_.WithRecord(row, [&](TREE_ROW_INFO* record) {
        if (!record) return FALSE;
        record->SetNodeKind(nodeKind);
        return TRUE;
    });
}

// Gives the bare pointer without a reference. Callers that keep the unit while the row may change
// should take RowUnitHeld.
FACTORY_UNIT_INFO* CPlaylistTree::RowUnit(HTREEITEM row) const {
    return rows_.WithRecord(row, [](TREE_ROW_INFO* record) { return record ? record->Unit() : nullptr; });
}

UnitRef CPlaylistTree::RowUnitHeld(HTREEITEM row) const {
    return rows_.WithRecord(row, [](TREE_ROW_INFO* record) { return record ? record->UnitHeld() : UnitRef(); });
}

bool CPlaylistTree::RowExists(HTREEITEM row) const {
    return rows_.WithRecord(row, [](TREE_ROW_INFO* record) { return record != nullptr; });
}

// A handle value can come back for a new row after a deletion, so a worker compares the id from
// its snapshot as well as the handle.
bool CPlaylistTree::IsSameRow(HTREEITEM row, UINT id) const {
    bool same = false;
    RunOnUiThread([&] { same = rows_.IsRow(row, id); });
    return same;
}

int CPlaylistTree::RowNodeKind(HTREEITEM row) const {
    return rows_.WithRecord(row, [](TREE_ROW_INFO* record) { return record ? record->NodeKind() : 0; });
}

void CPlaylistTree::RepaintRow(HTREEITEM row) {
    RECT rect{};
    // A queued row may be gone by now, so the handle is looked up before the control is asked
    // about it. GetItemRect fails for an item under a collapsed parent, which has nothing to
    // repaint.
    if (rows_.Contains(row) && GetItemRect(row, &rect, FALSE)) ::InvalidateRect(hwnd(), &rect, FALSE);
}

void CPlaylistTree::QueueRepaint(HTREEITEM row) {
    std::lock_guard hold(repaintMutex_);
    repaintRows_.insert(row);
    // The flag follows the result of Post: after a failure it stays false, the row stays in the
    // set, and the next call tries again. If 500 rows are written before the flush, one message
    // serves them all.
    if (!repaintQueued_) repaintQueued_ = Post(kFlushRowsMessage) != FALSE;
}

LRESULT CPlaylistTree::OnFlushRows(WPARAM, LPARAM) {
    std::unordered_set<HTREEITEM> rows;
    {
        std::lock_guard hold(repaintMutex_);
        // Taking the set and resetting the flag under one lock means a row queued later posts a
        // new message. Painting then happens without the lock, so workers need not wait for it.
        rows.swap(repaintRows_);
        repaintQueued_ = false;
    }
    for (HTREEITEM row : rows) RepaintRow(row);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Deletion

BOOL CPlaylistTree::DeleteRow(HTREEITEM row) {
    BOOL result = FALSE;
    RunOnUiThread([&] { result = DeleteRowOnUi(row); });
    return result;
}

BOOL CPlaylistTree::DeleteRowOnUi(HTREEITEM row) {
    // TVM_DELETEITEM with TVI_ROOT would empty the control, which is left to DeleteAllRows.
    if (!row || !hwnd() || row == TVI_ROOT) return FALSE;
    // The kind is read now because the record may be gone once the message returns. OnRowsErased
    // uses it while the deletion is under way.
    deleting_ = Deletion{row, RowNodeKind(row), false};
    const BOOL result = static_cast<BOOL>(Control(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(row)));
    deleting_ = Deletion{};
    return result;
}

void CPlaylistTree::DeleteAllRows() {
    RunOnUiThread([&] {
        if (hwnd()) {
            // Makes OnRowsErased stop after dropping the pending repaints. Count and orphans are
            // settled by FreeAllRecords, which runs even without a window.
            deleting_.all = true;
            Control(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
            deleting_ = Deletion{};
        }
        FreeAllRecords();
    });
}

void CPlaylistTree::OnRowsErased(HTREEITEM top, CTreeRows::Erased& erased) {
    {
        std::lock_guard hold(repaintMutex_);
        for (const CTreeRows::Held& held : erased) repaintRows_.erase(held.key());
    }
    if (deleting_.all) return;  // DeleteAllRows frees them
    // Records of rows the node kind does not free stay owned by the tree until all rows are
    // deleted, so that no record outlives its owner.
    const bool mine = top == deleting_.row && top;
    int freed = 0;
    for (CTreeRows::Held& held : erased) {
        if (!CTreeRows::RecordOf(held)) continue;
        // Deleting a folder row with three files under it frees all four records. Deleting a file
        // row with two children frees only its own, and the children's become orphans. Other kinds
        // free nothing.
        const bool frees = mine && (deleting_.nodeKind == kFolderRow || (deleting_.nodeKind == kFileRow && held.key() == top));
        if (frees)
            ++freed;
        else
            orphans_.push_back(std::move(held));
    }
    // Orphans are not subtracted, so rowCount_ can be higher than the number of rows in the
    // control until everything is deleted.
    rowCount_ -= freed;
    // The rest go with `erased`, in the caller, outside every lock.
}

void CPlaylistTree::FreeAllRecords() {
    CTreeRows::Erased erased = rows_.Erase(TVI_ROOT);
    std::vector<CTreeRows::Held> orphans;
    // Both containers are locals, so the records die on return, after repaintMutex_ is released
    // and the count is reset.
    orphans.swap(orphans_);
    {
        std::lock_guard hold(repaintMutex_);
        repaintRows_.clear();
    }
    rowCount_ = 0;
    tooltipKey_.clear();
}

// ---------------------------------------------------------------------------------------------
// Walks for workers

std::vector<TREE_ROW_SNAPSHOT> CPlaylistTree::SnapshotRows() {
    std::vector<TREE_ROW_SNAPSHOT> rows;
    RunOnUiThread([&] {
        rows.reserve(rows_.Size());
        rows_.ForEachPreOrder([&](HTREEITEM item, const CTreeRows::Node& node, int depth) {
            TREE_ROW_SNAPSHOT row;
            row.item = item;
            row.id = node.id;
            row.depth = depth;
            row.hasChildren = node.hasChildren;
            row.expanded = node.expanded;
            // Points into the row's node and lasts no longer than it, while the unit below is held
            // by a reference of its own.
            row.record = node.hasRecord ? &node.record : nullptr;
            if (row.record) row.unit = row.record->UnitHeld();
            rows.push_back(std::move(row));
        });
    });
    return rows;
}

std::vector<TREE_ROW_SNAPSHOT> CPlaylistTree::SnapshotVisibleRows(size_t limit) {
    std::vector<TREE_ROW_SNAPSHOT> rows;
    RunOnUiThread([&] {
        if (!hwnd()) return;
        // The cap keeps a huge limit from reserving memory for rows that may not exist. With a
        // limit of 10000, room for 4096 is reserved and the vector grows if needed.
        rows.reserve(std::min<size_t>(limit, 4096));
        for (HTREEITEM item = GetFirstVisibleItem(); item && rows.size() < limit; item = GetNextVisibleItem(item)) {
            // Only item, id and unit are filled; the other fields keep their defaults.
            TREE_ROW_SNAPSHOT row;
            row.item = item;
            row.id = rows_.IdOf(item);
            row.unit = RowUnitHeld(item);
            rows.push_back(std::move(row));
        }
    });
    return rows;
}

void CPlaylistTree::SetRedraw(BOOL on) {
    RunOnUiThread([&] {
        Send(WM_SETREDRAW, on ? TRUE : FALSE);
        // Turning redraw back on does not paint what changed meanwhile, so the whole window is
        // invalidated.
        if (on) ::InvalidateRect(hwnd(), nullptr, TRUE);
    });
}

// As GetScrollInfo requires, the caller sets cbSize and fMask in info beforehand.
BOOL CPlaylistTree::GetTreeScrollInfo(int bar, SCROLLINFO* info) {
    if (!info) return FALSE;
    BOOL ok = FALSE;
    RunOnUiThread([&] { ok = hwnd() ? ::GetScrollInfo(hwnd(), bar, info) : FALSE; });
    return ok;
}
