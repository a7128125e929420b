/*
 * Keeps a shuffled play order over a list of units and a position in it, and answers which unit
 * comes before, at or after that position. SetSource only replaces the list to draw from; the
 * order follows it at the next RebuildOrder, which copies the source, or in repeat mode 3 the
 * active unit's folder, shuffles it and returns the position to 0. The step methods run
 * RebuildCheck first and move the position, while the peeks answer from the order as it stands and
 * move nothing. The three lists are read and swapped under dataLock_, and lists taken out are
 * mostly released after it is left.
 */
#include "PlayOrder.h"

#include <algorithm>
#include <ctime>
#include <new>
#include <utility>

#include "ViewShared.h"
#include "tree/PlaylistTree.h"

// source_ starts as an empty list, not null, and SetSource and Clear keep it so, because
// DropRemoved, SourceCount and RebuildOrder dereference it without a check.
CPlayOrder::CPlayOrder() : source_(std::make_shared<const UNIT_LIST>()) {
    std::random_device device;
    std::seed_seq seed{device(), device(), static_cast<unsigned>(std::time(nullptr))};
    random_.seed(seed);
}

int CPlayOrder::RepeatMode() {
    CConfig* config = GetConfig();
    return config ? config->GetInt(mavrin_config::kRepeatMode, 0) : 0;
}

std::shared_ptr<const UNIT_LIST> CPlayOrder::SetSource(std::shared_ptr<const UNIT_LIST> units) {
    if (!units) units = std::make_shared<const UNIT_LIST>();
    base::ScopedCriticalSection hold(dataLock_);
    source_.swap(units);
    return units;  // its references go outside the lock
}

std::shared_ptr<const UNIT_LIST> CPlayOrder::SetSource(UNIT_LIST units) {
    return SetSource(std::make_shared<const UNIT_LIST>(std::move(units)));
}

// Takes removed units out of all three lists without reshuffling, so the remaining order stays as
// the user has been hearing it.
void CPlayOrder::DropRemoved() {
    // Declared before the lock, so they are destroyed after it is released: dropping the last
    // reference to a unit does not happen under dataLock_.
    std::shared_ptr<const UNIT_LIST> oldSource;
    UNIT_LIST oldFolder, oldShuffled;
    auto kept = [](const UNIT_LIST& list) {
        UNIT_LIST out;
        out.reserve(list.size());
        for (const UnitRef& unit : list)
            if (unit && !unit->IsRemoved()) out.push_back(unit);
        return out;
    };
    base::ScopedCriticalSection hold(dataLock_);
    int position = position_.load();
    int removedBefore = 0;
    // Only removed entries before the position shift it. With A B C D at position 2 and B removed,
    // the position becomes 1, still C; if C is removed too, 1 is now D. A position that falls off
    // the end goes to 0.
    for (size_t i = 0; i < shuffled_.size() && static_cast<int>(i) < position; ++i)
        if (!shuffled_[i] || shuffled_[i]->IsRemoved()) ++removedBefore;
    std::shared_ptr<const UNIT_LIST> source = std::make_shared<const UNIT_LIST>(kept(*source_));
    UNIT_LIST folder = kept(folder_), shuffled = kept(shuffled_);
    oldSource.swap(source_);
    oldFolder.swap(folder_);
    oldShuffled.swap(shuffled_);
    source_.swap(source);
    folder_.swap(folder);
    shuffled_.swap(shuffled);
    position -= removedBefore;
    if (position < 0 || static_cast<size_t>(position) >= shuffled_.size()) position = 0;
    position_.store(position);
}

size_t CPlayOrder::SourceCount() {
    base::ScopedCriticalSection hold(dataLock_);
    return source_->size();
}

// Gathers the files lying directly in the active unit's folder, in tree order. False means there
// was no factory, active unit or tree window to read from; a folder without files still gives
// true.
bool CPlayOrder::CollectFolder(UNIT_LIST& folder, HTREEITEM* folderRow) {
    CUnitFactory* factory = GetUnitFactory();
    CUnitFactoryMgr* manager = GetUnitFactoryMgr();
    const UnitRef active = manager ? manager->GetActiveUnitRef(TRUE) : UnitRef();
    if (!factory || !active || !tree_ || !tree_->hwnd()) return false;
    const UnitRef parent = active->parentId ? factory->FindUnitRef(active->parentId) : UnitRef();
    HTREEITEM start = nullptr;
    *folderRow = nullptr;
    if (const HTREEITEM row = playlist_view::RowOf(*tree_, parent)) {
        *folderRow = row;
        start = tree_->GetChildItem(row);
    }
    // Without a row for the parent, or without a child under it, the top level of the tree is read
    // instead.
    if (!start) start = tree_->GetRootItem();
    // Siblings only: folders at that level are not entered.
    for (HTREEITEM row = start; row; row = tree_->GetNextSiblingItem(row)) {
        UnitRef unit = tree_->RowUnitHeld(row);
        if (unit && unit->nodeKind == kNodeFile) folder.push_back(std::move(unit));
    }
    return true;
}

