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

    // The first second holds the platform's one-off start (its decoder plug-ins are found and
    // loaded); the share is taken over the rest, where playing costs what it will cost.
    constexpr ULONGLONG kSettleMs = 1500;
    const double cpuStart = CpuSeconds();
    const ULONGLONG started = ::GetTickCount64();
    if (!GetAudio()->Play(unit)) return 1;
    double cpuSettled = -1;
    ULONGLONG settledAt = 0;
    MSG msg;
    while (!probe.ended && ::GetTickCount64() - started < 30000) {
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        if (cpuSettled < 0 && ::GetTickCount64() - started >= kSettleMs) {
            cpuSettled = CpuSeconds();
            settledAt = ::GetTickCount64();
        }
    }
    const ULONGLONG ended = ::GetTickCount64();
    const double cpuEnd = CpuSeconds();
    if (!probe.ended || cpuSettled < 0) {
        std::printf("audio playback: the unit did not end within 30 s\n");
        return 1;
    }
    const double wall = static_cast<double>(ended - started) / 1000.0;
    const double playing = static_cast<double>(ended - settledAt) / 1000.0;
    const double share = (cpuEnd - cpuSettled) / playing * 100.0;
    std::printf("audio playback of a 10 s MP3 (192 kbit/s, 44.1 kHz to 48 kHz): %.1f s wall; the start and first %.1f s "
                "%.2f s of CPU; then CPU %.2f%% of one core (budget %.1f%%): %s\n",
                wall, kSettleMs / 1000.0, cpuSettled - cpuStart, share, kBudgetPercent,
                share <= kBudgetPercent ? "within budget" : "over budget");
    GetAudio()->Stop();
    UnregisterPlugin("playlist");
    return 0;
}
