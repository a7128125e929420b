/*
 * Records the messages a player sends to its playlist and turns rendered samples into numbers that
 * tests can compare. The probe window hears kernel messages once Make has registered it, logs each
 * one and lets an optional callback answer. Posted messages arrive only while the test pumps its
 * own thread. Captured sound is first cut down to one channel by Mono, and the measurements work
 * on that, with pitch and pitch changes both built on interpolated zero crossings.
 */
#include "AudioTestSupport.h"

#include <algorithm>
#include <cmath>

#include "base/Text.h"

namespace audio_test {

BEGIN_MESSAGE_TABLE(PlaylistProbe, base::Window)
    ON_MESSAGE(0x844F, OnKernel)
    ON_MESSAGE(0x8453, OnKernel)
    ON_MESSAGE(0x8529, OnKernel)
    ON_MESSAGE(0x8531, OnKernel)
END_MESSAGE_TABLE()

bool PlaylistProbe::Make() {
    static ATOM atom = base::Window::RegisterWindowClass(L"AudioTestPlaylist", 0, nullptr, nullptr, nullptr, nullptr);
    if (!atom || !Create(0, L"AudioTestPlaylist", L"", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0)) return false;
    return RegisterPlugin("playlist", hwnd()) != FALSE;
}

PlaylistProbe::~PlaylistProbe() {
    // Unregistered first, so that the name never refers to a destroyed window.
    UnregisterPlugin("playlist");
    Destroy();
}

LRESULT PlaylistProbe::OnKernel(WPARAM, LPARAM) {
    const UINT message = CurrentMessage().message;
    // Logged before the callback runs, so Count called from inside it already includes this
    // message.
    messages.push_back(message);
    return onMessage ? onMessage(message) : 1;
}

size_t PlaylistProbe::Count(UINT message) const { return std::count(messages.begin(), messages.end(), message); }

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    // The condition is tested after pumping and before the deadline, so even a timeout of 0 gets
    // one full try. The wait is capped at 10 ms because a condition may come true without any
    // message.
    for (;;) {
        PumpPending();
        if (done()) return true;
        if (::GetTickCount64() >= deadline) return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void PumpPending() {
    MSG msg;
    // Runs until the queue is empty, so messages posted by the handlers themselves are handled
    // too.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

std::string Fixture(const char* name) { return base::JoinPath(AUDIO_FIXTURES, name); }

FACTORY_UNIT_INFO* MakeUnit(const std::string& path, UINT seconds) {
    FACTORY_UNIT_INFO from;
    from.path = path;
    // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // path as title.
    from.title = path.substr(path.find_last_of('\\') + 1);
    from.duration = seconds;
    const UINT id = GetUnitFactory()->PushUnit(from);
    return id ? GetUnitFactory()->FindUnit(id) : nullptr;
}

std::vector<float> Mono(const std::vector<float>& samples, UINT channels) {
    std::vector<float> out;
    // channels must not be 0, as it divides here and steps the loop below.
    out.reserve(samples.size() / channels);
    // An incomplete last frame is dropped: 5 samples in 2 channels give 2 values.
    for (size_t i = 0; i + channels <= samples.size(); i += channels) out.push_back(samples[i]);
    return out;
}

namespace {

// Rising zero crossings in [from, to), placed between samples.
std::vector<double> Crossings(const std::vector<float>& mono, size_t from, size_t to) {
    std::vector<double> at;
    to = std::min(to, mono.size());
    // Starts at 1 at the earliest, since each step looks back one sample. Samples of -0.25 at 9
    // and 0.75 at 10 cross at 9 + 0.25 = 9.25. Steps of 1e-4 or less are passed over, so faint
    // noise around zero does not count.
    for (size_t i = std::max<size_t>(from, 1); i < to; ++i) {
        if (mono[i - 1] < 0 && mono[i] >= 0 && mono[i] - mono[i - 1] > 1e-4f)
            at.push_back(static_cast<double>(i - 1) + mono[i - 1] / (mono[i - 1] - mono[i]));
    }
    return at;
}

}  // namespace

double Frequency(const std::vector<float>& mono, UINT rate, size_t from, size_t to) {
    const std::vector<double> at = Crossings(mono, from, to);
    if (at.size() < 2) return 0;
    // n crossings enclose n - 1 periods: 45 crossings over 4800 frames at 48000 Hz give 44 * 48000
    // / 4800 = 440.
    return static_cast<double>(at.size() - 1) * rate / (at.back() - at.front());
}

std::pair<size_t, size_t> Sounding(const std::vector<float>& mono, float threshold) {
    size_t first = mono.size(), last = 0;
    for (size_t i = 0; i < mono.size(); ++i) {
        if (std::fabs(mono[i]) > threshold) {
            first = std::min(first, i);
            last = i + 1;
        }
    }
    // When nothing was loud enough, first is still the size and last is 0, which becomes (0, 0).
    return first < last ? std::make_pair(first, last) : std::make_pair<size_t, size_t>(0, 0);
}

float Peak(const std::vector<float>& mono, size_t from, size_t to) {
    float peak = 0;
    for (size_t i = from; i < std::min(to, mono.size()); ++i) peak = std::max(peak, std::fabs(mono[i]));
    return peak;
}

float LargestStep(const std::vector<float>& mono) {
    float step = 0;
    for (size_t i = 1; i < mono.size(); ++i) step = std::max(step, std::fabs(mono[i] - mono[i - 1]));
    return step;
}

size_t FirstFasterThan(const std::vector<float>& mono, UINT rate, size_t from, double hz) {
    const std::vector<double> at = Crossings(mono, from, mono.size());
    for (size_t i = 1; i < at.size(); ++i) {
        // rate / hz is the period in frames: at 48000 and 480 Hz a gap under 100 frames counts,
        // and the crossing that opens the gap is returned.
        if (at[i] - at[i - 1] < rate / hz) return static_cast<size_t>(at[i - 1]);
    }
    // The size stands for not found.
    return mono.size();
}

}  // namespace audio_test
