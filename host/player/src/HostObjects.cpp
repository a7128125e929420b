/*
 * Finds the three getters among roDivuzi.dll's exports afresh on every call and returns what they
 * give, or null when the library is not loaded or lacks the export.
 */
#include "HostObjects.h"

namespace player {
namespace {

template <typename T>
T* Lookup(const char* name) {
    HMODULE core = ::GetModuleHandleW(L"roDivuzi.dll");
    auto getter = core ? reinterpret_cast<T* (*)()>(::GetProcAddress(core, name)) : nullptr;
    return getter ? getter() : nullptr;
}

}  // namespace

CUnitFactory* HostUnitFactory() { return Lookup<CUnitFactory>("GetUnitFactory"); }
CUnitFactoryMgr* HostUnitFactoryMgr() { return Lookup<CUnitFactoryMgr>("GetUnitFactoryMgr"); }
CAudio* HostAudio() { return Lookup<CAudio>("GetAudio"); }

}  // namespace player
