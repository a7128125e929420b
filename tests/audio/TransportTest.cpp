// The transport on rendered sound: pause, seek, stop and volume do what is heard, with fades
// instead of clicks; without a device the clock plays and the player says so once; a stream
// the platform cannot open is reported, never played as silence.
#include <fstream>
#include <iterator>

#include "AudioFixture.h"
#include "NoticeServer.h"
#include "base/Text.h"

namespace audio_test {
namespace {

using Transport = CaptureFixture;

// A tone's steepest honest step at this amplitude and rate, with room for the fades.
constexpr float kSmoothStep = 0.05f;

TEST_F(Transport, PauseIsSilentAndResumeGoesOnWithoutLoss) {
    FACTORY_UNIT_INFO* unit = MakeUnit(Fixture("tone440.wav"));
    ASSERT_TRUE(unit && GetAudio()->Play(unit));
    ASSERT_EQ(TestAudioCaptureRun(500), 24000u);
    std::vector<float> before = Take();
    ASSERT_TRUE(GetAudioTransport()->Pause());
    EXPECT_EQ(Status().state, kAudioPaused);
    TestAudioCaptureRun(400);
    const std::vector<float> paused = Take();
    const UINT pausedAt = Status().positionMs;
    // The fade ends within its 10 ms; after it nothing but silence.
    EXPECT_EQ(Peak(paused, rate / 80, paused.size()), 0.0f);
    EXPECT_GT(Peak(paused, 0, rate / 200), 0.0f);
    EXPECT_NEAR(static_cast<int>(pausedAt), 510, 25);
    TestAudioCaptureRun(100);
    EXPECT_EQ(Status().positionMs, pausedAt);  // time stands still

    ASSERT_TRUE(GetAudioTransport()->Resume());
    ASSERT_TRUE(RunToEnd());
    const std::vector<float> after = Take();
    std::vector<float> all = before;
    all.insert(all.end(), paused.begin(), paused.end());
    all.insert(all.end(), after.begin(), after.end());
    EXPECT_LT(LargestStep(all), kSmoothStep);
    // What sounded adds up to the whole tone: before, the fade-out, and the rest after.
    const auto [first, last] = Sounding(after);
    EXPECT_NEAR(Ms(last - first) + 500 + 10, 2000, 30);
    EXPECT_NEAR(Frequency(after, rate, first, last), 440, 2.0);
}

TEST_F(Transport, SeekLandsWhereAskedWithinFiftyMilliseconds) {
    // Half-second steps of 300, 400 .. 1000 Hz: 2250 ms is inside the 700 Hz step, and 250 ms
    // later the 800 Hz step begins.
    FACTORY_UNIT_INFO* unit = MakeUnit(Fixture("steps.wav"));
    ASSERT_TRUE(unit && GetAudio()->Play(unit));
    TestAudioCaptureRun(300);
    EXPECT_NEAR(static_cast<int>(Status().durationMs), 4000, 20);
    EXPECT_TRUE(Status().seekable);
    Take();
    ASSERT_TRUE(GetAudioTransport()->Seek(2250));
    TestAudioCaptureRun(5);
    EXPECT_NEAR(static_cast<int>(Status().positionMs), 2250, 50);
    TestAudioCaptureRun(595);
    const std::vector<float> heard = Take();
    EXPECT_NEAR(static_cast<int>(Status().positionMs), 2250 + 590, 50);
    // The fade of the old place, then 700 Hz from 2250 ms.
    const size_t fade = rate / 100;
    EXPECT_NEAR(Frequency(heard, rate, fade + rate / 50, fade + rate / 5), 700, 3.0);
    const size_t step = FirstFasterThan(heard, rate, fade + rate / 50, 750);
    EXPECT_NEAR(Ms(step - fade), 250, 50);
    EXPECT_NEAR(Frequency(heard, rate, step + rate / 50, heard.size()), 800, 3.0);
    EXPECT_LT(LargestStep(heard), kSmoothStep);

    // Seeking while paused moves without a sound, and playing goes on from there.
    ASSERT_TRUE(GetAudioTransport()->Pause());
    TestAudioCaptureRun(50);
    ASSERT_TRUE(GetAudioTransport()->Seek(800));
    TestAudioCaptureRun(100);
    EXPECT_EQ(Peak(Take(), rate / 80, SIZE_MAX), 0.0f);
    EXPECT_NEAR(static_cast<int>(Status().positionMs), 800, 50);
    ASSERT_TRUE(GetAudioTransport()->Resume());
    TestAudioCaptureRun(100);
    const std::vector<float> resumed = Take();
    EXPECT_NEAR(Frequency(resumed, rate, rate / 50, resumed.size()), 400, 3.0);
}

TEST_F(Transport, ASeekLandsWhereAskedHoweverLongTheAudioThreadIsHeldOnTheWay) {
    // A busy machine may stop the audio thread just after it hands a seek over; the decoding,
    // far faster than real time, must not run on past the place meanwhile.
    FACTORY_UNIT_INFO* unit = MakeUnit(Fixture("steps.wav"));
    ASSERT_TRUE(unit && GetAudio()->Play(unit));
    TestAudioCaptureRun(1200);
    TestSetAudioSeekHold(300);
    for (const int target : {2250, 0}) {
        SCOPED_TRACE(target);
        Take();
        ASSERT_TRUE(GetAudioTransport()->Seek(target));
        TestAudioCaptureRun(100);
        EXPECT_NEAR(static_cast<int>(Status().positionMs), target + 90, 50);
        const std::vector<float> heard = Take();
        EXPECT_NEAR(Frequency(heard, rate, heard.size() / 2, heard.size()), target ? 700 : 300, 3.0);
    }
}

TEST_F(Transport, SeekingBackAfterTheFileWasReadToItsEndPlaysOn) {
    // Near the end the decoder has read everything (a second is queued ahead); the unit can
    // still be moved back, and then plays on to its end.
    FACTORY_UNIT_INFO* unit = MakeUnit(Fixture("steps.wav"));
    ASSERT_TRUE(unit && GetAudio()->Play(unit));
    TestAudioCaptureRun(3300);
    Take();
    ASSERT_TRUE(GetAudioTransport()->Seek(600));
    TestAudioCaptureRun(200);
    const std::vector<float> heard = Take();
    EXPECT_NEAR(Frequency(heard, rate, rate / 25, heard.size()), 400, 3.0);
    ASSERT_TRUE(RunToEnd());
    const std::vector<float> rest = Take();
    EXPECT_NEAR(Ms(Sounding(rest).second), 4000 - 800, 40);
    EXPECT_EQ(probe.Count(0x8453), 1u);
}

TEST_F(Transport, StopFadesToSilenceNoEndFollowsAndTheDecodingLetsGo) {
    FACTORY_UNIT_INFO* unit = MakeUnit(Fixture("tone440.wav"));
    ASSERT_TRUE(unit && GetAudio()->Play(unit));
    TestAudioCaptureRun(300);
    EXPECT_FALSE(WaitForAudioDecodingEnd(0)) << "a playing unit is being decoded";
    ASSERT_TRUE(GetAudio()->Stop());
    EXPECT_EQ(Status().state, kAudioStopped);
    TestAudioCaptureRun(2500);  // past where the unit would have ended
    PumpPending();
    // What the player's exit waits for.
    EXPECT_TRUE(WaitForAudioDecodingEnd(5000));
    const std::vector<float> heard = Take();
    EXPECT_EQ(Peak(heard, rate * 300 / 1000 + rate / 80, heard.size()), 0.0f);
    EXPECT_LT(LargestStep(heard), kSmoothStep);
    EXPECT_EQ(probe.Count(0x8453), 0u);
    EXPECT_EQ(GetAudio()->GetAdvanceState(), 0);
}

TEST_F(Transport, VolumeScalesWhatIsHeardSmoothly) {
    FACTORY_UNIT_INFO* unit = MakeUnit(Fixture("tone440.wav"));
    ASSERT_TRUE(unit && GetAudio()->Play(unit));
    TestAudioCaptureRun(200);
    GetAudioTransport()->SetVolume(50);
    TestAudioCaptureRun(300);
    const std::vector<float> heard = Take();
    EXPECT_NEAR(Peak(heard, 0, rate / 5), 0.3, 0.02);
    EXPECT_NEAR(Peak(heard, rate * 3 / 10, heard.size()), 0.3 * 0.25, 0.01);  // half the slider: a quarter
    EXPECT_LT(LargestStep(heard), kSmoothStep);
    EXPECT_EQ(GetAudioTransport()->GetVolume(), 50);
    EXPECT_EQ(GetConfig()->GetInt(mavrin_config::kVolume, 0), 50);
}

TEST_F(Transport, TracksChangedFasterThanTheyFadeEndOnTheLastOneAsked) {
    FACTORY_UNIT_INFO* tone = MakeUnit(Fixture("tone440.wav"));
    FACTORY_UNIT_INFO* steps = MakeUnit(Fixture("steps.wav"));
    FACTORY_UNIT_INFO* mono = MakeUnit(Fixture("mono1000.wav"));
    ASSERT_TRUE(tone && steps && mono);
    ASSERT_TRUE(GetAudio()->Play(tone));
    TestAudioCaptureRun(100);
    // A user holding "next": each change lands inside the fade of the one before.
    FACTORY_UNIT_INFO* order[] = {steps, mono, tone, steps, mono};
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(GetAudio()->Play(order[round % 5]));
        TestAudioCaptureRun(1 + round % 3);  // 1 to 3 ms: never a whole fade
    }
    Take();
    ASSERT_TRUE(GetAudio()->Play(steps));
    GetAudioTransport()->Pause();  // asked of the last unit, before its predecessor has faded
    TestAudioCaptureRun(100);
    EXPECT_EQ(Status().state, kAudioPaused);
    EXPECT_EQ(Peak(Take(), rate / 40, SIZE_MAX), 0.0f) << "the pause holds the new unit";
    ASSERT_TRUE(GetAudioTransport()->Resume());
    TestAudioCaptureRun(300);
    std::vector<float> heard = Take();
    EXPECT_NEAR(Frequency(heard, rate, rate / 20, heard.size()), 300, 3.0) << "the steps from their start";
    EXPECT_LT(LargestStep(heard), kSmoothStep);
    EXPECT_NEAR(static_cast<int>(Status().positionMs), 300, 40);
    EXPECT_NEAR(static_cast<int>(Status().durationMs), 4000, 20);
    EXPECT_EQ(GetUnitFactory()->GetActiveUnit(), steps);
    EXPECT_EQ(probe.Count(0x8453), 0u) << "no unit that was replaced reports an end";
}

TEST_F(Transport, ADeviceThatGoesAwayIsOpenedAgainAndTheUnitGoesOn) {
    FACTORY_UNIT_INFO* unit = MakeUnit(Fixture("tone440.wav"));
    ASSERT_TRUE(unit && GetAudio()->Play(unit));
    TestAudioCaptureRun(300);
    TestAudioCaptureFailOnce();
    TestAudioCaptureRun(300);
    EXPECT_EQ(Status().state, kAudioPlaying);
    ASSERT_TRUE(RunToEnd());
    const std::vector<float> heard = Take();
    const auto [first, last] = Sounding(heard);
    EXPECT_NEAR(Ms(last - first), 2000, 30) << "nothing lost, nothing twice";
    EXPECT_LT(LargestStep(heard), kSmoothStep);
    EXPECT_EQ(probe.Count(0x8453), 1u);
    EXPECT_FALSE(Status().clock);
}

TEST_F(Transport, WithoutADeviceTheClockPlaysAndThePlayerSaysSoOnce) {
    TestSetAudioOutput(0);  // Wine's sound drivers are off for tests: there is no device
    TestSetAudioSpeed(50.0);
    FACTORY_UNIT_INFO* first = MakeUnit(Fixture("tone440.wav"), 2);
    FACTORY_UNIT_INFO* second = MakeUnit(Fixture("corrupt.mp3"), 2);
    ASSERT_TRUE(first && second);
    UINT before = 0;
    GetAudioTransport()->GetNotice(&before);
    ASSERT_TRUE(GetAudio()->Play(first));
    ASSERT_TRUE(PumpUntil([&] { return Status().clock != FALSE; }));
    UINT serial = 0;
    EXPECT_EQ(GetAudioTransport()->GetNotice(&serial), base::Utf8ToAnsi("소리 장치가 없어 소리 없이 재생합니다"));
    EXPECT_NE(serial, before);
    ASSERT_TRUE(PumpUntil([&] { return probe.Count(0x8453) >= 1; }));
    // The next unit goes straight to the clock (the file is never opened) and says nothing new.
    ASSERT_TRUE(GetAudio()->Play(second));
    EXPECT_TRUE(Status().clock);
    ASSERT_TRUE(PumpUntil([&] { return probe.Count(0x8453) >= 2; }));
    UINT later = 0;
    GetAudioTransport()->GetNotice(&later);
    EXPECT_EQ(later, serial);
    TestSetAudioSpeed(1.0);
}

std::string FileBytes(const char* fixture) {
    std::ifstream file(Fixture(fixture), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A URL unit of the loopback server, played until "playlist" hears its end; what was heard.
class Streams : public CaptureFixture {
protected:
    std::vector<float> PlayToEnd(const notice_test::NoticeServer& server, const char* path, const char* title) {
        FACTORY_UNIT_INFO from;
        from.path = server.Url(path);
        from.title = title;
        from.sourceKind = kSourceStream;
        FACTORY_UNIT_INFO* stream = GetUnitFactory()->FindUnit(GetUnitFactory()->PushUnit(from));
        EXPECT_TRUE(stream && GetAudio()->Play(stream));
        EXPECT_TRUE(PumpUntil([&] {
            TestAudioCaptureRun(100);
            return probe.Count(0x8453) >= 1;
        }, 30000));
        return Take();
    }
};

TEST_F(Streams, AFileOverHttpPlaysThroughTheSameReader) {
    const std::string body = FileBytes("tone440.mp3");
    ASSERT_FALSE(body.empty());
    notice_test::NoticeServer server;
    ASSERT_TRUE(server.Start(notice_test::NoticeServer::Response(body, 200, "audio/mpeg"), 4));
    const std::vector<float> heard = PlayToEnd(server, "/radio/tone.mp3", "tone");
    EXPECT_FALSE(Status().clock);
    const auto [first, last] = Sounding(heard);
    EXPECT_NEAR(Ms(last - first), 2000, 60);
    EXPECT_NEAR(Frequency(heard, rate, first, last), 440, 2.0);
}

TEST_F(Streams, ALiveStreamThePlatformCannotOpenIsReportedNotPlayedSilently) {
    // No length: nothing to download whole, and (under Wine) no reader of its own for it.
    const std::string body = FileBytes("tone440.mp3");
    notice_test::NoticeServer server;
    ASSERT_TRUE(server.Start("HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nConnection: close\r\n\r\n" + body, 4));
    const std::vector<float> heard = PlayToEnd(server, "/live", "live");
    EXPECT_FALSE(Status().clock);
    UINT serial = 0;
    const std::string notice = GetAudioTransport()->GetNotice(&serial);
    if (notice == base::Utf8ToAnsi("재생할 수 없습니다: live")) {
        EXPECT_EQ(Sounding(heard).second, 0u);  // said, not faked with a clock
    } else {
        EXPECT_NEAR(Frequency(heard, rate, Sounding(heard).first, Sounding(heard).second), 440, 2.0);  // Windows plays it
    }
}

}  // namespace
}  // namespace audio_test
