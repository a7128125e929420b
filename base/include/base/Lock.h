#pragma once
// Critical sections and their scoped holders.
#include <windows.h>

namespace base {

class CriticalSection {
public:
    CriticalSection() { ::InitializeCriticalSection(&cs_); }
    ~CriticalSection() { ::DeleteCriticalSection(&cs_); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    void lock() { ::EnterCriticalSection(&cs_); }
    void unlock() { ::LeaveCriticalSection(&cs_); }
    bool try_lock() { return ::TryEnterCriticalSection(&cs_) != FALSE; }
    CRITICAL_SECTION* native() { return &cs_; }

private:
    CRITICAL_SECTION cs_;
};

// A reader-writer lock for std::unique_lock and std::shared_lock: the platform's slim lock, which
// costs an atomic operation when nobody else holds it (the C++ library's own takes a mutex and a
// spin lock of the threads layer every time).
class SrwLock {
public:
    SrwLock() = default;
    SrwLock(const SrwLock&) = delete;
    SrwLock& operator=(const SrwLock&) = delete;
    void lock() { ::AcquireSRWLockExclusive(&lock_); }
    void unlock() { ::ReleaseSRWLockExclusive(&lock_); }
    bool try_lock() { return ::TryAcquireSRWLockExclusive(&lock_) != FALSE; }
    void lock_shared() { ::AcquireSRWLockShared(&lock_); }
    void unlock_shared() { ::ReleaseSRWLockShared(&lock_); }
    bool try_lock_shared() { return ::TryAcquireSRWLockShared(&lock_) != FALSE; }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
};

// Holds a raw CRITICAL_SECTION (as embedded in host records) for a scope.
class ScopedCriticalSection {
public:
    explicit ScopedCriticalSection(CRITICAL_SECTION* cs) : cs_(cs) { ::EnterCriticalSection(cs_); }
    explicit ScopedCriticalSection(CriticalSection& cs) : cs_(cs.native()) { ::EnterCriticalSection(cs_); }
    ~ScopedCriticalSection() { ::LeaveCriticalSection(cs_); }
    ScopedCriticalSection(const ScopedCriticalSection&) = delete;
    ScopedCriticalSection& operator=(const ScopedCriticalSection&) = delete;

private:
    CRITICAL_SECTION* cs_;
};

}  // namespace base
