#include "audio/MediaDecoder.h"

#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>
#include <propvarutil.h>

#include <algorithm>

#include "audio/DamagedMedia.h"
#include "audio/HttpStream.h"
#include "audio/MediaSourceOpener.h"

// In mfplat since Windows 7; the cross compiler's headers do not declare it.
extern "C" HRESULT WINAPI MFCreateMFByteStreamOnStream(IStream* stream, IMFByteStream** byteStream);

namespace rodivuzi::audio {
namespace {

constexpr LONGLONG kHundredNsPerSecond = 10000000;
// A decoded block larger than this is not audio a file can reasonably hold.
constexpr DWORD kMaxBlockBytes = 64u << 20;
// How long the platform may take to open a file, and a network address (whose own timeouts
// come first), before the unit counts as unplayable.
constexpr DWORD kOpenFileMs = 10000;
constexpr DWORD kOpenWebMs = 30000;

struct PropVariant {
    PROPVARIANT value;
    PropVariant() { ::PropVariantInit(&value); }
    ~PropVariant() { ::PropVariantClear(&value); }
};

}  // namespace

CMediaDecoder::~CMediaDecoder() { reader_.reset(); }

HRESULT CMediaDecoder::StartPlatform() {
    // Once for the process, never shut down: the shutdown waits for the platform's work in
    // progress, which a source that never opens would hold for ever, and every later start
    // with it.
    static const HRESULT started = ::MFStartup(MF_VERSION, MFSTARTUP_FULL);
    return started;
}

HRESULT CMediaDecoder::CreateReader(const std::wstring& url, IMFByteStream* bytes) {
    base::ComPtr<IMFMediaSource> source;
    HRESULT hr = OpenMediaSource(url, bytes, IsWebAddress(url) ? kOpenWebMs : kOpenFileMs, &source);
    if (FAILED(hr)) return hr;
    reader_.reset();
    // The reader shuts the source down when it goes.
    hr = ::MFCreateSourceReaderFromMediaSource(source.get(), nullptr, reader_.put());
    if (FAILED(hr)) source->Shutdown();
    return hr;
}

HRESULT CMediaDecoder::Open(const std::wstring& url, PcmFormat wanted) {
    if (url.empty() || url.size() > kMaxUrlChars) return E_INVALIDARG;
    HRESULT hr = StartPlatform();
    if (FAILED(hr)) return hr;
    const bool web = IsWebAddress(url);
    if (!web) {
        hr = RefuseDamagedFile(url);
        if (FAILED(hr)) return hr;
    }
    hr = CreateReader(url, nullptr);
    // A server that stalled the platform would stall our own download as long.
    if (FAILED(hr) && web && hr != HRESULT_FROM_WIN32(ERROR_TIMEOUT)) hr = OpenOverHttp(url);
    if (FAILED(hr)) return hr;
    reader_->SetStreamSelection(static_cast<DWORD>(MF_SOURCE_READER_ALL_STREAMS), FALSE);
    hr = reader_->SetStreamSelection(static_cast<DWORD>(MF_SOURCE_READER_FIRST_AUDIO_STREAM), TRUE);
    if (FAILED(hr)) return hr;  // no audio in it
    hr = ChooseOutput(wanted);
    if (FAILED(hr)) return hr;

    PropVariant duration;
    if (SUCCEEDED(reader_->GetPresentationAttribute(static_cast<DWORD>(MF_SOURCE_READER_MEDIASOURCE), MF_PD_DURATION,
                                                    &duration.value)) &&
        duration.value.vt == VT_UI8) {
        // Clamped: a header may claim anything.
        durationMs_ = static_cast<int64_t>(std::min<ULONGLONG>(duration.value.uhVal.QuadPart / 10000, 100ull * 3600 * 1000));
    }
    PropVariant traits;
    if (SUCCEEDED(reader_->GetPresentationAttribute(static_cast<DWORD>(MF_SOURCE_READER_MEDIASOURCE),
                                                    MF_SOURCE_READER_MEDIASOURCE_CHARACTERISTICS, &traits.value)) &&
        traits.value.vt == VT_UI4) {
        seekable_ = (traits.value.ulVal & MFMEDIASOURCE_CAN_SEEK) != 0 && durationMs_ > 0;
    }
    return S_OK;
}

bool CMediaDecoder::IsWebAddress(const std::wstring& url) {
    return ::_wcsnicmp(url.c_str(), L"http://", 7) == 0 || ::_wcsnicmp(url.c_str(), L"https://", 8) == 0;
}

HRESULT CMediaDecoder::OpenOverHttp(const std::wstring& url) {
    // The same reader, over our own download of the file.
    CHttpStream* raw = nullptr;
    HRESULT hr = CHttpStream::Open(url, &raw);
    if (FAILED(hr)) return hr;
    base::ComPtr<IStream> stream = base::ComPtr<IStream>::Attach(raw);
    base::ComPtr<IMFByteStream> bytes;
    hr = ::MFCreateMFByteStreamOnStream(stream.get(), bytes.put());
    if (FAILED(hr)) return hr;
    base::ComPtr<IMFAttributes> traits;
    if (SUCCEEDED(bytes->QueryInterface(IID_IMFAttributes, traits.put_void()))) {
        traits->SetString(MF_BYTESTREAM_ORIGIN_NAME, url.c_str());
        if (!raw->contentType().empty()) traits->SetString(MF_BYTESTREAM_CONTENT_TYPE, raw->contentType().c_str());
    }
    return CreateReader(url, bytes.get());
}

HRESULT CMediaDecoder::SetFloatOutput(const PcmFormat* format) {
    base::ComPtr<IMFMediaType> type;
    HRESULT hr = ::MFCreateMediaType(type.put());
    if (FAILED(hr)) return hr;
    type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
    type->SetGUID(MF_MT_SUBTYPE, MFAudioFormat_Float);
    if (format) {
        type->SetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, format->rate);
        type->SetUINT32(MF_MT_AUDIO_NUM_CHANNELS, format->channels);
        type->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, 32);
        type->SetUINT32(MF_MT_AUDIO_BLOCK_ALIGNMENT, 4 * format->channels);
        type->SetUINT32(MF_MT_AUDIO_AVG_BYTES_PER_SECOND, 4 * format->channels * format->rate);
    }
    return reader_->SetCurrentMediaType(static_cast<DWORD>(MF_SOURCE_READER_FIRST_AUDIO_STREAM), nullptr, type.get());
}

