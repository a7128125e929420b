/*
 * Keeps a playback position by arithmetic on the performance counter, with no audio involved. The
 * position is a base plus the scaled time since a base tick, so whatever changes the rate or place
 * takes a new base and replaces the one-shot timer set for the end. Public calls and the timer
 * callback share this state under one lock. When the end is reached, the callback stops the clock
 * and posts Ended.
 */
#include "audio/AudioClock.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioEngine.h"

namespace rodivuzi::audio {
namespace {

CAudioClock* g_clock = nullptr;  // the one clock, for its timer callbacks

double NowMs() {
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f{};
        ::QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency);
}

}  // namespace

void CAudioClock::Start(UINT generation, int64_t durationMs, int64_t startMs, HWND notify) {
    base::ScopedCriticalSection hold(lock_);
    Disarm();
    generation_ = generation;
    notify_ = notify;
    durationMs_ = durationMs > 0 ? durationMs : kDefaultSeconds * 1000;
    baseMs_ = std::clamp<int64_t>(startMs, 0, durationMs_);
    baseTick_ = NowMs();
    running_ = true;
    paused_ = false;
    Arm();
}

// Call with lock_ held. Gives 0 once stopped or ended, and never passes the duration, which lets
// OnTimer detect the end by comparing the two.
int64_t CAudioClock::PositionLocked() const {
    if (!running_) return 0;
    if (paused_) return baseMs_;
    const double elapsed = (NowMs() - baseTick_) * speed_;
    return std::min<int64_t>(durationMs_, baseMs_ + static_cast<int64_t>(elapsed));
}

int64_t CAudioClock::PositionMs() {
    base::ScopedCriticalSection hold(lock_);
    return PositionLocked();
}

void CAudioClock::Pause() {
    base::ScopedCriticalSection hold(lock_);
    if (!running_ || paused_) return;
    // Taken before paused_ is set, because from then on PositionLocked returns baseMs_ unchanged.
    baseMs_ = PositionLocked();
    paused_ = true;
    Disarm();
}

void CAudioClock::Resume() {
    base::ScopedCriticalSection hold(lock_);
    if (!running_ || !paused_) return;
    paused_ = false;
    baseTick_ = NowMs();
    Arm();
}

void CAudioClock::Seek(int64_t ms) {
    base::ScopedCriticalSection hold(lock_);
    if (!running_) return;
    Disarm();
    baseMs_ = std::clamp<int64_t>(ms, 0, durationMs_);
    baseTick_ = NowMs();
    // A paused clock keeps only the new base; Resume arms the timer from it.
    if (!paused_) Arm();
}

void CAudioClock::Stop() {
    base::ScopedCriticalSection hold(lock_);
    Disarm();
    running_ = false;
    paused_ = false;
}

void CAudioClock::SetDuration(int64_t ms) {
    base::ScopedCriticalSection hold(lock_);
    if (!running_ || ms <= 0) return;
    const int64_t position = PositionLocked();
    Disarm();
    durationMs_ = ms;
    // If the new length is already behind the position, nothing is left to play and Arm's 1 ms
    // minimum brings the end almost at once.
    baseMs_ = std::min(position, ms);
    baseTick_ = NowMs();
    if (!paused_) Arm();
}

void CAudioClock::SetSpeed(double factor) {
    base::ScopedCriticalSection hold(lock_);
    // Read at the old speed, so time already played is not rescaled: 1000 ms at speed 1 stays 1000
    // when the speed becomes 2.
    const int64_t position = PositionLocked();
    speed_ = (std::isfinite(factor) && factor > 0) ? factor : 1.0;
    if (running_ && !paused_) {
        Disarm();
        baseMs_ = position;
        baseTick_ = NowMs();
        Arm();
    }
}

void CAudioClock::Arm() {
    // Media time left turned into real time: 120000 ms left at speed 4 gives a 30000 ms timer. A
    // wait cut to the upper bound is continued by OnTimer.
    const double left = static_cast<double>(durationMs_ - baseMs_) / speed_;
    const DWORD due = static_cast<DWORD>(std::clamp(std::ceil(left), 1.0, static_cast<double>(0x7FFFFFFF)));
    g_clock = this;
    // A new serial for each timer makes a late callback from an earlier one recognisable.
    ++armed_;
    if (!::CreateTimerQueueTimer(&timer_, nullptr, &CAudioClock::OnTimer, reinterpret_cast<void*>(static_cast<uintptr_t>(armed_)),
                                 due, 0, WT_EXECUTEONLYONCE))
        timer_ = nullptr;
}

void CAudioClock::Disarm() {
    // Not waiting for a callback that runs: it takes lock_, and a stale one finds the
    // generation or the state changed.
    if (timer_) ::DeleteTimerQueueTimer(nullptr, timer_, nullptr);
    timer_ = nullptr;
}

void CALLBACK CAudioClock::OnTimer(void* serial, BOOLEAN) {
    CAudioClock* clock = g_clock;
    base::ScopedCriticalSection hold(clock->lock_);
    // A timer disarmed while it fired is not the one that counts.
    if (reinterpret_cast<uintptr_t>(serial) != clock->armed_ || !clock->running_ || clock->paused_) return;
    if (clock->PositionLocked() < clock->durationMs_) {
        clock->Disarm();
        clock->Arm();  // fired a little early
        return;
    }
    clock->Disarm();
    clock->running_ = false;
    if (clock->notify_)
        ::PostMessageW(clock->notify_, kAudioEventMessage, static_cast<WPARAM>(AudioEvent::Ended),
                       static_cast<LPARAM>(clock->generation_));
}

}  // namespace rodivuzi::audio
