// The CPU share of playing an MP3: the player's audio object decodes and renders a ten-second
// file at the pace of a device; the process's CPU time over the wall time is the figure.
#include <windows.h>

#include <cstdio>

#include "base/Text.h"
#include "base/Window.h"
#include "roDivuziTestHooks.h"

namespace {

constexpr double kBudgetPercent = 5.0;  // of one core

// Stands in for "playlist": hears the end of the unit.
class EndProbe : public base::Window {
    DECLARE_MESSAGE_TABLE()
public:
    bool ended = false;

private:
    LRESULT OnEnd(WPARAM, LPARAM) {
        ended = true;
        return 1;
    }
};

BEGIN_MESSAGE_TABLE(EndProbe, base::Window)
    ON_MESSAGE(0x8453, OnEnd)
END_MESSAGE_TABLE()

double CpuSeconds() {
    FILETIME created, exited, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto seconds = [](const FILETIME& t) {
        return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

}  // namespace

int main() {
    static ATOM atom = base::Window::RegisterWindowClass(L"AudioBenchPlaylist", 0, nullptr, nullptr, nullptr, nullptr);
    EndProbe probe;
    if (!atom || !probe.Create(0, L"AudioBenchPlaylist", L"", WS_POPUP, RECT{0, 0, 1, 1}, nullptr, 0)) return 1;
    RegisterPlugin("playlist", probe.hwnd());
    TestSetAudioOutput(3);
    FACTORY_UNIT_INFO from;
    from.path = base::JoinPath(AUDIO_FIXTURES, "bench.mp3");
    from.title = "bench";
    FACTORY_UNIT_INFO* unit = GetUnitFactory()->FindUnit(GetUnitFactory()->PushUnit(from));
    if (!unit) return 1;

    const double cpuBefore = CpuSeconds();
    const ULONGLONG started = ::GetTickCount64();
    if (!GetAudio()->Play(unit)) return 1;
    MSG msg;
    while (!probe.ended && ::GetTickCount64() - started < 30000) {
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    const double wall = static_cast<double>(::GetTickCount64() - started) / 1000.0;
    const double share = (CpuSeconds() - cpuBefore) / wall * 100.0;
    if (!probe.ended) {
        std::printf("audio playback: the unit did not end within 30 s\n");
        return 1;
    }
    std::printf("audio playback of a 10 s MP3 (192 kbit/s, 44.1 kHz to 48 kHz): %.1f s wall, CPU %.2f%% of one core "
                "(budget %.1f%%): %s\n",
                wall, share, kBudgetPercent, share <= kBudgetPercent ? "within budget" : "over budget");
    GetAudio()->Stop();
    UnregisterPlugin("playlist");
    return 0;
}
