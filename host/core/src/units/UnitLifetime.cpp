#include "units/UnitLifetime.h"

#include "base/Text.h"

namespace rodivuzi {

CUnitLifetime& CUnitLifetime::Instance() {
    // Never destroyed: references may be released while the process ends.
    static CUnitLifetime* lifetime = new CUnitLifetime();
    return *lifetime;
}

void CUnitLifetime::Adopt(FACTORY_UNIT_INFO* unit) {
    unit->references.fetch_add(1, std::memory_order_relaxed);
    unit->life.store(kUnitLive);
}

void CUnitLifetime::Retire(FACTORY_UNIT_INFO* unit) {
    unit->hItem = nullptr;
    unit->life.store(kUnitRemoved);
    // The factory's reference goes; the record stays while others hold it.
    if (unit->references.fetch_sub(1, std::memory_order_acq_rel) == 1) Instance().Released(unit);
}

void CUnitLifetime::Released(FACTORY_UNIT_INFO* unit) {
    // An unmanaged record belongs to whoever made it; a live one still has the factory's reference.
    if (!unit || unit->life.load() != kUnitRemoved) return;
    {
        base::ScopedCriticalSection hold(lock_);
        if (checking_) {
            Poison(unit);
            try {
                quarantine_.push_back(unit);
            } catch (...) {
                // Out of memory: the poisoned record leaks rather than being reused.
            }
            return;
        }
    }
    delete unit;
}

void CUnitLifetime::Poison(FACTORY_UNIT_INFO* unit) {
    unit->life.store(kUnitFreed);
    unit->hItem = nullptr;
    unit->path = "<freed unit>";
    unit->widePath.clear();
    unit->title = "<freed unit>";
    unit->secondText = "<freed>";
    unit->infoText.set({});
    unit->pattern.set({});
    unit->duration = 0;
    unit->nodeKind = 0;
    unit->sourceKind = -1;
    unit->parentId = 0xDEADDEADu;
    unit->insertAfter = 0xDEADDEADu;
}

void CUnitLifetime::FreedAccess(const FACTORY_UNIT_INFO* unit, const char* where) {
    base::ScopedCriticalSection hold(lock_);
    if (violations_++ == 0)
        firstViolation_ = base::Format("freed unit %p (unit ID %u) reached: %s", static_cast<const void*>(unit),
                                       unit ? unit->unitId : 0u, where ? where : "?");
}

void CUnitLifetime::SetChecking(bool on) {
    base::ScopedCriticalSection hold(lock_);
    checking_ = on;
    violations_ = 0;
    firstViolation_.clear();
}

bool CUnitLifetime::Checking() {
    base::ScopedCriticalSection hold(lock_);
    return checking_;
}

size_t CUnitLifetime::Violations() {
    base::ScopedCriticalSection hold(lock_);
    return violations_;
}

std::string CUnitLifetime::FirstViolation() {
    base::ScopedCriticalSection hold(lock_);
    return firstViolation_;
}

size_t CUnitLifetime::ReleaseQuarantine() {
    std::vector<FACTORY_UNIT_INFO*> doomed;
    {
        base::ScopedCriticalSection hold(lock_);
        doomed.swap(quarantine_);
    }
    for (FACTORY_UNIT_INFO* unit : doomed) delete unit;
    return doomed.size();
}

size_t CUnitLifetime::QuarantineSize() {
    base::ScopedCriticalSection hold(lock_);
    return quarantine_.size();
}

}  // namespace rodivuzi

extern "C" {

void UnitReleased(FACTORY_UNIT_INFO* unit) {
    try {
        rodivuzi::CUnitLifetime::Instance().Released(unit);
    } catch (...) {
    }
}

void UnitFreedAccess(const FACTORY_UNIT_INFO* unit, const char* where) {
    try {
        rodivuzi::CUnitLifetime::Instance().FreedAccess(unit, where);
    } catch (...) {
    }
}

CRITICAL_SECTION* UnitTextLock() {
    // Never destroyed: units outlive every static of this library (workers may still read one
    // while the process ends).
    static CRITICAL_SECTION* lock = [] {
        auto* section = new CRITICAL_SECTION;
        ::InitializeCriticalSection(section);
        return section;
    }();
    return lock;
}

SRWLOCK* RowRecordLocks() {
    static SRWLOCK locks[kRowRecordLocks] = {};  // SRWLOCK_INIT is all zeros: ready before any use
    return locks;
}

}  // extern "C"
