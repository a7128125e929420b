#pragma once
// The decoded audio between a track's decode job and the audio thread: blocks in the
// device's format, each tagged with the generation it was decoded for. A seek or a new track
// starts a new generation; blocks of older ones are refused or dropped, so neither side ever
// waits on stale audio.
#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace rodivuzi::audio {

struct AudioBlock {
    enum class Kind { Samples, End, Failed };
    Kind kind = Kind::Samples;
    UINT generation = 0;
    int64_t startFrame = 0;      // media position of the first frame, in device frames
    std::vector<float> samples;  // interleaved
    long error = 0;              // HRESULT of a failure
};

class CSampleQueue {
public:
    explicit CSampleQueue(UINT channels = 2, size_t capacityFrames = 48000) { Reset(0, channels, capacityFrames); }

    // Accepts only `generation` from now on and drops what is queued.
    void Reset(UINT generation, UINT channels, size_t capacityFrames);
    UINT generation() const;
    // Waits while the queue is full; false when the block's generation is no longer wanted
    // (the job then stops) or the wait timed out.
    bool Push(AudioBlock block, DWORD timeoutMs);

    struct Taken {
        size_t frames = 0;          // frames copied out
        int64_t startFrame = -1;    // media position of the first of them
        AudioBlock::Kind marker = AudioBlock::Kind::Samples;  // End or Failed once reached
        long error = 0;
    };
    // Copies up to `frames` frames of the current generation; stops at a marker.
    Taken Take(float* out, size_t frames);
    // Frames queued, and whether a marker ends them.
    size_t QueuedFrames(bool* marker = nullptr) const;
    // Waits until something is queued or the wait times out.
    bool WaitForData(DWORD timeoutMs) const;

private:
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::deque<AudioBlock> blocks_;
    size_t offset_ = 0;  // frames of the front block already taken
    size_t queued_ = 0;  // frames not yet taken
    size_t capacity_ = 0;
    UINT channels_ = 2;
    UINT generation_ = 0;
};

}  // namespace rodivuzi::audio
