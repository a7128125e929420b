#pragma once
// Outputs without a sound device. The capture plays only when a test asks for a stretch of
// output and records every frame, silence included, as a device would have played it; the
// paced sink consumes in real time and discards (the benchmark's stand-in for a device).
#include <atomic>
#include <mutex>
#include <vector>

#include "audio/AudioOutput.h"
#include "base/Handles.h"

namespace rodivuzi::audio {

// What the test side and the capture output share.
class CCaptureTape {
public:
    static CCaptureTape& Instance();
    static constexpr PcmFormat kFormat{48000, 2};

    // Test side: renders `ms` of output and waits for it (bounded); the frames rendered.
    UINT Run(UINT ms, DWORD timeoutMs);
    std::vector<float> Take();

    // The next service fails as an unplugged device does.
    void FailNextService() { failNext_ = true; }
    bool TakeFailure() { return failNext_.exchange(false); }

    // Output side.
    void Attach(bool attached);
    HANDLE RequestEvent() const { return request_.get(); }
    UINT32 TakeRequest();
    // What is still asked for afterwards (0 once the run is done or its test gave up).
    UINT32 Record(const float* samples, UINT32 frames);

private:
    CCaptureTape();
    std::mutex lock_;
    base::UniqueHandle request_, done_;
    std::atomic<bool> failNext_{false};
    bool attached_ = false;  // a capture output exists: runs have someone to serve them
    UINT32 requested_ = 0;
    UINT32 rendered_ = 0;
    std::vector<float> tape_;
};

class CCaptureOutput final : public CAudioOutput {
public:
    CCaptureOutput() { CCaptureTape::Instance().Attach(true); }
    ~CCaptureOutput() override { CCaptureTape::Instance().Attach(false); }
    HRESULT Open() override { return S_OK; }
    PcmFormat format() const override { return CCaptureTape::kFormat; }
    HANDLE WakeEvent() override { return CCaptureTape::Instance().RequestEvent(); }
    HRESULT Service(IRenderSource& source) override;
    UINT32 PendingFrames() override { return 0; }
    HRESULT Run(bool running) override {
        running_ = running;
        return S_OK;
    }
    bool running() const override { return running_; }

private:
    bool running_ = false;
    std::vector<float> scratch_;
};

class CPacedOutput final : public CAudioOutput {
public:
    CPacedOutput();
    HRESULT Open() override;
    PcmFormat format() const override { return PcmFormat{48000, 2}; }
    HANDLE WakeEvent() override { return timer_.get(); }
    HRESULT Service(IRenderSource& source) override;
    UINT32 PendingFrames() override { return 0; }
    HRESULT Run(bool running) override;
    bool running() const override { return running_; }

private:
    base::UniqueHandle timer_;
    bool running_ = false;
    LARGE_INTEGER frequency_{}, started_{};
    int64_t consumed_ = 0;
    std::vector<float> scratch_;
};

}  // namespace rodivuzi::audio