HRESULT CMediaDecoder::ChooseOutput(PcmFormat wanted) {
    // The platform resamples where it can (Windows 8 and later); otherwise the engine does.
    HRESULT hr = wanted.Valid() ? SetFloatOutput(&wanted) : E_FAIL;
    if (FAILED(hr)) hr = SetFloatOutput(nullptr);
    if (FAILED(hr)) return hr;
    base::ComPtr<IMFMediaType> current;
    hr = reader_->GetCurrentMediaType(static_cast<DWORD>(MF_SOURCE_READER_FIRST_AUDIO_STREAM), current.put());
    if (FAILED(hr)) return hr;
    UINT32 bits = 0;
    format_ = {};
    current->GetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, &format_.rate);
    current->GetUINT32(MF_MT_AUDIO_NUM_CHANNELS, &format_.channels);
    current->GetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, &bits);
    GUID subtype{};
    current->GetGUID(MF_MT_SUBTYPE, &subtype);
    if (!format_.Valid() || bits != 32 || subtype != MFAudioFormat_Float) return MF_E_INVALIDMEDIATYPE;
    return S_OK;
}

HRESULT CMediaDecoder::Seek(int64_t ms) {
    if (!reader_) return E_UNEXPECTED;
    if (!seekable_) return MF_E_INVALIDREQUEST;
    PropVariant position;
    ::InitPropVariantFromInt64(std::clamp<int64_t>(ms, 0, durationMs_) * 10000, &position.value);
    return reader_->SetCurrentPosition(GUID_NULL, position.value);
}

HRESULT CMediaDecoder::Read(std::vector<float>& samples, int64_t* startFrame, bool* end) {
    *end = false;
    *startFrame = -1;
    if (!reader_) return E_UNEXPECTED;
    for (;;) {
        DWORD flags = 0;
        LONGLONG timestamp = 0;
        base::ComPtr<IMFSample> sample;
        HRESULT hr = reader_->ReadSample(static_cast<DWORD>(MF_SOURCE_READER_FIRST_AUDIO_STREAM), 0, nullptr, &flags,
                                         &timestamp, sample.put());
        if (FAILED(hr)) return hr;
        if (flags & MF_SOURCE_READERF_ERROR) return E_FAIL;
        if (flags & MF_SOURCE_READERF_CURRENTMEDIATYPECHANGED) {
            // A stream may change its format between songs; the caller sees the new format.
            hr = ChooseOutput(format_);
            if (FAILED(hr)) return hr;
        }
        if (sample) {
            base::ComPtr<IMFMediaBuffer> buffer;
            hr = sample->ConvertToContiguousBuffer(buffer.put());
            if (FAILED(hr)) return hr;
            BYTE* data = nullptr;
            DWORD length = 0;
            hr = buffer->Lock(&data, nullptr, &length);
            if (FAILED(hr)) return hr;
            const DWORD frameBytes = 4 * format_.channels;
            if (length <= kMaxBlockBytes) {
                const size_t count = (length / frameBytes) * format_.channels;
                const float* first = reinterpret_cast<const float*>(data);
                samples.insert(samples.end(), first, first + count);
            }
            buffer->Unlock();
            if (length > kMaxBlockBytes) return E_FAIL;
            if (timestamp >= 0) *startFrame = timestamp * format_.rate / kHundredNsPerSecond;
        }
        if (flags & MF_SOURCE_READERF_ENDOFSTREAM) {
            *end = true;
            return S_OK;
        }
        if (sample) return S_OK;
    }
}

}  // namespace rodivuzi::audio
