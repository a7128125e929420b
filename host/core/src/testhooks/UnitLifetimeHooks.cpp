// The test build's switch and counters of the unit lifetime's checking mode.
#include "roDivuziTestHooks.h"
#include "units/UnitLifetime.h"

extern "C" {

void TestSetUnitChecking(BOOL on) { rodivuzi::CUnitLifetime::Instance().SetChecking(on != FALSE); }

size_t TestUnitViolations() { return rodivuzi::CUnitLifetime::Instance().Violations(); }

std::string TestFirstUnitViolation() {
    try {
        return rodivuzi::CUnitLifetime::Instance().FirstViolation();
    } catch (...) {
        return {};
    }
}

size_t TestReleaseQuarantine() { return rodivuzi::CUnitLifetime::Instance().ReleaseQuarantine(); }

size_t TestQuarantineSize() { return rodivuzi::CUnitLifetime::Instance().QuarantineSize(); }

}  // extern "C"
