#include "audio/AudioEngine.h"

#include <objbase.h>

#include <algorithm>

#include "base/ComPtr.h"
#include "hooks/HookPoints.h"

namespace rodivuzi::audio {
namespace {

// Decoded audio kept ahead of the device: enough for a local file, more for the network.
constexpr int64_t kQueueMs = 1000;
constexpr int64_t kStreamQueueMs = 4000;

bool IsNetworkUrl(const std::wstring& url) {
    return url.rfind(L"http://", 0) == 0 || url.rfind(L"https://", 0) == 0 || url.rfind(L"HTTP://", 0) == 0 ||
           url.rfind(L"HTTPS://", 0) == 0;
}

}  // namespace

CAudioEngine& CAudioEngine::Instance() {
    // Never destroyed: its thread runs until the process ends.
    static CAudioEngine* engine = new CAudioEngine();
    return *engine;
}

bool CAudioEngine::EnsureThread() {
    // Under lock_.
    if (threadStarted_) return true;
    wake_.reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!wake_) return false;
    try {
        std::thread([this] { Run(); }).detach();
    } catch (...) {
        return false;
    }
    threadStarted_ = true;
    return true;
}

void CAudioEngine::Post(Command command) {
    try {
        std::lock_guard<std::mutex> hold(lock_);
        if (!EnsureThread()) return;
        commands_.push_back(std::move(command));
        ::SetEvent(wake_.get());
    } catch (...) {
    }
}

void CAudioEngine::Play(UINT generation, std::wstring url, int64_t startMs, HWND notify) {
    Command command{Command::Kind::Play};
    command.generation = generation;
    command.url = std::move(url);
    command.ms = startMs;
    command.notify = notify;
    // Known before the thread gets to it, so that a query right after Play is not stale.
    positionMs_ = startMs;
    durationMs_ = 0;
    seekable_ = false;
    Post(std::move(command));
}

void CAudioEngine::Pause() { Post(Command{Command::Kind::Pause}); }
void CAudioEngine::Resume() { Post(Command{Command::Kind::Resume}); }
void CAudioEngine::Stop() { Post(Command{Command::Kind::Stop}); }
void CAudioEngine::Probe() { Post(Command{Command::Kind::Probe}); }

void CAudioEngine::Seek(int64_t ms) {
    Command command{Command::Kind::Seek};
    command.ms = std::max<int64_t>(ms, 0);
    if (seekable_) positionMs_ = std::min(command.ms, durationMs_.load());
    Post(std::move(command));
}

void CAudioEngine::SetVolume(int percent) { volumePercent_ = std::clamp(percent, 0, 100); }

void CAudioEngine::SetOutputKind(OutputKind kind) {
    base::UniqueHandle done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    Command command{Command::Kind::Output};
    command.output = kind;
    command.done = done.get();
    Post(std::move(command));
    if (done) ::WaitForSingleObject(done.get(), 10000);
    // A new output closes the track: what played before lets go of its media too, since a
    // test's process may end next and the platform's teardown must not still be running then.
    if (outputAsked_.exchange(kind) != kind) CDecodeJob::WaitUntilAllEnded(5000);
}

void CAudioEngine::Run() {
    try {
        ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
        base::ComScope com(COINIT_MULTITHREADED);
        Loop();
    } catch (...) {
    }
}

void CAudioEngine::Loop() {
    for (;;) {
        HANDLE handles[2] = {wake_.get(), output_ ? output_->WakeEvent() : nullptr};
        const DWORD count = handles[1] ? 2 : 1;
        // Polled while something must be watched that raises no event of its own.
        const bool watching = phase_ == Phase::Buffering || phase_ == Phase::Draining ||
                              (output_ && output_->running() && (phase_ == Phase::Paused || phase_ == Phase::Idle));
        const DWORD waited = ::WaitForMultipleObjects(count, handles, FALSE, watching ? 10 : 250);
        ProcessCommands();
        if (output_ && (waited == WAIT_OBJECT_0 + 1 || output_->running())) ServiceOutput();
        Housekeeping();
        Publish();
    }
}

void CAudioEngine::ProcessCommands(bool insideService) {
    for (;;) {
        Command command{Command::Kind::Probe};
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (commands_.empty()) return;
            if (insideService && commands_.front().kind == Command::Kind::Output) return;
            command = std::move(commands_.front());
            commands_.pop_front();
        }
        Execute(command);
    }
}

