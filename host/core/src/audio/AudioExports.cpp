// The audio object as the core library exports it.
#include "audio/AudioPlayer.h"
#include "audio/DecodeJob.h"

using rodivuzi::audio::CAudioPlayer;

extern "C" {

// A call from the kernel or playlist window's thread also creates the notify window; from other
// threads the player is returned without that step.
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

// A timeout and an exception both come back as FALSE.
BOOL WaitForAudioDecodingEnd(DWORD timeoutMs) {
    try {
        return rodivuzi::audio::CDecodeJob::WaitUntilAllEnded(timeoutMs) ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

}  // extern "C"