// A nonzero keep leaves an order that already has entries alone. Otherwise the old order is
// emptied first, so every early return below leaves no order at all, not the former one.
void CPlayOrder::RebuildOrder(int keep) {
    if (!GetUnitFactory()) return;
    if (keep) {
        base::ScopedCriticalSection hold(dataLock_);
        if (!shuffled_.empty()) return;
    }
    // Snapshot refuses to answer while rebuilding_ is set, so the peeks and steps give null during
    // a rebuild.
    playlist_view::FlagScope rebuilding(rebuilding_);
    UNIT_LIST oldShuffled, oldFolder;
    {
        base::ScopedCriticalSection hold(dataLock_);
        oldShuffled.swap(shuffled_);
        oldFolder.swap(folder_);
    }
    // The folder is read from the tree before the lock is taken: the tree answers on its own
    // thread, which may be waiting for this lock in a rebuild of its own.
    const bool folderMode = RepeatMode() == 3;
    UNIT_LIST folder;
    HTREEITEM folderRow = nullptr;
    try {
        if (folderMode && !CollectFolder(folder, &folderRow)) return;
    } catch (const std::bad_alloc&) {
        return;
    }
    // Taken before dataLock_, never inside it; it keeps two rebuilds from using random_ at once,
    // while dataLock_ stays free during the shuffle.
    base::ScopedCriticalSection rebuild(lock_);
    try {
        UNIT_LIST shuffled;
        {
            base::ScopedCriticalSection hold(dataLock_);
            if (folderMode) {
                folder_ = folder;
                folderRow_.store(folderRow);
            } else {
                folderRow_.store(nullptr);
            }
            const UNIT_LIST& source = folderMode ? folder : *source_;
            shuffled.reserve(source.size());
            for (const UnitRef& unit : source)
                if (unit && !unit->IsRemoved()) shuffled.push_back(unit);
        }
        if (shuffled.empty()) return;
        // A uniform permutation in one pass (Fisher-Yates): every order equally likely, whatever
        // the length.
        std::shuffle(shuffled.begin(), shuffled.end(), random_);
        base::ScopedCriticalSection hold(dataLock_);
        shuffled_.swap(shuffled);
        position_.store(0);
    } catch (const std::bad_alloc&) {
        // The order stays empty; queries answer nothing until the next rebuild.
    }
}

// Outside mode 3 an order built for the same mode is good enough. In mode 3 it must also come from
// the folder the active unit is in now, so playing a unit from another folder causes a rebuild.
// True does not promise entries: the steps still need Snapshot to succeed.
bool CPlayOrder::RebuildCheck(int mode) {
    if (mode != 3 && mode == builtForMode_.load()) return true;
    CUnitFactory* factory = GetUnitFactory();
    FACTORY_UNIT_INFO* active = factory ? factory->GetActiveUnit() : nullptr;
    if (!active) return false;
    const HTREEITEM row = tree_ ? playlist_view::RowOf(*tree_, active) : nullptr;
    HTREEITEM parentRow = row ? tree_->GetParentItem(row) : nullptr;
    // Both are null for a unit at the top level, which therefore counts as the same folder.
    if (parentRow == folderRow_.load() && mode == builtForMode_.load()) return true;
    RebuildOrder(0);
    builtForMode_.store(mode);
    return true;
}

// Reads position and count under one lock so that they belong together. The list may still change
// before the caller uses them, which is why UnitAt checks its index again.
bool CPlayOrder::Snapshot(int* position, size_t* count) {
    if (!GetUnitFactory() || rebuilding_.load()) return false;
    base::ScopedCriticalSection hold(dataLock_);
    if (shuffled_.empty()) return false;
    *position = position_.load();
    *count = shuffled_.size();
    if (*position < 0 || static_cast<size_t>(*position) >= *count) *position = 0;
    return true;
}

