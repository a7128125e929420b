#include "units/UnitFactoryImpl.h"

#include "base/Text.h"
#include "units/DurationReader.h"
#include "units/UnitLifetime.h"

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <unordered_set>

namespace rodivuzi {
namespace {
std::atomic<UINT> g_nextUnitId{1};

// Room for one more element that grows the vector geometrically: a reserve of exactly one more
// reallocates and copies the whole list at every unit pushed one at a time.
template <class Vector>
void RoomForOneMore(Vector& list) {
    if (list.size() == list.capacity()) list.reserve(std::max<size_t>(16, list.size() * 2));
}

// Folder chains are short; the bound only stops a corrupt parent cycle.
constexpr int kMaxDepth = 4096;

void EraseOne(std::vector<FACTORY_UNIT_INFO*>& list, const FACTORY_UNIT_INFO* unit) {
    // Searched from the back: removals usually hit recent units.
    auto it = std::find(list.rbegin(), list.rend(), unit);
    if (it != list.rend()) list.erase(std::next(it).base());
}
}  // namespace

CUnitFactoryImpl& CUnitFactoryImpl::Instance() {
    // Never destroyed: worker threads may still use it while the process ends.
    static CUnitFactoryImpl* factory = new CUnitFactoryImpl();
    return *factory;
}

UINT CUnitFactoryImpl::NewUnitId() {
    UINT id = g_nextUnitId.fetch_add(1);
    return id;
}

bool CUnitFactoryImpl::WasIssued(UINT id) { return id != 0 && id < g_nextUnitId.load(); }

std::vector<FACTORY_UNIT_INFO*> CUnitFactoryImpl::GetAllUnits() {
    base::ScopedCriticalSection hold(lock_);
    try {
        return all_;
    } catch (...) {
        return {};  // out of memory: an empty walk rather than an exception across the interface
    }
}

std::vector<FACTORY_UNIT_INFO*> CUnitFactoryImpl::GetWaitUnits() {
    base::ScopedCriticalSection hold(lock_);
    try {
        return wait_;
    } catch (...) {
        return {};
    }
}

FACTORY_UNIT_INFO* CUnitFactoryImpl::FirstFileUnit() {
    base::ScopedCriticalSection hold(lock_);
    for (FACTORY_UNIT_INFO* unit : all_)
        if (unit->nodeKind == kNodeFile) return unit;
    return nullptr;
}

UNIT_LIST CUnitFactoryImpl::GetAllUnitRefs() {
    base::ScopedCriticalSection hold(lock_);
    try {
        return UNIT_LIST(all_.begin(), all_.end());
    } catch (...) {
        return {};
    }
}

UNIT_LIST CUnitFactoryImpl::GetWaitUnitRefs() {
    base::ScopedCriticalSection hold(lock_);
    try {
        return UNIT_LIST(wait_.begin(), wait_.end());
    } catch (...) {
        return {};
    }
}

UnitRef CUnitFactoryImpl::FindUnitRef(UINT unitId) {
    if (unitId == 0) return {};
    base::ScopedCriticalSection hold(lock_);
    FACTORY_UNIT_INFO* const* found = byId_.find(unitId);
    return found ? UnitRef(*found) : UnitRef();
}

size_t CUnitFactoryImpl::GetWaitUnitCount() {
    base::ScopedCriticalSection hold(lock_);
    return wait_.size();
}

BOOL CUnitFactoryImpl::IsLiveUnit(const FACTORY_UNIT_INFO* unit) { return IsAlive(unit) ? TRUE : FALSE; }

UnitRef CUnitFactoryImpl::ActiveUnitRef(bool fallback) {
    base::ScopedCriticalSection hold(lock_);
    if (active_) return UnitRef(active_);
    if (fallback)
        for (FACTORY_UNIT_INFO* unit : all_)
            if (unit->nodeKind == kNodeFile) return UnitRef(unit);
    return {};
}

FACTORY_UNIT_INFO* CUnitFactoryImpl::FindUnit(UINT unitId) {
    if (unitId == 0) return nullptr;
    base::ScopedCriticalSection hold(lock_);
    FACTORY_UNIT_INFO* const* found = byId_.find(unitId);
    return found ? *found : nullptr;
}

FACTORY_UNIT_INFO* CUnitFactoryImpl::GetActiveUnit() {
    base::ScopedCriticalSection hold(lock_);
    return active_;
}

void CUnitFactoryImpl::SetActiveUnit(FACTORY_UNIT_INFO* unit) {
    base::ScopedCriticalSection hold(lock_);
    // A stale pointer must not become active.
    active_ = (unit && IsAlive(unit)) ? unit : nullptr;
}

void CUnitFactoryImpl::SetUnitHandle(FACTORY_UNIT_INFO* unit, HTREEITEM item) {
    if (!unit) return;
    base::ScopedCriticalSection hold(lock_);
    unit->hItem = item;
}

void CUnitFactoryImpl::SetUnitHandles(const std::vector<FACTORY_UNIT_INFO*>& units,
                                      const std::vector<HTREEITEM>& items) {
    const size_t count = std::min(units.size(), items.size());
    base::ScopedCriticalSection hold(lock_);
    for (size_t i = 0; i < count; ++i)
        if (units[i]) units[i]->hItem = items[i];
}

int CUnitFactoryImpl::GetUnitImageIndex(FACTORY_UNIT_INFO* unit) {
    if (!unit) return 0;
    base::ScopedCriticalSection hold(lock_);
    return unit->imageKind;
}

void CUnitFactoryImpl::SetUnitImageIndex(FACTORY_UNIT_INFO* unit, int imageKind) {
    if (!unit) return;
    base::ScopedCriticalSection hold(lock_);
    unit->imageKind = imageKind;
}

void CUnitFactoryImpl::SetUnitParentID(FACTORY_UNIT_INFO* unit, UINT parentId) {
    if (!unit) return;
    base::ScopedCriticalSection hold(lock_);
    if (unit->parentId != parentId) ++revision_;
    unit->parentId = parentId;
}

bool CUnitFactoryImpl::IsAlive(const FACTORY_UNIT_INFO* unit) {
    if (!unit) return false;
    base::ScopedCriticalSection hold(lock_);
    return live_.count(unit) != 0;
}

void CUnitFactoryImpl::Forget(FACTORY_UNIT_INFO* unit) {
    ++revision_;
    byId_.erase(unit->unitId);
    live_.erase(unit);
    EraseOne(all_, unit);
    EraseOne(wait_, unit);
    if (active_ == unit) active_ = nullptr;
}

BOOL CUnitFactoryImpl::RemoveUnit(FACTORY_UNIT_INFO* unit) {
    if (!unit) return FALSE;
    {
        base::ScopedCriticalSection hold(lock_);
        if (!IsAlive(unit)) return FALSE;
        Forget(unit);
    }
    CDurationReader::Instance().Forget(unit);
    CUnitLifetime::Retire(unit);  // freed with its last reference
    return TRUE;
}

std::vector<FACTORY_UNIT_INFO*> CUnitFactoryImpl::TakeAllLocked() {
    std::vector<FACTORY_UNIT_INFO*> taken;
    taken.swap(all_);
    ++revision_;
    // Units produced but not in the full list any more cannot be: both lists hold the same units.
    wait_.clear();
    byId_.clear();
    live_.clear();
    active_ = nullptr;
    return taken;
}

void CUnitFactoryImpl::RemoveAllUnits() {
    std::vector<FACTORY_UNIT_INFO*> doomed;
    {
        base::ScopedCriticalSection hold(lock_);
        doomed = TakeAllLocked();
    }
    CDurationReader::Instance().Clear();
    for (FACTORY_UNIT_INFO* unit : doomed) CUnitLifetime::Retire(unit);
}

void CUnitFactoryImpl::RetireAllUnits() { RemoveAllUnits(); }

void CUnitFactoryImpl::ClearWaitUnit() {
    base::ScopedCriticalSection hold(lock_);
    wait_.clear();
}

void CUnitFactoryImpl::ClearWaitUnits(const std::vector<FACTORY_UNIT_INFO*>& shown) {
    base::FlatHashSet<const FACTORY_UNIT_INFO*> gone;
    gone.reserve(shown.size());
    for (const FACTORY_UNIT_INFO* unit : shown) gone.insert(unit);
    base::ScopedCriticalSection hold(lock_);
    std::erase_if(wait_, [&](const FACTORY_UNIT_INFO* unit) { return gone.count(unit) != 0; });
    // A long load's room goes once it is shown; the next load makes its own.
    if (wait_.empty()) wait_.shrink_to_fit();
}

void CUnitFactoryImpl::ReadyFirstUnit() { readyFirst_ = true; }

size_t CUnitFactoryImpl::GetUnitCount() {
    base::ScopedCriticalSection hold(lock_);
    return all_.size();
}

BOOL CUnitFactoryImpl::DeepCopy(const FACTORY_UNIT_INFO* from, FACTORY_UNIT_INFO* to) {
    if (!from || !to || from == to) return FALSE;
    try {
        CopyFields(*from, *to);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

void CUnitFactoryImpl::CopyFields(const FACTORY_UNIT_INFO& from, FACTORY_UNIT_INFO& to) {
    // Texts are copied under each unit's own lock; the lifetime fields stay the copy's.
    to.hItem = nullptr;
    to.path = from.path;
    to.widePath = from.widePath;
    to.hasWidePath = from.hasWidePath;
    to.title = from.title;
    to.secondText = from.secondText;
    to.infoText = from.infoText;
    to.duration = from.duration.load();
    to.nodeKind = from.nodeKind;
    to.unitId = from.unitId;
    to.parentId = from.parentId.load();
    to.insertAfter = from.insertAfter.load();
    to.imageKind = from.imageKind.load();
    to.sourceKind = from.sourceKind;
    to.pattern = from.pattern;
    to.patternFlags = from.patternFlags.load();
    to.expanded = from.expanded.load();
    to.online = from.online;
    delete to.streamInfo;
    to.streamInfo = from.streamInfo ? new STREAM_INFO(*from.streamInfo) : nullptr;
}

UINT CUnitFactoryImpl::ParentIdOf(UINT unitId, bool* found) {
    base::ScopedCriticalSection hold(lock_);
    FACTORY_UNIT_INFO* const* unit = byId_.find(unitId);
    if (found) *found = unit != nullptr;
    return unit ? (*unit)->parentId.load() : 0;
}

bool CUnitFactoryImpl::IsBelow(const FACTORY_UNIT_INFO* unit, UINT folderId) {
    base::ScopedCriticalSection hold(lock_);
    return IsBelowLocked(unit, folderId);
}

bool CUnitFactoryImpl::IsBelowLocked(const FACTORY_UNIT_INFO* unit, UINT folderId) const {
    if (!unit || folderId == 0) return false;
    UINT parent = unit->parentId;
    for (int depth = 0; parent != 0 && depth < kMaxDepth; ++depth) {
        if (parent == folderId) return true;
        FACTORY_UNIT_INFO* const* above = byId_.find(parent);
        if (!above) return false;
        parent = (*above)->parentId;
    }
    return false;
}

size_t CUnitFactoryImpl::IndexOf(const FACTORY_UNIT_INFO* unit) const {
    auto it = std::find(all_.begin(), all_.end(), unit);
    return it == all_.end() ? all_.size() : static_cast<size_t>(it - all_.begin());
}

size_t CUnitFactoryImpl::EndOfSubtree(size_t index) const {
    if (index >= all_.size()) return all_.size();
    UINT folderId = all_[index]->unitId;
    size_t end = index + 1;
    while (end < all_.size() && IsBelowLocked(all_[end], folderId)) ++end;
    return end;
}

size_t CUnitFactoryImpl::InsertPosition(UINT insertAfter, UINT parentId) const {
    auto find = [this](UINT id) -> const FACTORY_UNIT_INFO* {
        FACTORY_UNIT_INFO* const* found = byId_.find(id);
        return found ? *found : nullptr;
    };
    const FACTORY_UNIT_INFO* parent = parentId ? find(parentId) : nullptr;
    if (insertAfter == kInsertFirst) return parent ? IndexOf(parent) + 1 : 0;
    if (insertAfter != 0 && insertAfter != kInsertLast) {
        if (const FACTORY_UNIT_INFO* anchor = find(insertAfter)) return EndOfSubtree(IndexOf(anchor));
    }
    return parent ? EndOfSubtree(IndexOf(parent)) : all_.size();
}

namespace {
// Top-level units in order, each followed by its folder's subtree.
std::vector<FACTORY_UNIT_INFO*> Flatten(const std::vector<FACTORY_UNIT_INFO*>& tops,
                                        const std::unordered_map<UINT, std::vector<FACTORY_UNIT_INFO*>>& children,
                                        size_t expected) {
    std::vector<FACTORY_UNIT_INFO*> ordered;
    ordered.reserve(expected);
    std::vector<std::pair<const std::vector<FACTORY_UNIT_INFO*>*, size_t>> stack{{&tops, 0}};
    while (!stack.empty()) {
        auto& [list, next] = stack.back();
        if (next == list->size()) {
            stack.pop_back();
            continue;
        }
        FACTORY_UNIT_INFO* unit = (*list)[next++];
        ordered.push_back(unit);
        auto it = children.find(unit->unitId);
        if (it != children.end()) stack.push_back({&it->second, 0});
    }
    return ordered;
}

// Each folder's units right after it, order kept otherwise, so that every top-level unit of the
// batch heads one contiguous block.
std::vector<FACTORY_UNIT_INFO*> PreOrder(const std::vector<FACTORY_UNIT_INFO*>& units,
                                         const std::unordered_set<UINT>& batchIds) {
    std::unordered_map<UINT, std::vector<FACTORY_UNIT_INFO*>> children;
    std::vector<FACTORY_UNIT_INFO*> tops;
    for (FACTORY_UNIT_INFO* unit : units) {
        if (batchIds.count(unit->parentId) && unit->parentId != unit->unitId)
            children[unit->parentId].push_back(unit);
        else
            tops.push_back(unit);
    }
    std::vector<FACTORY_UNIT_INFO*> ordered = Flatten(tops, children, units.size());
    if (ordered.size() != units.size()) {  // a parent cycle: keep every unit all the same
        std::unordered_set<const FACTORY_UNIT_INFO*> placed(ordered.begin(), ordered.end());
        for (FACTORY_UNIT_INFO* unit : units)
            if (!placed.count(unit)) ordered.push_back(unit);
    }
    return ordered;
}
}  // namespace

void CUnitFactoryImpl::AddUnits(std::vector<FACTORY_UNIT_INFO*> input) {
    if (input.empty()) return;
    // The batch's units that are the parent of one of its units (batchIds is asked only about
    // parents): none for a list without folders.
    std::unordered_set<UINT> parents;
    for (const FACTORY_UNIT_INFO* unit : input)
        if (unit->parentId) parents.insert(unit->parentId);
    std::unordered_set<UINT> batchIds;
    for (const FACTORY_UNIT_INFO* unit : input)
        if (parents.count(unit->unitId)) batchIds.insert(unit->unitId);
    std::vector<FACTORY_UNIT_INFO*> units = PreOrder(input, batchIds);
    UNIT_LIST untimed;
    {
        base::ScopedCriticalSection hold(lock_);
        // Room first, so that the insertions below cannot fail halfway.
        all_.reserve(all_.size() + units.size());
        wait_.reserve(wait_.size() + units.size());
        byId_.reserve(byId_.size() + units.size());
        live_.reserve(live_.size() + units.size());
        // Blocks: a unit whose folder is outside the batch starts one; its subtree follows it.
        size_t i = 0;
        UINT lastTopId = 0;
        size_t lastEnd = 0;
        while (i < units.size()) {
            size_t j = i + 1;
            while (j < units.size() && batchIds.count(units[j]->parentId)) ++j;
            FACTORY_UNIT_INFO* top = units[i];
            size_t pos = (lastTopId != 0 && top->insertAfter == lastTopId) ? lastEnd
                                                                           : InsertPosition(top->insertAfter, top->parentId);
            pos = std::min(pos, all_.size());
            all_.insert(all_.begin() + static_cast<std::ptrdiff_t>(pos), units.begin() + static_cast<std::ptrdiff_t>(i),
                        units.begin() + static_cast<std::ptrdiff_t>(j));
            for (size_t k = i; k < j; ++k) {
                CUnitLifetime::Adopt(units[k]);
                byId_.assign(units[k]->unitId, units[k]);
                live_.insert(units[k]);
            }
            lastTopId = top->unitId;
            lastEnd = pos + (j - i);
            i = j;
        }
        wait_.insert(wait_.end(), units.begin(), units.end());
        ++revision_;
        // Counted while the lock keeps them alive: a removal may come as soon as it is released.
        try {
            untimed.reserve(units.size());
            for (FACTORY_UNIT_INFO* unit : units)
                if (CDurationReader::NeedsDuration(*unit)) untimed.emplace_back(unit);
        } catch (...) {
            // Out of memory: those left out keep their rows' lazy reading.
        }
    }
    CDurationReader::Instance().Enqueue(std::move(untimed));
}

UINT CUnitFactoryImpl::PushUnit(const FACTORY_UNIT_INFO& from) {
    auto* unit = new (std::nothrow) FACTORY_UNIT_INFO();
    if (!unit) return 0;
    if (!DeepCopy(&from, unit)) {
        delete unit;
        return 0;
    }
    unit->hItem = nullptr;
    UINT id = 0;
    const bool untimedUnit = CDurationReader::NeedsDuration(*unit);
    UNIT_LIST untimed;
    {
        base::ScopedCriticalSection hold(lock_);
        try {
            RoomForOneMore(all_);
            RoomForOneMore(wait_);
            byId_.reserve(byId_.size() + 1);
            live_.reserve(live_.size() + 1);
            if (untimedUnit) untimed.reserve(1);
        } catch (...) {
            delete unit;
            return 0;
        }
        id = from.unitId;
        if (!WasIssued(id) || byId_.count(id)) id = NewUnitId();
        unit->unitId = id;
        CUnitLifetime::Adopt(unit);
        size_t pos = std::min(InsertPosition(unit->insertAfter, unit->parentId), all_.size());
        all_.insert(all_.begin() + static_cast<std::ptrdiff_t>(pos), unit);
        ++revision_;
        wait_.push_back(unit);
        byId_.assign(id, unit);
        live_.insert(unit);
        if (untimedUnit) untimed.emplace_back(unit);  // room was made above
    }
    CDurationReader::Instance().Enqueue(untimed);
    return id;
}

size_t CUnitFactoryImpl::WedgePosition(const FACTORY_UNIT_INFO* unit, const FACTORY_UNIT_INFO* anchor) const {
    size_t pos;
    if (!anchor)
        pos = unit->insertAfter == kInsertFirst ? 0 : all_.size();
    else if (unit->insertAfter == kInsertFirst && anchor->unitId == unit->parentId)
        pos = IndexOf(anchor) + 1;
    else
        pos = EndOfSubtree(IndexOf(anchor));
    return std::min(pos, all_.size());
}

BOOL CUnitFactoryImpl::WedgeDynamicUnit(FACTORY_UNIT_INFO* unit, FACTORY_UNIT_INFO* anchor) {
    base::ScopedCriticalSection hold(lock_);
    if (!IsAlive(unit) || unit == anchor) return FALSE;
    if (anchor && !IsAlive(anchor)) anchor = nullptr;
    // A folder moves with the units below it, so that the list stays in pre-order: were they
    // left behind, the anchor's subtree would seem to end at them.
    const size_t at = IndexOf(unit);
    if (at == all_.size()) return FALSE;
    const size_t end = EndOfSubtree(at);
    if (anchor && IsBelowLocked(anchor, unit->unitId)) return FALSE;  // never into itself
    std::vector<FACTORY_UNIT_INFO*> block(all_.begin() + static_cast<std::ptrdiff_t>(at),
                                          all_.begin() + static_cast<std::ptrdiff_t>(end));
    all_.erase(all_.begin() + static_cast<std::ptrdiff_t>(at), all_.begin() + static_cast<std::ptrdiff_t>(end));
    all_.insert(all_.begin() + static_cast<std::ptrdiff_t>(WedgePosition(unit, anchor)), block.begin(), block.end());
    ++revision_;
    return TRUE;
}

BOOL CUnitFactoryImpl::WedgeDynamicUnits(const std::vector<FACTORY_UNIT_INFO*>& run, FACTORY_UNIT_INFO* anchor) {
    base::ScopedCriticalSection hold(lock_);
    std::vector<FACTORY_UNIT_INFO*> moved;
    std::unordered_set<const FACTORY_UNIT_INFO*> inRun;
    moved.reserve(run.size());
    for (FACTORY_UNIT_INFO* unit : run)
        if (unit && IsAlive(unit) && inRun.insert(unit).second) moved.push_back(unit);
    if (moved.empty() || (moved.size() == 1 && moved.front() == anchor)) return FALSE;
    if (anchor && !IsAlive(anchor)) anchor = nullptr;
    const bool anchorInRun = anchor && inRun.count(anchor) != 0;
    for (const FACTORY_UNIT_INFO* unit : moved)
        if (unit != anchor && unit->nodeKind == kNodeFolder && anchor && IsBelowLocked(anchor, unit->unitId))
            return FALSE;
    // As one WedgeDynamicUnit after another, each unit right after the one before: the run in
    // one piece, in its order, where its first unit goes. A folder's units that are not in the
    // run go with it as they would one at a time: after the run's units below that folder.
    std::vector<FACTORY_UNIT_INFO*> block;
    block.reserve(moved.size());
    struct Open {
        UINT folderId;
        std::vector<FACTORY_UNIT_INFO*> rest;
    };
    std::vector<Open> open;
    auto closeUntil = [&](const FACTORY_UNIT_INFO* next) {
        while (!open.empty() && !(next && IsBelowLocked(next, open.back().folderId))) {
            block.insert(block.end(), open.back().rest.begin(), open.back().rest.end());
            open.pop_back();
        }
    };
    std::unordered_set<const FACTORY_UNIT_INFO*> carried;
    for (FACTORY_UNIT_INFO* unit : moved) {
        if (carried.count(unit)) continue;
        closeUntil(unit);
        block.push_back(unit);
        if (unit->nodeKind != kNodeFolder) continue;
        const size_t at = IndexOf(unit);
        Open folder{unit->unitId, {}};
        for (size_t i = at + 1, end = EndOfSubtree(at); i < end; ++i)
            if (!inRun.count(all_[i]) && carried.insert(all_[i]).second) folder.rest.push_back(all_[i]);
        open.push_back(std::move(folder));
    }
    closeUntil(nullptr);
    // An anchor of the run's own: the run takes its place among the units that stay.
    std::erase_if(all_, [&](const FACTORY_UNIT_INFO* unit) {
        return unit != anchor && (inRun.count(unit) || carried.count(unit));
    });
    size_t pos = 0;
    if (anchorInRun) {
        pos = IndexOf(anchor);
        all_.erase(all_.begin() + static_cast<std::ptrdiff_t>(pos));
    } else {
        pos = WedgePosition(moved.front(), anchor);
    }
    all_.insert(all_.begin() + static_cast<std::ptrdiff_t>(pos), block.begin(), block.end());
    ++revision_;
    return TRUE;
}

size_t CUnitFactoryImpl::RemoveUnits(const std::vector<FACTORY_UNIT_INFO*>& units) {
    std::vector<FACTORY_UNIT_INFO*> removed;
    {
        base::ScopedCriticalSection hold(lock_);
        std::unordered_set<const FACTORY_UNIT_INFO*> doomed;
        for (FACTORY_UNIT_INFO* unit : units)
            if (unit && live_.count(unit) && doomed.insert(unit).second) removed.push_back(unit);
        if (removed.empty()) return 0;
        auto gone = [&](const FACTORY_UNIT_INFO* unit) { return doomed.count(unit) != 0; };
        std::erase_if(all_, gone);
        ++revision_;
        std::erase_if(wait_, gone);
        for (FACTORY_UNIT_INFO* unit : removed) {
            byId_.erase(unit->unitId);
            live_.erase(unit);
        }
        if (active_ && gone(active_)) active_ = nullptr;
    }
    for (FACTORY_UNIT_INFO* unit : removed) CUnitLifetime::Retire(unit);  // freed with its last reference
    return removed.size();
}

}  // namespace rodivuzi

namespace rodivuzi {

namespace {

// The text's sort key as lstrcmpiA compares: keys compared byte by byte order their texts as
// the locale's case-blind comparison does.
std::string SortKey(std::string_view text) {
    const std::string copy(text);  // terminated, for the platform
    const LCID locale = ::GetThreadLocale();
    const DWORD flags = LCMAP_SORTKEY | NORM_IGNORECASE;
    // Most keys fit here: one call makes them, where asking for the size first makes each twice.
    char room[512];
    int size = ::LCMapStringA(locale, flags, copy.c_str(), -1, room, static_cast<int>(sizeof(room)));
    if (size > 0) return std::string(room, static_cast<size_t>(size));
    size = ::LCMapStringA(locale, flags, copy.c_str(), -1, nullptr, 0);
    if (size <= 0) return {};
    std::string sortKey(static_cast<size_t>(size), '\0');
    if (::LCMapStringA(locale, flags, copy.c_str(), -1, sortKey.data(), size) <= 0) return {};
    return sortKey;
}

}  // namespace

void CUnitFactoryImpl::SortUnits(int key) {
    // The order is worked out on a snapshot, outside the lock: the locale's sort keys cost most of
    // a sort, and the user-interface thread asks the factory for its active unit at every paint.
    // It is applied under the lock when the list is still the one it was worked out for (the
    // revision changes with any unit, order or folder); otherwise it is worked out again, the
    // last time holding the lock throughout.
    constexpr int kAttempts = 4;
    std::mt19937 random(std::random_device{}());
    for (int attempt = 1;; ++attempt) {
        std::optional<base::ScopedCriticalSection> whole;
        if (attempt == kAttempts) whole.emplace(lock_);
        UNIT_LIST units;
        UINT revision = 0;
        {
            base::ScopedCriticalSection hold(lock_);
            units.assign(all_.begin(), all_.end());
            revision = revision_.load();
        }
        // Sibling groups in list order, as positions in the snapshot; a unit whose folder is not
        // in the list counts as top level.
        base::FlatHashSet<UINT> ids;
        ids.reserve(units.size());
        for (const UnitRef& unit : units) ids.insert(unit->unitId);
        std::unordered_map<UINT, std::vector<size_t>> children;
        std::vector<size_t> tops;
        tops.reserve(units.size());
        for (size_t i = 0; i < units.size(); ++i) {
            const UINT parent = units[i]->parentId.load();
            if (parent && parent != units[i]->unitId && ids.count(parent))
                children[parent].push_back(i);
            else
                tops.push_back(i);
        }
        // The order of lstrcmpiA, by each text's sort key made once: comparing the texts
        // themselves converts and compares them in the locale at every step of the sort.
        std::vector<std::string> keys;
        if (key != 1) {
            keys.resize(units.size());
            for (size_t i = 0; i < units.size(); ++i) {
                const FACTORY_UNIT_INFO& unit = *units[i];
                if (key == 2)
                    keys[i] = SortKey(unit.title.get());
                else
                    keys[i] = SortKey(key == 0 ? base::FileNamePart(unit.path) : std::string_view(unit.path));
            }
        }
        auto order = [&](std::vector<size_t>& group) {
            if (key == 1)
                std::shuffle(group.begin(), group.end(), random);
            else
                std::stable_sort(group.begin(), group.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
        };
        order(tops);
        for (auto& [id, group] : children) order(group);
        auto pointers = [&](const std::vector<size_t>& group) {
            std::vector<FACTORY_UNIT_INFO*> list;
            list.reserve(group.size());
            for (size_t i : group) list.push_back(units[i].get());
            return list;
        };
        std::unordered_map<UINT, std::vector<FACTORY_UNIT_INFO*>> childUnits;
        for (const auto& [id, group] : children) childUnits.emplace(id, pointers(group));
        std::vector<FACTORY_UNIT_INFO*> sorted = Flatten(pointers(tops), childUnits, units.size());

        base::ScopedCriticalSection hold(lock_);
        if (revision_.load() != revision) continue;  // the list changed meanwhile
        if (sorted.size() != all_.size()) return;    // a parent cycle: leave the order as it was
        for (FACTORY_UNIT_INFO* unit : sorted) unit->insertAfter = kInsertLast;
        all_.swap(sorted);
        ++revision_;
        return;
    }
}

}  // namespace rodivuzi
