// The host reads the durations of local file units in the background: every unit gets its
// duration (not only those a playlist row showed), at idle priority once the list is quiet,
// each file opened once until it changes; removals and the player's exit stop it at once.
#include <set>

#include "ReadWatch.h"
#include "UnitsTestSupport.h"

namespace units_test {
namespace {

constexpr UINT kMsgDurationsRead = 0x853C;

// The host reader's seam, watched for the length of a test.
struct HostReads : test_support::ReadWatch {
    HostReads() { TestSetDurationReadHook(&ReadWatch::Hook, static_cast<ReadWatch*>(this)); }
    ~HostReads() { TestSetDurationReadHook(nullptr, nullptr); }
};

class DurationReader : public UnitsTest {
protected:
    void SetUp() override {
        UnitsTest::SetUp();
        TestResetDurationReader();
        TestSetDurationReaderPace(0, 0);  // at once: these tests wait for every duration
    }
    void TearDown() override {
        UnitsTest::TearDown();
        TestResetDurationReader();
    }

    // Opens the paths and shows their units as the playlist's load would (the reader waits for
    // that), then waits until every duration is in.
    std::vector<FACTORY_UNIT_INFO*> OpenAndShow(const std::vector<std::wstring>& paths) {
        std::vector<FACTORY_UNIT_INFO*> units = Open(paths);
        GetUnitFactory()->ClearWaitUnit();
        return units;
    }
    static bool AllRead() { return GetPendingDurationCount() == 0; }

