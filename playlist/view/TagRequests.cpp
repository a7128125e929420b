/*
 * Gathers refresh and read requests into one waiting round for a single worker. The caller that
 * gets true from an Ask method starts the worker, which calls Take until it returns nothing; if
 * the start fails, StartFailed must follow, or running_ would stay set and no later request would
 * start one.
 */
#include "TagRequests.h"

#include <algorithm>

namespace playlist_view {

// The caller holds lock_.
bool TagRequests::StartLocked() {
    if (running_) return false;
    running_ = true;
    return true;
}

bool TagRequests::AskRefresh(bool force) {
    base::ScopedCriticalSection hold(lock_);
    waiting_.refresh = true;
    // A forced request stays forced when an unforced one joins it.
    waiting_.force = waiting_.force || force;
    return StartLocked();
}

bool TagRequests::AskRead(FACTORY_UNIT_INFO* unit) {
    if (!unit) return false;
    base::ScopedCriticalSection hold(lock_);
    UNIT_LIST& units = waiting_.units;
    const bool queued = std::any_of(units.begin(), units.end(), [unit](const UnitRef& u) { return u.get() == unit; });
    if (!queued) {
        // Bounded: the oldest neighbours are the least likely to matter.
        if (units.size() >= kMaxUnits) units.erase(units.begin());
        units.emplace_back(unit);
    }
    return StartLocked();
}

std::optional<TagRequests::Round> TagRequests::Take() {
    base::ScopedCriticalSection hold(lock_);
    if (!waiting_.refresh && waiting_.units.empty()) {
        // Cleared under the same lock as the test, so a request arriving next is told to start a
        // worker.
        running_ = false;
        return std::nullopt;
    }
    Round round = std::move(waiting_);
    waiting_ = Round();
    return round;
}

void TagRequests::StartFailed() {
    Round dropped;
    base::ScopedCriticalSection hold(lock_);
    running_ = false;
    std::swap(dropped, waiting_);
}

void TagRequests::Clear() {
    // Declared before the lock, dropped lets go of its units after the lock is released. running_
    // stays as it is: a running worker ends at its next Take.
    Round dropped;
    base::ScopedCriticalSection hold(lock_);
    std::swap(dropped, waiting_);
}

}  // namespace playlist_view
