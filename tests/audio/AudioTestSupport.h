#pragma once
// What the audio tests share: a window registered as "playlist" that counts the kernel
// messages it gets, a pump with a deadline, units made from fixture files, and measurements
// of rendered sound (frequency, where sound starts and stops, clicks).
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Window.h"
#include "roDivuziTestHooks.h"

namespace audio_test {

class PlaylistProbe : public base::Window {
    DECLARE_MESSAGE_TABLE()

public:
    bool Make();
    ~PlaylistProbe() override;
    size_t Count(UINT message) const;
    std::vector<UINT> messages;
    std::function<LRESULT(UINT)> onMessage;  // runs inside the handler; its result is returned

private:
    LRESULT OnKernel(WPARAM wp, LPARAM lp);
};

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 30000);
void PumpPending();  // what is queued now

std::string Fixture(const char* name);  // full path of a fixture file
FACTORY_UNIT_INFO* MakeUnit(const std::string& path, UINT seconds = 0);

// Channel 0 of interleaved samples.
std::vector<float> Mono(const std::vector<float>& samples, UINT channels);
// Frequency from the zero crossings in [from, to).
double Frequency(const std::vector<float>& mono, UINT rate, size_t from, size_t to);
// First and one past the last frame louder than `threshold`; (0, 0) when all is quiet.
std::pair<size_t, size_t> Sounding(const std::vector<float>& mono, float threshold = 0.02f);
float Peak(const std::vector<float>& mono, size_t from, size_t to);
// The largest step between neighbouring samples: a cut waveform shows as a large one.
float LargestStep(const std::vector<float>& mono);
// The first frame at or after `from` where the zero-crossing period drops below 1/`hz`.
size_t FirstFasterThan(const std::vector<float>& mono, UINT rate, size_t from, double hz);

}  // namespace audio_test
