// Rows of the playlist tree and how workers reach them.
#include <algorithm>
#include <functional>

#include "tree/PlaylistTree.h"

bool CPlaylistTree::OnUiThread() const { return OnControlThread(); }

template <typename Fn>
void CPlaylistTree::RunOnUiThread(Fn&& fn) {
    if (!hwnd() || OnUiThread()) {
        fn();
        return;
    }
    std::function<void()> call(std::forward<Fn>(fn));
    ::SendMessageW(hwnd(), kRunOnUiThreadMessage, 0, reinterpret_cast<LPARAM>(&call));
}

LRESULT CPlaylistTree::OnRunOnUiThread(WPARAM, LPARAM lp) {
    if (lp) (*reinterpret_cast<std::function<void()>*>(lp))();
    return 1;
}

template <typename Fn>
auto CPlaylistTree::WithRecord(HTREEITEM row, Fn&& fn) const {
    std::shared_lock hold(recordsMutex_);
    auto it = row ? records_.find(row) : records_.end();
    return fn(it == records_.end() ? nullptr : it->second.get());
}

TREE_ROW_INFO* CPlaylistTree::RowRecord(HTREEITEM row) const {
    return WithRecord(row, [](TREE_ROW_INFO* record) { return record; });
}

// ---------------------------------------------------------------------------------------------
// Insertion

