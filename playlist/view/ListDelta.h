#pragma once
// What one edit changed in the host's full list, kept so that it can be taken back and done
// again: the units only one side has (removed or added, their records held), and the units
// both sides have whose place or folder differs. Units that kept their place relative to each
// other are not stored, so a step costs what it changed, not the length of the list.
#include <windows.h>

#include <cstddef>
#include <vector>

#include "roDivuzi.h"

namespace playlist_view {

// One unit of a list state: the unit, and its ID and folder's ID when the state was taken.
struct ListEntry {
    UnitRef unit;
    UINT id = 0;
    UINT parentId = 0;
};
using ListState = std::vector<ListEntry>;

// The host's full list as it stands, in order.
ListState TakeListState(CUnitFactory& factory);
// Whether two states hold the same units in the same order and folders.
bool SameList(const ListState& a, const ListState& b);

class ListDelta {
public:
    // Side 0 is the list before the edit, side 1 after it.
    static ListDelta Between(const ListState& before, const ListState& after);
    bool Empty() const { return only_[0].empty() && only_[1].empty() && moved_.empty(); }

    // The factory's order (ArrangeUnits) that turns `now`, which must be the other side, into
    // `side`; false when `now` is not the other side.
    bool Target(const ListState& now, int side, std::vector<UNIT_PLACE>& order) const;
    // After the factory took that order: the units it made for the side's own entries, so that
    // the next turn finds them (placed: the unit at each place, as ArrangeUnits gives it).
    void Adopt(int side, const std::vector<FACTORY_UNIT_INFO*>& placed);
    // The IDs of the units `side` has that the other lacks or holds elsewhere, in its order.
    std::vector<UINT> ChangedIds(int side) const;

    // Unit records the delta keeps (for the history's bound).
    size_t HeldUnits() const { return only_[0].size() + only_[1].size(); }
    size_t Entries() const { return HeldUnits() + moved_.size(); }

private:
    struct Only {
        UnitRef unit;
        UINT index = 0;
        UINT parentId = 0;
    };
    struct Moved {
        UINT id = 0;
        UINT index[2] = {0, 0};
        UINT parentId[2] = {0, 0};
    };
    std::vector<Only> only_[2];
    std::vector<Moved> moved_;
    size_t size_[2] = {0, 0};
};

}  // namespace playlist_view