    static UINT DurationOf(const char* name) {
        for (FACTORY_UNIT_INFO* unit : AllUnits())
            if (unit->title == name) return unit->duration;
        ADD_FAILURE() << "no unit " << name;
        return 0;
    }
};

TEST_F(DurationReader, EveryLocalFileGetsItsDurationOnceTheListIsQuietAndEachFileIsOpenedOnce) {
    tree.Wav(L"Lib\\a.wav", 3);
    tree.Wav(L"Lib\\b.wav", 5);
    tree.Wav(L"Lib\\Sub\\c.wav", 2);
    tree.Touch(L"Lib\\d.mp3");  // empty: the tag parser cannot read it
    HostReads reads;
    reads.SetCheck([] { return !IsGeneratorWorking() && GetUnitFactory()->GetWaitUnitCount() == 0; });

    OpenAndShow({tree.Path(L"Lib")});
    ASSERT_TRUE(PumpUntil([&] { return AllRead() && probe.Count(kMsgDurationsRead) > 0; }));
    EXPECT_EQ(DurationOf("a"), 3u);
    EXPECT_EQ(DurationOf("b"), 5u);
    EXPECT_EQ(DurationOf("c"), 2u);
    EXPECT_EQ(DurationOf("d"), 0u);
    // The playlist is told, and the last word says nothing more is to come.
    ASSERT_TRUE(PumpUntil([&] { return probe.Last(kMsgDurationsRead)->wParam == 0; }));
    const auto opens = reads.Opens();
    ASSERT_EQ(opens.size(), 4u);
    std::set<std::string> files;
    for (const auto& open : opens) {
        files.insert(open.path);
        EXPECT_LE(open.priority, THREAD_PRIORITY_LOWEST) << open.path;
        EXPECT_NE(open.thread, ::GetCurrentThreadId());
        EXPECT_TRUE(open.condition) << open.path << " was read while the list was still changing";
    }
    EXPECT_EQ(files.size(), 4u) << "a file was opened twice";

    // The same files again: known, so nothing is opened, the unreadable one included.
    GetUnitFactory()->RemoveAllUnits();
    OpenAndShow({tree.Path(L"Lib")});
    ASSERT_TRUE(PumpUntil([&] { return AllRead() && DurationOf("c") != 0; }));
    EXPECT_EQ(DurationOf("a"), 3u);
    EXPECT_EQ(DurationOf("b"), 5u);
    EXPECT_EQ(reads.Opens().size(), 4u);

    // A file that changed is read again, and only that one.
    tree.Wav(L"Lib\\b.wav", 7);
    GetUnitFactory()->RemoveAllUnits();
    OpenAndShow({tree.Path(L"Lib")});
    ASSERT_TRUE(PumpUntil([&] { return AllRead() && DurationOf("b") == 7u; }));
    EXPECT_EQ(DurationOf("a"), 3u);
    EXPECT_EQ(reads.Opens().size(), 5u);
    EXPECT_EQ(reads.OpensOf("\\b.wav"), 2u);
}

TEST_F(DurationReader, UnitsAlreadyTimedOrNotLocalFilesAreLeftAlone) {
    // A playlist entry with its duration, a stream, and a file without one.
    const std::wstring known = tree.Wav(L"known.wav", 4);
    const std::wstring unknown = tree.Wav(L"unknown.wav", 2);
    const std::wstring list = tree.Path(L"list.m3u");
    const std::string text = "#EXTM3U\r\n#EXTINF:99,Known\r\n" + Ansi(known) + "\r\nhttp://127.0.0.1:9/stream\r\n" +
                             Ansi(unknown) + "\r\n";
    HANDLE file = ::CreateFileW(list.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(file);
    HostReads reads;

    std::vector<FACTORY_UNIT_INFO*> units = OpenAndShow({list});
    ASSERT_EQ(units.size(), 3u);
    ASSERT_TRUE(PumpUntil([&] { return AllRead() && units[2]->duration != 0; }));
    EXPECT_EQ(units[0]->duration, 99u) << "a duration the list gave stays";
    EXPECT_EQ(units[1]->duration, 0u);
    EXPECT_EQ(units[2]->duration, 2u);
    ASSERT_EQ(reads.Opens().size(), 1u);
    EXPECT_EQ(reads.OpensOf("\\unknown.wav"), 1u);
}

TEST_F(DurationReader, RemovalsAndTheExitStopItAtOnceEvenDuringASlowRead) {
    std::vector<std::wstring> paths;
    for (int i = 0; i < 5; ++i) paths.push_back(tree.Wav(L"t" + std::to_wstring(i) + L".wav", 1));
    HostReads reads;
    reads.Hold("\\t0.wav");  // a share that does not answer
    std::vector<FACTORY_UNIT_INFO*> units = OpenAndShow(paths);
    ASSERT_TRUE(PumpUntil([&] { return reads.Holding(); }));
    EXPECT_EQ(GetPendingDurationCount(), 5u) << "the file being read counts until it is in";

    // One removed unit is no longer waited for; removing every unit drops the queue at once,
    // while the slow read still hangs.
    ASSERT_TRUE(GetUnitFactory()->RemoveUnit(units[3]));
    EXPECT_EQ(GetPendingDurationCount(), 4u);
    GetUnitFactory()->RemoveAllUnits();
    EXPECT_EQ(GetPendingDurationCount(), 0u);
    EXPECT_TRUE(reads.Holding());
    reads.Release();
    ASSERT_TRUE(PumpUntil([&] { return !reads.Holding(); }));
    // The reader has nothing left: a new unit is read next, not one of the removed.
    const std::wstring later = tree.Wav(L"later.wav", 2);
    std::vector<FACTORY_UNIT_INFO*> added = OpenAndShow({later});
    ASSERT_EQ(added.size(), 1u);
    ASSERT_TRUE(PumpUntil([&] { return AllRead() && added[0]->duration == 2u; }));
    const auto opens = reads.Opens();
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(reads.OpensOf("\\t0.wav"), 1u);
    EXPECT_EQ(reads.OpensOf("\\later.wav"), 1u);

    // The player exits: what waits is dropped and nothing new is queued.
    reads.Hold("\\t1.wav");
    GetUnitFactory()->RemoveAllUnits();
    added = OpenAndShow(paths);
    ASSERT_TRUE(PumpUntil([&] { return reads.Holding(); }));
    StopDurationReading();
    EXPECT_EQ(GetPendingDurationCount(), 0u);
    reads.Release();
    ASSERT_TRUE(PumpUntil([&] { return !reads.Holding(); }));
    GetUnitFactory()->RemoveAllUnits();
    OpenAndShow({tree.Wav(L"after.wav", 3)});
    EXPECT_EQ(GetPendingDurationCount(), 0u);
    EXPECT_EQ(reads.OpensOf("\\after.wav"), 0u);
}

}  // namespace
}  // namespace units_test
