#include "ListDelta.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "base/FlatHash.h"

namespace playlist_view {

ListState TakeListState(CUnitFactory& factory) {
    UNIT_LIST units = factory.GetAllUnitRefs();
    ListState state;
    state.reserve(units.size());
    for (UnitRef& unit : units) {
        if (!unit) continue;
        ListEntry entry;
        entry.id = unit->unitId;
        entry.parentId = unit->parentId.load();
        entry.unit = std::move(unit);
        state.push_back(std::move(entry));
    }
    return state;
}

bool SameList(const ListState& a, const ListState& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].parentId != b[i].parentId) return false;
    return true;
}

namespace {

// Positions (into seq) of one longest strictly increasing run of seq's values.
std::vector<size_t> LongestIncreasing(const std::vector<UINT>& seq) {
    std::vector<size_t> tails;  // tails[k]: index of the smallest end of a run of length k+1
    std::vector<size_t> previous(seq.size(), SIZE_MAX);
    for (size_t i = 0; i < seq.size(); ++i) {
        auto at = std::lower_bound(tails.begin(), tails.end(), seq[i],
                                   [&](size_t t, UINT value) { return seq[t] < value; });
        if (at != tails.begin()) previous[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<size_t> run;
    for (size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = previous[i]) run.push_back(i);
    std::reverse(run.begin(), run.end());
    return run;
}

}  // namespace

ListDelta ListDelta::Between(const ListState& before, const ListState& after) {
    ListDelta delta;
    delta.size_[0] = before.size();
    delta.size_[1] = after.size();
    // Flat tables: a load's step is taken over a hundred thousand units, and a node a unit left
    // megabytes of freed small blocks behind in the heap. Keyed by ID + 1 (they keep no 0); the
    // first place of an ID counts.
    base::FlatHashMap<uint64_t, UINT> indexBefore;
    base::FlatHashMap<uint64_t, UINT> indexAfter;
    indexBefore.reserve(before.size());
    indexAfter.reserve(after.size());
    auto key = [](UINT id) { return static_cast<uint64_t>(id) + 1; };
    for (size_t i = 0; i < before.size(); ++i)
        if (!indexBefore.contains(key(before[i].id))) indexBefore.assign(key(before[i].id), static_cast<UINT>(i));
    for (size_t i = 0; i < after.size(); ++i)
        if (!indexAfter.contains(key(after[i].id))) indexAfter.assign(key(after[i].id), static_cast<UINT>(i));
    for (size_t i = 0; i < before.size(); ++i)
        if (!indexAfter.contains(key(before[i].id)))
            delta.only_[0].push_back({before[i].unit, static_cast<UINT>(i), before[i].parentId});
    // The units both sides have, in the order after the edit, with their places before it: the
    // longest run whose places still rise kept its order; the others moved.
    std::vector<UINT> common;      // index in after
    std::vector<UINT> wasAt;       // index in before
    for (size_t i = 0; i < after.size(); ++i) {
        const UINT* found = indexBefore.find(key(after[i].id));
        if (!found) {
            delta.only_[1].push_back({after[i].unit, static_cast<UINT>(i), after[i].parentId});
            continue;
        }
        common.push_back(static_cast<UINT>(i));
        wasAt.push_back(*found);
    }
    std::vector<bool> stayed(common.size(), false);
    for (size_t k : LongestIncreasing(wasAt)) stayed[k] = true;
    for (size_t k = 0; k < common.size(); ++k) {
        const ListEntry& now = after[common[k]];
        const ListEntry& then = before[wasAt[k]];
        if (stayed[k] && now.parentId == then.parentId) continue;
        delta.moved_.push_back({now.id, {wasAt[k], common[k]}, {then.parentId, now.parentId}});
    }
    // A step is kept for long (a load's holds every unit): without the room its growth left.
    for (std::vector<Only>& only : delta.only_) only.shrink_to_fit();
    delta.moved_.shrink_to_fit();
    return delta;
}

bool ListDelta::Target(const ListState& now, int side, std::vector<UNIT_PLACE>& order) const {
    const int other = 1 - side;
    if (now.size() != size_[other]) return false;
    std::unordered_set<UINT> leaving;
    std::unordered_map<UINT, FACTORY_UNIT_INFO*> moving;
    leaving.reserve(only_[other].size());
    moving.reserve(moved_.size());
    for (const Only& entry : only_[other]) leaving.insert(entry.unit->unitId);
    for (const Moved& entry : moved_) moving.emplace(entry.id, nullptr);

    // What keeps its relative order, as it stands now; the rest is placed at its side's index.
    std::vector<UNIT_PLACE> stays;
    stays.reserve(now.size());
    size_t left = 0;
    for (const ListEntry& entry : now) {
        if (leaving.count(entry.id)) {
            ++left;
            continue;
        }
        if (auto found = moving.find(entry.id); found != moving.end()) {
            found->second = entry.unit.get();
            continue;
        }
        stays.push_back({entry.unit.get(), entry.parentId});
    }
    if (left != leaving.size()) return false;
    struct Placed {
        UINT index;
        UNIT_PLACE place;
    };
    std::vector<Placed> placed;
    placed.reserve(only_[side].size() + moved_.size());
    for (const Only& entry : only_[side]) placed.push_back({entry.index, {entry.unit.get(), entry.parentId}});
    for (const Moved& entry : moved_) {
        FACTORY_UNIT_INFO* unit = moving[entry.id];
        if (!unit) return false;
        placed.push_back({entry.index[side], {unit, entry.parentId[side]}});
    }
    if (stays.size() + placed.size() != size_[side]) return false;
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.index < b.index; });
    order.clear();
    order.reserve(size_[side]);
    size_t next = 0;
    size_t stay = 0;
    for (size_t i = 0; i < size_[side]; ++i) {
        if (next < placed.size() && placed[next].index == i) {
            order.push_back(placed[next++].place);
        } else {
            if (stay >= stays.size()) return false;
            order.push_back(stays[stay++]);
        }
    }
    return next == placed.size() && stay == stays.size();
}

void ListDelta::Adopt(int side, const std::vector<FACTORY_UNIT_INFO*>& placed) {
    for (Only& entry : only_[side])
        if (entry.index < placed.size() && placed[entry.index]) entry.unit = placed[entry.index];
}

std::vector<UINT> ListDelta::ChangedIds(int side) const {
    std::vector<std::pair<UINT, UINT>> found;  // index on the side, ID
    found.reserve(only_[side].size() + moved_.size());
    for (const Only& entry : only_[side]) found.emplace_back(entry.index, entry.unit->unitId);
    for (const Moved& entry : moved_) found.emplace_back(entry.index[side], entry.id);
    std::sort(found.begin(), found.end());
    std::vector<UINT> ids;
    ids.reserve(found.size());
    for (const auto& [index, id] : found) ids.push_back(id);
    return ids;
}

}  // namespace playlist_view
