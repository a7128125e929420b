// Decoding: every format the player reads sounds at its own length and pitch, and what cannot
// be decoded is said and skipped.
#include "AudioFixture.h"
#include "base/Text.h"

namespace audio_test {
namespace {

using Decoding = CaptureFixture;

struct Tone {
    const char* file;
    double hz;
    int ms;
    int primingMs;  // the file's time before the tone proper, left out of its pitch and level
};
// The MP3 may carry its encoder's padding where the platform does not trim it. The WMA
// decoder here plays its encoder's first frame (2048 samples, 46 ms) untrimmed, and what
// sounds in it differs from run to run: near silence, or the tone fading.
const Tone kTones[] = {{"tone440.wav", 440, 2000, 0},   {"tone440.mp3", 440, 2000, 0},  {"tone440.ogg", 440, 2000, 0},
                       {"tone440.flac", 440, 2000, 0},  {"tone440.wma", 440, 2000, 50}, {"tone440.asf", 440, 2000, 50},
                       {"mono1000.wav", 1000, 1000, 0}};

TEST_F(Decoding, EveryFormatSoundsForItsLengthAtItsPitch) {
    for (const Tone& c : kTones) {
        SCOPED_TRACE(c.file);
        FACTORY_UNIT_INFO* unit = MakeUnit(Fixture(c.file));
        ASSERT_TRUE(unit);
        ASSERT_TRUE(GetAudio()->Play(unit));
        ASSERT_TRUE(RunToEnd());
        const std::vector<float> heard = Take();
        const auto [first, last] = Sounding(heard);
        EXPECT_NEAR(Ms(last - first), c.ms, 60);
        const size_t tone = first + rate * c.primingMs / 1000;
        EXPECT_NEAR(Frequency(heard, rate, tone, last), c.hz, 2.0);
        EXPECT_NEAR(Peak(heard, tone, last), 0.3, 0.03);
        EXPECT_EQ(Status().state, kAudioStopped);
        EXPECT_EQ(GetAudio()->GetAdvanceState(), 1);
    }
}

TEST_F(Decoding, EveryFormatKnowsItsLengthAndASeekLandsInIt) {
    for (const Tone& c : kTones) {
        SCOPED_TRACE(c.file);
        FACTORY_UNIT_INFO* unit = MakeUnit(Fixture(c.file));
        ASSERT_TRUE(unit && GetAudio()->Play(unit));
        TestAudioCaptureRun(200);
        EXPECT_NEAR(static_cast<int>(Status().durationMs), c.primingMs + c.ms, 60);
        EXPECT_NEAR(static_cast<int>(Status().positionMs), 200, 40);
        ASSERT_TRUE(Status().seekable);
        const int target = c.ms / 2;
        ASSERT_TRUE(GetAudioTransport()->Seek(target));
        TestAudioCaptureRun(5);
        EXPECT_NEAR(static_cast<int>(Status().positionMs), target, 50);
        Take();
        // From the new place to the end sounds the rest of the file, no more and no less.
        ASSERT_TRUE(RunToEnd());
        const std::vector<float> rest = Take();
        const auto [first, last] = Sounding(rest);
        EXPECT_NEAR(Ms(last), c.primingMs + c.ms - target - 5, 60);
        EXPECT_NEAR(Frequency(rest, rate, first, last), c.hz, 2.0);
        EXPECT_EQ(Status().state, kAudioStopped);
    }
}

TEST_F(Decoding, WhatCannotBeDecodedIsSaidAndTheListMovesOn) {
    FACTORY_UNIT_INFO* corrupt = MakeUnit(Fixture("corrupt.mp3"));
    FACTORY_UNIT_INFO* tone = MakeUnit(Fixture("tone440.wav"));
    ASSERT_TRUE(corrupt && tone);
    probe.onMessage = [&](UINT message) -> LRESULT {
        if (message == 0x8453 && GetUnitFactory()->GetActiveUnit() == corrupt) GetAudio()->Play(tone);
        return 1;
    };
    UINT serial = 0;
    GetAudioTransport()->GetNotice(&serial);
    ASSERT_TRUE(GetAudio()->Play(corrupt));
    ASSERT_TRUE(PumpUntil([&] {
        TestAudioCaptureRun(50);
        return probe.Count(0x8453) >= 1;
    }, 20000));
    UINT after = 0;
    EXPECT_EQ(GetAudioTransport()->GetNotice(&after), base::Utf8ToAnsi("재생할 수 없습니다: corrupt.mp3"));
    EXPECT_NE(after, serial);
    // The next unit plays, as at any end of a unit.
    EXPECT_EQ(GetUnitFactory()->GetActiveUnit(), tone);
    ASSERT_TRUE(RunToEnd());
    const std::vector<float> heard = Take();
    EXPECT_NEAR(Frequency(heard, rate, Sounding(heard).first, Sounding(heard).second), 440, 2.0);
}

TEST_F(Decoding, DamagedFilesNeverStopThePlayer) {
    // Each either plays what it holds or is said to be unplayable; either way the end comes.
    for (const char* name : {"empty.mp3", "truncated.mp3", "channels200.wav", "rate0.wav", "corrupt.mp3",
                             "truncated.wma", "hugeheader.wma"}) {
        SCOPED_TRACE(name);
        FACTORY_UNIT_INFO* unit = MakeUnit(Fixture(name));
        ASSERT_TRUE(unit);
        const size_t ends = probe.Count(0x8453);
        ASSERT_TRUE(GetAudio()->Play(unit));
        ASSERT_TRUE(PumpUntil([&] {
            TestAudioCaptureRun(50);
            return probe.Count(0x8453) > ends;
        }, 20000));
        const std::vector<float> heard = Take();
        EXPECT_LT(Peak(heard, 0, heard.size()), 1.01f);
        EXPECT_EQ(Status().state, kAudioStopped);
    }
    // And a good file plays after them.
    FACTORY_UNIT_INFO* tone = MakeUnit(Fixture("tone440.wav"));
    ASSERT_TRUE(tone && GetAudio()->Play(tone));
    ASSERT_TRUE(RunToEnd());
    const std::vector<float> heard = Take();
    EXPECT_NEAR(Frequency(heard, rate, Sounding(heard).first, Sounding(heard).second), 440, 2.0);
}

TEST_F(Decoding, AFileThePlatformTakesTooLongToOpenIsSaidToBeUnplayable) {
    // As a platform whose parser never finishes with a damaged file: the bound, not the
    // platform, decides; the source that comes after all is shut down unseen.
    TestSetAudioOpenLimits(200, 1500);
    FACTORY_UNIT_INFO* slow = MakeUnit(Fixture("tone440.wav"));
    ASSERT_TRUE(slow && GetAudio()->Play(slow));
    ASSERT_TRUE(RunToEnd());
    UINT serial = 0;
    EXPECT_EQ(GetAudioTransport()->GetNotice(&serial), base::Utf8ToAnsi("재생할 수 없습니다: tone440.wav"));
    EXPECT_EQ(Sounding(Take()).second, 0u);
    // While the late source is still on its way, the next unit opens as usual.
    TestSetAudioOpenLimits(0, 0);
    FACTORY_UNIT_INFO* tone = MakeUnit(Fixture("tone440.wav"));
    ASSERT_TRUE(tone && GetAudio()->Play(tone));
    ASSERT_TRUE(RunToEnd());
    const std::vector<float> heard = Take();
    EXPECT_NEAR(Frequency(heard, rate, Sounding(heard).first, Sounding(heard).second), 440, 2.0);
}

TEST_F(Decoding, AListOfNothingButUnplayableUnitsStopsInsteadOfSpinning) {
    std::vector<FACTORY_UNIT_INFO*> units;
    for (int i = 0; i < 8; ++i) units.push_back(MakeUnit(Fixture("corrupt.mp3")));
    size_t next = 1;
    // As the playlist does at each end: the next one, round and round (repeat all).
    probe.onMessage = [&](UINT message) -> LRESULT {
        if (message == 0x8453) GetAudio()->Play(units[next++ % units.size()]);
        return 1;
    };
    ASSERT_TRUE(GetAudio()->Play(units[0]));
    ASSERT_TRUE(PumpUntil([&] {
        TestAudioCaptureRun(20);
        return Status().state == kAudioStopped && probe.Count(0x8453) > 0;
    }));
    for (int i = 0; i < 20; ++i) {
        TestAudioCaptureRun(20);
        PumpPending();
    }
    EXPECT_EQ(probe.Count(0x8453), 4u) << "the fifth failure in a row stops";
    EXPECT_EQ(Status().state, kAudioStopped);
    // A unit the user picks starts afresh.
    probe.onMessage = nullptr;
    ASSERT_TRUE(GetAudio()->Play(units[0]));
    ASSERT_TRUE(PumpUntil([&] {
        TestAudioCaptureRun(20);
        return probe.Count(0x8453) == 5;
    }));
}

TEST_F(Decoding, AnArchiveMemberIsReportedInsteadOfPlayedSilently) {
    FACTORY_UNIT_INFO* member = MakeUnit(Fixture("tone440.wav"));
    ASSERT_TRUE(member);
    member->sourceKind = kSourceArchive;
    ASSERT_TRUE(GetAudio()->Play(member));
    ASSERT_TRUE(PumpUntil([&] { return probe.Count(0x8453) >= 1; }));
    UINT serial = 0;
    EXPECT_NE(GetAudioTransport()->GetNotice(&serial).find(base::Utf8ToAnsi("재생할 수 없습니다")), std::string::npos);
    TestAudioCaptureRun(100);
    EXPECT_EQ(Sounding(Take()).second, 0u);
}

}  // namespace
}  // namespace audio_test
