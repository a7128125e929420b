// Changes of the whole list made in one pass. Rebuilds that keep the rows: when the host's list
// holds the units the rows show, under the same folders, and only their order changed (a sort),
// each level is put in the host's order in one pass of the tree instead of every row being
// deleted and inserted again (records, handles, selection and open folders stay). Keeping only
// the selection keeps its units in the host's lists.
#include <unordered_map>

#include "PlaylistView.h"
#include "base/FlatHash.h"

using playlist_view::RowOf;
using playlist_view::Shared;

bool CPlaylistView::RebuildInPlace(int resume, bool base, const std::function<void()>& settled) {
    auto& shared = Shared();
    CUnitFactory* factory = GetUnitFactory();
    if (!factory || shared.abortLoad.load()) return false;
    const UNIT_LIST units = factory->GetAllUnitRefs();
    bool arranged = false;
    RunOnViewThread([&] {
        if (tornDown_ || !Tree().hwnd()) return;
        // A numbering pass walking the rows would publish their old order.
        shared.reindexGeneration.fetch_add(1);
        arranged = ReorderRowsInPlace(units);
    });
    if (!arranged) return false;

    // What a rebuild does once its rows are in.
    resumeRequest_.store(resume != 0);
    factory->ClearWaitUnits(std::vector<FACTORY_UNIT_INFO*>(units.begin(), units.end()));
    if (viewMode_.load() == 0) {
        CConfig* config = GetConfig();
        if (config && config->GetInt(mavrin_config::kExpandAfterLoad, 0))
            ExpandAll(true);
        else
            SetFolderRows([](const FACTORY_UNIT_INFO& unit) { return unit.expanded != FALSE; });
    }
    RaiseSkinEvent("OnRecalcSliderRange", 0, 0);
    if (base) RunOnViewThread([this] { RebaseHistory(); });
    shared.loading.store(false);
    settled();
    RequestReindex(2, 0, 0);
    RefreshVisible(0, 0);
    if (!base) NoteListChanged();
    OpenDeferredList();
    return true;
}

bool CPlaylistView::ReorderRowsInPlace(const UNIT_LIST& units) {
    CPlaylistTree& tree = Tree();
    const bool fileView = viewMode_.load() == 1;
    // The folder each unit's row would go below in a rebuild: its folder's row when the folder
    // came before it in the list (a rebuild has made that row by then), else the top level.
    base::FlatHashMap<UINT, HTREEITEM> folderRows;
    std::vector<HTREEITEM> top;
    std::unordered_map<HTREEITEM, std::vector<HTREEITEM>> below;
    top.reserve(units.size());
    size_t shown = 0;
    for (const UnitRef& unit : units) {
        if (fileView && unit->nodeKind == kNodeFolder) continue;
        // A unit placed by its insert-after lands where a rebuild says, not in the list's order.
        const UINT after = unit->insertAfter.load();
        if (after != kInsertLast && after != 0) return false;
        const HTREEITEM row = RowOf(tree, unit);
        if (!row) return false;
        HTREEITEM parent = nullptr;
        if (!fileView && unit->parentId) {
            if (const HTREEITEM* folder = folderRows.find(unit->parentId.load())) parent = *folder;
        }
        if (tree.GetParentItem(row) != parent) return false;
        if (!fileView && unit->nodeKind == kNodeFolder) folderRows.assign(unit->unitId, row);
        (parent ? below[parent] : top).push_back(row);
        ++shown;
    }
    // Every row shows one of these units: the same rows, in another order.
    if (shown != static_cast<size_t>(tree.RowCount())) return false;
    tree.SetRedraw(FALSE);
    bool ok = tree.ReorderChildren(nullptr, top) != FALSE;
    for (const auto& [parent, children] : below) ok = ok && tree.ReorderChildren(parent, children) != FALSE;
    tree.SetRedraw(TRUE);
    ::InvalidateRect(tree.hwnd(), nullptr, FALSE);
    Invalidate(false);
    // Levels already put in order are harmless: the rebuild that follows a failure replaces them.
    return ok;
}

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

    // The rows go before the units that leave, as in RemoveEverything.
    StopPassesForRemoval();
    ClearListState();
    ClearSearchState();
    if (tree.hwnd()) DeleteRowsSafely([&] { tree.DeleteAllRows(); });
    if (!factory->ArrangeUnits(order, nullptr)) return false;
    NoteListChanged();
    RaiseSkinEvent("OnRecalcSliderRange", 0, 0);
    AnnounceTotalTime(0);
    WriteResumeIndex(1, 0);
    return true;
}
