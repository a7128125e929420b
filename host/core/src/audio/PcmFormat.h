#pragma once
// The sample format the engine works in: 32-bit float, interleaved.
#include <windows.h>

#include <cstdint>

namespace rodivuzi::audio {

struct PcmFormat {
    UINT32 rate = 0;
    UINT32 channels = 0;

    bool Valid() const { return rate >= kMinRate && rate <= kMaxRate && channels >= 1 && channels <= kMaxChannels; }
    bool operator==(const PcmFormat&) const = default;

    // What a decoder or device may report and still be played; anything else is refused.
    static constexpr UINT32 kMinRate = 100;
    static constexpr UINT32 kMaxRate = 768000;
    static constexpr UINT32 kMaxChannels = 8;
};

inline int64_t FramesFromMs(int64_t ms, UINT32 rate) { return ms * rate / 1000; }
inline int64_t MsFromFrames(int64_t frames, UINT32 rate) { return rate ? frames * 1000 / rate : 0; }

}  // namespace rodivuzi::audio
