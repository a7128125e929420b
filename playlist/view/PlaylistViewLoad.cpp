// Unit loading: the load worker puts the host's units into the tree in batches, one trip to
// the user-interface thread per batch, with redrawing off.
#include <algorithm>

#include "PlaylistView.h"
#include "RowCourier.h"
#include "ViewRegistry.h"
#include "base/FlatHash.h"
#include "base/Text.h"

using playlist_view::RowOf;
using playlist_view::Shared;

struct CPlaylistView::LoadBlock {
    CPlaylistView* view = nullptr;
    int source = 0;
    int resume = 0;
    bool base = false;  // the list saved at the last exit, taken up at start-up
    std::shared_ptr<playlist_view::WorkerLocks> locks;
    playlist_view::WorkerScope scope;
    // The request's place among the loads ahead: given up once its rows are in (before it asks
    // for the numbering pass, which the busy rule would refuse otherwise), or when the block goes.
    struct Ahead {
        bool held = true;
        Ahead() { Shared().loadsAhead.fetch_add(1); }
        ~Ahead() { Release(); }
        void Release() {
            if (held) Shared().loadsAhead.fetch_sub(1);
            held = false;
        }
        Ahead(const Ahead&) = delete;
        Ahead& operator=(const Ahead&) = delete;
    } ahead;
};

namespace {

// Rows per trip to the user-interface thread (a few milliseconds of its time: on a loaded machine
// each trip's thread switches cost more than a thousand rows). A batch is also sent early when a
// unit's parent or insert-after unit is still waiting in it or in the batch in flight.
constexpr size_t kLoadBatch = 4096;

// Whether the path's extension is "sab" (any case), asked of every unit of a load: the last four
// bytes, compared as ASCII (a dot is never the second byte of a double-byte character, and the
// platform's comparison costs a conversion and a sort key a call).
bool EndsWithAlbumExtension(const std::string& path) {
    if (path.size() < 4) return false;
    const char* end = path.data() + path.size() - 4;
    return end[0] == '.' && (end[1] | 0x20) == 's' && (end[2] | 0x20) == 'a' && (end[3] | 0x20) == 'b';
}

}  // namespace

void CPlaylistView::StartLoad(int source, int resume) {
    auto& shared = Shared();
    // Rows are never inserted into a list a removal is taking apart (a load requested then can
    // only come from a message dispatched inside it).
    if (shared.removing.load()) {
        DeferLoad(source, resume);
        return;
    }
    if (shared.loading.load()) shared.abortLoad.store(true);
    if (!locks_) return;
    auto block = std::make_unique<LoadBlock>();
    block->view = this;
    block->source = source;
    block->resume = resume;
    block->base = baseLoadExpected_.exchange(false);
    block->locks = locks_;
    playlist_view::StartWorker(std::move(block), &CPlaylistView::LoadUnits);
}

void CPlaylistView::DeferLoad(int source, int resume) {
    deferredLoadSource_.store(std::max(deferredLoadSource_.load(), source ? 1 : 0));
    deferredLoadResume_ |= resume ? 1 : 0;
    if (hwnd()) ::SetTimer(hwnd(), kDeferredLoadTimer, 15, nullptr);
}

LRESULT CPlaylistView::OnViewTimer(WPARAM wp, LPARAM) {
    if (wp == CAutoSave::kTimer) {
        autoSave_.OnTimer();
        return 0;
    }
    if (wp == kNumberingOwedTimer) {
        PayOwedNumbering();
        return 0;
    }
    if (wp == kRecordEditTimer) {
        RecordListEdit();
        return 0;
    }
    if (wp != kDeferredLoadTimer) return Default();
    if (Shared().removing.load()) return 0;  // still held: the timer comes again
    ::KillTimer(hwnd(), kDeferredLoadTimer);
    const int source = deferredLoadSource_.exchange(-1);
    const int resume = deferredLoadResume_;
    deferredLoadResume_ = 0;
    if (source >= 0) StartLoad(source, resume);
    return 0;
}

void CPlaylistView::SetDeferredList(const std::vector<std::string>* list, int addKind) {
    base::ScopedCriticalSection hold(deferredLock_);
    deferredList_ = list ? *list : std::vector<std::string>();
    deferredWideList_.clear();
    deferredAddKind_ = addKind;
    deferredPending_.store(true);
}