HTREEITEM CPlaylistTree::InsertRowOnUi(const TREE_ROW_INSERT& row) {
    if (!hwnd()) return nullptr;
    auto record = std::make_unique<TREE_ROW_INFO>();
    record->text[0] = row.text;
    record->unit = UnitRef(row.unit);
    TVINSERTSTRUCTA insert{};
    insert.hParent = row.parent;
    insert.hInsertAfter = row.insertAfter;
    insert.item.mask = row.mask | TVIF_PARAM;
    insert.item.pszText = const_cast<char*>(row.text.c_str());
    insert.item.iImage = row.image;
    insert.item.iSelectedImage = row.selectedImage;
    insert.item.state = row.state;
    insert.item.stateMask = row.stateMask;
    insert.item.lParam = reinterpret_cast<LPARAM>(record.get());
    HTREEITEM item = reinterpret_cast<HTREEITEM>(Control(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    if (!item) return nullptr;  // the record goes with the failed insertion
    mirror_.Insert(item, row.parent, row.insertAfter);  // Control() passed by OnInsertItem
    {
        std::unique_lock hold(recordsMutex_);
        records_[item] = std::move(record);
    }
    ++rowCount_;
    return item;
}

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

std::vector<HTREEITEM> CPlaylistTree::InsertRows(const std::vector<TREE_ROW_INSERT>& rows) {
    std::vector<HTREEITEM> items;
    items.reserve(rows.size());
    RunOnUiThread([&] {
        for (const TREE_ROW_INSERT& row : rows) items.push_back(InsertRowOnUi(row));
    });
    return items;
}

// ---------------------------------------------------------------------------------------------
// Record fields

BOOL CPlaylistTree::SetRowText(HTREEITEM row, int column, const char* text) {
    const bool written = WithRecord(row, [&](TREE_ROW_INFO* record) {
        return record && record->SetText(column, text ? text : "");
    });
    if (!written) return FALSE;
    if (OnUiThread())
        RepaintRow(row);
    else
        QueueRepaint(row);  // one posted message for any number of rows
    return TRUE;
}

std::string CPlaylistTree::GetRowText(HTREEITEM row, int column) const {
    return WithRecord(row, [&](TREE_ROW_INFO* record) { return record ? record->Text(column) : std::string(); });
}

BOOL CPlaylistTree::SetRowUnit(HTREEITEM row, FACTORY_UNIT_INFO* unit) {
    return WithRecord(row, [&](TREE_ROW_INFO* record) {
        if (!record) return FALSE;
        record->SetUnit(unit);
        return TRUE;
    });
}

BOOL CPlaylistTree::SetRowNodeKind(HTREEITEM row, int nodeKind) {
    return WithRecord(row, [&](TREE_ROW_INFO* record) {
        if (!record) return FALSE;
        record->SetNodeKind(nodeKind);
        return TRUE;
    });
}

FACTORY_UNIT_INFO* CPlaylistTree::RowUnit(HTREEITEM row) const {
    return WithRecord(row, [](TREE_ROW_INFO* record) { return record ? record->Unit() : nullptr; });
}

UnitRef CPlaylistTree::RowUnitHeld(HTREEITEM row) const {
    return WithRecord(row, [](TREE_ROW_INFO* record) { return record ? record->UnitHeld() : UnitRef(); });
}

bool CPlaylistTree::RowExists(HTREEITEM row) const {
    return WithRecord(row, [](TREE_ROW_INFO* record) { return record != nullptr; });
}

int CPlaylistTree::RowNodeKind(HTREEITEM row) const {
    return WithRecord(row, [](TREE_ROW_INFO* record) { return record ? record->NodeKind() : 0; });
}

void CPlaylistTree::SetItemDataOf(HTREEITEM row, LPARAM data) {
    TVITEMW it{};
    it.mask = TVIF_HANDLE | TVIF_PARAM;
    it.hItem = row;
    it.lParam = data;
    Control(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
}

void CPlaylistTree::RepaintRow(HTREEITEM row) {
    TREE_ROW_INFO* record = RowRecord(row);
    if (!record) return;
    SetItemDataOf(row, reinterpret_cast<LPARAM>(record));
    RECT rect{};
    if (GetItemRect(row, &rect, FALSE)) ::InvalidateRect(hwnd(), &rect, FALSE);
}

void CPlaylistTree::QueueRepaint(HTREEITEM row) {
    std::lock_guard hold(repaintMutex_);
    repaintRows_.insert(row);
    if (!repaintQueued_) repaintQueued_ = Post(kFlushRowsMessage) != FALSE;
}

LRESULT CPlaylistTree::OnFlushRows(WPARAM, LPARAM) {
    std::unordered_set<HTREEITEM> rows;
    {
        std::lock_guard hold(repaintMutex_);
        rows.swap(repaintRows_);
        repaintQueued_ = false;
    }
    for (HTREEITEM row : rows) RepaintRow(row);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Deletion

void CPlaylistTree::CollectSubtree(HTREEITEM item, std::vector<HTREEITEM>& items) const {
    if (mirror_.Valid()) {
        mirror_.CollectSubtree(item, items);
        if (!items.empty()) return;
    }
    items.push_back(item);
    for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child)) CollectSubtree(child, items);
}

// ---------------------------------------------------------------------------------------------
// The mirror follows every insertion and deletion the control executes, whoever sent it.

LRESULT CPlaylistTree::OnInsertItem(WPARAM, LPARAM lp) {
    const LRESULT result = Default();
    if (result && lp) {
        const auto* insert = reinterpret_cast<const TVINSERTSTRUCTW*>(lp);
        mirror_.Insert(reinterpret_cast<HTREEITEM>(result), insert->hParent, insert->hInsertAfter);
    }
    return result;
}

LRESULT CPlaylistTree::OnDeleteItem(WPARAM, LPARAM lp) {
    HTREEITEM item = reinterpret_cast<HTREEITEM>(lp);
    const bool all = !item || item == TVI_ROOT;
    std::vector<HTREEITEM> items;
    if (!all) CollectSubtree(item, items);
    const LRESULT result = Default();
    if (!result) return result;
    mirror_.Erase(item);
    // Rows deleted by a plain message keep their records owned, but out of the lookup.
    std::unique_lock hold(recordsMutex_);
    if (all) {
        for (auto& entry : records_) orphans_.push_back(std::move(entry.second));
        records_.clear();
        return result;
    }
    for (HTREEITEM gone : items) {
        auto it = records_.find(gone);
        if (it == records_.end()) continue;
        orphans_.push_back(std::move(it->second));
        records_.erase(it);
    }
    return result;
}

LRESULT CPlaylistTree::OnSortChildren(WPARAM, LPARAM) {
    mirror_.MarkStale();
    return Default();
}

void CPlaylistTree::RebuildMirror() {
    mirror_.Clear();
    std::vector<HTREEITEM> parents;
    HTREEITEM item = GetRootItem();
    while (item) {
        mirror_.Insert(item, parents.empty() ? nullptr : parents.back(), TVI_LAST);
        if (HTREEITEM child = GetChildItem(item)) {
            parents.push_back(item);
            item = child;
            continue;
        }
        while (item) {
            if (HTREEITEM next = GetNextSiblingItem(item)) {
                item = next;
                break;
            }
            if (parents.empty()) {
                item = nullptr;
                break;
            }
            item = parents.back();
            parents.pop_back();
        }
    }
}

BOOL CPlaylistTree::DeleteRow(HTREEITEM row) {
    BOOL result = FALSE;
    RunOnUiThread([&] { result = DeleteRowOnUi(row); });
    return result;
}

BOOL CPlaylistTree::DeleteRowOnUi(HTREEITEM row) {
    if (!row || !hwnd()) return FALSE;
    const int kind = RowNodeKind(row);
    std::vector<HTREEITEM> items;
    CollectSubtree(row, items);
    if (kind == kFolderRow) {
        pending_.clear();
        for (HTREEITEM item : items) {
            if (TREE_ROW_INFO* record = RowRecord(item)) {
                pending_.push_back(record);
                SetItemDataOf(item, 0);
            }
        }
    }
    // Records leave the lookup before their rows go; those the node kind does not free stay
    // owned by the tree until all rows are deleted, so that no record outlives its owner.
    std::vector<std::unique_ptr<TREE_ROW_INFO>> freed;
    {
        std::unique_lock hold(recordsMutex_);
        for (HTREEITEM item : items) {
            auto it = records_.find(item);
            if (it == records_.end()) continue;
            if (kind == kFolderRow || (kind == kFileRow && item == row))
                freed.push_back(std::move(it->second));
            else
                orphans_.push_back(std::move(it->second));
            records_.erase(it);
        }
    }
    pending_.clear();
    rowCount_ -= static_cast<int>(freed.size());
    {
        std::lock_guard hold(repaintMutex_);
        for (HTREEITEM item : items) repaintRows_.erase(item);
    }
    return static_cast<BOOL>(Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(row)));
}

void CPlaylistTree::DeleteAllRows() {
    RunOnUiThread([&] {
        RecordMap records;
        std::vector<std::unique_ptr<TREE_ROW_INFO>> orphans;
        {
            std::unique_lock hold(recordsMutex_);
            records.swap(records_);
            orphans.swap(orphans_);
        }
        {
            std::lock_guard hold(repaintMutex_);
            repaintRows_.clear();
        }
        if (hwnd()) Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
        rowCount_ = 0;
        tooltipKey_.clear();
    });
}

// ---------------------------------------------------------------------------------------------
// Walks for workers

std::vector<TREE_ROW_SNAPSHOT> CPlaylistTree::SnapshotRows() {
    std::vector<TREE_ROW_SNAPSHOT> rows;
    RunOnUiThread([&] {
        if (!hwnd()) return;
        if (!mirror_.Valid() || mirror_.Size() != static_cast<size_t>(Send(TVM_GETCOUNT))) RebuildMirror();
        rows.reserve(mirror_.Size());
        mirror_.ForEachPreOrder([&](HTREEITEM item, int depth, bool hasChildren) {
            TREE_ROW_SNAPSHOT row;
            row.item = item;
            row.depth = depth;
            row.hasChildren = hasChildren;
            int kind = 0;
            WithRecord(item, [&](TREE_ROW_INFO* record) {
                row.record = record;
                if (record) row.unit = record->UnitHeld();
                kind = record ? record->NodeKind() : 0;
                return 0;
            });
            // One message per folder only: files have nothing to expand.
            if (hasChildren || kind == kFolderRow)
                row.expanded = (ControlState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
            rows.push_back(std::move(row));
        });
    });
    return rows;
}

std::vector<TREE_ROW_SNAPSHOT> CPlaylistTree::SnapshotVisibleRows(size_t limit) {
    std::vector<TREE_ROW_SNAPSHOT> rows;
    RunOnUiThread([&] {
        if (!hwnd()) return;
        rows.reserve(std::min<size_t>(limit, 4096));
        for (HTREEITEM item = GetFirstVisibleItem(); item && rows.size() < limit; item = GetNextVisibleItem(item)) {
            TREE_ROW_SNAPSHOT row;
            row.item = item;
            row.unit = RowUnitHeld(item);
            rows.push_back(std::move(row));
        }
    });
    return rows;
}

void CPlaylistTree::SetRedraw(BOOL on) {
    RunOnUiThread([&] {
        Send(WM_SETREDRAW, on ? TRUE : FALSE);
        if (on) ::InvalidateRect(hwnd(), nullptr, TRUE);
    });
}

BOOL CPlaylistTree::GetTreeScrollInfo(int bar, SCROLLINFO* info) {
    if (!info) return FALSE;
    BOOL ok = FALSE;
    RunOnUiThread([&] { ok = hwnd() ? ::GetScrollInfo(hwnd(), bar, info) : FALSE; });
    return ok;
}
