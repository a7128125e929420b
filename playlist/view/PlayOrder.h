#pragma once
// The shuffled play order of the view. The numbering pass hands it the file units in display
// order (the source list); RebuildOrder shuffles them, or in repeat-folder mode the files of the
// active unit's folder. Queries see a complete list or nothing: while *rebuilding* is set they
// answer nothing, and the lists change only under a short data lock that is never held across
// a message to the tree (the tree's thread may be the one asking). Every list holds its units
// (UnitRef); a removed unit is skipped until the next rebuild drops it. The source list is the
// view's published display order itself, shared: it is never changed in place.
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <memory>
#include <random>
#include <vector>

#include "base/Lock.h"
#include "roDivuzi.h"

class CPlaylistTree;

class CPlayOrder {
public:
    CPlayOrder();
    CPlayOrder(const CPlayOrder&) = delete;
    CPlayOrder& operator=(const CPlayOrder&) = delete;

    void SetTree(CPlaylistTree* tree) { tree_ = tree; }
    void SetBuiltForMode(int repeatMode) { builtForMode_.store(repeatMode); }
    int BuiltForMode() const { return builtForMode_.load(); }

    // Replaces the source list, refilled by every numbering pass, in one step (the numbering pass builds it aside and publishes the
    // same list as the display order); gives back the list it replaced, for the caller to let go
    // outside its own locks.
    std::shared_ptr<const UNIT_LIST> SetSource(std::shared_ptr<const UNIT_LIST> units);
    std::shared_ptr<const UNIT_LIST> SetSource(UNIT_LIST units);
    size_t SourceCount();
    // Drops removed units from every list at once (a removal, before the next rebuild); the
    // position keeps to the unit it was on, or the one after it.
    void DropRemoved();

    // Shuffles the source (repeat folder: the active unit's folder); with keep set and an order
    // present, the order stays.
    void RebuildOrder(int keep);
    bool IsRebuilding() const { return rebuilding_.load(); }

    // Neighbours in the shuffled order under the configured repeat mode; null when none. The
    // peeks never move; the steps move, after reshuffling when the repeat mode or (repeat
    // folder) the active unit's folder changed. past: repeat-one moves on like repeat-list.
    FACTORY_UNIT_INFO* PeekPrevious(int past);
    FACTORY_UNIT_INFO* PeekNext(int past);
    FACTORY_UNIT_INFO* StepBack(int past);
    // stay: at the end of a list that does not repeat, the last unit is given again.
    FACTORY_UNIT_INFO* StepForward(int past, int stay);

    // The unit at the current position, looked up again by ID; null when none.
    FACTORY_UNIT_INFO* CurrentUnit();
    int Position() const { return position_.load(); }
    std::vector<FACTORY_UNIT_INFO*> ShuffledList();
    HTREEITEM FolderRow() const { return folderRow_.load(); }

    // Teardown and RemoveAll: every list and buffer emptied.
    void Clear();

private:
    // The files of the active unit's folder level; false when there is no active unit.
    bool CollectFolder(UNIT_LIST& folder, HTREEITEM* folderRow);
    // Reshuffles first when the order no longer fits; false when there is no active unit to
    // decide by.
    bool RebuildCheck(int mode);
    // The unit at index i (null when removed or out of range).
    FACTORY_UNIT_INFO* UnitAt(size_t i);
    // Position and size under the data lock, or false when queries answer nothing.
    bool Snapshot(int* position, size_t* count);
    static int RepeatMode();

    std::atomic<int> position_{0};
    std::atomic<bool> rebuilding_{false};
    std::atomic<int> builtForMode_{0};
    std::atomic<HTREEITEM> folderRow_{nullptr};
    std::shared_ptr<const UNIT_LIST> source_;  // never null
    UNIT_LIST folder_;
    UNIT_LIST shuffled_;
    std::mt19937 random_;  // the shuffle's generator; used under lock_
    CPlaylistTree* tree_ = nullptr;
    base::CriticalSection lock_;      // held for the whole of a rebuild
    base::CriticalSection dataLock_;  // the lists; held briefly, never across a message
};
