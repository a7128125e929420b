#pragma once
// The core library's unit and audio objects, looked up at run time: the player runs (without
// playback) against a core library that does not carry them.
#include "roDivuzi.h"

namespace player {

CUnitFactory* HostUnitFactory();
CUnitFactoryMgr* HostUnitFactoryMgr();
CAudio* HostAudio();

}  // namespace player
