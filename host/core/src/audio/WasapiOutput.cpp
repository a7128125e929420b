/*
 * Plays audio on the default output device in its own shared-mode format. Open gets the device,
 * accepts its format only as 32-bit float or 16-bit integers, and sets up the buffer. Service then
 * tops the buffer up to aheadFrames_ from a render source, converting where the device wants
 * integers, and Run starts or stops the stream. Close drops the device but keeps the event, which
 * the next Open hands to the new client.
 */
#include "audio/WasapiOutput.h"

#include <mmreg.h>
#include <ksmedia.h>

#include <algorithm>
#include <cmath>

namespace rodivuzi::audio {
namespace {

constexpr REFERENCE_TIME kBufferDuration = 1000000;  // 100 ms

// GetMixFormat allocates the format it returns, and the caller must free it with CoTaskMemFree.
struct CoTaskMemFreer {
    void operator()(void* p) const { ::CoTaskMemFree(p); }
};

bool IsFloat(const WAVEFORMATEX& format) {
    if (format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT) return format.wBitsPerSample == 32;
    // The extensible form has 22 bytes more than WAVEFORMATEX; cbSize must promise them before the
    // cast reads SubFormat.
    if (format.wFormatTag == WAVE_FORMAT_EXTENSIBLE && format.cbSize >= 22) {
        const auto& ext = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(format);
        return ext.SubFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT && format.wBitsPerSample == 32;
    }
    return false;
}

bool IsPcm16(const WAVEFORMATEX& format) {
    if (format.wBitsPerSample != 16) return false;
    if (format.wFormatTag == WAVE_FORMAT_PCM) return true;
    return format.wFormatTag == WAVE_FORMAT_EXTENSIBLE && format.cbSize >= 22 &&
           reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(format).SubFormat == KSDATAFORMAT_SUBTYPE_PCM;
}

}  // namespace

// Auto-reset: a wait that is satisfied also clears the event, so the next wait lasts until the
// device signals again.
CWasapiOutput::CWasapiOutput() : event_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

CWasapiOutput::~CWasapiOutput() { Close(); }

void CWasapiOutput::Close() {
    if (client_ && running_) client_->Stop();
    running_ = false;
    render_.reset();
    client_.reset();
}

HRESULT CWasapiOutput::Open() {
    Close();
    if (!event_) return E_OUTOFMEMORY;
    base::ComPtr<IMMDeviceEnumerator> devices;
    HRESULT hr = ::CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                    devices.put_void());
    if (FAILED(hr)) return hr;
    base::ComPtr<IMMDevice> device;
    hr = devices->GetDefaultAudioEndpoint(eRender, eMultimedia, device.put());
    if (FAILED(hr)) return hr;
    hr = device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, client_.put_void());
    if (FAILED(hr)) return hr;
    WAVEFORMATEX* raw = nullptr;
    hr = client_->GetMixFormat(&raw);
    if (FAILED(hr)) return hr;
    std::unique_ptr<WAVEFORMATEX, CoTaskMemFreer> mix(raw);
    format_ = {mix->nSamplesPerSec, mix->nChannels};
    floatSamples_ = IsFloat(*mix);
    if (!format_.Valid() || (!floatSamples_ && !IsPcm16(*mix))) {
        Close();
        return AUDCLNT_E_UNSUPPORTED_FORMAT;
    }
    hr = client_->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK, kBufferDuration, 0, mix.get(),
                             nullptr);
    if (SUCCEEDED(hr)) hr = client_->SetEventHandle(event_.get());
    if (SUCCEEDED(hr)) hr = client_->GetBufferSize(&bufferFrames_);
    if (SUCCEEDED(hr)) hr = client_->GetService(__uuidof(IAudioRenderClient), render_.put_void());
    if (FAILED(hr)) {
        Close();
        return hr;
    }
    // At 48000 frames a second, 60 ms are 2880 frames. A smaller device buffer sets the limit
    // instead, as GetBuffer cannot give more than the buffer holds.
    aheadFrames_ = std::min<UINT32>(bufferFrames_, static_cast<UINT32>(FramesFromMs(kAheadMs, format_.rate)));
    return S_OK;
}

UINT32 CWasapiOutput::PendingFrames() {
    UINT32 padding = 0;
    // Zero also stands for no open device and for a failed query.
    if (client_ && FAILED(client_->GetCurrentPadding(&padding))) return 0;
    return padding;
}

HRESULT CWasapiOutput::Service(IRenderSource& source) {
    if (!client_) return E_UNEXPECTED;
    UINT32 padding = 0;
    HRESULT hr = client_->GetCurrentPadding(&padding);
    if (FAILED(hr)) return hr;
    if (padding >= aheadFrames_) return S_OK;
    // With 2880 frames ahead and 1000 still unplayed, 1880 are asked for. The source is also told
    // the total queued once they are in, here 2880.
    const UINT32 frames = aheadFrames_ - padding;
    BYTE* data = nullptr;
    hr = render_->GetBuffer(frames, &data);
    if (FAILED(hr)) return hr;
    const size_t samples = static_cast<size_t>(frames) * format_.channels;
    if (floatSamples_) {
        source.Render(reinterpret_cast<float*>(data), frames, false, padding + frames);
    } else {
        // The source renders floats only, so integer devices get them by way of this buffer, which
        // is kept between calls.
        scratch_.resize(samples);
        source.Render(scratch_.data(), frames, false, padding + frames);
        auto* out = reinterpret_cast<int16_t*>(data);
        // Clamped before scaling: 1.5 becomes 32767, where unclamped it would come to about 49150
        // and not fit 16 bits.
        for (size_t i = 0; i < samples; ++i)
            out[i] = static_cast<int16_t>(std::lrint(std::clamp(scratch_[i], -1.0f, 1.0f) * 32767.0f));
    }
    return render_->ReleaseBuffer(frames, 0);
}

HRESULT CWasapiOutput::Run(bool running) {
    // Asking for the state the stream is already in succeeds without a call to the device.
    if (!client_ || running == running_) return client_ ? S_OK : E_UNEXPECTED;
    HRESULT hr = running ? client_->Start() : client_->Stop();
    // Left as it was on failure, so that the same request can be tried again.
    if (SUCCEEDED(hr)) running_ = running;
    return hr;
}

}  // namespace rodivuzi::audio
