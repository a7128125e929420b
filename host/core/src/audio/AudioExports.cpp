// The audio object as the core library exports it, and its test hooks.
#include "audio/AudioPlayer.h"
#include "audio/TestOutputs.h"
#include "roDivuziTestHooks.h"

using rodivuzi::audio::CAudioPlayer;

extern "C" {

CAudio* GetAudio() {
    CAudioPlayer& player = CAudioPlayer::Instance();
    player.EnsureNotifier();
    return &player;
}

CAudioTransport* GetAudioTransport() {
    CAudioPlayer& player = CAudioPlayer::Instance();
    player.EnsureNotifier();
    return &player;
}

void TestSetAudioSpeed(double factor) { CAudioPlayer::Instance().SetClockSpeed(factor); }

void TestSetAudioOutput(int kind) { CAudioPlayer::Instance().SetOutput(kind); }

UINT TestAudioCaptureRun(UINT ms) {
    try {
        return rodivuzi::audio::CCaptureTape::Instance().Run(ms, 30000);
    } catch (...) {
        return 0;
    }
}

BOOL TestAudioCaptureTake(std::vector<float>* samples, UINT* rate, UINT* channels) {
    try {
        std::vector<float> taken = rodivuzi::audio::CCaptureTape::Instance().Take();
        if (samples) *samples = std::move(taken);
        if (rate) *rate = rodivuzi::audio::CCaptureTape::kFormat.rate;
        if (channels) *channels = rodivuzi::audio::CCaptureTape::kFormat.channels;
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

}  // extern "C"
