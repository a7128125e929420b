#pragma once
// When unit records are freed. The factory adopts every unit it lists (one reference) and gives
// that reference up when the unit leaves its lists; the record goes with its last reference
// (UnitRef in roDivuzi.h states the rule). In the tests' checking mode a record whose last
// reference went is poisoned and kept instead, so that a later access through a stale pointer
// is seen rather than left to chance.
#include <string>
#include <vector>

#include "base/Lock.h"
#include "roDivuzi.h"

namespace rodivuzi {

class CUnitLifetime {
public:
    static CUnitLifetime& Instance();

    // The factory takes the unit (it must be unmanaged): live, with the factory's reference.
    static void Adopt(FACTORY_UNIT_INFO* unit);
    // The unit has left the factory's lists: removed, no row, and the factory's reference goes.
    static void Retire(FACTORY_UNIT_INFO* unit);
    // A removed unit someone still holds comes back into the lists: live again, with the
    // factory's reference.
    static void Revive(FACTORY_UNIT_INFO* unit) { Adopt(unit); }
    // The last reference went.
    void Released(FACTORY_UNIT_INFO* unit);
    void FreedAccess(const FACTORY_UNIT_INFO* unit, const char* where);

    void SetChecking(bool on);
    bool Checking();
    size_t Violations();
    std::string FirstViolation();
    // Frees what the quarantine holds; the number freed.
    size_t ReleaseQuarantine();
    size_t QuarantineSize();

private:
    CUnitLifetime() = default;
    static void Poison(FACTORY_UNIT_INFO* unit);

    base::CriticalSection lock_;
    bool checking_ = false;
    std::vector<FACTORY_UNIT_INFO*> quarantine_;
    size_t violations_ = 0;
    std::string firstViolation_;
};

}  // namespace rodivuzi
