/*
 * Holds the workers' shared state, the hook mechanism for tests and a message loop with a time
 * limit.
 */
#include "ViewShared.h"

namespace playlist_view {

ViewShared& Shared() {
    static ViewShared shared;
    return shared;
}

void TestSeam::Set(SeamHook hook, void* context) {
    base::ScopedCriticalSection hold(lock_);
    hook_ = hook;
    context_ = context;
    set_.store(hook != nullptr);
}

void TestSeam::Run(const char* what) {
    if (!set_.load()) return;
    SeamHook hook = nullptr;
    void* context = nullptr;
    {
        base::ScopedCriticalSection hold(lock_);
        // Copied out so that the hook runs without the lock, and a slow one does not hold up Set
        // on another thread.
        hook = hook_;
        context = context_;
    }
    if (hook) hook(what, context);
}

TestSeam& NumberingSeam() {
    static TestSeam* seam = new TestSeam();  // outlives every worker
    return *seam;
}

bool PumpWhile(const std::function<bool()>& waiting, DWORD limitMs) {
    const DWORD start = ::GetTickCount();
    while (waiting()) {
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms.
        if (::GetTickCount() - start >= limitMs) return false;
        MSG msg;
        // With no message queued, the wait below lasts 2 ms at most, since waiting() may change
        // without a message.
        if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                return !waiting();
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        } else {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
        }
    }
    return true;
}

}  // namespace playlist_view
