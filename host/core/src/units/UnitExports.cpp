// The unit factory, the manager and the generator's state as the core library exports them.
#include "units/UnitFactoryImpl.h"
#include "units/UnitFactoryMgrImpl.h"
#include "units/UnitGenerator.h"

extern "C" {

CUnitFactory* GetUnitFactory() { return &rodivuzi::CUnitFactoryImpl::Instance(); }

CUnitFactoryMgr* GetUnitFactoryMgr() { return &rodivuzi::CUnitFactoryMgrImpl::Instance(); }

BOOL IsGeneratorWorking() { return rodivuzi::CUnitGenerator::Instance().IsWorking() ? TRUE : FALSE; }

}  // extern "C"
