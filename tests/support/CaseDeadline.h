#pragma once
// Runs one test case on a worker thread with a deadline. A case that does not end in time ends
// the whole test program at once, naming itself: a hung thread cannot be stopped safely, and a
// hang must fail in seconds instead of stalling the suite until its time limit.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>

namespace test_support {

struct DeadlineCase {
    std::function<void()> body;
};

inline DWORD WINAPI RunDeadlineCase(void* parameter) {
    auto* job = static_cast<DeadlineCase*>(parameter);
    try {
        job->body();
    } catch (...) {
        std::fprintf(stderr, "case threw an exception\n");
    }
    return 0;
}

// Runs `body`; returns normally when it ended within `milliseconds`.
inline void RunWithDeadline(const std::string& name, DWORD milliseconds, std::function<void()> body) {
    // Leaked on purpose when the case hangs: the process ends with the thread still using it.
    auto* job = new DeadlineCase{std::move(body)};
    HANDLE thread = ::CreateThread(nullptr, 0, RunDeadlineCase, job, 0, nullptr);
    if (!thread) {
        RunDeadlineCase(job);
        delete job;
        return;
    }
    if (::WaitForSingleObject(thread, milliseconds) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "\nHUNG: case \"%s\" did not end within %lu ms; the test program stops here\n",
                     name.c_str(), milliseconds);
        std::fflush(stderr);
        std::fflush(stdout);
        ::TerminateProcess(::GetCurrentProcess(), 3);
    }
    ::CloseHandle(thread);
    delete job;
}

}  // namespace test_support
