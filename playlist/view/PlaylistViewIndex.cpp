// Numbering, row index and the resume index of the playlist view.
#include <cstdlib>

#include "PlaylistView.h"
#include "ViewRegistry.h"
#include "base/Text.h"

using playlist_view::FlagScope;
using playlist_view::Shared;

struct CPlaylistView::ReindexBlock {
    CPlaylistView* view = nullptr;
    int mode = 0;
    int clearRemovalSet = 0;
    int keepShuffle = 0;
    unsigned generation = 0;
    unsigned ticket = 0;  // a numbering pass's place in numberingAsked
    std::shared_ptr<playlist_view::WorkerLocks> locks;
    playlist_view::WorkerScope scope;
    // Holds a place in numberingAhead until the numbering pass starts to walk (or never will).
    struct Ahead {
        bool held = false;
        void Release() {
            if (held) Shared().numberingAhead.fetch_sub(1);
            held = false;
        }
        ~Ahead() { Release(); }
    } ahead;
};

// ---------------------------------------------------------------------------------------------
// Reindex

void CPlaylistView::RequestReindex(int mode, int clearRemovalSet, int keepShuffle) {
    ClearSearchState();
    auto& shared = Shared();
    const bool numberingOwed = shared.numberingDone.load() != shared.numberingAsked.load();
    if (shared.reindexing.load() && (mode == 2 || !numberingOwed)) shared.reindexGeneration.fetch_add(1);
    if (!locks_) return;
    auto block = std::make_unique<ReindexBlock>();
    block->view = this;
    block->mode = mode;
    block->clearRemovalSet = clearRemovalSet;
    block->keepShuffle = keepShuffle;
    block->generation = shared.reindexGeneration.load();
    block->locks = locks_;
    if (mode == 2) {
        shared.numberingAhead.fetch_add(1);
        block->ahead.held = true;
        block->ticket = shared.numberingAsked.fetch_add(1) + 1;
    }
    playlist_view::StartWorker(std::move(block), &CPlaylistView::ReindexWorker);
}

void CPlaylistView::ReindexWorker(ReindexBlock& block) {
    base::ScopedCriticalSection hold(block.locks->reindex);
    FlagScope running(Shared().reindexing);
    block.view->RunReindex(block.mode, block.clearRemovalSet, block.keepShuffle, block.generation, block.ticket,
                           [&block] { block.ahead.Release(); });
}

void CPlaylistView::RunReindex(int mode, int clearRemovalSet, int keepShuffle, unsigned generation, unsigned ticket,
                               const std::function<void()>& walking) {
    auto& shared = Shared();
    if (!Tree().hwnd() || tornDown_) return;
    if (mode != 2) {
        RowPass(Tree().SnapshotRows(), generation);
        return;
    }
    // Numbering and its follow-up steps wait for the list to settle (the load, removal or
    // host request that makes the view busy ends with a numbering pass of its own). The pass
    // stays owed all the same: should the list settle without another pass (the end of the
    // busy state raced this check), the view asks for one itself.
    if (IsBusy()) {
        if (!keepShuffle) shared.shuffleRebuildPending.store(true);
        Post(kMsgNumberingOwed, shared.numberingDone.load());
        return;
    }
    const std::vector<TREE_ROW_SNAPSHOT> rows = Tree().SnapshotRows();
    walking();
    const bool numbered = NumberingPass(rows, generation);
    const bool indexed = numbered && RowPass(rows, generation);
    if (!indexed || shared.reindexGeneration.load() != generation) {
        // A reshuffle that this worker owed is made by the next worker that completes.
        if (!keepShuffle) shared.shuffleRebuildPending.store(true);
        return;
    }
    // Every numbering asked for up to this one is done: this order is the newest.
    for (unsigned done = shared.numberingDone.load(); done < ticket;)
        if (shared.numberingDone.compare_exchange_weak(done, ticket)) break;
    int keep = keepShuffle;
    if (shared.shuffleRebuildPending.exchange(false)) keep = 0;
    playOrder_.RebuildOrder(keep);

    if (numberColumnWidth_.load() != appliedNumberWidth_) Post(kMsgFollowNumberWidth);
    if (clearRemovalSet) {
        ClearRemovalSet();
        RefreshVisible(0, 0);
    }
    if (resumeRequest_.load() && !playFirstNewUnit_.load()) {
        resumeRequest_.store(false);
        CUnitFactory* factory = GetUnitFactory();
        UnitRef start = factory ? factory->FindUnitRef(resumeUnitId_.load()) : UnitRef();
        if (!start) {
            CConfig* config = GetConfig();
            if (config && config->GetInt(mavrin_config::kShuffle, 0)) {
                start = playOrder_.CurrentUnit();
            } else if (CUnitFactoryMgr* manager = GetUnitFactoryMgr()) {
                start = manager->GetActiveUnitRef(TRUE);
            }
        }
        ::PostMessageW(GetCenterHwnd(), 0x1474, reinterpret_cast<WPARAM>(start.get()), 0);
    }
    if (playFirstNewUnit_.exchange(false)) ::PostMessageW(GetCenterHwnd(), 0x86B2, 0, 0);
}

