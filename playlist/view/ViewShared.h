#pragma once
// Process-wide state of the playlist view's workers: the three worker locks, the flags polled
// across threads and the generations that stop a running worker early.
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>

#include "base/Lock.h"
#include "base/Thread.h"
#include "roDivuzi.h"
#include "tree/PlaylistTree.h"

namespace playlist_view {

// One lock per worker kind; a worker holds its lock for its whole run. Every worker keeps the
// set alive through its own reference, so a lock a worker may still hold is never freed.
struct WorkerLocks {
    base::CriticalSection load;
    base::CriticalSection reindex;
    base::CriticalSection refresh;
};

struct ViewShared {
    std::atomic<bool> loading{false};
    // Loads asked for whose worker has not ended yet (raised before the worker starts, so the
    // list counts as busy from the request on).
    std::atomic<int> loadsAhead{0};
    std::atomic<bool> abortLoad{false};
    std::atomic<bool> removing{false};
    std::atomic<bool> reindexing{false};
    std::atomic<bool> refreshing{false};
    std::atomic<bool> numberingSuppressed{false};
    std::atomic<bool> shuffleRebuildPending{false};
    std::atomic<unsigned> reindexGeneration{0};
    std::atomic<unsigned> refreshGeneration{0};
    // Workers started and not yet ended (load, reindex, refresh, removal).
    std::atomic<int> runningWorkers{0};
    // Numbering passes requested that have not yet begun to walk the rows: a tag refresh that
    // re-read files leaves the total to them instead of asking for one more full pass.
    std::atomic<int> numberingAhead{0};
    // Numbering passes are numbered as they are asked for; the highest that published its
    // order is done. While one is owed, a row pass does not stop it: its order would be lost.
    // A pass refused because the list was busy stays owed until one is done after it.
    std::atomic<unsigned> numberingAsked{0};
    std::atomic<unsigned> numberingDone{0};
};

ViewShared& Shared();

// The unit's row, checked against the tree's own records: null unless the row exists and shows
// this unit. A unit's handle is a hint only (its row may have gone, and a new row may have been
// given the handle); no handle reaches the tree without this check.
inline HTREEITEM RowOf(const CPlaylistTree& tree, const FACTORY_UNIT_INFO* unit) {
    const HTREEITEM row = unit ? unit->hItem.load() : nullptr;
    return row && tree.RowUnit(row) == unit ? row : nullptr;
}

// The insertion of a row for the unit, with the row attributes the host gave it. The record
// gets the unit itself, its texts and node kind at once (the host's row value is 0 and the record
// would be given the unit right after anyway).
// Fills a row in place: a batch that is filled again keeps its texts' room.
inline void FillRowInsert(TREE_ROW_INSERT& row, FACTORY_UNIT_INFO* unit, HTREEITEM parent = TVI_ROOT,
                          HTREEITEM after = TVI_LAST) {
    row.mask = unit->rowMask;
    row.text = " ";
    row.state = unit->rowState;
    row.stateMask = unit->rowStateMask;
    unit->title.CopyTo(row.text1);
    unit->secondText.CopyTo(row.text2);
    row.nodeKind = unit->nodeKind;
    row.image = 0;
    row.selectedImage = 0;
    row.unit = unit;
    row.parent = parent;
    row.insertAfter = after;
}

inline TREE_ROW_INSERT RowInsertFor(FACTORY_UNIT_INFO* unit, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST) {
    TREE_ROW_INSERT row;
    FillRowInsert(row, unit, parent, after);
    return row;
}

// A test seam: a hook run on a worker's thread at a named point (a file about to be read, a
// step reached), with the name. Unset, it costs one atomic load.
using SeamHook = void (*)(const char* what, void* context);
class TestSeam {
public:
    // Null removes the hook.
    void Set(SeamHook hook, void* context);
    void Run(const char* what);

private:
    base::CriticalSection lock_;
    SeamHook hook_ = nullptr;
    void* context_ = nullptr;
    std::atomic<bool> set_{false};
};

// Runs on the numbering worker as "numbered" once its pass has walked the rows, before it
// publishes the order and the total it counted.
TestSeam& NumberingSeam();

// Dispatches this thread's messages (the workers send to it) while waiting() holds, up to
// limitMs; true when it stopped holding. A quit message goes back to the loop that owns it and
// ends the wait.
bool PumpWhile(const std::function<bool()>& waiting, DWORD limitMs);

// Holds a worker's place in runningWorkers for its lifetime.
class WorkerScope {
public:
    WorkerScope() { Shared().runningWorkers.fetch_add(1); }
    ~WorkerScope() { Shared().runningWorkers.fetch_sub(1); }
    WorkerScope(const WorkerScope&) = delete;
    WorkerScope& operator=(const WorkerScope&) = delete;
};

// Sets a flag for a scope, or until whoever it is handed over to clears it.
class FlagScope {
public:
    explicit FlagScope(std::atomic<bool>& flag) : flag_(&flag) { flag_->store(true); }
    ~FlagScope() {
        if (flag_) flag_->store(false);
    }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;
    // The flag stays set past the scope.
    void HandOver() { flag_ = nullptr; }

private:
    std::atomic<bool>* flag_;
};

// Starts fn(block) on a new thread with a heap parameter block that the thread frees; when the
// thread cannot be created the block is freed here and false is returned. The thread keeps
// this module loaded until it has ended (base::StartPinnedThread).
template <typename Block>
bool StartWorker(std::unique_ptr<Block> block, void (*body)(Block&)) {
    struct Start {
        std::unique_ptr<Block> block;
        void (*body)(Block&);
    };
    auto start = std::make_unique<Start>(Start{std::move(block), body});
    auto entry = [](void* parameter) -> DWORD {
        std::unique_ptr<Start> owned(static_cast<Start*>(parameter));
        try {
            owned->body(*owned->block);
        } catch (...) {
            // A worker never lets an exception out of its thread.
        }
        return 0;
    };
    HANDLE thread = base::StartPinnedThread(entry, start.get());
    if (!thread) return false;
    start.release();
    ::CloseHandle(thread);
    return true;
}

}  // namespace playlist_view
