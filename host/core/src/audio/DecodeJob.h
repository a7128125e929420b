#pragma once
// One track's decoding, on a thread of its own: opening (which may wait on the network),
// reading, converting to the device's format and queueing. A new track starts a new job and
// abandons the old one, which ends at its next step; nothing ever waits for a job.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "audio/PcmFormat.h"
#include "audio/SampleQueue.h"

namespace rodivuzi::audio {

class CDecodeJob : public std::enable_shared_from_this<CDecodeJob> {
public:
    // Starts decoding `url` at `startMs` for `generation` of the queue. Null when no thread
    // could be made.
    static std::shared_ptr<CDecodeJob> Start(std::wstring url, PcmFormat device, std::shared_ptr<CSampleQueue> queue,
                                             UINT generation, int64_t startMs);
    // Continues from `ms` with blocks of `generation`; the caller resets the queue to it first.
    void Seek(int64_t ms, UINT generation);
    void Abort();
    // Waits, bounded, until no job's thread runs any more (an aborted one lets go of its media
    // at its next step); false when one still did at the end.
    static bool WaitUntilAllEnded(DWORD timeoutMs);

    // Known once the media is open.
    bool opened() const { return opened_.load(); }
    int64_t durationMs() const { return durationMs_.load(); }
    bool seekable() const { return seekable_.load(); }

private:
    CDecodeJob(std::wstring url, PcmFormat device, std::shared_ptr<CSampleQueue> queue, UINT generation, int64_t startMs)
        : url_(std::move(url)), device_(device), queue_(std::move(queue)), generation_(generation), seekMs_(startMs),
          seekPending_(startMs > 0) {}
    void Run();
    void Decode();
    bool TakeSeek(int64_t* ms, UINT* generation);
    // False when the job should stop (aborted, or its generation is no longer wanted).
    bool Deliver(AudioBlock block);
    // After the end: waits until the track is moved back (true) or abandoned (false).
    bool WaitForSeek();

    const std::wstring url_;
    const PcmFormat device_;
    const std::shared_ptr<CSampleQueue> queue_;
    std::mutex seekLock_;
    std::condition_variable seekAsked_;  // a seek or an abort, for a job that has read to the end
    UINT generation_;        // under seekLock_
    int64_t seekMs_ = 0;     // under seekLock_
    bool seekPending_;       // under seekLock_
    std::atomic<bool> aborted_{false};
    std::atomic<bool> opened_{false};
    std::atomic<int64_t> durationMs_{0};
    std::atomic<bool> seekable_{false};
};

}  // namespace rodivuzi::audio
