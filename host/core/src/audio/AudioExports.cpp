// The audio object as the core library exports it, and its test hook.
#include "audio/AudioClock.h"
#include "roDivuziTestHooks.h"

extern "C" {

CAudio* GetAudio() { return &rodivuzi::CAudioClock::Instance(); }

void TestSetAudioSpeed(double factor) { rodivuzi::CAudioClock::Instance().SetSpeed(factor); }

}  // extern "C"
