#pragma once
// How long the user-interface thread keeps a user waiting: a thread of its own sends a message
// to a window of the user-interface thread every few milliseconds and times each until it is
// answered. A sent message is answered only when that thread looks at its queue, so the longest
// round trip is the longest stretch in which the window did not answer input or paint.
#include <windows.h>

#include <atomic>
#include <chrono>

class UiHeartbeat {
public:
    UiHeartbeat();  // on the user-interface thread
    ~UiHeartbeat();
    UiHeartbeat(const UiHeartbeat&) = delete;
    UiHeartbeat& operator=(const UiHeartbeat&) = delete;

    // Forgets the longest gap seen so far (a measured operation begins).
    void Reset() {
        resetAt_.store(NowMicros());
        longestMicros_.store(0);
    }
    // The longest round trip since the last Reset, in milliseconds; a round trip still waiting
    // for its answer counts with the time it has waited.
    double LongestGapMs() const;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wp, LPARAM lp);
    static DWORD WINAPI Entry(void* self);
    void Beat();
    static long long NowMicros();

    HWND window_ = nullptr;
    std::atomic<bool> stop_{false};
    std::atomic<long long> longestMicros_{0};
    std::atomic<long long> waitingSince_{0};  // 0: no beat is waiting
    std::atomic<long long> resetAt_{0};       // waits before it do not count
    HANDLE thread_ = nullptr;
};
