#pragma once
// Reads the durations of local file units in the background, so that the playlist's total time
// covers every unit and not only those whose rows were on screen. One thread at idle priority
// reads one file at a time through the tag parser (vaZuvevi.dll beside the core library, loaded
// when first needed; without it nothing is read), in the order the units came; it waits while
// the generator works or units wait to be shown (the playlist's load goes first), drops what it
// holds as soon as units are removed, and opens a file again only once it changed. Progress
// goes to "playlist" as kernel message 0x853C (wParam: durations still to come), a few times a
// second at most and once when the last one is in.
#include <windows.h>

#include <atomic>
#include <deque>
#include <vector>
#include <unordered_set>

#include "base/FileMemory.h"
#include "base/Handles.h"
#include "base/Lock.h"
#include "roDivuzi.h"

namespace rodivuzi {

constexpr UINT kMsgDurationsRead = 0x853C;

class CDurationReader {
public:
    // Reading starts once the list has been still this long (the playlist numbers and refreshes
    // its rows after a load), and rests after each slice of reading as long as it read.
    static constexpr DWORD kSettleMs = 1000;
    static constexpr DWORD kSliceMs = 20;

    static CDurationReader& Instance();

    // Whether a unit is one whose duration this reader finds (a local file not yet timed).
    static bool NeedsDuration(const FACTORY_UNIT_INFO& unit);
    // Queues units that need a duration (NeedsDuration) and starts reading.
    void Enqueue(UNIT_LIST units);
    // The unit left the lists: it is not read, and no longer counted.
    void Forget(const FACTORY_UNIT_INFO* unit);
    // Every unit left: the queue goes at once.
    void Clear();
    // The player exits: nothing more is read or queued.
    void Stop();
    // As at start: reading again, nothing queued or remembered, the usual pace (tests).
    void Reset();
    // A slice of 0: no rests.
    void SetPace(DWORD settleMs, DWORD sliceMs);
    // Units queued or being read.
    size_t Pending() const { return pending_.load(); }

private:
    CDurationReader();
    static DWORD WINAPI ThreadEntry(void* self);
    void Run();
    // The next queued unit, made current; null (and the thread counted as ended) when none.
    UnitRef Next();
    void Finish(const FACTORY_UNIT_INFO* unit);
    bool IsCurrent(const FACTORY_UNIT_INFO* unit);
    // Waits while the generator works or units wait to be shown; false when stopped or the
    // unit was forgotten meanwhile.
    bool WaitForQuietList(const FACTORY_UNIT_INFO* unit);
    void Read(const UnitRef& unit);
    // Tells "playlist" what changed; `now` skips the rate limit.
    void Tell(bool now);
    // Moves the batches handed over into the queue.
    void TakeBatchesLocked(std::vector<UnitRef>& dropped);
    void CountLocked() { pending_.store(batched_ + queued_.size() + (current_ ? 1 : 0)); }

    base::CriticalSection lock_;
    std::vector<UNIT_LIST> batches_;                    // handed over, not yet queued
    size_t batched_ = 0;                                // units in batches_
    std::deque<UnitRef> queue_;                         // may hold forgotten units; they are skipped
    std::unordered_set<const FACTORY_UNIT_INFO*> queued_;  // the queue's units still to be read
    const FACTORY_UNIT_INFO* current_ = nullptr;        // being read
    bool running_ = false;
    std::atomic<bool> stopped_{false};
    std::atomic<size_t> pending_{0};
    base::UniqueHandle wake_;  // set when the reader should look again at once
    base::FileMemory known_;   // seconds by path, 0 for files that cannot be read
    // Reader thread only.
    DWORD lastTold_ = 0;
    bool unsaid_ = false;
    std::atomic<size_t> stalledWaiting_{0};  // a waiting list that stood still this long is not waited for again
    std::atomic<DWORD> enqueuedAt_{0};
    std::atomic<DWORD> settleMs_{kSettleMs};
    std::atomic<DWORD> sliceMs_{kSliceMs};
    DWORD busyAt_ = 0;     // the list was last seen changing
    DWORD movedAt_ = 0;    // the waiting list last moved
    size_t lastWaiting_ = 0;
};

}  // namespace rodivuzi
