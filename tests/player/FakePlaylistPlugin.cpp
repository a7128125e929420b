// Stands in for playlist.dll: registers "playlist" with a window and logs, to plugin.log beside
// itself, each step the host takes.
#include <windows.h>

#include <cstdio>
#include <string>

#include "base/Window.h"
#include "roDivuzi.h"

namespace {

HMODULE g_module = nullptr;

void Log(const std::string& line) {
    char path[MAX_PATH] = {};
    DWORD n = ::GetModuleFileNameA(g_module, path, MAX_PATH);
    std::string file(path, n);
    file = file.substr(0, file.find_last_of('\\') + 1) + "plugin.log";
    if (FILE* f = std::fopen(file.c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

class FakeWindow : public base::Window {
    DECLARE_MESSAGE_TABLE()
public:
    // The unit requests carry a place for the answer; no unit is given back.
    LRESULT OnUnitRequest(WPARAM wp, LPARAM) {
        char line[64];
        std::snprintf(line, sizeof line, "message %X %s", CurrentMessage().message, wp ? "out" : "null");
        Log(line);
        return 1;
    }
    LRESULT OnKernel(WPARAM wp, LPARAM) {
        char line[64];
        std::snprintf(line, sizeof line, "message %X %llu", CurrentMessage().message, static_cast<unsigned long long>(wp));
        Log(line);
        if (CurrentMessage().message == 0x851F) {
            // The close button, as the playlist window has it: flip the visibility, tell the host.
            GetConfig()->SetWindowVisible("playlist", !GetConfig()->IsWindowVisible("playlist"));
            SendCallFunction("_kernel", 0x83EB, 5, 0);
            // The skin's transport buttons: previous, play, next.
            for (WPARAM command : {0x30, 0x40, 0x70}) SendCallFunction("_kernel", 0x83ED, command, 0);
        }
        return 1;
    }
    LRESULT OnShow(WPARAM wp, LPARAM) {
        Log(wp ? "shown" : "hidden");
        return Default();
    }
};

BEGIN_MESSAGE_TABLE(FakeWindow, base::Window)
    ON_MESSAGE(0x851F, OnKernel)
    ON_MESSAGE(0x8527, OnKernel)
    ON_MESSAGE_RANGE(0x8516, 0x8518, OnUnitRequest)
    ON_MESSAGE(WM_SHOWWINDOW, OnShow)
END_MESSAGE_TABLE()

FakeWindow g_window;

}  // namespace

extern "C" __declspec(dllexport) void* InitializeItem(HWND kernel) {
    Log(std::string("initialize ") + (kernel && kernel == GetKernelWnd() ? "kernel" : "other"));
    ATOM atom = base::Window::RegisterWindowClass(L"FakePlaylistWindow", 0, nullptr, nullptr, nullptr, nullptr, g_module);
    if (!atom || !g_window.Create(0, L"FakePlaylistWindow", L"", WS_POPUP, RECT{0, 0, 50, 50}, kernel, 0, g_module))
        return nullptr;
    RegisterPlugin("playlist", g_window.hwnd());
    // Tells the test that the stand-ins answer.
    Log(SendCallFunction("remote", 0x8649, 0, 0) == 1 ? "remote answers" : "remote silent");
    return &g_window;
}

extern "C" __declspec(dllexport) void FinalizeItem() {
    Log("finalize");
    g_window.Destroy();
    UnregisterPlugin("playlist");
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_module = instance;
    return TRUE;
}
