#pragma once
// The shuffled play order of the view. The numbering pass hands it the file units in display
// order (the source list); RebuildOrder shuffles them. Queries see a complete list or nothing:
// the lists change only under the lock while *rebuilding* is set.
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <vector>

#include "base/Lock.h"
#include "roDivuzi.h"

class CPlaylistTree;

class CPlayOrder {
public:
    CPlayOrder() = default;
    CPlayOrder(const CPlayOrder&) = delete;
    CPlayOrder& operator=(const CPlayOrder&) = delete;

    void SetTree(CPlaylistTree* tree) { tree_ = tree; }
    void SetBuiltForMode(int repeatMode) { builtForMode_ = repeatMode; }
    int BuiltForMode() const { return builtForMode_; }

    // Source list, refilled by every numbering pass.
    void ClearSource();
    void Append(FACTORY_UNIT_INFO* unit);
    // Replaces the source list in one step (the numbering pass builds it aside).
    void SetSource(std::vector<FACTORY_UNIT_INFO*> units);
    size_t SourceCount();

    // Shuffles the source list; with keep set and an order present, the order stays.
    void RebuildOrder(int keep);
    bool IsRebuilding() const { return rebuilding_.load(); }

    // The unit at the current position, looked up again by ID; null when none.
    FACTORY_UNIT_INFO* CurrentUnit();
    int Position() const { return position_.load(); }
    std::vector<FACTORY_UNIT_INFO*> ShuffledList();

    // Teardown and RemoveAll: every list and buffer emptied.
    void Clear();

private:
    std::atomic<int> position_{0};
    std::atomic<bool> rebuilding_{false};
    int builtForMode_ = 0;
    HTREEITEM folderRow_ = nullptr;
    std::vector<FACTORY_UNIT_INFO*> source_;
    std::vector<FACTORY_UNIT_INFO*> folder_;
    std::vector<FACTORY_UNIT_INFO*> shuffled_;
    std::vector<UINT> shuffledIds_;  // IDs taken while the units were known to live
    std::vector<FACTORY_UNIT_INFO*> scratch_;
    CPlaylistTree* tree_ = nullptr;
    base::CriticalSection lock_;
};
