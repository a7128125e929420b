// Holds the test run's desktop open. Wine starts its desktop process with the first program that
// needs a desktop, and that process keeps the program's standard output: a test that happened to
// start it would seem to the test runner to go on until the desktop ends. scripts/test starts
// this program before any test, with its output going nowhere, so the desktop starts here and
// lives until the run's end stops every Wine process.
//   desktop_keeper.exe READY-FILE   (created once the desktop is up)
#include <windows.h>
#include <shellapi.h>

int main() {
    if (!::GetDesktopWindow()) return 1;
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
