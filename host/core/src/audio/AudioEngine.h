#pragma once
// Real playback: the audio thread renders from the decoded-sample queue to the output, with
// fades at pauses, seeks, stops and track changes, and the volume. Commands come from any
// thread and are queued (nobody waits for the audio thread); what the user must hear about
// (a unit's end, a failure, no device) is posted to the notify window as kAudioEventMessage.
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "audio/AudioOutput.h"
#include "audio/DecodeJob.h"
#include "audio/SampleQueue.h"
#include "base/Handles.h"

namespace rodivuzi::audio {

constexpr UINT kAudioEventMessage = WM_APP + 0x40;  // wParam: AudioEvent; lParam: play generation
enum class AudioEvent : WPARAM { Ended = 1, Failed = 2, NoDevice = 3 };

class CAudioEngine final : private IRenderSource {
public:
    static CAudioEngine& Instance();

    // Plays `url` from `startMs` as play generation `generation`; events about it go to `notify`.
    void Play(UINT generation, std::wstring url, int64_t startMs, HWND notify);
    void Pause();
    void Resume();
    void Stop();
    void Seek(int64_t ms);
    void SetVolume(int percent);  // 0..100
    // Opens the device now when it is closed, so that the next Play knows whether there is one.
    void Probe();
    // Tests and the benchmark: what the output is from now on (opened at once, unless it is
    // the device). Waits, bounded, until the audio thread has taken it and the decoding of
    // what played before has ended.
    void SetOutputKind(OutputKind kind);

    // -1 not yet known, 0 none, 1 present.
    int deviceState() const { return deviceState_.load(); }
    int64_t positionMs() const { return positionMs_.load(); }
    int64_t durationMs() const { return durationMs_.load(); }
    bool seekable() const { return seekable_.load(); }
    long lastError() const { return lastError_.load(); }

    static constexpr UINT32 kFadeMs = 10;

private:
    enum class Phase { Idle, Buffering, Playing, Paused, Draining };
    enum class Action { None, Pause, Seek, Stop, Switch };
    struct Command {
        enum class Kind { Play, Pause, Resume, Stop, Seek, Probe, Output } kind;
        UINT generation = 0;
        std::wstring url;
        int64_t ms = 0;
        HWND notify = nullptr;
        OutputKind output = OutputKind::Device;
        HANDLE done = nullptr;  // set once the command has been carried out
    };

    CAudioEngine() = default;
    void Post(Command command);
    bool EnsureThread();
    void Run();
    void Loop();
    // Inside an output's service the output itself is not replaced: that waits for the loop.
    void ProcessCommands(bool insideService = false);
    void Execute(Command& command);
    bool EnsureOutput();
    void ServiceOutput();
    void Housekeeping();
    void OnDeviceLost();
    bool AllHeard();
    void Notify(AudioEvent event, UINT generation);

    // Track control (audio thread).
    void StartTrack(UINT generation, std::wstring url, int64_t startMs, HWND notify);
    void BeginFade(Action action);
    void FinishFade();
    void DoSeek(int64_t ms);
    void CloseTrack();
    void Publish();
    void PublishPosition(int64_t unheardFrames);

    // IRenderSource (audio thread).
    void Render(float* out, UINT32 frames, bool waitForData, UINT32 queuedAfter) override;
    void TakeCommands() override { ProcessCommands(true); }
    UINT32 RenderPlaying(float* out, UINT32 frames, bool waitForData);
    void ApplyGain(float* samples, UINT32 frames);

    std::mutex lock_;  // the command queue and the thread's start
    std::deque<Command> commands_;
    base::UniqueHandle wake_;
    bool threadStarted_ = false;

    // Audio thread only.
    std::unique_ptr<CAudioOutput> output_;
    OutputKind outputKind_ = OutputKind::Device;
    PcmFormat format_;
    std::shared_ptr<CSampleQueue> queue_ = std::make_shared<CSampleQueue>();
    std::shared_ptr<CDecodeJob> job_;
    std::wstring url_;
    HWND notify_ = nullptr;
    UINT trackGeneration_ = 0;  // the player's
    UINT queueGeneration_ = 0;  // every start and seek
    Phase phase_ = Phase::Idle;
    bool jobEnded_ = false;     // the end marker was taken
    int64_t positionFrame_ = 0;  // media position of the next frame rendered
    float fadeGain_ = 1.0f;
    float fadeTarget_ = 1.0f;
    Action pending_ = Action::None;
    int64_t seekMs_ = 0;
    Command switchTo_{Command::Kind::Play};
    bool pauseAfterSwitch_ = false;  // a pause asked for the unit being switched to
    float volumeGain_ = 1.0f;
    // Output frames written in all, and the count after the last one that was not silence.
    int64_t framesWritten_ = 0;
    int64_t soundUntil_ = 0;

    std::atomic<OutputKind> outputAsked_{OutputKind::Device};  // by SetOutputKind's callers
    std::atomic<int> volumePercent_{100};
    std::atomic<int> deviceState_{-1};
    std::atomic<int64_t> positionMs_{0};
    std::atomic<int64_t> durationMs_{0};
    std::atomic<bool> seekable_{false};
    std::atomic<long> lastError_{0};
};

}  // namespace rodivuzi::audio
