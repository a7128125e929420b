#pragma once
// The undo and redo history of list edits: each settled change of the host's full list is one
// step (ListDelta), newest last. The history keeps the list as it last saw it, so that the next
// change is found by comparing; it is bounded in steps and in the unit records the steps keep
// (the oldest steps go first; the newest always stays).
#include <cstddef>
#include <deque>
#include <vector>

#include "ListDelta.h"

namespace playlist_view {

class CUndoHistory {
public:
    static constexpr size_t kMaxSteps = 100;
    // About two copies of a 100,000-entry list; one larger step is still kept, alone.
    static constexpr size_t kMaxHeldEntries = 250000;

    // The list as it stands is where the history starts (the list saved at the last exit):
    // nothing to undo or redo.
    void Rebase(ListState now, UINT revision = 0);
    // A change from the last state to `now` becomes a step (a new edit drops what could be
    // redone). True when there was a change.
    bool Record(ListState now, UINT revision = 0);
    // Whether the host's list revision is still the one the history last saw (no comparison is
    // needed then).
    bool Current(UINT revision) const { return seen_ && revision == revision_; }
    // The change being recorded next deleted the files of its units (they are in the recycle
    // bin; taking the step back brings back only the entries).
    void MarkFilesDeleted() { filesDeletedPending_ = true; }

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // Whether the step the next undo takes back deleted files.
    bool UndoDeletedFiles() const { return !undo_.empty() && undo_.back().filesDeleted; }

    // The factory's order that takes back (undo) or does again (redo) the newest step, from the
    // list `now`; false when there is none, or the history does not fit the list (it is
    // cleared then, and starts again from `now`).
    bool Plan(bool undo, const ListState& now, std::vector<UNIT_PLACE>& order);
    // The factory took the planned order: the step moves to the other stack, and the history
    // goes on from `now`. placed: the units ArrangeUnits gave.
    void Done(bool undo, const std::vector<FACTORY_UNIT_INFO*>& placed, ListState now, UINT revision = 0);
    // The units the last step done or taken back brought or put in place (to select them).
    const std::vector<UINT>& LastChangedIds() const { return lastChanged_; }

    size_t UndoDepth() const { return undo_.size(); }
    size_t RedoDepth() const { return redo_.size(); }
    size_t HeldEntries() const { return held_; }

private:
    struct Step {
        ListDelta delta;
        bool filesDeleted = false;
    };
    void Trim();
    void Clear();

    ListState last_;
    UINT revision_ = 0;
    bool seen_ = false;
    std::deque<Step> undo_;
    std::deque<Step> redo_;
    size_t held_ = 0;
    bool filesDeletedPending_ = false;
    std::vector<UINT> lastChanged_;
};

}  // namespace playlist_view
