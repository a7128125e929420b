/*
 * Runs a list of steps on a separate thread that first takes the critical section, so a test can
 * watch others block on it. Start succeeds only once the lock is held, and the destructor waits
 * for the thread, which uses this object's members.
 */
#include "LockProbe.h"

namespace integrity_test {

LockProbe::LockProbe(CRITICAL_SECTION* lock, std::vector<Step> steps, DWORD waitLimitMs)
    : lock_(lock), steps_(std::move(steps)), waitLimitMs_(waitLimitMs) {}

LockProbe::~LockProbe() {
    if (thread_) {
        ::WaitForSingleObject(thread_, 30000);
        ::CloseHandle(thread_);
    }
    if (held_) ::CloseHandle(held_);
}

bool LockProbe::Start() {
    held_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = ::CreateThread(nullptr, 0, &LockProbe::Entry, this, 0, nullptr);
    return thread_ && ::WaitForSingleObject(held_, 10000) == WAIT_OBJECT_0;
}

DWORD WINAPI LockProbe::Entry(void* self) {
    static_cast<LockProbe*>(self)->Run();
    return 0;
}

void LockProbe::Run() {
    ::EnterCriticalSection(lock_);
    bool holding = true;
    ::SetEvent(held_);
    for (const Step& step : steps_) {
        switch (step.kind) {
        case Step::kWaitForWaiter: {
            const DWORD start = ::GetTickCount();
            while (!HasWaiter(lock_) && ::GetTickCount() - start < waitLimitMs_) ::Sleep(1);
            // Asked again because the loop also ends at the time limit, which must leave the count
            // unchanged.
            if (HasWaiter(lock_)) ++waitersSeen_;
            break;
        }
        case Step::kLetOneThrough: {
            ::LeaveCriticalSection(lock_);
            // Taken again only once the waiter has had it (it holds it now, or has left it).
            const DWORD start = ::GetTickCount();
            // No owner while LockCount is not -1 means the woken waiter has yet to take the lock;
            // -1 means it has already left.
            while (lock_->OwningThread == nullptr && lock_->LockCount != -1 && ::GetTickCount() - start < waitLimitMs_)
                ::Sleep(0);
            ::EnterCriticalSection(lock_);
            break;
        }
        case Step::kCall:
            if (step.call) step.call();
            break;
        case Step::kRelease:
            if (holding) ::LeaveCriticalSection(lock_);
            holding = false;
            break;
        }
    }
    // Covers a step list without kRelease.
    if (holding) ::LeaveCriticalSection(lock_);
    // Set last, so whoever sees it finds the lock already given up.
    finished_.store(true);
}

}  // namespace integrity_test
