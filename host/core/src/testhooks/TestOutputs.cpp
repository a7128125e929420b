/*
 * Provides two audio outputs that need no sound device. For the capture output, a test thread
 * calls Run on the shared tape, which sets a frame count and signals the request event; the audio
 * thread's Service then renders period by period into the tape until the count reaches zero and
 * the done event releases the test. The paced output is driven by a timer instead, and works out
 * from the performance counter how many frames are due, renders them and throws them away.
 */
#include "testhooks/TestOutputs.h"

#include <audioclient.h>

#include <algorithm>

#include "hooks/HookPoints.h"

namespace rodivuzi::hooks {

std::unique_ptr<audio::CAudioOutput> MakeTestOutput(audio::OutputKind kind) {
    switch (kind) {
    case audio::OutputKind::Capture: return std::make_unique<audio::CCaptureOutput>();
    case audio::OutputKind::Paced: return std::make_unique<audio::CPacedOutput>();
    // Other kinds have no test output, and the caller gets null.
    default: return nullptr;
    }
}

}  // namespace rodivuzi::hooks

namespace rodivuzi::audio {

CCaptureTape& CCaptureTape::Instance() {
    static CCaptureTape* tape = new CCaptureTape();  // shared with the audio thread until exit
    return *tape;
}

CCaptureTape::CCaptureTape()
    : request_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)), done_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

void CCaptureTape::Attach(bool attached) {
    std::lock_guard<std::mutex> hold(lock_);
    attached_ = attached;
}

UINT CCaptureTape::Run(UINT ms, DWORD timeoutMs) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        // With no output attached nobody would signal the done event, and the wait would last for
        // the whole timeout.
        if (!attached_ || ms == 0) return 0;
        // Counters and done event are reset before the request is signalled, so a signal left over
        // from an abandoned run cannot end this one early.
        requested_ = static_cast<UINT32>(FramesFromMs(ms, kFormat.rate));
        rendered_ = 0;
        ::ResetEvent(done_.get());
    }
    ::SetEvent(request_.get());
    // The wait is outside the lock because Record needs the lock for every period.
    const bool finished = ::WaitForSingleObject(done_.get(), timeoutMs) == WAIT_OBJECT_0;
    std::lock_guard<std::mutex> hold(lock_);
    if (!finished) requested_ = 0;
    return rendered_;
}

std::vector<float> CCaptureTape::Take() {
    std::lock_guard<std::mutex> hold(lock_);
    return std::exchange(tape_, {});
}

UINT32 CCaptureTape::TakeRequest() {
    std::lock_guard<std::mutex> hold(lock_);
    // The request is read but not cleared; Record counts it down as frames arrive.
    return requested_;
}

UINT32 CCaptureTape::Record(const float* samples, UINT32 frames) {
    std::lock_guard<std::mutex> hold(lock_);
    tape_.insert(tape_.end(), samples, samples + static_cast<size_t>(frames) * kFormat.channels);
    rendered_ += frames;
    // The minimum keeps the unsigned count from wrapping: if the test gave up meanwhile the count
    // is 0, and 480 more frames leave it at 0.
    requested_ -= std::min(requested_, frames);
    if (requested_ == 0) ::SetEvent(done_.get());
    return requested_;
}

HRESULT CCaptureOutput::Service(IRenderSource& source) {
    // In device periods of 10 ms, as a sound card would pull them.
    // One run per call: commands sent between two runs are taken before the next.
    CCaptureTape& tape = CCaptureTape::Instance();
    // Checked before the request is read, so a pending run stays pending through the failure.
    if (tape.TakeFailure()) return AUDCLNT_E_DEVICE_INVALIDATED;
    // 48000 / 100 gives 480 frames, so a request for 1000 is rendered as 480, 480 and 40.
    const UINT32 period = CCaptureTape::kFormat.rate / 100;
    // A run its test stopped waiting for ends at the next period, not in the next test.
    UINT32 left = tape.TakeRequest();
    if (left) source.TakeCommands();
    while (left > 0) {
        const UINT32 frames = std::min(left, period);
        scratch_.resize(static_cast<size_t>(frames) * CCaptureTape::kFormat.channels);
        source.Render(scratch_.data(), frames, true, 0);
        left = tape.Record(scratch_.data(), frames);
    }
    return S_OK;
}

CPacedOutput::CPacedOutput() : timer_(::CreateWaitableTimerW(nullptr, FALSE, nullptr)) {}

HRESULT CPacedOutput::Open() {
    ::QueryPerformanceFrequency(&frequency_);
    // The constructor cannot report that the timer was not created, so Open does.
    return timer_ ? S_OK : E_OUTOFMEMORY;
}

HRESULT CPacedOutput::Run(bool running) {
    // A repeated start must not reset the clock and the consumed count in the middle of playing.
    if (running == running_) return S_OK;
    running_ = running;
    if (running) {
        ::QueryPerformanceCounter(&started_);
        consumed_ = 0;
        LARGE_INTEGER due{};
        // A negative due time is relative and counts units of 100 ns.
        due.QuadPart = -100000;  // 10 ms, then every 10 ms
        ::SetWaitableTimer(timer_.get(), &due, 10, nullptr, nullptr, FALSE);
    } else {
        ::CancelWaitableTimer(timer_.get());
    }
    return S_OK;
}

HRESULT CPacedOutput::Service(IRenderSource& source) {
    if (!running_) return S_OK;
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    // Counted from the start and not from the last wake-up, so rounding errors do not add up. With
    // a 10 MHz counter, 100000 ticks at 48000 Hz are 480 frames.
    const int64_t due = (now.QuadPart - started_.QuadPart) * format().rate / frequency_.QuadPart;
    // At most one second is rendered per call. After a longer delay the rest stays due, because
    // only rendered frames are added to the consumed count.
    const UINT32 frames = static_cast<UINT32>(std::clamp<int64_t>(due - consumed_, 0, format().rate));
    if (!frames) return S_OK;
    scratch_.resize(static_cast<size_t>(frames) * format().channels);
    source.Render(scratch_.data(), frames, false, 0);
    consumed_ += frames;
    return S_OK;
}

}  // namespace rodivuzi::audio
