#pragma once
// What the view's one tag worker is asked to do: refresh the rows on screen, and read the tags
// of single units (the neighbours of the active unit, host message 0x8524). Requests made
// while the worker runs join its next round instead of starting threads of their own, so one
// slow file never gathers a queue of blocked threads behind it.
#include <optional>
#include <vector>

#include "base/Lock.h"
#include "roDivuzi.h"

namespace playlist_view {

class TagRequests {
public:
    struct Round {
        bool refresh = false;
        bool force = false;
        UNIT_LIST units;  // to read one by one
    };
    static constexpr size_t kMaxUnits = 64;

    // Each returns true when the caller must start the worker (none runs).
    bool AskRefresh(bool force);
    bool AskRead(FACTORY_UNIT_INFO* unit);
    // The next round; nothing (and the worker counted as ended) when nothing waits.
    std::optional<Round> Take();
    // The worker could not be started: what waited is dropped.
    void StartFailed();
    void Clear();

private:
    bool StartLocked();

    base::CriticalSection lock_;
    bool running_ = false;
    Round waiting_;
};

}  // namespace playlist_view
