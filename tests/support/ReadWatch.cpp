/*
 * Logs file opens reported by a reader and can park that reader on an event. Hook runs on the
 * reading thread while another thread drives Hold and Release, so one lock guards the list, suffix
 * and check, and atomics count the readers inside and held. Hold must precede the read it should
 * stop, since Hook compares the suffix once, on entry.
 */
#include "ReadWatch.h"

#include "base/Text.h"

namespace test_support {

// Manual reset: one Release frees every waiting reader, and later waits pass at once until Hold
// resets the event.
ReadWatch::ReadWatch() : released_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

ReadWatch::~ReadWatch() {
    Release();
    for (int i = 0; i < 10000 && inside_.load() > 0; ++i) ::Sleep(1);
}

void ReadWatch::Hook(const char* path, void* watch) {
    auto* self = static_cast<ReadWatch*>(watch);
    self->inside_.fetch_add(1);
    Open open;
    open.path = path ? path : "";
    open.thread = ::GetCurrentThreadId();
    open.priority = ::GetThreadPriority(::GetCurrentThread());
    bool hold = false;
    std::function<bool()> check;
    {
        base::ScopedCriticalSection guard(self->lock_);
        check = self->check_;
        hold = !self->hold_.empty() && base::EndsWithNoCase(open.path, self->hold_);
    }
    // Runs outside the lock, so a slow check does not block other threads using the watch.
    open.condition = check ? check() : false;
    {
        base::ScopedCriticalSection guard(self->lock_);
        self->opens_.push_back(open);
    }
    // The open is already logged here, so Opens shows it while the reader still waits.
    if (hold) {
        self->holding_.fetch_add(1);
        ::WaitForSingleObject(self->released_.get(), kHoldLimitMs);
        self->holding_.fetch_sub(1);
    }
    self->inside_.fetch_sub(1);
}

void ReadWatch::Hold(const std::string& suffix) {
    base::ScopedCriticalSection guard(lock_);
    hold_ = suffix;
    ::ResetEvent(released_.get());
}

void ReadWatch::Release() {
    {
        base::ScopedCriticalSection guard(lock_);
        hold_.clear();
    }
    ::SetEvent(released_.get());
}

void ReadWatch::SetCheck(std::function<bool()> check) {
    base::ScopedCriticalSection guard(lock_);
    check_ = std::move(check);
}

std::vector<ReadWatch::Open> ReadWatch::Opens() {
    base::ScopedCriticalSection guard(lock_);
    return opens_;
}

size_t ReadWatch::OpensOf(const std::string& suffix) {
    base::ScopedCriticalSection guard(lock_);
    size_t count = 0;
    for (const Open& open : opens_) count += base::EndsWithNoCase(open.path, suffix);
    return count;
}

void ReadWatch::Reset() {
    base::ScopedCriticalSection guard(lock_);
    opens_.clear();
}

}  // namespace test_support
