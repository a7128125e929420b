#pragma once
// Watches a reader of files through its test seam (a hook `void(const char* path, void*)` that
// runs on the reading thread before each file is opened): which files were opened, by which
// thread at which priority, and what the world looked like then. One file can be held (a slow
// or unreachable share) until Release; the hold is bounded so that a failing test cannot hang.
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "base/Handles.h"
#include "base/Lock.h"

namespace test_support {

class ReadWatch {
public:
    struct Open {
        std::string path;
        DWORD thread = 0;
        int priority = 0;
        bool condition = false;  // what `check` said at that moment
    };
    static constexpr DWORD kHoldLimitMs = 20000;

    ReadWatch();
    // Releases a held file and waits (bounded) until no reader is inside the hook.
    ~ReadWatch();
    ReadWatch(const ReadWatch&) = delete;
    ReadWatch& operator=(const ReadWatch&) = delete;

    // The hook to install into a seam, with this watch as its context.
    static void Hook(const char* path, void* watch);

    // Reads of files whose path ends with `suffix` wait inside the hook until Release.
    void Hold(const std::string& suffix);
    void Release();
    // A read is waiting inside the hook.
    bool Holding() const { return holding_.load() > 0; }
    // Evaluated on the reading thread at each open.
    void SetCheck(std::function<bool()> check);

    std::vector<Open> Opens();
    size_t OpensOf(const std::string& suffix);
    void Reset();

private:
    base::CriticalSection lock_;
    std::vector<Open> opens_;
    std::string hold_;
    std::function<bool()> check_;
    base::UniqueHandle released_;
    std::atomic<int> holding_{0};
    std::atomic<int> inside_{0};
};

}  // namespace test_support
