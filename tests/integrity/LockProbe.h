#pragma once
// Holds a critical section on a thread of its own and sees who waits for it, so that a test can
// tell whether a piece of code takes a unit's lock before it touches the unit, whatever thread
// that code runs on. Waiters are read from the section's LockCount, which Wine raises by one for
// each thread waiting while the section is held.
#include <windows.h>

#include <atomic>
#include <functional>
#include <vector>

namespace integrity_test {

class LockProbe {
public:
    // What the probe's thread does, in order, once it holds the lock.
    struct Step {
        enum Kind { kWaitForWaiter, kLetOneThrough, kCall, kRelease } kind;
        std::function<void()> call;
    };

    LockProbe(CRITICAL_SECTION* lock, std::vector<Step> steps, DWORD waitLimitMs = 10000);
    ~LockProbe();
    LockProbe(const LockProbe&) = delete;
    LockProbe& operator=(const LockProbe&) = delete;

    // Returns once the probe holds the lock.
    bool Start();
    bool Finished() const { return finished_.load(); }
    // How many kWaitForWaiter steps saw a waiter before their limit.
    int WaitersSeen() const { return waitersSeen_.load(); }

    static Step WaitForWaiter() { return {Step::kWaitForWaiter, {}}; }
    // Leaves the lock and takes it again once the waiter has had it: the probe holds it again
    // after that thread has left it.
    static Step LetOneThrough() { return {Step::kLetOneThrough, {}}; }
    static Step Call(std::function<void()> fn) { return {Step::kCall, std::move(fn)}; }
    static Step Release() { return {Step::kRelease, {}}; }

    static bool HasWaiter(const CRITICAL_SECTION* lock) { return lock->LockCount > 0; }

private:
    static DWORD WINAPI Entry(void* self);
    void Run();

    CRITICAL_SECTION* lock_;
    std::vector<Step> steps_;
    DWORD waitLimitMs_;
    HANDLE thread_ = nullptr;
    HANDLE held_ = nullptr;
    std::atomic<bool> finished_{false};
    std::atomic<int> waitersSeen_{0};
};

// Sets an event on destruction: a probe step can wait for the test to say go.
class Gate {
public:
    Gate() : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Gate() {
        Open();
        ::CloseHandle(event_);
    }
    void Open() { ::SetEvent(event_); }
    // Waits (bounded) until opened.
    bool Wait(DWORD limitMs = 20000) { return ::WaitForSingleObject(event_, limitMs) == WAIT_OBJECT_0; }

private:
    HANDLE event_;
};

}  // namespace integrity_test
