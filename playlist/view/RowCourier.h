#pragma once
// Carries a load's batches of rows to the tree on a thread of its own: the user-interface
// thread inserts one batch while the load worker fills the next, instead of each waiting for
// the other. One batch is in flight at a time; the worker collects it before it hands on the
// next. Without its thread (none could be made) a batch is inserted as it is handed on.
#include <windows.h>

#include <vector>

#include "base/Handles.h"
#include "base/Lock.h"
#include "tree/PlaylistTree.h"

namespace playlist_view {

class CRowCourier {
public:
    explicit CRowCourier(CPlaylistTree& tree) : tree_(tree) {}
    // Waits for the batch in flight and ends the thread.
    ~CRowCourier();
    CRowCourier(const CRowCourier&) = delete;
    CRowCourier& operator=(const CRowCourier&) = delete;

    // The rows stay the caller's and untouched by it until Collect.
    void Hand(const std::vector<TREE_ROW_INSERT>* rows);
    // Waits for the batch in flight; the handles the tree gave its rows (as InsertRows).
    std::vector<HTREEITEM> Collect();
    bool InFlight() const { return inFlight_; }

private:
    static DWORD WINAPI Entry(void* self);
    void Run();
    bool StartThread();

    CPlaylistTree& tree_;
    base::CriticalSection lock_;
    CONDITION_VARIABLE changed_ = CONDITION_VARIABLE_INIT;
    const std::vector<TREE_ROW_INSERT>* rows_ = nullptr;  // handed on, not yet inserted
    std::vector<HTREEITEM> items_;
    bool done_ = false;      // the batch in flight is in
    bool stopping_ = false;
    bool inFlight_ = false;  // the worker's own view: handed on and not collected
    base::UniqueHandle thread_;
    bool threadTried_ = false;
};

}  // namespace playlist_view
