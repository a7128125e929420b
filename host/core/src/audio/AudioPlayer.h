#pragma once
// The host's audio object: what Play, Stop and the transport do with a unit. A unit plays on
// the engine when there is a sound device and on the clock when there is none. The ends and
// failures of units arrive as posted events on the user-interface thread (the notify window
// lives there), where the end of a unit goes to "playlist" as 0x8453 and, with shuffle on, the
// host follows the play order (0x8531).
#include <atomic>
#include <string>

#include "audio/AudioClock.h"
#include "base/Lock.h"
#include "base/Window.h"
#include "roDivuzi.h"

namespace rodivuzi::audio {

class CAudioPlayer final : public CAudio, public CAudioTransport, private base::Window {
    DECLARE_MESSAGE_TABLE()

public:
    static CAudioPlayer& Instance();

    // CAudio
    BOOL Play(FACTORY_UNIT_INFO* unit) override;
    BOOL Stop() override;
    void SetCurrentTitle(const char* title) override;
    std::string GetCurrentTitle() override;
    BOOL GetMetadataInfo(FACTORY_UNIT_INFO* unit, STREAM_INFO* info) override;
    void SetAttemptToLogin(BOOL attempt) override;
    int GetAdvanceState() override { return advanceState_.load(); }

    // CAudioTransport
    BOOL Pause() override;
    BOOL Resume() override;
    BOOL Seek(UINT positionMs) override;
    void SetVolume(int percent) override;
    int GetVolume() override;
    BOOL GetStatus(AUDIO_STATUS* status) override;
    std::string GetNotice(UINT* serial) override;

    // Makes the notify window when called on the thread of the kernel or the playlist window.
    void EnsureNotifier();
    // Tests: 0 the device (the clock without one), 1 always the clock, 2 the capture, 3 paced.
    void SetOutput(int kind);
    void SetClockSpeed(double factor) { clock_.SetSpeed(factor); }

    // Consecutive units that could not be played before playback stops.
    static constexpr int kMaxFailures = 5;

private:
    enum class Mode { None, Engine, Clock };

    CAudioPlayer() = default;
    bool UseClockFor(const FACTORY_UNIT_INFO& unit) const;
    static std::wstring UrlOf(const FACTORY_UNIT_INFO& unit);
    static bool Playable(const FACTORY_UNIT_INFO& unit);
    void StartClock(UINT generation, int64_t startMs);  // under lock_
    void SetNotice(const std::string& text);             // under lock_
    static void FillStreamInfo(const std::string& url, STREAM_INFO& info);

    LRESULT OnAudioEvent(WPARAM wp, LPARAM lp);
    void OnUnitEnded(UINT generation, bool failed);
    void OnUnitFailed(UINT generation);

    base::CriticalSection lock_;
    std::string currentTitle_;  // under lock_
    UINT generation_ = 0;       // under lock_: every Play and Stop
    UINT unitId_ = 0;           // under lock_
    int64_t durationHintMs_ = 0;
    Mode mode_ = Mode::None;
    int state_ = kAudioStopped;
    int forcedOutput_ = 0;
    bool clockNoticeShown_ = false;
    std::string notice_;
    UINT noticeSerial_ = 0;
    std::atomic<int> failures_{0};  // units in a row that could not be played
    bool advancing_ = false;    // UI thread: inside OnUnitEnded, where the next unit is chosen
    CAudioClock clock_;
    std::atomic<int> advanceState_{0};
    std::atomic<bool> attemptToLogin_{false};
    std::atomic<int> volume_{-1};  // -1: not read from the configuration yet
};

}  // namespace rodivuzi::audio
