// Playback as a clock: a unit plays for its duration, then "playlist" hears 0x8453.
#include "UnitsTestSupport.h"

namespace units_test {
namespace {

using AudioClock = UnitsTest;

TEST_F(AudioClock, UnitEndSendsEndOfUnitWithAdvanceState) {
    std::vector<FACTORY_UNIT_INFO*> units = Open({tree.Touch(L"a.mp3"), tree.Touch(L"b.mp3")});
    ASSERT_EQ(units.size(), 2u);
    units[0]->duration = 120;
    TestSetAudioSpeed(2000.0);  // 120 s in 60 ms

    ASSERT_TRUE(GetAudio()->Play(units[0]));
    EXPECT_EQ(GetUnitFactory()->GetActiveUnit(), units[0]);
    EXPECT_EQ(GetAudio()->GetCurrentTitle(), "a");
    EXPECT_EQ(GetAudio()->GetAdvanceState(), 0);
    EXPECT_EQ(probe.Count(0x844F), 1u);  // the active unit changed

    ASSERT_TRUE(PumpUntil([&] { return probe.Count(0x8453) >= 1; }));
    const Seen* end = probe.Last(0x8453);
    EXPECT_EQ(end->advanceState, 1);
    EXPECT_EQ(end->active, units[0]);
    EXPECT_EQ(GetAudio()->GetAdvanceState(), 1);
}

TEST_F(AudioClock, PlayingTheNextUnitFromTheEndHandlerChainsUnits) {
    std::vector<FACTORY_UNIT_INFO*> units =
        Open({tree.Touch(L"a.mp3"), tree.Touch(L"b.mp3"), tree.Touch(L"c.mp3")});
    ASSERT_EQ(units.size(), 3u);
    for (FACTORY_UNIT_INFO* unit : units) unit->duration = 30;
    TestSetAudioSpeed(1000.0);
    std::vector<FACTORY_UNIT_INFO*> ended;
    // As the playlist window does: at the end of a unit it plays the next one.
    probe.onMessage = [&](const Seen& s) {
        if (s.message != 0x8453) return;
        ended.push_back(s.active);
        size_t next = ended.size();
        if (next < units.size()) GetAudio()->Play(units[next]);
    };
    ASSERT_TRUE(GetAudio()->Play(units[0]));
    ASSERT_TRUE(PumpUntil([&] { return ended.size() >= 3; }));
    EXPECT_EQ(ended, units);
}

TEST_F(AudioClock, StoppedUnitNeverEndsAndUnknownLengthUsesTheDefault) {
    std::vector<FACTORY_UNIT_INFO*> units = Open({tree.Touch(L"a.mp3"), tree.Touch(L"b.mp3")});
    ASSERT_EQ(units.size(), 2u);
    units[0]->duration = 1;  // 10 ms at this speed
    TestSetAudioSpeed(100.0);
    ASSERT_TRUE(GetAudio()->Play(units[0]));
    ASSERT_TRUE(GetAudio()->Stop());
    EXPECT_EQ(GetAudio()->GetAdvanceState(), 0);
    // Twenty times the unit's length passes without an end.
    EXPECT_FALSE(PumpUntil([&] { return probe.Count(0x8453) > 0; }, 200));

    units[1]->duration = 0;  // unknown: 180 s, 18 ms at this speed
    TestSetAudioSpeed(10000.0);
    ASSERT_TRUE(GetAudio()->Play(units[1]));
    ASSERT_TRUE(PumpUntil([&] { return probe.Count(0x8453) >= 1; }));
    EXPECT_EQ(probe.Count(0x8453), 1u);
    EXPECT_EQ(probe.Last(0x8453)->active, units[1]);

    EXPECT_FALSE(GetAudio()->Play(nullptr));
    STREAM_INFO info;
    EXPECT_FALSE(GetAudio()->GetMetadataInfo(units[0], &info));  // not a stream
}

}  // namespace
}  // namespace units_test