bool CPlaylistView::NumberingPass(const std::vector<TREE_ROW_SNAPSHOT>& rows, unsigned generation) {
    auto& shared = Shared();
    const std::set<HTREEITEM> removal = RemovalSetCopy();
    const bool resume = resumeRequest_.load();
    const DWORD target = resume ? playlist_view::ReadResumeIndex() : 0;
    // Durations that come while the walk goes on may land on rows it has passed.
    const unsigned durationsSeen = durationsChanged_.load();
    UNIT_LIST order;
    order.reserve(rows.size());
    unsigned total = 0;
    DWORD counter = 0;
    UINT resumeUnit = 0;
    int skipBelow = -1;  // depth of a skipped row whose subtree is skipped too
    for (const TREE_ROW_SNAPSHOT& row : rows) {
        if (skipBelow >= 0) {
            if (row.depth > skipBelow) continue;
            skipBelow = -1;
        }
        if (removal.count(row.item)) {
            skipBelow = row.depth;
            continue;
        }
        const UnitRef& unit = row.unit;
        // A unit removed after the snapshot was taken is not counted (the removal stops this
        // pass anyway).
        if (unit && unit->nodeKind == kNodeFile && !unit->IsRemoved()) {
            ++counter;
            // The record is the tree's data: the text is painted from it, no message needed.
            // Rows are deleted only with the generation moved on and this lock held exclusively.
            if (row.record && !shared.numberingSuppressed.load()) {
                ::AcquireSRWLockShared(&rowWriteLock_);
                const bool live = shared.reindexGeneration.load() == generation;
                if (live) row.record->SetText(0, std::to_string(counter));
                ::ReleaseSRWLockShared(&rowWriteLock_);
                if (!live) return false;
            }
            order.push_back(unit);
            total += unit->duration;
            if (resume && !resumeUnit && counter == target) resumeUnit = unit->unitId;
        }
        if (shared.reindexGeneration.load() != generation) return false;
    }
    playlist_view::NumberingSeam().Run("numbered");
    // Published only while this pass is still the current one: a removal that moves the
    // generation on after the last row was counted clears the list under the same lock, and a
    // result published after that would bring back the units it removed.
    // The play order's source is the same list: one copy of every unit, not two.
    std::shared_ptr<const UNIT_LIST> published = std::make_shared<const UNIT_LIST>(std::move(order));
    std::shared_ptr<const UNIT_LIST> replacedSource;
    {
        base::ScopedCriticalSection hold(publishLock_);
        if (shared.reindexGeneration.load() != generation) return false;
        replacedSource = playOrder_.SetSource(published);
        totalSeconds_.store(total);
        resumeUnitId_.store(resumeUnit);
        displayOrder_.swap(published);
    }  // the lists it replaced go here, outside the lock
    ::InvalidateRect(Tree().hwnd(), nullptr, FALSE);
    AnnounceTotalTime(total);
    // Counted again on the user-interface thread, from the order just published, so that the
    // last total announced holds every duration in.
    if (durationsChanged_.load() != durationsSeen) Post(kMsgRecountTotal);
    return true;
}

bool CPlaylistView::RowPass(const std::vector<TREE_ROW_SNAPSHOT>& rows, unsigned generation) {
    const std::set<HTREEITEM> removal = RemovalSetCopy();
    std::vector<HTREEITEM> visible;
    visible.reserve(rows.size());
    HTREEITEM last = nullptr;
    int skipBelow = -1;  // depth of a closed folder or removed row: what lies below is not shown
    for (const TREE_ROW_SNAPSHOT& row : rows) {
        if (skipBelow >= 0) {
            if (row.depth > skipBelow) continue;
            skipBelow = -1;
        }
        if (removal.count(row.item)) {
            skipBelow = row.depth;
            continue;
        }
        visible.push_back(row.item);
        last = row.item;
        if (!row.expanded) skipBelow = row.depth;
        if (Shared().reindexGeneration.load() != generation) return false;
    }
    std::shared_ptr<const std::vector<HTREEITEM>> published = std::make_shared<const std::vector<HTREEITEM>>(std::move(visible));
    // As the numbering pass's: rows deleted after the walk never come back in a late result.
    base::ScopedCriticalSection hold(publishLock_);
    if (Shared().reindexGeneration.load() != generation) return false;
    lastRowItem_.store(last);
    visibleRows_.swap(published);
    return true;
}

LRESULT CPlaylistView::OnNumberingOwed(WPARAM doneAtRefusal, LPARAM) {
    if (numberingOwed_) return 0;  // one owed pass covers every refusal until it runs
    numberingOwed_ = true;
    numberingOwedMark_ = static_cast<unsigned>(doneAtRefusal);
    ::SetTimer(hwnd(), kNumberingOwedTimer, 20, nullptr);
    return 0;
}

void CPlaylistView::PayOwedNumbering() {
    if (IsBusy()) return;  // the timer comes again
    ::KillTimer(hwnd(), kNumberingOwedTimer);
    numberingOwed_ = false;
    // A pass completed since the refusal read the settled list: nothing is owed any more.
    if (Shared().numberingDone.load() != numberingOwedMark_) return;
    RequestReindex(2, 0, 1);
}

// ---------------------------------------------------------------------------------------------
// Row index and resume

HTREEITEM CPlaylistView::ItemAtRow(int row) {
    auto rows = VisibleRows();
    if (!rows || row < 0 || static_cast<size_t>(row) >= rows->size()) return nullptr;
    return (*rows)[static_cast<size_t>(row)];
}

FACTORY_UNIT_INFO* CPlaylistView::UnitAtRow(int row) {
    HTREEITEM item = ItemAtRow(row);
    return item ? Tree().RowUnit(item) : nullptr;
}

DWORD CPlaylistView::WriteResumeIndex(int write, DWORD value) {
    if (write) {
        playlist_view::WriteResumeIndexValue(value);
        return value;
    }
    return playlist_view::ReadResumeIndex();
}

void CPlaylistView::StoreResumeIndex(HTREEITEM row) {
    if (!row) return;
    const std::string number = Tree().GetRowText(row, 0);
    WriteResumeIndex(1, static_cast<DWORD>(std::strtoul(number.c_str(), nullptr, 10)));
}
