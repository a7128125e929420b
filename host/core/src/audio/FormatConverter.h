#pragma once
// Brings decoded blocks to the device's rate and channel count where the platform did not:
// channels are mapped (mono to every speaker, surround folded down to stereo), rates are
// converted by four-point cubic interpolation. Streaming: state carries across blocks.
#include <vector>

#include "audio/PcmFormat.h"

namespace rodivuzi::audio {

class CFormatConverter {
public:
    void Reset(PcmFormat from, PcmFormat to);
    PcmFormat from() const { return from_; }
    // Appends the converted frames of `frames` input frames to `out`.
    void Convert(const float* in, size_t frames, std::vector<float>& out);
    // The last input frames still held back for interpolation (end of stream).
    void Flush(std::vector<float>& out);

private:
    void MapChannels(const float* in, size_t frames, std::vector<float>& out) const;
    void Resample(std::vector<float>& out);

    PcmFormat from_, to_;
    double step_ = 1.0;       // input frames per output frame
    double position_ = 1.0;   // read position in work_, in frames
    std::vector<float> work_;  // mapped input not yet consumed, one frame of history first
    std::vector<float> mapped_;
};

}  // namespace rodivuzi::audio