void CPlaylistView::SetDeferredList(const std::vector<std::wstring>* list, int addKind) {
    base::ScopedCriticalSection hold(deferredLock_);
    deferredWideList_ = list ? *list : std::vector<std::wstring>();
    deferredList_.clear();
    deferredAddKind_ = addKind;
    deferredPending_.store(true);
}

void CPlaylistView::LoadUnits(LoadBlock& block) {
    auto& shared = Shared();
    base::ScopedCriticalSection hold(block.locks->load);
    // An abort set before this worker got the lock was meant for the load that just ended.
    shared.abortLoad.store(false);
    shared.loading.store(true);
    const int source = block.view->rebuildOwed_.exchange(false) ? 1 : block.source;
    block.view->RunLoad(source, block.resume, block.base, [&block] { block.ahead.Release(); });
    PostCallFunction("remote", 0x8649, 0, 0);
    shared.abortLoad.store(false);
    shared.loading.store(false);
    block.ahead.Release();
}

void CPlaylistView::RunLoad(int source, int resume, bool base, const std::function<void()>& settled) {
    auto& shared = Shared();
    CUnitFactory* factory = GetUnitFactory();
    CPlaylistTree& tree = Tree();
    if (!factory || !tree.hwnd() || tornDown_) return;
    tree.SetRedraw(FALSE);
    auto restoreRedraw = [&](bool erase) {
        tree.SetRedraw(TRUE);
        ::InvalidateRect(tree.hwnd(), nullptr, erase ? TRUE : FALSE);
        Invalidate(erase);
    };

    // The walk holds its units: the generator may remove them meanwhile (a replacing load).
    UNIT_LIST units;
    if (source == 1) {
        units = factory->GetAllUnitRefs();
        // The units' row handles go with the rows, in the same step: a unit not walked yet (its
        // parent or insert-after looked up, or the walk stopped before it) never hands on a
        // handle whose row is gone.
        DeleteRowsSafely([&] {
            tree.DeleteAllRows();
            for (const UnitRef& unit : units) unit->hItem = nullptr;
        });
        if (tree.RowCount() != 0) {
            restoreRedraw(false);
            return;
        }
    } else {
        units = factory->GetWaitUnitRefs();
    }
    const std::vector<FACTORY_UNIT_INFO*> walked(units.begin(), units.end());
    resumeRequest_.store(resume != 0);
    const int viewMode = viewMode_.load();
    const bool fileView = viewMode == 1;

    // Two batches take turns: the worker fills one while the courier's thread has the tree insert
    // the other. The rows of the batch being filled: its first `filled`; the rest are kept from
    // its turn before, so that their texts' room serves again (no allocation a row).
    std::vector<TREE_ROW_INSERT> batches[2];
    std::vector<FACTORY_UNIT_INFO*> batchUnits[2];
    base::FlatHashSet<UINT> pendingIds[2];  // cleared at every turn: no allocation a row
    for (int i = 0; i < 2; ++i) {
        batches[i].reserve(kLoadBatch);
        batchUnits[i].reserve(kLoadBatch);
        pendingIds[i].reserve(kLoadBatch);
    }
    int current = 0;  // the batch being filled; the other may be in flight
    size_t filled = 0;
    // Last, so that it goes first: the batch in flight is in before the batches go.
    playlist_view::CRowCourier courier(tree);

    // Waits for the batch in flight and completes its rows: host handle (the record got its
    // unit, texts and node kind with the insertion, RowInsertFor).
    auto collect = [&]() -> bool {
        if (!courier.InFlight()) return true;
        const int flight = current ^ 1;
        const std::vector<HTREEITEM> items = courier.Collect();
        const std::vector<FACTORY_UNIT_INFO*>& units = batchUnits[flight];
        bool ok = items.size() == batches[flight].size();
        // The host's handles in one call; a unit whose row did not come keeps none.
        if (!items.empty()) factory->SetUnitHandles(units, items);
        for (size_t i = 0; i < units.size(); ++i) {
            HTREEITEM item = i < items.size() ? items[i] : nullptr;
            if (!item || !tree.RowExists(item)) ok = false;
        }
        batchUnits[flight].clear();
        pendingIds[flight].clear();
        // New rows are not selected: Ctrl+A no longer holds for the whole list.
        selectAll_.store(0);
        if (fileView) RaiseSkinEvent("OnRecalcSliderRange", 0, 0);
        return ok;
    };
    // Hands the batch being filled on (once the one before is in) and turns to the other.
    auto send = [&]() -> bool {
        if (filled == 0) return true;
        if (!collect()) return false;
        std::vector<TREE_ROW_INSERT>& batch = batches[current];
        if (batch.size() > filled) batch.resize(filled);
        courier.Hand(&batch);
        current ^= 1;
        filled = 0;
        return true;
    };
    // Every waiting row in.
    auto flush = [&]() -> bool { return send() && collect(); };
    // Whether the unit with that ID still waits for its row.
    auto pending = [&](UINT id) { return pendingIds[0].count(id) || pendingIds[1].count(id); };
    // Units the generator produced meanwhile keep waiting for their own load.
    auto failed = [&] {
        factory->ClearWaitUnits(walked);
        restoreRedraw(false);
    };

    // Folder rows come only with folder units: a list that had no rows and gets no folder has
    // none to open or close afterwards (a walk of every row).
    const bool startedEmpty = tree.RowCount() == 0;
    bool folderRows = false;
    bool albumChecked = false;
    DWORD album = 0;
    std::string albumUnit;
    UnitRef picked;
    bool aborted = false;
    try {
        for (FACTORY_UNIT_INFO* unit : walked) {
            if (shared.abortLoad.load()) {
                aborted = true;
                break;
            }
            if (!unit) continue;
            if (fileView && unit->nodeKind == kNodeFolder) {
                factory->SetUnitHandle(unit, nullptr);
                continue;
            }
            // A unit that is shown already (a load stopped half-way left it) gets no second row.
            if (source == 0 && RowOf(tree, unit)) continue;
            if (source == 0 && !albumChecked && EndsWithAlbumExtension(unit->path)) {
                albumChecked = true;
                playlist_view::TakeAlbumHandOver(&album, &albumUnit);
                CConfig* config = GetConfig();
                if (config && config->GetInt(mavrin_config::kOpenAlbumPage, 0) && album == 0) {
                    UnitRef target = unit;
                    if (unit->nodeKind == kNodeFile && unit->parentId)
                        if (UnitRef folder = factory->FindUnitRef(unit->parentId)) target = folder;
                    OpenAlbum(target);
                }
            }
            if (album && !picked && base::EqualsNoCase(unit->title.get(), albumUnit)) {
                picked = unit;
                resumeRequest_.store(false);
            }

            HTREEITEM parent = TVI_ROOT;
            if (!fileView && unit->parentId) {
                if (pending(unit->parentId) && !flush()) throw 0;
                if (UnitRef folder = factory->FindUnitRef(unit->parentId))
                    if (HTREEITEM row = RowOf(tree, folder)) parent = row;
            }
            HTREEITEM after = TVI_LAST;
            if (unit->insertAfter == kInsertFirst) {
                after = TVI_FIRST;
            } else if (unit->insertAfter != kInsertLast && unit->insertAfter != 0) {
                if (pending(unit->insertAfter) && !flush()) throw 0;
                if (UnitRef previous = factory->FindUnitRef(unit->insertAfter))
                    if (HTREEITEM row = RowOf(tree, previous)) after = row;
            }
            if (unit->sourceKind == kSourceStream) unit->secondText = "URL";
            if (shared.abortLoad.load()) {
                aborted = true;
                break;
            }
            folderRows |= unit->nodeKind == kNodeFolder;
            std::vector<TREE_ROW_INSERT>& batch = batches[current];
            if (filled < batch.size())
                playlist_view::FillRowInsert(batch[filled], unit, parent, after);
            else
                batch.push_back(playlist_view::RowInsertFor(unit, parent, after));
            ++filled;
            batchUnits[current].push_back(unit);
            pendingIds[current].insert(unit->unitId);
            if (filled >= kLoadBatch && !send()) throw 0;
        }
        // Units taken before a stop keep the rows they were given.
        if (!flush()) throw 0;
    } catch (...) {
        // A batch in flight gets its handles all the same: its rows stay.
        try {
            collect();
        } catch (...) {
        }
        failed();
        return;
    }

    if (aborted) {
        abortedLoadRows_.store(tree.RowCount());
        if (source == 1) rebuildOwed_.store(true);
        restoreRedraw(false);
    } else {
        factory->ClearWaitUnits(walked);
        CConfig* config = GetConfig();
        if (!fileView && (folderRows || !startedEmpty)) {
            // Every folder opens when the host says so; otherwise each opens as it was left.
            const bool openAll = config && config->GetInt(mavrin_config::kExpandAfterLoad, 0);
            HTREEITEM first = tree.GetFirstVisibleItem();
            if (openAll)
                ExpandAll(true);
            else
                SetFolderRows([](const FACTORY_UNIT_INFO& unit) { return unit.expanded != FALSE; });
            if (first) tree.Send(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(first));
        }
        // After redrawing is on again: until then the tree keeps its old scroll range.
        restoreRedraw(true);
        RaiseSkinEvent("OnRecalcSliderRange", 0, 0);
        // Before the list counts as settled: the saved list is where the history begins, never
        // a step of it.
        if (base) RunOnViewThread([this] { RebaseHistory(); });
        shared.loading.store(false);
        settled();
        if (picked)
            if (CAudio* audio = GetAudio()) audio->Play(picked);
        RequestReindex(2, 0, 0);
        RefreshVisible(0, 0);
        // The list saved at the last exit, shown as it was, is nothing new to save.
        if (!base) NoteListChanged();
    }
    OpenDeferredList();
}

