// Changes of the whole list without a rebuild's every row: keeping only the selection keeps its
// units in the host's lists, and an undo that brings rows back adds them in steps and puts the
// level in order once. (A sort still rebuilds: rows put in order in place no longer lie in the
// tree's memory in the list's order, and the walks of the rows after it cost two to three times
// as much; a move of a tenth of 100,000 rows, for one.)
#include <algorithm>
#include <unordered_map>

#include "PlaylistView.h"
#include "base/FlatHash.h"

using playlist_view::RowOf;
using playlist_view::Shared;

bool CPlaylistView::KeepOnlyInPlace(const std::vector<UnitRef>& kept) {
    CUnitFactory* factory = GetUnitFactory();
    CPlaylistTree& tree = Tree();
    // A push places a unit by its insert-after; only at the end does the order below hold.
    for (const UnitRef& unit : kept) {
        const UINT after = unit->insertAfter.load();
        if (after != kInsertLast && after != 0) return false;
    }
    // The pushes' order: folders first, in ascending ID, each once its kept parent is in; then
    // the files and the folders of a cycle, in ascending ID. A unit whose folder is not in the
    // list when it comes becomes a top-level unit.
    base::FlatHashMap<UINT, size_t> index;
    index.reserve(kept.size());
    for (size_t i = 0; i < kept.size(); ++i) index.assign(kept[i]->unitId, i);
    std::vector<UNIT_PLACE> order;
    order.reserve(kept.size());
    std::vector<bool> placed(kept.size(), false);
    auto place = [&](size_t i) {
        const UINT parent = kept[i]->parentId.load();
        const size_t* at = parent ? index.find(parent) : nullptr;
        order.push_back(UNIT_PLACE{kept[i].get(), at && placed[*at] ? parent : 0});
        placed[i] = true;
    };
    for (bool more = true; more;) {
        more = false;
        for (size_t i = 0; i < kept.size(); ++i) {
            if (placed[i] || kept[i]->nodeKind != kNodeFolder) continue;
            const UINT parent = kept[i]->parentId.load();
            const size_t* at = parent ? index.find(parent) : nullptr;
            if (at && !placed[*at]) continue;  // its parent goes first
            place(i);
            more = true;
        }
    }
    for (size_t i = 0; i < kept.size(); ++i)
        if (!placed[i]) place(i);
    // Each push lands at the end of its folder's units (or of the list): the list is then each
    // unit followed by those pushed into it, in the order they came.
    std::unordered_map<UINT, std::vector<size_t>> below;
    std::vector<size_t> tops;
    for (size_t i = 0; i < order.size(); ++i) (order[i].parentId ? below[order[i].parentId] : tops).push_back(i);
    std::vector<UNIT_PLACE> list;
    list.reserve(order.size());
    std::vector<std::pair<const std::vector<size_t>*, size_t>> stack{{&tops, 0}};
    while (!stack.empty()) {
        auto& [group, next] = stack.back();
        if (next == group->size()) {
            stack.pop_back();
            continue;
        }
        const UNIT_PLACE place = order[(*group)[next++]];
        list.push_back(place);
        const auto inside = below.find(place.unit->unitId);
        if (inside != below.end()) stack.push_back({&inside->second, 0});
    }

    // The rows go before the units that leave, as in RemoveEverything, and every unit's row
    // handle with them (the host clears them when it removes its units; these stay).
    StopPassesForRemoval();
    ClearListState();
    ClearSearchState();
    const std::vector<FACTORY_UNIT_INFO*> units = factory->GetAllUnits();
    DeleteRowsSafely([&] {
        if (tree.hwnd()) tree.DeleteAllRows();
        for (FACTORY_UNIT_INFO* unit : units) unit->hItem = nullptr;
    });
    if (list.size() != kept.size() || !factory->ArrangeUnits(list, nullptr)) return false;
    NoteListChanged();
    RaiseSkinEvent("OnRecalcSliderRange", 0, 0);
    AnnounceTotalTime(0);
    WriteResumeIndex(1, 0);
    return true;
}

