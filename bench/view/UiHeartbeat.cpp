/*
 * The beating thread sends kBeat to a message-only window owned by the constructing thread, whose
 * answer costs next to nothing, so a round trip is nearly all waiting. Both threads share the
 * results through atomics. Construct and destroy the object on the same thread, because a window
 * can be destroyed only by the thread that created it.
 */
#include "UiHeartbeat.h"

#include <algorithm>

namespace {

constexpr UINT kBeat = WM_APP + 0x7A;
constexpr DWORD kIntervalMs = 2;

}  // namespace

UiHeartbeat::UiHeartbeat() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &UiHeartbeat::Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"UiHeartbeat";
    ::RegisterClassW(&wc);
    window_ = ::CreateWindowExW(0, L"UiHeartbeat", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    // Started last, because Beat sends to window_ from its first step.
    thread_ = ::CreateThread(nullptr, 0, &UiHeartbeat::Entry, this, 0, nullptr);
}

UiHeartbeat::~UiHeartbeat() {
    stop_.store(true);
    // The last beat may wait for this thread: answer it while the beating thread ends.
    while (thread_) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
        if (::WaitForSingleObject(thread_, 5) == WAIT_OBJECT_0) {
            ::CloseHandle(thread_);
            thread_ = nullptr;
        }
    }
    // Destroyed after the thread has ended, so no beat goes to a dead window.
    if (window_) ::DestroyWindow(window_);
}

LRESULT CALLBACK UiHeartbeat::Proc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    if (message == kBeat) return 1;
    return ::DefWindowProcW(window, message, wp, lp);
}

long long UiHeartbeat::NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

DWORD WINAPI UiHeartbeat::Entry(void* self) {
    static_cast<UiHeartbeat*>(self)->Beat();
    return 0;
}

void UiHeartbeat::Beat() {
    while (!stop_.load()) {
        const long long start = NowMicros();
        waitingSince_.store(start);
        DWORD_PTR answer = 0;
        ::SendMessageTimeoutW(window_, kBeat, 0, 0, SMTO_NORMAL, 60000, &answer);
        waitingSince_.store(0);
        // A reset during the beat cuts off the part before it: begun at 1000, reset at 5000 and
        // answered at 7000, it counts 2000 microseconds, not 6000.
        const long long took = NowMicros() - std::max(start, resetAt_.load());
        long long seen = longestMicros_.load();
        // A failed exchange reloads seen, so the comparison is repeated with the current value.
        while (took > seen && !longestMicros_.compare_exchange_weak(seen, took)) {
        }
        ::Sleep(kIntervalMs);
    }
}

double UiHeartbeat::LongestGapMs() const {
    long long longest = longestMicros_.load();
    if (const long long since = waitingSince_.load())
        longest = std::max(longest, NowMicros() - std::max(since, resetAt_.load()));
    return static_cast<double>(longest) / 1000.0;
}
