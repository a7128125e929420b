#pragma once
// The default sound device in shared mode, event driven. Only a short stretch is written
// ahead, so that a pause or a seek is heard soon after it is asked for.
#include <audioclient.h>
#include <mmdeviceapi.h>

#include <vector>

#include "audio/AudioOutput.h"
#include "base/ComPtr.h"
#include "base/Handles.h"

namespace rodivuzi::audio {

class CWasapiOutput final : public CAudioOutput {
public:
    CWasapiOutput();
    ~CWasapiOutput() override;
    HRESULT Open() override;
    PcmFormat format() const override { return format_; }
    HANDLE WakeEvent() override { return event_.get(); }
    HRESULT Service(IRenderSource& source) override;
    UINT32 PendingFrames() override;
    HRESULT Run(bool running) override;
    bool running() const override { return running_; }

    static constexpr UINT32 kAheadMs = 60;

private:
    void Close();

    base::ComPtr<IAudioClient> client_;
    base::ComPtr<IAudioRenderClient> render_;
    base::UniqueHandle event_;
    PcmFormat format_;
    bool floatSamples_ = true;  // else 16-bit integers
    UINT32 bufferFrames_ = 0;
    UINT32 aheadFrames_ = 0;
    bool running_ = false;
    std::vector<float> scratch_;
};

}  // namespace rodivuzi::audio
