#include "UndoHistory.h"

#include <utility>

namespace playlist_view {

void CUndoHistory::Clear() {
    undo_.clear();
    redo_.clear();
    held_ = 0;
    lastChanged_.clear();
}

void CUndoHistory::Rebase(ListState now, UINT revision) {
    Clear();
    filesDeletedPending_ = false;
    last_ = std::move(now);
    revision_ = revision;
    seen_ = !last_.empty() || revision != 0;
}

bool CUndoHistory::Record(ListState now, UINT revision) {
    revision_ = revision;
    seen_ = true;
    if (SameList(last_, now)) {
        last_ = std::move(now);  // the same units: the state holds them, not removed ones
        return false;
    }
    Step step;
    step.delta = ListDelta::Between(last_, now);
    step.filesDeleted = filesDeletedPending_;
    filesDeletedPending_ = false;
    last_ = std::move(now);
    if (step.delta.Empty()) return false;
    for (const Step& dropped : redo_) held_ -= dropped.delta.Entries();
    redo_.clear();
    held_ += step.delta.Entries();
    undo_.push_back(std::move(step));
    Trim();
    return true;
}

void CUndoHistory::Trim() {
    // Only after a new edit, when nothing waits to be redone: the oldest steps go first.
    while (undo_.size() > 1 && (undo_.size() > kMaxSteps || held_ > kMaxHeldEntries)) {
        held_ -= undo_.front().delta.Entries();
        undo_.pop_front();
    }
}

bool CUndoHistory::Plan(bool undo, const ListState& now, std::vector<UNIT_PLACE>& order) {
    std::deque<Step>& from = undo ? undo_ : redo_;
    if (from.empty()) return false;
    // Undo turns the list after the step into the one before it (side 0); redo the other way.
    if (SameList(last_, now) && from.back().delta.Target(now, undo ? 0 : 1, order)) return true;
    Clear();
    last_ = now;
    seen_ = false;
    return false;
}

void CUndoHistory::Done(bool undo, const std::vector<FACTORY_UNIT_INFO*>& placed, ListState now, UINT revision) {
    std::deque<Step>& from = undo ? undo_ : redo_;
    std::deque<Step>& to = undo ? redo_ : undo_;
    if (from.empty()) return;
    Step step = std::move(from.back());
    from.pop_back();
    const int side = undo ? 0 : 1;
    step.delta.Adopt(side, placed);
    lastChanged_ = step.delta.ChangedIds(side);
    to.push_back(std::move(step));
    last_ = std::move(now);
    revision_ = revision;
    seen_ = true;
}

}  // namespace playlist_view
