/*
 * Turns interleaved float frames of one format into another, carrying state from block to block.
 * Reset comes first, and again after any break in the input. Convert maps the channels and, when
 * the rates differ, gathers the mapped frames in work_ for Resample to read; Flush ends a stream.
 */
#include "audio/FormatConverter.h"

#include <algorithm>
#include <cmath>

namespace rodivuzi::audio {

void CFormatConverter::Reset(PcmFormat from, PcmFormat to) {
    from_ = from;
    to_ = to;
    step_ = to.rate ? static_cast<double>(from.rate) / to.rate : 1.0;
    // One silent frame stands before the input, so the first real frame is at index 1 and has the
    // left neighbour the spline needs.
    position_ = 1.0;
    work_.assign(to.channels, 0.0f);
    mapped_.clear();
}

void CFormatConverter::MapChannels(const float* in, size_t frames, std::vector<float>& out) const {
    const UINT32 inCh = from_.channels, outCh = to_.channels;
    const size_t base = out.size();
    out.resize(base + frames * outCh);
    float* dst = out.data() + base;
    if (inCh == outCh) {
        std::copy(in, in + frames * inCh, dst);
        return;
    }
    constexpr float kSide = 0.7071f;
    for (size_t f = 0; f < frames; ++f, in += inCh, dst += outCh) {
        if (inCh == 1) {
            std::fill(dst, dst + outCh, in[0]);
        } else if (outCh == 1) {
            float sum = 0;
            for (UINT32 c = 0; c < inCh; ++c) sum += in[c];
            dst[0] = sum / static_cast<float>(inCh);
        } else if (outCh == 2) {
            // Front left/right, centre, (low frequency dropped), back or side pairs after.
            float left = in[0], right = in[1], weight = 1.0f;
            // Dividing by the summed weights keeps six full-scale channels at full scale: (1 +
            // 0.7071 + 0.7071) / 2.4142 = 1.
            if (inCh >= 3) left += kSide * in[2], right += kSide * in[2], weight += kSide;
            for (UINT32 c = 4; c + 1 < inCh; c += 2) left += kSide * in[c], right += kSide * in[c + 1];
            if (inCh >= 6) weight += kSide;
            dst[0] = left / weight;
            dst[1] = right / weight;
        } else {
            // More speakers than channels (or the other way round): shared channels in place.
            std::fill(dst, dst + outCh, 0.0f);
            for (UINT32 c = 0; c < std::min(inCh, outCh); ++c) dst[c] = in[c];
        }
    }
}

// From 44100 to 48000 step_ is 0.91875. With five frames in work_ and position_ at 1, output is
// made at 1, 1.91875 and 2.8375; the position stops at 3.75625, two frames are erased and it
// becomes 1.75625.
void CFormatConverter::Resample(std::vector<float>& out) {
    const UINT32 ch = to_.channels;
    const size_t available = work_.size() / ch;
    // Frame i needs i-1 .. i+2.
    while (position_ + 2.0 < static_cast<double>(available)) {
        const size_t i = static_cast<size_t>(position_);
        const float t = static_cast<float>(position_ - static_cast<double>(i));
        const float* p0 = &work_[(i - 1) * ch];
        const float* p1 = p0 + ch;
        const float* p2 = p1 + ch;
        const float* p3 = p2 + ch;
        for (UINT32 c = 0; c < ch; ++c) {
            // Catmull-Rom spline through the four neighbours.
            const float a = -0.5f * p0[c] + 1.5f * p1[c] - 1.5f * p2[c] + 0.5f * p3[c];
            const float b = p0[c] - 2.5f * p1[c] + 2.0f * p2[c] - 0.5f * p3[c];
            const float d = -0.5f * p0[c] + 0.5f * p2[c];
            out.push_back(((a * t + b) * t + d) * t + p1[c]);
        }
        position_ += step_;
    }
    // Keep one frame before the read position.
    const size_t keepFrom = std::min(available, static_cast<size_t>(position_) - 1);
    work_.erase(work_.begin(), work_.begin() + static_cast<std::ptrdiff_t>(keepFrom * ch));
    // Moved back by the frames erased. It stays at 1 or more, so i - 1 above is valid on the next
    // call.
    position_ -= static_cast<double>(keepFrom);
}

void CFormatConverter::Convert(const float* in, size_t frames, std::vector<float>& out) {
    if (!frames || !to_.channels) return;
    if (from_.rate == to_.rate) {
        MapChannels(in, frames, out);
        return;
    }
    MapChannels(in, frames, work_);
    Resample(out);
}

void CFormatConverter::Flush(std::vector<float>& out) {
    if (from_.rate == to_.rate || !to_.channels) return;
    // Resample stops two frames short of the end, so two silent ones let it reach the last real
    // frame. Some may stay in work_, so Reset must come before further input.
    work_.insert(work_.end(), 2 * to_.channels, 0.0f);
    Resample(out);
}

}  // namespace rodivuzi::audio
