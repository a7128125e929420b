/*
 * Decodes one track on a detached thread and pushes blocks in the device's format to the shared
 * queue. Start launches Run, which calls Decode; that opens the media once, then loops over seek,
 * read, trim, convert and deliver. Seek and Abort change state under seekLock_ and wake a job that
 * has read to its end. Blocks carry the generation they were decoded for, which Deliver compares
 * with the queue's, so the queue must be reset to a new generation before Seek is called with it.
 */
#include "audio/DecodeJob.h"

#include <objbase.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "audio/FormatConverter.h"
#include "audio/MediaDecoder.h"
#include "base/ComPtr.h"

namespace rodivuzi::audio {
namespace {

constexpr DWORD kPushWaitMs = 100;

// Jobs whose thread has not yet ended.
std::mutex g_runningLock;
std::condition_variable g_runningChanged;
size_t g_running = 0;

void CountRunning(int change) {
    {
        std::lock_guard<std::mutex> hold(g_runningLock);
        g_running += change;
    }
    g_runningChanged.notify_all();
}

}  // namespace

std::shared_ptr<CDecodeJob> CDecodeJob::Start(std::wstring url, PcmFormat device, std::shared_ptr<CSampleQueue> queue,
                                              UINT generation, int64_t startMs) {
    try {
        std::shared_ptr<CDecodeJob> job(new CDecodeJob(std::move(url), device, std::move(queue), generation, startMs));
        // Counted before the thread exists, so that WaitUntilAllEnded cannot see zero while a job
        // is about to run; if the thread cannot be made, the catch below takes the count back.
        CountRunning(+1);
        try {
            std::thread([job] {
                job->Run();
                CountRunning(-1);
            }).detach();
        } catch (...) {
            CountRunning(-1);
            throw;
        }
        return job;
    } catch (...) {
        return nullptr;
    }
}

bool CDecodeJob::WaitUntilAllEnded(DWORD timeoutMs) {
    std::unique_lock<std::mutex> hold(g_runningLock);
    return g_runningChanged.wait_for(hold, std::chrono::milliseconds(timeoutMs), [] { return g_running == 0; });
}

void CDecodeJob::Seek(int64_t ms, UINT generation) {
    {
        std::lock_guard<std::mutex> hold(seekLock_);
        // A second seek before the job has taken the first replaces it.
        seekMs_ = ms;
        generation_ = generation;
        seekPending_ = true;
    }
    seekAsked_.notify_all();
}

void CDecodeJob::Abort() {
    {
        // aborted_ is atomic, yet set under the lock: otherwise the notification could fall
        // between WaitForSeek's test and its sleep, and the job would sleep on.
        std::lock_guard<std::mutex> hold(seekLock_);
        aborted_ = true;
    }
    seekAsked_.notify_all();
}

bool CDecodeJob::WaitForSeek() {
    std::unique_lock<std::mutex> hold(seekLock_);
    seekAsked_.wait(hold, [&] { return seekPending_ || aborted_.load(); });
    return !aborted_;
}

// Hands over the current generation even without a pending seek, but the position only with one,
// and clears the request so that it is served once.
bool CDecodeJob::TakeSeek(int64_t* ms, UINT* generation) {
    std::lock_guard<std::mutex> hold(seekLock_);
    *generation = generation_;
    if (!seekPending_) return false;
    seekPending_ = false;
    *ms = seekMs_;
    return true;
}

void CDecodeJob::Run() {
    try {
        base::ComScope com(COINIT_MULTITHREADED);
        Decode();
    } catch (...) {
        // Out of memory or the like: the track fails rather than the player.
        AudioBlock failed;
        failed.kind = AudioBlock::Kind::Failed;
        failed.error = E_OUTOFMEMORY;
        UINT generation = 0;
        int64_t ms = 0;
        TakeSeek(&ms, &generation);
        failed.generation = generation;
        queue_->Push(std::move(failed), 0);
    }
}

// A refused push is tried again with the same block until the job is aborted or the queue has
// moved to another generation.
bool CDecodeJob::Deliver(AudioBlock block) {
    for (;;) {
        if (aborted_) return false;
        if (queue_->Push(block, kPushWaitMs)) return true;
        if (queue_->generation() != block.generation) return false;  // a seek or another track
    }
}

void CDecodeJob::Decode() {
    CMediaDecoder decoder;
    UINT generation = 0;
    int64_t ms = 0;
    {
        // A start inside the media stays pending: it is a seek once the media is open.
        std::lock_guard<std::mutex> hold(seekLock_);
        generation = generation_;
    }
    const HRESULT opened = decoder.Open(url_, device_);
    if (FAILED(opened)) {
        AudioBlock failed;
        failed.kind = AudioBlock::Kind::Failed;
        failed.error = opened;
        // A seek may have come during the open; the failure must carry its generation or Deliver
        // would give it up as stale.
        TakeSeek(&ms, &generation);
        failed.generation = generation;
        Deliver(std::move(failed));
        return;
    }
    durationMs_ = decoder.DurationMs();
    seekable_ = decoder.Seekable();
    // Set last, so that whoever sees opened() true also finds the duration and seekability filled
    // in.
    opened_ = true;

    CFormatConverter converter;
    converter.Reset(decoder.format(), device_);
    int64_t nextFrame = 0;     // device frames from the start of the media
    int64_t trimTo = -1;       // after a seek: media frames before this are dropped
    std::vector<float> decoded, converted;
    while (!aborted_) {
        if (TakeSeek(&ms, &generation)) {
            if (SUCCEEDED(decoder.Seek(ms))) {
                trimTo = FramesFromMs(ms, decoder.format().rate);
                nextFrame = FramesFromMs(ms, device_.rate);
            }
            converter.Reset(decoder.format(), device_);
        }
        decoded.clear();
        int64_t start = -1;
        bool end = false;
        const HRESULT hr = decoder.Read(decoded, &start, &end);
        if (FAILED(hr)) {
            AudioBlock failed;
            failed.kind = AudioBlock::Kind::Failed;
            failed.error = hr;
            failed.generation = generation;
            Deliver(std::move(failed));
            return;
        }
        // The format may differ after a read; frames held for interpolation in the old one are
        // discarded.
        if (!(decoder.format() == converter.from())) converter.Reset(decoder.format(), device_);
        const UINT32 channels = decoder.format().channels;
        size_t skip = 0;
        size_t frames = decoded.size() / channels;
        if (trimTo >= 0 && start >= 0) {
            // The decoder may land before the position asked for. With trimTo 44100, a block of
            // 2048 frames from 40000 is dropped whole and trimming goes on; one from 43000 loses
            // 1100 frames, keeps 948 and ends the trimming.
            skip = static_cast<size_t>(std::clamp<int64_t>(trimTo - start, 0, static_cast<int64_t>(frames)));
            if (skip < frames) trimTo = -1;
        }
        converted.clear();
        converter.Convert(decoded.data() + skip * channels, frames - skip, converted);
        if (end) converter.Flush(converted);
        if (!converted.empty()) {
            AudioBlock block;
            block.generation = generation;
            block.startFrame = nextFrame;
            nextFrame += static_cast<int64_t>(converted.size() / device_.channels);
            block.samples = converted;
            if (!Deliver(std::move(block))) {
                if (aborted_) return;
                continue;  // a seek took over this generation
            }
        }
        if (end) {
            AudioBlock last;
            last.kind = AudioBlock::Kind::End;
            last.generation = generation;
            // An End refused because of a seek still goes on to WaitForSeek, which returns at once
            // if the seek is already pending; TakeSeek at the top of the loop then serves it.
            if (!Deliver(std::move(last)) && aborted_) return;
            // Read to the end, but not yet heard to the end: the user may still move back.
            if (!WaitForSeek()) return;
        }
    }
}

}  // namespace rodivuzi::audio
