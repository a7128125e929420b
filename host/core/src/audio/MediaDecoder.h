#pragma once
// One media file or stream decoded to float PCM by the platform's source reader. Used by one
// thread at a time (the track's decode job).
#include <mfidl.h>
#include <mfreadwrite.h>

#include <string>
#include <vector>

#include "audio/PcmFormat.h"
#include "base/ComPtr.h"

namespace rodivuzi::audio {

class CMediaDecoder {
public:
    CMediaDecoder() = default;
    ~CMediaDecoder();
    CMediaDecoder(const CMediaDecoder&) = delete;
    CMediaDecoder& operator=(const CMediaDecoder&) = delete;

    // A path or an http/https URL. The output is `wanted` when the platform converts to it,
    // otherwise the stream's own rate and channels in float.
    HRESULT Open(const std::wstring& url, PcmFormat wanted);
    PcmFormat format() const { return format_; }
    // 0 when the length is not known (live streams).
    int64_t DurationMs() const { return durationMs_; }
    bool Seekable() const { return seekable_; }
    HRESULT Seek(int64_t ms);
    // The next decoded block, appended to `samples`; `startFrame` is its first frame counted
    // from the start of the media. `end` is set at the end of the stream.
    HRESULT Read(std::vector<float>& samples, int64_t* startFrame, bool* end);

    static constexpr size_t kMaxUrlChars = 2048;

private:
    static bool IsWebAddress(const std::wstring& url);
    static HRESULT StartPlatform();
    // Through the resolver, bounded in time; from `bytes` when given.
    HRESULT CreateReader(const std::wstring& url, IMFByteStream* bytes);
    HRESULT OpenOverHttp(const std::wstring& url);
    HRESULT ChooseOutput(PcmFormat wanted);
    HRESULT SetFloatOutput(const PcmFormat* format);

    base::ComPtr<IMFSourceReader> reader_;
    PcmFormat format_;
    int64_t durationMs_ = 0;
    bool seekable_ = false;
};

}  // namespace rodivuzi::audio
