// The device path: WASAPI through Wine's ALSA driver into a capture file of this build
// folder. A tone played on the default device reaches the file whole and at its pitch, and
// the end of the unit is heard by "playlist" after it.
#include <cstring>
#include <fstream>
#include <iterator>

#include "AudioTestSupport.h"
#include "base/Text.h"

namespace audio_test {
namespace {

struct Wav {
    UINT rate = 0, channels = 0, bits = 0, tag = 0;
    std::vector<float> samples;
};

// The capture as the ALSA file plug-in writes it: a header whose sizes may still be unset.
bool ReadCapture(Wav& wav) {
    std::ifstream file(DEVICE_CAPTURE, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (data.size() < 44 || data.compare(0, 4, "RIFF") != 0) return false;
    size_t at = 12;
    while (at + 8 <= data.size()) {
        uint32_t size = 0;
        std::memcpy(&size, data.data() + at + 4, 4);
        const std::string id = data.substr(at, 4);
        if (id == "fmt ") {
            uint16_t tag = 0, channels = 0, bits = 0;
            uint32_t rate = 0;
            std::memcpy(&tag, data.data() + at + 8, 2);
            std::memcpy(&channels, data.data() + at + 10, 2);
            std::memcpy(&rate, data.data() + at + 12, 4);
            std::memcpy(&bits, data.data() + at + 22, 2);
            wav.tag = tag, wav.channels = channels, wav.rate = rate, wav.bits = bits;
        } else if (id == "data") {
            const char* p = data.data() + at + 8;
            const size_t bytes = data.size() - at - 8;
            if (wav.bits == 32 && wav.tag == 3) {
                wav.samples.resize(bytes / 4);
                std::memcpy(wav.samples.data(), p, wav.samples.size() * 4);
            } else if (wav.bits == 16) {
                for (size_t i = 0; i + 2 <= bytes; i += 2) {
                    int16_t v = 0;
                    std::memcpy(&v, p + i, 2);
                    wav.samples.push_back(v / 32768.0f);
                }
            } else if (wav.bits == 32) {
                for (size_t i = 0; i + 4 <= bytes; i += 4) {
                    int32_t v = 0;
                    std::memcpy(&v, p + i, 4);
                    wav.samples.push_back(static_cast<float>(v / 2147483648.0));
                }
            }
            return wav.channels > 0 && wav.rate > 0;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

TEST(Device, ATonePlayedOnTheDefaultDeviceIsHeardWholeAndAtItsPitch) {
    ::DeleteFileA(DEVICE_CAPTURE);
    TestResetConfig();
    GetUnitFactory()->RemoveAllUnits();
    PlaylistProbe probe;
    ASSERT_TRUE(probe.Make());
    TestSetAudioOutput(0);
    GetAudioTransport()->SetVolume(100);
    FACTORY_UNIT_INFO* unit = MakeUnit(Fixture("tone440.wav"));
    ASSERT_TRUE(unit && GetAudio()->Play(unit));
    ASSERT_TRUE(PumpUntil([&] { return probe.Count(0x8453) >= 1; }, 60000));
    AUDIO_STATUS status;
    GetAudioTransport()->GetStatus(&status);
    EXPECT_FALSE(status.clock);  // the device was there and was used
    UINT serial = 0;
    EXPECT_EQ(GetAudioTransport()->GetNotice(&serial), "");

    Wav wav;
    ASSERT_TRUE(ReadCapture(wav));
    const std::vector<float> heard = Mono(wav.samples, wav.channels);
    const auto [first, last] = Sounding(heard);
    EXPECT_NEAR(static_cast<double>(last - first) * 1000 / wav.rate, 2000, 60);
    EXPECT_NEAR(Frequency(heard, wav.rate, first, last), 440, 2.0);
    // Levels are not compared: ALSA's own conversion into the file's sample format sits between.
    GetAudio()->Stop();
    GetUnitFactory()->RemoveAllUnits();
}

}  // namespace
}  // namespace audio_test
