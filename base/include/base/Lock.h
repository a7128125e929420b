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