void CPlaylistView::OpenDeferredList() {
    std::vector<std::string> list;
    std::vector<std::wstring> wideList;
    int addKind = 1;
    {
        base::ScopedCriticalSection hold(deferredLock_);
        if (!deferredPending_.load() || (deferredList_.empty() && deferredWideList_.empty())) return;
        deferredPending_.store(false);
        list.swap(deferredList_);
        wideList.swap(deferredWideList_);
        addKind = deferredAddKind_;
    }
    CUnitFactoryMgr* manager = GetUnitFactoryMgr();
    if (!manager) return;
    BOOL play = FALSE;
    if (addKind == 1) {
        CConfig* config = GetConfig();
        play = config && config->GetInt(mavrin_config::kAutoPlay, 0) ? TRUE : FALSE;
    } else {
        playFirstNewUnit_.store(true);
        if (CUnitFactory* factory = GetUnitFactory()) factory->ReadyFirstUnit();
    }
    if (!list.empty())
        manager->OpenUnits(list, play, 0, 0);
    else
        manager->OpenUnitsUnicode(wideList, play, 0, 0);
}

void CPlaylistView::ExpandAll(bool open) {
    SetFolderRows([open](const FACTORY_UNIT_INFO&) { return open; });
    // A load renumbers and announces the range itself when it ends.
    if (!Shared().loading.load()) {
        RaiseSkinEvent("OnRecalcSliderRange", 0, 0);
        RequestReindex(1, 0, 0);
    }
}

void CPlaylistView::SetFolderRows(const std::function<bool(const FACTORY_UNIT_INFO&)>& wantOpen) {
    CPlaylistTree& tree = Tree();
    struct Walk {
        std::atomic<bool>& flag;
        ~Walk() { flag.store(false); }
    } walk{expandingAll_};
    expandingAll_.store(true);
    for (const TREE_ROW_SNAPSHOT& row : tree.SnapshotRows()) {
        FACTORY_UNIT_INFO* unit = row.unit;
        if (!unit || unit->nodeKind != kNodeFolder) continue;
        // A folder without rows does not open.
        const bool open = wantOpen(*unit) && row.hasChildren;
        if (open != row.expanded)
            tree.Send(TVM_EXPAND, open ? TVE_EXPAND : TVE_COLLAPSE, reinterpret_cast<LPARAM>(row.item));
        // The icon and the flag follow the row, also where the row was left as it was.
        SetFolderImage(unit, open);
    }
    tree.Invalidate(false);
}
