// The audio thread's rendering: what the output hears in each phase, fades and volume.
#include <algorithm>
#include <cmath>

#include "audio/AudioEngine.h"

namespace rodivuzi::audio {
namespace {

// How long a capture waits for the decoder before it takes silence as what was played.
constexpr DWORD kDataWaitMs = 5000;
// Audio queued before a track or a seek starts to sound.
constexpr int64_t kPrebufferMs = 50;

void Silence(float* out, UINT32 frames, UINT32 channels) { std::fill(out, out + static_cast<size_t>(frames) * channels, 0.0f); }

}  // namespace

void CAudioEngine::Render(float* out, UINT32 frames, bool waitForData, UINT32 queuedAfter) {
    const UINT32 channels = format_.channels;
    UINT32 done = 0;
    while (done < frames) {
        float* dst = out + static_cast<size_t>(done) * channels;
        const UINT32 want = frames - done;
        if (phase_ == Phase::Buffering) {
            bool marker = false;
            const size_t queued = queue_->QueuedFrames(&marker);
            if (marker || queued >= static_cast<size_t>(FramesFromMs(kPrebufferMs, format_.rate))) {
                phase_ = Phase::Playing;
                continue;
            }
            if (waitForData && queue_->WaitForData(kDataWaitMs) && queue_->QueuedFrames() > queued) continue;
            if (waitForData && queued > 0) {
                phase_ = Phase::Playing;  // a short file: what there is
                continue;
            }
        }
        if (phase_ == Phase::Playing) {
            const UINT32 n = RenderPlaying(dst, want, waitForData);
            if (n > 0) {
                done += n;
                soundUntil_ = framesWritten_ + done;
                continue;
            }
            if (phase_ != Phase::Playing) continue;
        }
        // Idle, paused, draining, or starved: the device plays silence.
        Silence(dst, want, channels);
        done = frames;
    }
    framesWritten_ += frames;
    // Known as the frames leave, so that whoever waits on the output reads the new place.
    if (phase_ != Phase::Idle && pending_ != Action::Seek && pending_ != Action::Switch) PublishPosition(phase_ == Phase::Buffering ? 0 : queuedAfter);
}

UINT32 CAudioEngine::RenderPlaying(float* out, UINT32 frames, bool waitForData) {
    // A fade takes only what it covers, so that what follows it is not lost.
    const UINT32 fadeFrames = std::max<UINT32>(1, static_cast<UINT32>(FramesFromMs(kFadeMs, format_.rate)));
    UINT32 want = frames;
    if (fadeTarget_ < fadeGain_) want = std::min<UINT32>(want, static_cast<UINT32>(std::ceil(fadeGain_ * fadeFrames)));
    if (fadeTarget_ == 0.0f && fadeGain_ <= 0.0f) {
        FinishFade();
        return 0;
    }
    CSampleQueue::Taken taken = queue_->Take(out, want);
    if (!taken.frames && taken.marker == AudioBlock::Kind::Samples && waitForData) {
        if (queue_->WaitForData(kDataWaitMs)) taken = queue_->Take(out, want);
    }
    if (taken.frames) {
        if (taken.startFrame >= 0) positionFrame_ = taken.startFrame;
        positionFrame_ += static_cast<int64_t>(taken.frames);
        ApplyGain(out, static_cast<UINT32>(taken.frames));
        if (fadeTarget_ == 0.0f && fadeGain_ <= 0.0f) FinishFade();
        return static_cast<UINT32>(taken.frames);
    }
    if (taken.marker == AudioBlock::Kind::End) {
        jobEnded_ = true;
        if (pending_ != Action::None) {
            FinishFade();  // the track ended during the fade; do what was asked
        } else {
            phase_ = Phase::Draining;
        }
    } else if (taken.marker == AudioBlock::Kind::Failed) {
        lastError_ = taken.error;
        const UINT generation = trackGeneration_;
        CloseTrack();
        Notify(AudioEvent::Failed, generation);
    }
    return 0;  // starved: silence until the decoder catches up
}

void CAudioEngine::ApplyGain(float* samples, UINT32 frames) {
    const UINT32 channels = format_.channels;
    const float fadeStep = 1.0f / std::max<float>(1.0f, static_cast<float>(FramesFromMs(kFadeMs, format_.rate)));
    // A square law follows loudness better than a straight line.
    const float percent = static_cast<float>(volumePercent_.load()) / 100.0f;
    const float volumeTarget = percent * percent;
    const float smoothing = 1.0f - std::exp(-1.0f / std::max<float>(1.0f, format_.rate * 0.01f));
    for (UINT32 f = 0; f < frames; ++f) {
        if (fadeGain_ < fadeTarget_) fadeGain_ = std::min(fadeTarget_, fadeGain_ + fadeStep);
        else if (fadeGain_ > fadeTarget_) fadeGain_ = std::max(fadeTarget_, fadeGain_ - fadeStep);
        volumeGain_ += (volumeTarget - volumeGain_) * smoothing;
        const float gain = fadeGain_ * volumeGain_;
        float* frame = samples + static_cast<size_t>(f) * channels;
        for (UINT32 c = 0; c < channels; ++c) frame[c] *= gain;
    }
}

}  // namespace rodivuzi::audio
