/*
 * Carries decoded audio between threads in a bounded queue. Push waits for room, Take copies
 * frames out across contiguous blocks and so makes room, and Reset empties the queue and changes
 * the generation, which also ends the wait of a Push holding an older block. Sizes and offsets
 * count frames; each frame is channels_ floats in a block.
 */
#include "audio/SampleQueue.h"

#include <algorithm>
#include <chrono>

namespace rodivuzi::audio {

void CSampleQueue::Reset(UINT generation, UINT channels, size_t capacityFrames) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        blocks_.clear();
        offset_ = queued_ = 0;
        generation_ = generation;
        // Push and Take divide by this, so it must not be zero.
        channels_ = channels ? channels : 1;
        capacity_ = capacityFrames;
    }
    changed_.notify_all();
}

UINT CSampleQueue::generation() const {
    std::lock_guard<std::mutex> hold(lock_);
    return generation_;
}

bool CSampleQueue::Push(AudioBlock block, DWORD timeoutMs) {
    std::unique_lock<std::mutex> hold(lock_);
    const size_t frames = block.samples.size() / channels_;
    // A block larger than the whole queue still goes in once the queue is empty.
    const bool ready = changed_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] {
        // With a capacity of 48000 and 40000 queued, a block of 10000 waits until at most 38000
        // are left. A changed generation ends the wait too, and the block is then refused below.
        return block.generation != generation_ || queued_ == 0 || queued_ + frames <= capacity_;
    });
    if (block.generation != generation_ || !ready) return false;
    queued_ += frames;
    blocks_.push_back(std::move(block));
    hold.unlock();
    changed_.notify_all();
    return true;
}

CSampleQueue::Taken CSampleQueue::Take(float* out, size_t frames) {
    Taken taken;
    {
        std::lock_guard<std::mutex> hold(lock_);
        while (!blocks_.empty() && taken.frames < frames) {
            AudioBlock& front = blocks_.front();
            if (front.kind != AudioBlock::Kind::Samples) {
                // A marker behind samples waits for the next take, so the samples are heard first.
                // It is not removed, so later takes report it again until Reset.
                if (taken.frames == 0) {
                    taken.marker = front.kind;
                    taken.error = front.error;
                }
                break;
            }
            const size_t available = front.samples.size() / channels_ - offset_;
            const size_t n = std::min(available, frames - taken.frames);
            // A block that starts at frame 1000 and has had 300 frames taken continues at 1300.
            if (taken.startFrame < 0) taken.startFrame = front.startFrame + static_cast<int64_t>(offset_);
            std::copy_n(front.samples.data() + offset_ * channels_, n * channels_, out + taken.frames * channels_);
            taken.frames += n;
            offset_ += n;
            queued_ -= n;
            if (offset_ * channels_ >= front.samples.size()) {
                blocks_.pop_front();
                offset_ = 0;
            } else {
                break;  // the caller wanted fewer
            }
            // Blocks must be contiguous to be taken together; a gap starts a new take.
            if (!blocks_.empty() && blocks_.front().kind == AudioBlock::Kind::Samples &&
                blocks_.front().startFrame != taken.startFrame + static_cast<int64_t>(taken.frames))
                break;
        }
    }
    if (taken.frames) changed_.notify_all();
    return taken;
}

size_t CSampleQueue::QueuedFrames(bool* marker) const {
    std::lock_guard<std::mutex> hold(lock_);
    // Only the last block is looked at, since a marker ends what was queued before it.
    if (marker) *marker = !blocks_.empty() && blocks_.back().kind != AudioBlock::Kind::Samples;
    return queued_;
}

bool CSampleQueue::WaitForData(DWORD timeoutMs) const {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return !blocks_.empty(); });
}

}  // namespace rodivuzi::audio
