#pragma once
// The unit factory: owns every unit record, the full list in playlist order and the list of
// units produced but not yet shown. One lock guards both lists and the ID map; callers get
// snapshots.
#include <atomic>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/FlatHash.h"
#include "base/Lock.h"
#include "roDivuzi.h"

namespace rodivuzi {

class CUnitFactoryImpl final : public CUnitFactory {
public:
    static CUnitFactoryImpl& Instance();

    std::vector<FACTORY_UNIT_INFO*> GetAllUnits() override;
    std::vector<FACTORY_UNIT_INFO*> GetWaitUnits() override;
    FACTORY_UNIT_INFO* FindUnit(UINT unitId) override;
    FACTORY_UNIT_INFO* GetActiveUnit() override;
    void SetActiveUnit(FACTORY_UNIT_INFO* unit) override;
    void SetUnitHandle(FACTORY_UNIT_INFO* unit, HTREEITEM item) override;
    void SetUnitHandles(const std::vector<FACTORY_UNIT_INFO*>& units, const std::vector<HTREEITEM>& items) override;
    int GetUnitImageIndex(FACTORY_UNIT_INFO* unit) override;
    void SetUnitImageIndex(FACTORY_UNIT_INFO* unit, int imageKind) override;
    void SetUnitParentID(FACTORY_UNIT_INFO* unit, UINT parentId) override;
    BOOL RemoveUnit(FACTORY_UNIT_INFO* unit) override;
    void RemoveAllUnits() override;
    void ClearWaitUnit() override;
    void ClearWaitUnits(const std::vector<FACTORY_UNIT_INFO*>& shown) override;
    void ReadyFirstUnit() override;
    size_t GetUnitCount() override;
    BOOL DeepCopy(const FACTORY_UNIT_INFO* from, FACTORY_UNIT_INFO* to) override;
    UINT PushUnit(const FACTORY_UNIT_INFO& from) override;
    BOOL WedgeDynamicUnit(FACTORY_UNIT_INFO* unit, FACTORY_UNIT_INFO* anchor) override;
    UNIT_LIST GetAllUnitRefs() override;
    UNIT_LIST GetWaitUnitRefs() override;
    UnitRef FindUnitRef(UINT unitId) override;
    size_t GetWaitUnitCount() override;
    BOOL IsLiveUnit(const FACTORY_UNIT_INFO* unit) override;
    size_t RemoveUnits(const std::vector<FACTORY_UNIT_INFO*>& units) override;
    BOOL WedgeDynamicUnits(const std::vector<FACTORY_UNIT_INFO*>& run, FACTORY_UNIT_INFO* anchor) override;
    BOOL ArrangeUnits(const std::vector<UNIT_PLACE>& order, std::vector<FACTORY_UNIT_INFO*>* placed) override;
    UINT ListRevision() override { return revision_.load(); }

    FACTORY_UNIT_INFO* FirstFileUnit();
    // The active unit, or with fallback the first file unit, as a counted reference.
    UnitRef ActiveUnitRef(bool fallback);
    // A fresh ID, never given before in this process.
    static UINT NewUnitId();
    // Whether NewUnitId has given this ID (a record's ID that was never given is not kept).
    static bool WasIssued(UINT id);
    // Adds a batch made by the generator: `units` in pre-order, their top-level entries placed
    // by their insert-after fields. The factory takes ownership. Both lists grow.
    void AddUnits(std::vector<FACTORY_UNIT_INFO*> units);
    // Takes the ready-first request, if any.
    bool TakeReadyFirst() { return readyFirst_.exchange(false); }
    // A replacing load: the old units leave both lists (the view's rows keep their records
    // until its rebuild deletes the rows).
    void RetireAllUnits();
    // The unit with that ID when it is still alive (the pointer may be stale).
    bool IsAlive(const FACTORY_UNIT_INFO* unit);
    // The folder ID of a live unit; *found false when there is no unit with that ID.
    UINT ParentIdOf(UINT unitId, bool* found);
    // Orders each folder's units among themselves by the sort key (0 file name, 1 random,
    // 2 title, 3 full path), folders keeping their subtrees; insert-after becomes kInsertLast so
    // that a rebuild follows the list order.
    void SortUnits(int key);
    // Whether `unit` lies somewhere below the folder with `folderId`.
    bool IsBelow(const FACTORY_UNIT_INFO* unit, UINT folderId);

private:
    CUnitFactoryImpl() = default;
    static void CopyFields(const FACTORY_UNIT_INFO& from, FACTORY_UNIT_INFO& to);
    bool IsBelowLocked(const FACTORY_UNIT_INFO* unit, UINT folderId) const;
    size_t IndexOf(const FACTORY_UNIT_INFO* unit) const;
    size_t EndOfSubtree(size_t index) const;
    size_t InsertPosition(UINT insertAfter, UINT parentId) const;
    // Where WedgeDynamicUnit puts a unit taken out of the full list, after anchor (may be null).
    size_t WedgePosition(const FACTORY_UNIT_INFO* unit, const FACTORY_UNIT_INFO* anchor) const;
    void Forget(FACTORY_UNIT_INFO* unit);
    // Every unit leaves the lists; the callers retire the units returned, outside the lock.
    std::vector<FACTORY_UNIT_INFO*> TakeAllLocked();

    base::CriticalSection lock_;
    std::vector<FACTORY_UNIT_INFO*> all_;
    std::vector<FACTORY_UNIT_INFO*> wait_;
    base::FlatHashMap<UINT, FACTORY_UNIT_INFO*> byId_;
    base::FlatHashSet<const FACTORY_UNIT_INFO*> live_;
    FACTORY_UNIT_INFO* active_ = nullptr;
    std::atomic<bool> readyFirst_{false};
    // Bumped (under lock_) by every change of all_ or of a listed unit's folder: ListRevision.
    std::atomic<UINT> revision_{0};
};

}  // namespace rodivuzi
