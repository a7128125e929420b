#pragma once
// Units played into the capture: the test runs the output for a stretch, then reads back
// exactly what a sound card would have played.
#include "AudioTestSupport.h"

namespace audio_test {

class CaptureFixture : public ::testing::Test {
protected:
    void SetUp() override {
        TestResetConfig();  // no shuffle or repeat left by another program
        GetUnitFactory()->RemoveAllUnits();
        ASSERT_TRUE(probe.Make());
        TestSetAudioOutput(2);
        GetAudioTransport()->SetVolume(100);
        TestAudioCaptureTake(nullptr, nullptr, nullptr);
        TestClearMsgBoxes();
    }
    void TearDown() override {
        TestSetAudioSeekHold(0);
        TestSetAudioOpenLimits(0, 0);
        GetAudio()->Stop();
        TestAudioCaptureRun(20);  // the engine takes the stop before the next test
        PumpPending();
        TestSetAudioOutput(0);
        GetUnitFactory()->RemoveAllUnits();
    }

    // Runs the capture in pieces until "playlist" hears the end of the unit (bounded).
    bool RunToEnd(UINT limitMs = 20000) {
        const size_t ends = probe.Count(0x8453);
        for (UINT run = 0; run < limitMs; run += 250) {
            if (TestAudioCaptureRun(250) == 0) return false;
            PumpPending();
            if (probe.Count(0x8453) > ends) return true;
        }
        return false;
    }
    std::vector<float> Take() {
        std::vector<float> samples;
        UINT channels = 0;
        TestAudioCaptureTake(&samples, &rate, &channels);
        return Mono(samples, channels);
    }
    AUDIO_STATUS Status() {
        AUDIO_STATUS status;
        GetAudioTransport()->GetStatus(&status);
        return status;
    }
    int Ms(size_t frames) const { return static_cast<int>(frames * 1000 / rate); }

    PlaylistProbe probe;
    UINT rate = 48000;
};

}  // namespace audio_test
