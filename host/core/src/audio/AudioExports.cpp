// The audio object as the core library exports it.
#include "audio/AudioClock.h"
#include "roDivuzi.h"

extern "C" {

CAudio* GetAudio() { return &rodivuzi::CAudioClock::Instance(); }

}  // extern "C"