void CAudioEngine::Execute(Command& command) {
    switch (command.kind) {
    case Command::Kind::Play:
        if (phase_ == Phase::Playing && fadeGain_ > 0) {
            switchTo_ = std::move(command);
            pauseAfterSwitch_ = false;
            BeginFade(Action::Switch);
        } else {
            StartTrack(command.generation, std::move(command.url), command.ms, command.notify);
        }
        break;
    case Command::Kind::Pause:
        if (pending_ == Action::Switch) pauseAfterSwitch_ = true;  // the pause is the new unit's
        else if (phase_ == Phase::Playing) BeginFade(Action::Pause);
        else if (phase_ == Phase::Buffering) phase_ = Phase::Paused;
        break;
    case Command::Kind::Resume:
        if (phase_ == Phase::Paused) {
            phase_ = Phase::Buffering;
            fadeGain_ = 0.0f;
            fadeTarget_ = 1.0f;
        } else if (pending_ == Action::Switch) {
            pauseAfterSwitch_ = false;
        } else if (phase_ == Phase::Playing && pending_ == Action::Pause) {
            pending_ = Action::None;  // the fade turns round
            fadeTarget_ = 1.0f;
        }
        break;
    case Command::Kind::Stop:
        if (phase_ == Phase::Playing && fadeGain_ > 0) BeginFade(Action::Stop);
        else CloseTrack();
        break;
    case Command::Kind::Seek:
        if (!job_ && !jobEnded_) break;
        if (!seekable_) break;
        seekMs_ = std::min(command.ms, std::max<int64_t>(durationMs_.load() - 1, 0));
        positionMs_ = seekMs_;
        if (phase_ == Phase::Playing && fadeGain_ > 0) BeginFade(Action::Seek);
        else DoSeek(seekMs_);
        break;
    case Command::Kind::Probe:
        EnsureOutput();
        break;
    case Command::Kind::Output:
        if (command.output != outputKind_) {
            CloseTrack();
            output_.reset();
            outputKind_ = command.output;
            deviceState_ = -1;
            if (outputKind_ != OutputKind::Device) EnsureOutput();
        }
        if (command.done) ::SetEvent(command.done);
        break;
    }
}

bool CAudioEngine::EnsureOutput() {
    if (output_) return true;
    std::unique_ptr<CAudioOutput> output = MakeOutput(outputKind_);
    HRESULT hr = output->Open();
    if (FAILED(hr)) {
        lastError_ = hr;
        deviceState_ = 0;
        return false;
    }
    output_ = std::move(output);
    format_ = output_->format();
    framesWritten_ = soundUntil_ = 0;
    deviceState_ = 1;
    return true;
}

void CAudioEngine::Notify(AudioEvent event, UINT generation) {
    if (notify_) ::PostMessageW(notify_, kAudioEventMessage, static_cast<WPARAM>(event), static_cast<LPARAM>(generation));
}

void CAudioEngine::StartTrack(UINT generation, std::wstring url, int64_t startMs, HWND notify) {
    CloseTrack();
    notify_ = notify;
    trackGeneration_ = generation;
    if (!EnsureOutput()) {
        Notify(AudioEvent::NoDevice, generation);
        return;
    }
    url_ = std::move(url);
    const int64_t queueMs = IsNetworkUrl(url_) ? kStreamQueueMs : kQueueMs;
    queue_->Reset(++queueGeneration_, format_.channels, static_cast<size_t>(FramesFromMs(queueMs, format_.rate)));
    job_ = CDecodeJob::Start(url_, format_, queue_, queueGeneration_, startMs);
    if (!job_) {
        lastError_ = E_OUTOFMEMORY;
        Notify(AudioEvent::Failed, generation);
        return;
    }
    positionFrame_ = FramesFromMs(startMs, format_.rate);
    positionMs_ = startMs;
    fadeGain_ = startMs > 0 ? 0.0f : 1.0f;
    fadeTarget_ = 1.0f;
    pending_ = Action::None;
    jobEnded_ = false;
    phase_ = Phase::Buffering;
}

void CAudioEngine::CloseTrack() {
    if (job_) job_->Abort();
    job_.reset();
    queue_->Reset(++queueGeneration_, format_.channels ? format_.channels : 2, 0);
    phase_ = Phase::Idle;
    pending_ = Action::None;
    jobEnded_ = false;
    fadeGain_ = fadeTarget_ = 1.0f;
}