FACTORY_UNIT_INFO* CPlayOrder::UnitAt(size_t i) {
    base::ScopedCriticalSection hold(dataLock_);
    if (i >= shuffled_.size()) return nullptr;
    // The list holds the unit; one removed since the rebuild is not given out.
    FACTORY_UNIT_INFO* unit = shuffled_[i].get();
    return unit && !unit->IsRemoved() ? unit : nullptr;
}

FACTORY_UNIT_INFO* CPlayOrder::PeekPrevious(int past) {
    int p = 0;
    size_t n = 0;
    if (!Snapshot(&p, &n)) return nullptr;
    const int mode = RepeatMode();
    if (mode == 2 && !past) {
        CUnitFactory* factory = GetUnitFactory();
        return factory ? factory->GetActiveUnit() : nullptr;
    }
    if (p > 0) return UnitAt(static_cast<size_t>(p - 1));
    return (mode == 1 || mode == 3) ? UnitAt(n - 1) : nullptr;
}

// Mode 2 answers with the active unit unless past is set. With three entries at position 2, modes
// 1, 2 and 3 go round to entry 0 and other modes give null.
FACTORY_UNIT_INFO* CPlayOrder::PeekNext(int past) {
    int p = 0;
    size_t n = 0;
    if (!Snapshot(&p, &n)) return nullptr;
    const int mode = RepeatMode();
    if (mode == 2 && !past) {
        CUnitFactory* factory = GetUnitFactory();
        return factory ? factory->GetActiveUnit() : nullptr;
    }
    if (static_cast<size_t>(p) + 1 < n) return UnitAt(static_cast<size_t>(p) + 1);
    return (mode == 1 || mode == 2 || mode == 3) ? UnitAt(0) : nullptr;
}

FACTORY_UNIT_INFO* CPlayOrder::StepBack(int) {
    const int mode = RepeatMode();
    if (!RebuildCheck(mode)) return nullptr;
    int p = 0;
    size_t n = 0;
    if (!Snapshot(&p, &n)) return nullptr;
    if (p > 0) {
        position_.store(p - 1);
        return UnitAt(static_cast<size_t>(p - 1));
    }
    if (mode != 1) return nullptr;
    position_.store(static_cast<int>(n - 1));
    return UnitAt(n - 1);
}

FACTORY_UNIT_INFO* CPlayOrder::StepForward(int past, int stay) {
    const int mode = RepeatMode();
    if (!RebuildCheck(mode)) return nullptr;
    int p = 0;
    size_t n = 0;
    if (!Snapshot(&p, &n)) return nullptr;
    if (mode == 2 && !past) {
        CUnitFactory* factory = GetUnitFactory();
        return factory ? factory->GetActiveUnit() : nullptr;
    }
    if (static_cast<size_t>(p) + 1 < n) {
        // The position moves even if UnitAt then gives null for a removed unit, so the next call
        // goes on beyond it.
        position_.store(p + 1);
        return UnitAt(static_cast<size_t>(p) + 1);
    }
    if (mode == 1 || mode == 2 || mode == 3) {
        position_.store(0);
        return UnitAt(0);
    }
    // No repeat: the position stays on the last unit.
    position_.store(static_cast<int>(n - 1));
    return stay ? UnitAt(n - 1) : nullptr;
}

FACTORY_UNIT_INFO* CPlayOrder::CurrentUnit() {
    int p = 0;
    size_t n = 0;
    if (!Snapshot(&p, &n)) return nullptr;
    return UnitAt(static_cast<size_t>(p));
}

// The pointers hold no references, and units removed since the rebuild are still among them,
// unlike what UnitAt gives out.
std::vector<FACTORY_UNIT_INFO*> CPlayOrder::ShuffledList() {
    base::ScopedCriticalSection hold(dataLock_);
    return std::vector<FACTORY_UNIT_INFO*>(shuffled_.begin(), shuffled_.end());
}

// The locals take over the old lists and, being declared before the lock, release them after it.
// builtForMode_ is left as it was.
void CPlayOrder::Clear() {
    std::shared_ptr<const UNIT_LIST> source = std::make_shared<const UNIT_LIST>();
    UNIT_LIST folder, shuffled;
    base::ScopedCriticalSection hold(dataLock_);
    source.swap(source_);
    folder.swap(folder_);
    shuffled.swap(shuffled_);
    folderRow_.store(nullptr);
    position_.store(0);
}
