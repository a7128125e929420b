#include "ViewShared.h"

namespace playlist_view {

ViewShared& Shared() {
    static ViewShared shared;
    return shared;
}

bool PumpWhile(const std::function<bool()>& waiting, DWORD limitMs) {
    const DWORD start = ::GetTickCount();
    while (waiting()) {
        if (::GetTickCount() - start >= limitMs) return false;
        MSG msg;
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
