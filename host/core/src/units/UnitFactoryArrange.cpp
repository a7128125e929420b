// The factory's whole-list rearrangement, for undo and redo of list edits: one pass over the
// lists however many units come, go or move.
#include <memory>

#include "base/FlatHash.h"

#include "units/DurationReader.h"
#include "units/UnitFactoryImpl.h"
#include "units/UnitLifetime.h"

namespace rodivuzi {

BOOL CUnitFactoryImpl::ArrangeUnits(const std::vector<UNIT_PLACE>& order, std::vector<FACTORY_UNIT_INFO*>* placed) {
    std::vector<FACTORY_UNIT_INFO*> leaving;
    UNIT_LIST untimed;  // units back in the lists whose durations are still to be read
    try {
        std::vector<std::unique_ptr<FACTORY_UNIT_INFO>> made(order.size());
        std::vector<bool> revived(order.size(), false);
        std::vector<FACTORY_UNIT_INFO*> list(order.size());
        // Open-addressed sets: a node a unit would cost as much as the rest of the pass.
        base::FlatHashSet<const FACTORY_UNIT_INFO*> kept;
        kept.reserve(order.size());
        base::ScopedCriticalSection hold(lock_);
        {
            base::FlatHashSet<const FACTORY_UNIT_INFO*> seen;
            base::FlatHashSet<UINT> newIds;
            seen.reserve(order.size());
            for (size_t i = 0; i < order.size(); ++i) {
                FACTORY_UNIT_INFO* unit = order[i].unit;
                if (!unit || !seen.insert(unit)) return FALSE;
                if (live_.count(unit)) {
                    kept.insert(unit);
                } else if (unit->life.load() == kUnitRemoved && WasIssued(unit->unitId) &&
                           !byId_.count(unit->unitId) && newIds.insert(unit->unitId)) {
                    revived[i] = true;  // the caller's reference keeps it from being freed meanwhile
                } else if (unit->life.load() == kUnitFreed) {
                    return FALSE;
                } else {
                    made[i] = std::make_unique<FACTORY_UNIT_INFO>();
                    CopyFields(*unit, *made[i]);
                    unit = made[i].get();
                    if (!WasIssued(unit->unitId) || byId_.count(unit->unitId) || !newIds.insert(unit->unitId))
                        unit->unitId = NewUnitId();
                }
                list[i] = unit;
            }
        }
        for (FACTORY_UNIT_INFO* unit : all_)
            if (!kept.count(unit)) leaving.push_back(unit);
        std::vector<FACTORY_UNIT_INFO*> result;
        if (placed) result = list;
        // The new units join the look-ups first: should that fail, nothing else has changed.
        size_t joined = 0;
        try {
            for (; joined < order.size(); ++joined) {
                if (!made[joined] && !revived[joined]) continue;
                FACTORY_UNIT_INFO* unit = list[joined];
                if (!byId_.contains(unit->unitId)) byId_.assign(unit->unitId, unit);
                live_.insert(unit);
            }
        } catch (...) {
            for (size_t i = 0; i <= joined && i < order.size(); ++i)
                if (made[i] || revived[i]) {
                    byId_.erase(list[i]->unitId);
                    live_.erase(list[i]);
                }
            return FALSE;
        }
        for (FACTORY_UNIT_INFO* unit : leaving) {
            byId_.erase(unit->unitId);
            live_.erase(unit);
            if (active_ == unit) active_ = nullptr;
        }
        std::erase_if(wait_, [&](const FACTORY_UNIT_INFO* unit) { return !kept.count(unit); });
        for (size_t i = 0; i < order.size(); ++i) {
            FACTORY_UNIT_INFO* unit = list[i];
            unit->parentId = order[i].parentId;
            unit->insertAfter = kInsertLast;
            if (revived[i]) {
                unit->hItem = nullptr;
                CUnitLifetime::Revive(unit);
            } else if (made[i]) {
                unit->hItem = nullptr;
                CUnitLifetime::Adopt(made[i].release());
            } else {
                continue;
            }
            try {
                if (CDurationReader::NeedsDuration(*unit)) untimed.emplace_back(unit);
            } catch (...) {
                // Out of memory: those left out keep their rows' lazy reading.
            }
        }
        all_.swap(list);
        ++revision_;
        if (placed) placed->swap(result);
    } catch (...) {
        return FALSE;
    }
    for (FACTORY_UNIT_INFO* unit : leaving) CUnitLifetime::Retire(unit);  // freed with its last reference
    if (!untimed.empty()) CDurationReader::Instance().Enqueue(std::move(untimed));
    return TRUE;
}

}  // namespace rodivuzi
