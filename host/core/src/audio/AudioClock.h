#pragma once
// Playback without a sound device: a clock. A unit plays for its length (180 s when not
// known); it can be paused and moved; at its end the clock posts the same event the engine
// posts (kAudioEventMessage, Ended) to the notify window. Any thread may call it.
#include <windows.h>

#include <cstdint>

#include "base/Lock.h"

namespace rodivuzi::audio {

class CAudioClock {
public:
    void Start(UINT generation, int64_t durationMs, int64_t startMs, HWND notify);
    void Pause();
    void Resume();
    void Seek(int64_t ms);
    void Stop();
    // The unit's length once it is known (it was not when the unit started).
    void SetDuration(int64_t ms);
    int64_t PositionMs();
    void SetSpeed(double factor);

    static constexpr UINT kDefaultSeconds = 180;

private:
    void Arm();     // under lock_
    void Disarm();  // under lock_
    static void CALLBACK OnTimer(void* self, BOOLEAN);
    int64_t PositionLocked() const;

    base::CriticalSection lock_;
    HANDLE timer_ = nullptr;
    UINT generation_ = 0;
    HWND notify_ = nullptr;
    bool running_ = false;    // started and not stopped
    bool paused_ = false;
    int64_t durationMs_ = 0;
    int64_t baseMs_ = 0;      // media position at baseTick_
    double baseTick_ = 0;      // milliseconds of the performance counter
    uintptr_t armed_ = 0;      // the serial of the timer that counts
    double speed_ = 1.0;
};

}  // namespace rodivuzi::audio