void CAudioEngine::BeginFade(Action action) {
    pending_ = action;
    fadeTarget_ = 0.0f;
}

void CAudioEngine::FinishFade() {
    const Action action = std::exchange(pending_, Action::None);
    switch (action) {
    case Action::Pause: phase_ = Phase::Paused; break;
    case Action::Seek: DoSeek(seekMs_); break;
    case Action::Stop: CloseTrack(); break;
    case Action::Switch:
        StartTrack(switchTo_.generation, std::move(switchTo_.url), switchTo_.ms, switchTo_.notify);
        if (std::exchange(pauseAfterSwitch_, false) && phase_ == Phase::Buffering) phase_ = Phase::Paused;
        break;
    case Action::None: break;
    }
}

void CAudioEngine::DoSeek(int64_t ms) {
    const bool paused = phase_ == Phase::Paused;
    ++queueGeneration_;
    if (job_ && !jobEnded_) {
        // The queue takes the new generation first: a job that took the seek at once must
        // find its blocks wanted, or it would drop them and read on past the place.
        queue_->Reset(queueGeneration_, format_.channels, FramesFromMs(kQueueMs, format_.rate));
        job_->Seek(ms, queueGeneration_);
        hooks::AudioSeekHandedOver();
    } else {
        // The decoding had finished: start it again from the new place.
        queue_->Reset(queueGeneration_, format_.channels, FramesFromMs(kQueueMs, format_.rate));
        job_ = CDecodeJob::Start(url_, format_, queue_, queueGeneration_, ms);
        jobEnded_ = false;
    }
    positionFrame_ = FramesFromMs(ms, format_.rate);
    fadeGain_ = 0.0f;
    fadeTarget_ = 1.0f;
    phase_ = paused ? Phase::Paused : Phase::Buffering;
}

void CAudioEngine::ServiceOutput() {
    const HRESULT hr = output_->Service(*this);
    if (FAILED(hr)) OnDeviceLost();
}

void CAudioEngine::OnDeviceLost() {
    // Unplugged or taken away: open the new default device and go on from where we were.
    const int64_t ms = positionMs_.load();
    const bool paused = phase_ == Phase::Paused;
    const PcmFormat before = format_;
    output_.reset();
    if (!EnsureOutput()) {
        const UINT generation = trackGeneration_;
        CloseTrack();
        Notify(AudioEvent::NoDevice, generation);
        return;
    }
    if (phase_ == Phase::Idle) return;
    if (!(format_ == before) || jobEnded_) {
        StartTrack(trackGeneration_, url_, ms, notify_);
        if (paused) phase_ = Phase::Paused;
    }
}

bool CAudioEngine::AllHeard() {
    // Silence written after the last sound does not count: the device would never drain.
    return framesWritten_ - static_cast<int64_t>(output_->PendingFrames()) >= soundUntil_;
}

void CAudioEngine::Housekeeping() {
    if (!output_) return;
    if (phase_ == Phase::Draining && AllHeard()) {
        // Everything of the unit has been heard.
        const UINT generation = trackGeneration_;
        CloseTrack();
        Notify(AudioEvent::Ended, generation);
    }
    const bool silent = phase_ == Phase::Idle || phase_ == Phase::Paused;
    if (silent && output_->running() && AllHeard()) {
        // A stopped stream lets the machine sleep.
        output_->Run(false);
    } else if (!output_->running() && (phase_ == Phase::Playing || phase_ == Phase::Buffering)) {
        bool marker = false;
        if (phase_ == Phase::Playing || queue_->QueuedFrames(&marker) > 0 || marker) {
            ServiceOutput();  // written before the start, so the device begins with sound
            if (output_) output_->Run(true);
        }
    }
}

void CAudioEngine::PublishPosition(int64_t unheardFrames) {
    positionMs_ = MsFromFrames(std::max<int64_t>(positionFrame_ - unheardFrames, 0), format_.rate);
    if (job_ && job_->opened()) {
        durationMs_ = job_->durationMs();
        seekable_ = job_->seekable();
    }
}

void CAudioEngine::Publish() {
    if (phase_ == Phase::Idle) return;
    // The target of a seek stands until the fade is done; so does what Play said of a new unit.
    if (pending_ == Action::Seek || pending_ == Action::Switch) return;
    // While buffering the device still holds the faded end of what came before.
    PublishPosition(phase_ == Phase::Buffering || !output_ ? 0 : output_->PendingFrames());
}

}  // namespace rodivuzi::audio
