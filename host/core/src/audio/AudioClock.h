#pragma once
// The stand-in audio object: playback is a clock. Play starts a one-shot timer for the unit's
// length on a hidden window of the clock's own thread (Play is called from the user-interface
// thread, the generator and the view's load worker alike, so the timer cannot live on the
// caller's thread); at the end the advance state becomes 1 and 0x8453 goes to "playlist".
#include <atomic>
#include <string>

#include "base/Lock.h"
#include "base/Window.h"
#include "roDivuzi.h"

namespace rodivuzi {

class CAudioClock final : public CAudio, private base::Window {
    DECLARE_MESSAGE_TABLE()

public:
    static CAudioClock& Instance();

    BOOL Play(FACTORY_UNIT_INFO* unit) override;
    BOOL Stop() override;
    void SetCurrentTitle(const char* title) override;
    std::string GetCurrentTitle() override;
    BOOL GetMetadataInfo(FACTORY_UNIT_INFO* unit, STREAM_INFO* info) override;
    void SetAttemptToLogin(BOOL attempt) override;
    int GetAdvanceState() override { return advanceState_.load(); }

    void SetSpeed(double factor);
    BOOL IsPlaying() const { return playing_.load() ? TRUE : FALSE; }
    UINT PlayingUnitId() const { return playingId_.load(); }

    // Seconds a unit plays when its duration is not known.
    static constexpr UINT kDefaultSeconds = 180;

private:
    CAudioClock() = default;
    BOOL Start(FACTORY_UNIT_INFO* unit);
    static void FillStreamInfo(const std::string& url, STREAM_INFO& info);
    bool EnsureThread();
    static DWORD WINAPI ThreadEntry(void* self);
    void RunThread();

    LRESULT OnStart(WPARAM wp, LPARAM lp);
    LRESULT OnStop(WPARAM wp, LPARAM lp);
    LRESULT OnTimer(WPARAM wp, LPARAM lp);

    base::CriticalSection lock_;  // the title and the thread's start-up
    std::string currentTitle_;
    HANDLE ready_ = nullptr;      // set once the clock window exists (or failed to)
    bool threadStarted_ = false;
    std::atomic<int> advanceState_{0};
    std::atomic<bool> playing_{false};
    std::atomic<UINT> playingId_{0};
    std::atomic<bool> attemptToLogin_{false};
    std::atomic<double> speed_{1.0};
};

}  // namespace rodivuzi