bool CPlaylistView::StartRowArrangement() {
    CPlaylistTree& tree = Tree();
    CUnitFactory* factory = GetUnitFactory();
    if (!factory || !tree.hwnd() || !hwnd() || viewMode_.load() != 1 || arranging_) return false;
    auto job = std::make_unique<RowArrangement>();
    job->units = factory->GetAllUnitRefs();
    job->revision = factory->ListRevision();
    size_t shown = 0;
    for (size_t i = 0; i < job->units.size(); ++i) {
        const UnitRef& unit = job->units[i];
        if (unit->nodeKind != kNodeFile) continue;
        if (RowOf(tree, unit))
            ++shown;
        else
            job->coming.push_back(i);
    }
    // Rows that leave are the rebuild's: deleting many rows one at a time costs the control a
    // search of its items for each.
    if (shown != static_cast<size_t>(tree.RowCount())) return false;
    job->rows = tree.RowCount();
    job->select.swap(selectAfterRebuild_);
    tree.SetRedraw(FALSE);
    arranging_ = std::move(job);
    if (::PostMessageW(hwnd(), kMsgArrangeStep, 0, 0)) return true;
    tree.SetRedraw(TRUE);
    selectAfterRebuild_.swap(arranging_->select);
    arranging_.reset();
    return false;
}

LRESULT CPlaylistView::OnArrangeStep(WPARAM, LPARAM) {
    RowArrangement* job = arranging_.get();
    if (!job) return 0;
    CPlaylistTree& tree = Tree();
    CUnitFactory* factory = GetUnitFactory();
    // Every command refuses while the flag holds; should the host's list or the rows have
    // changed all the same (the host's own requests), the rows follow it with a rebuild.
    if (tornDown_ || !factory || !tree.hwnd() || factory->ListRevision() != job->revision ||
        tree.RowCount() != job->rows) {
        EndRowArrangement(false);
        return 0;
    }
    if (job->next < job->coming.size()) {
        const size_t end = std::min(job->next + kArrangeStepRows, job->coming.size());
        std::vector<FACTORY_UNIT_INFO*> units;
        units.reserve(end - job->next);
        size_t filled = 0;
        for (size_t i = job->next; i < end; ++i, ++filled) {
            FACTORY_UNIT_INFO* unit = job->units[job->coming[i]].get();
            if (filled < job->inserts.size())
                playlist_view::FillRowInsert(job->inserts[filled], unit);
            else
                job->inserts.push_back(playlist_view::RowInsertFor(unit));
            units.push_back(unit);
        }
        job->inserts.resize(filled);
        const std::vector<HTREEITEM> items = tree.InsertRows(job->inserts);
        bool ok = items.size() == units.size();
        if (!items.empty()) factory->SetUnitHandles(units, items);
        for (HTREEITEM item : items) ok = ok && item && tree.RowExists(item);
        job->next = end;
        job->rows = tree.RowCount();
        // Whatever was inserted before a failure is replaced by the rebuild.
        if (!ok) {
            EndRowArrangement(false);
            return 0;
        }
    } else if (!job->ordered) {
        std::vector<HTREEITEM> order;
        order.reserve(static_cast<size_t>(job->rows));
        for (const UnitRef& unit : job->units)
            if (unit->nodeKind == kNodeFile)
                if (const HTREEITEM row = RowOf(tree, unit)) order.push_back(row);
        if (!tree.ReorderChildren(nullptr, order)) {
            EndRowArrangement(false);
            return 0;
        }
        job->ordered = true;
    } else {
        EndRowArrangement(true);
        return 0;
    }
    // The next step once this thread has answered what waits for it.
    if (!::PostMessageW(hwnd(), kMsgArrangeStep, 0, 0)) EndRowArrangement(false);
    return 0;
}

void CPlaylistView::EndRowArrangement(bool arranged) {
    auto& shared = Shared();
    std::unique_ptr<RowArrangement> job = std::move(arranging_);
    if (!job) return;
    CPlaylistTree& tree = Tree();
    if (tree.hwnd()) {
        tree.SetRedraw(TRUE);
        ::InvalidateRect(tree.hwnd(), nullptr, FALSE);
    }
    Invalidate(false);
    selectAll_.store(0);
    if (!arranged) {
        // The units are selected once the rebuild is in.
        selectAfterRebuild_.swap(job->select);
        shared.removing.store(false);
        if (tornDown_) return;
        if (shared.loading.load()) shared.abortLoad.store(true);
        StartLoad(1, 0);
        return;
    }
    SelectUnitsById(job->select);
    shared.removing.store(false);
    NoteListChanged();
    RaiseSkinEvent("OnRecalcSliderRange", 0, 0);
    RequestReindex(2, 0, 0);
    RefreshVisible(0, 0);
}
