// The audio object as the core library exports it.
#include "audio/AudioPlayer.h"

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

}  // extern "C"
