/*
 * Moves batches of tree rows from a calling thread to one inserting thread and brings the new
 * handles back. Hand leaves a pointer in rows_, Run takes it and inserts with the lock released,
 * and Collect waits for done_ and takes items_. Both directions share lock_ and changed_, so each
 * wait rechecks its own condition.
 */
#include "RowCourier.h"

#include "base/Thread.h"

namespace playlist_view {

CRowCourier::~CRowCourier() {
    if (!thread_) return;
    {
        base::ScopedCriticalSection hold(lock_);
        // Set under the lock, so that Run cannot test it, miss the wake and then sleep for good.
        stopping_ = true;
        ::WakeAllConditionVariable(&changed_);
    }
    // The batch in flight goes in first: its rows belong to the caller, who goes on after this.
    ::WaitForSingleObject(thread_.get(), INFINITE);
}

bool CRowCourier::StartThread() {
    // One attempt only: after a failure each later batch is inserted inside Hand.
    if (threadTried_) return static_cast<bool>(thread_);
    threadTried_ = true;
    thread_.reset(base::StartPinnedThread(&CRowCourier::Entry, this));
    return static_cast<bool>(thread_);
}

void CRowCourier::Hand(const std::vector<TREE_ROW_INSERT>* rows) {
    inFlight_ = true;
    if (!StartThread()) {
        items_ = tree_.InsertRows(*rows);
        done_ = true;
        return;
    }
    base::ScopedCriticalSection hold(lock_);
    rows_ = rows;
    done_ = false;
    ::WakeAllConditionVariable(&changed_);
}

std::vector<HTREEITEM> CRowCourier::Collect() {
    std::vector<HTREEITEM> items;
    if (!inFlight_) return items;
    inFlight_ = false;
    base::ScopedCriticalSection hold(lock_);
    while (!done_) ::SleepConditionVariableCS(&changed_, lock_.native(), INFINITE);
    items.swap(items_);
    return items;
}

DWORD WINAPI CRowCourier::Entry(void* self) {
    try {
        static_cast<CRowCourier*>(self)->Run();
    } catch (...) {
    }
    return 0;
}

void CRowCourier::Run() {
    for (;;) {
        const std::vector<TREE_ROW_INSERT>* rows = nullptr;
        {
            base::ScopedCriticalSection hold(lock_);
            while (!rows_ && !stopping_) ::SleepConditionVariableCS(&changed_, lock_.native(), INFINITE);
            // A batch still waiting when stopping_ is set is inserted first; the thread ends on
            // the next turn.
            if (!rows_) return;
            rows = rows_;
            rows_ = nullptr;
        }
        std::vector<HTREEITEM> items;
        try {
            items = tree_.InsertRows(*rows);
        } catch (...) {
            items.clear();  // out of memory: the batch counts as failed
        }
        base::ScopedCriticalSection hold(lock_);
        items_.swap(items);
        // Set after a failed insertion too, or Collect would wait forever.
        done_ = true;
        ::WakeAllConditionVariable(&changed_);
    }
}

}  // namespace playlist_view
