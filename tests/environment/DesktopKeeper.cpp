// Holds the test run's desktop open. Wine starts its desktop process with the first program that
// needs a desktop, and that process keeps the program's standard output: a test that happened to
// start it would seem to the test runner to go on until the desktop ends. scripts/test starts
// this program before any test, with its output going nowhere, so the desktop starts here and
// lives until the run's end stops every Wine process.
//   desktop_keeper.exe READY-FILE   (created once a window can be made on the desktop)
// Exit code 2: the desktop is there but no window can be made on it (Wine gave up waiting for
// its desktop process and the display driver never loaded); scripts/test then starts Wine anew.
#include <windows.h>
#include <shellapi.h>

namespace {

// A top-level window is what every window test makes first; a message-only window would pass
// without a display driver.
bool CanMakeAWindow() {
    HWND probe = ::CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
    if (!probe) return false;
    ::DestroyWindow(probe);
    return true;
}

}  // namespace

int main() {
    if (!::GetDesktopWindow()) return 1;
    if (!CanMakeAWindow()) return 2;
    int count = 0;
    if (wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        if (count > 1) {
            HANDLE ready = ::CreateFileW(args[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            if (ready != INVALID_HANDLE_VALUE) ::CloseHandle(ready);
        }
        ::LocalFree(args);
    }
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
    return 0;
}
