// The playlist window in this process with the real host core library: what plays next and
// previous under shuffle and the repeat modes, the end of a unit, the list requests of the
// host, and the window's skin events.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "PluginHarness.h"
#include "TagReadWatch.h"
#include "ViewFixture.h"
#include "ViewShared.h"
#include "base/Text.h"
#include "resource.h"
#include "roDivuziTestHooks.h"
#include "window/CPlaylistWnd.h"

namespace {

using view_test::PumpUntil;

// The plug-in object is one per process and its view is torn down for good by Finalize, so the
// window is made once for the whole suite and each test starts from an empty list.
class Playback : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        TestResetConfig();
        GetUnitFactory()->RemoveAllUnits();
        kernel_ = new playlist_test::RecorderWindow();
        kernel_->swallowInput = true;
        ASSERT_TRUE(kernel_->Create(nullptr, RECT{0, 0, 10, 10}, WS_POPUP));
        GetConfig()->SetString(mavrin_config::kSkinFolder, playlist_test::DefaultSkinFolder().c_str());
        SetLanguageResource();
        SetKernelWnd(kernel_->hwnd());
        started_ = wnd().InitializeFrame("playlist") != 0;
    }
    static void TearDownTestSuite() {
        if (started_) wnd().Finalize();
        PumpUntil([] { return playlist_view::Shared().runningWorkers.load() == 0; });
        playlist_test::Pump();
        kernel_->Destroy();
        delete kernel_;
        GetUnitFactory()->RemoveAllUnits();
    }

    void SetUp() override {
        ASSERT_TRUE(started_);
        ASSERT_TRUE(PumpUntil([&] { return Settled(); }));
        if (GetAudio()) GetAudio()->Stop();
        view().RemoveAll(1);
        TestResetConfig();
        GetConfig()->SetString(mavrin_config::kSkinFolder, playlist_test::DefaultSkinFolder().c_str());
        TestScriptMsgBoxes(TRUE, 1);
        TestClearMsgBoxes();
        TestClearKernelMessages();
        TestSetAudioSpeed(1.0);
        lib_ = view_test::MakeTempFolder("playback_lib");
    }
    void TearDown() override {
        if (GetAudio()) GetAudio()->Stop();
        PumpUntil([&] { return Settled(); });
        view().RemoveAll(1);
        TestScriptMsgBoxes(FALSE, 0);
        TestSetAudioSpeed(1.0);
        view_test::RemoveTree(lib_);
    }

    static CPlaylistWnd& wnd() { return ThePlaylistWnd(); }
    static CPlaylistView& view() { return wnd().view(); }

    void Start(int viewMode) {
        GetConfig()->SetInt(mavrin_config::kViewMode, viewMode);
        view().SetViewMode(viewMode);
        ASSERT_TRUE(PumpUntil([&] { return Settled(); }));
        ::ShowWindow(wnd().hwnd(), SW_SHOWNOACTIVATE);
        playlist_test::Pump();
    }

    // Files "name0.wav".. in folder (made with its parents), one second each.
    std::vector<std::string> Tracks(const std::string& folder, const char* name, int count) {
        ::CreateDirectoryA(folder.c_str(), nullptr);
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            paths.push_back(base::JoinPath(folder, base::Format("%s%d.wav", name, i)));
            EXPECT_TRUE(view_test::WriteWav(paths.back(), base::Format("%s %d", name, i), "Band", 1));
        }
        return paths;
    }

    static bool Settled() { return !IsGeneratorWorking() && view().WorkersIdle() && !view().IsBusy(); }

    void Load(const std::vector<std::string>& paths, size_t files) {
        ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnits(paths, FALSE, 0, 0));
        ASSERT_TRUE(PumpUntil([&] { return Settled() && view().UnitCount() == files; }))
            << "units " << view().UnitCount();
    }

    FACTORY_UNIT_INFO* UnitTitled(const std::string& title) {
        for (FACTORY_UNIT_INFO* unit : GetUnitFactory()->GetAllUnits())
            if (unit->nodeKind == kNodeFile && base::FileNamePart(unit->path) == title + ".wav") return unit;
        return nullptr;
    }
    static std::string Name(FACTORY_UNIT_INFO* unit) {
        if (!unit) return "(none)";
        std::string name(base::FileNamePart(unit->path));
        return name.substr(0, name.size() - 4);
    }

    FACTORY_UNIT_INFO* Ask(UINT message, LPARAM peek = 0) {
        FACTORY_UNIT_INFO* unit = reinterpret_cast<FACTORY_UNIT_INFO*>(1);
        wnd().Send(message, reinterpret_cast<WPARAM>(&unit), peek);
        return unit;
    }

    static void SetPlayMode(int shuffle, int repeat) {
        GetConfig()->SetInt(mavrin_config::kShuffle, shuffle);
        GetConfig()->SetInt(mavrin_config::kRepeatMode, repeat);
    }

    size_t KernelCount(const char* target, UINT message, WPARAM wp) {
        size_t n = 0;
        for (const KernelMessageRecord& r : TestGetKernelMessages())
            n += r.target == target && r.message == message && r.wParam == wp;
        return n;
    }

    LRESULT SkinEvent(const char* item, const char* event, int a = 0, int b = 0) {
        SKIN_EVENT_INFO info{};
        info.event = event;
        info.first = a;
        info.second = b;
        return wnd().Send(ZIROZO_EVENT_MESSAGE, reinterpret_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&info));
    }

    static inline playlist_test::RecorderWindow* kernel_ = nullptr;
    static inline bool started_ = false;
    std::string lib_;
};

// ---------------------------------------------------------------------------------------------
// Display order

TEST_F(Playback, DisplayOrderFollowsTheTreeUnderEachRule) {
    Start(0);
    Tracks(base::JoinPath(lib_, "A"), "a", 3);
    Tracks(base::JoinPath(lib_, "B"), "b", 2);
    Load({lib_}, 5);
    CUnitFactory* factory = GetUnitFactory();
    struct Case {
        const char* active;
        int rule;
        const char* next;
        const char* previous;
    };
    const Case cases[] = {
        {"a1", 0, "a2", "a0"},
        {"a2", 0, "b0", "a1"},      // out of the folder into the next one
        {"b0", 0, "b1", "a2"},      // back into the previous folder's last file
        {"b1", 0, "(none)", "b0"},  // the end does not wrap
        {"b1", 1, "a0", "b0"},      // repeat all wraps to the first
        {"a0", 1, "a1", "b1"},      // and from the first to the last
        {"a0", 0, "a1", "(none)"},
        {"a2", 3, "a0", "a1"},      // repeat folder stays in the folder
        {"a0", 3, "a1", "a2"},
        {"b1", 3, "b0", "b0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(base::Format("%s rule %d", c.active, c.rule));
        factory->SetActiveUnit(UnitTitled(c.active));
        EXPECT_EQ(Name(view().NextUnit(nullptr, c.rule)), c.next);
        EXPECT_EQ(Name(view().PrevUnit(nullptr, c.rule)), c.previous);
    }
    // Without an active unit, next is the first unit of the list.
    factory->SetActiveUnit(nullptr);
    EXPECT_EQ(Name(view().NextUnit(nullptr, 0)), "a0");
}

TEST_F(Playback, NextAndPreviousMessagesWithoutANeighbour) {
    Start(1);
    Load(Tracks(lib_, "t", 3), 3);
    SetPlayMode(0, 0);
    CUnitFactory* factory = GetUnitFactory();
    // No previous: the host is left without an active unit.
    factory->SetActiveUnit(UnitTitled("t0"));
    EXPECT_EQ(Ask(0x8517), nullptr);
    EXPECT_EQ(factory->GetActiveUnit(), nullptr);
    // No next: the active unit stays.
    factory->SetActiveUnit(UnitTitled("t2"));
    EXPECT_EQ(Ask(0x8518), nullptr);
    EXPECT_EQ(factory->GetActiveUnit(), UnitTitled("t2"));
    // A neighbour becomes the active unit.
    EXPECT_EQ(Ask(0x8517), UnitTitled("t1"));
    EXPECT_EQ(factory->GetActiveUnit(), UnitTitled("t1"));

    // The neighbours record, and none without a record.
    PLAYLIST_NEIGHBOURS record;
    EXPECT_EQ(wnd().Send(0x8524, reinterpret_cast<WPARAM>(&record)), 1);
    EXPECT_EQ(record.previous, UnitTitled("t0"));
    EXPECT_EQ(record.active, UnitTitled("t1"));
    EXPECT_EQ(record.next, UnitTitled("t2"));
    EXPECT_EQ(wnd().Send(0x8524, 0), 0);
}

TEST_F(Playback, NeighboursRecordReadsTheirTagsOffTheWindowThread) {
    Start(1);
    Load(Tracks(lib_, "n", 3), 3);
    SetPlayMode(0, 0);
    ASSERT_TRUE(PumpUntil([] { return GetPendingDurationCount() == 0; }));
    GetConfig()->SetString(mavrin_config::kTitlePattern, "%title% (%artist%)");
    const std::vector<FACTORY_UNIT_INFO*> units = {UnitTitled("n0"), UnitTitled("n1"), UnitTitled("n2")};
    for (FACTORY_UNIT_INFO* unit : units) unit->duration = 0;  // as if no row had shown them yet
    view_test::ViewReads reads;
    reads.Hold("\\n2.wav");  // the next unit's file lies on a share that does not answer
    GetUnitFactory()->SetActiveUnit(units[1]);

    PLAYLIST_NEIGHBOURS record;
    EXPECT_EQ(wnd().Send(0x8524, reinterpret_cast<WPARAM>(&record)), 1);
    EXPECT_EQ(record.previous, units[0]);
    EXPECT_EQ(record.next, units[2]);
    // The window answered and goes on while the file still hangs.
    ASSERT_TRUE(PumpUntil([&] { return reads.Holding(); }));
    for (const auto& open : reads.Opens()) EXPECT_NE(open.thread, ::GetCurrentThreadId()) << open.path;
    EXPECT_EQ(wnd().Send(0x8529, 0), 1);

    reads.Release();
    ASSERT_TRUE(PumpUntil([&] {
        return std::all_of(units.begin(), units.end(), [](FACTORY_UNIT_INFO* u) { return u->duration == 1; });
    }));
    for (int i = 0; i < 3; ++i) {
        const std::string title = base::Format("n %d (Band)", i);
        EXPECT_EQ(units[static_cast<size_t>(i)]->title, title);
        EXPECT_EQ(view().Tree().GetRowText(units[static_cast<size_t>(i)]->hItem, 1), title);
    }
    EXPECT_EQ(GetAudio()->GetCurrentTitle(), "n 1 (Band)");
}

TEST_F(Playback, TheTotalTimeItemCountsEveryUnitAndSaysWhileDurationsAreStillComing) {
    Start(1);
    TestSetDurationReaderPace(0, 0);
    CSkinItem total;
    ASSERT_TRUE(total.Bind(&wnd().skin(), "TotalTime"));
    auto shown = [&] {
        char text[32] = {};
        total.Command("GetText", reinterpret_cast<INT_PTR>(text), sizeof(text));
        return std::string(text);
    };
    view_test::HostReads reads;
    reads.Hold("\\m79.wav");  // far below the rows on screen
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnits(Tracks(lib_, "m", 80), FALSE, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return Settled() && reads.Holding(); }));
    const std::string partial = shown();
    ASSERT_FALSE(partial.empty());
    EXPECT_EQ(partial.back(), '+') << partial;

    reads.Release();
    ASSERT_TRUE(PumpUntil([&] { return GetPendingDurationCount() == 0 && shown() == GetUnitTime(80); })) << shown();
    TestResetDurationReader();
}

// ---------------------------------------------------------------------------------------------
// Shuffled order

TEST_F(Playback, ShuffledOrderAtTheEndOfTheListUnderEachRepeatMode) {
    Start(1);
    Load(Tracks(lib_, "t", 4), 4);
    CPlayOrder& order = view().PlayOrder();
    CUnitFactory* factory = GetUnitFactory();
    factory->SetActiveUnit(UnitTitled("t0"));
    struct Case {
        int repeat;
        bool peekWraps;
        bool automaticWraps;  // StepForward(0, 1) at the end: first unit (else the last again)
    };
    for (const Case& c : {Case{0, false, false}, Case{1, true, true}, Case{2, true, false}, Case{3, true, true}}) {
        SCOPED_TRACE(base::Format("repeat %d", c.repeat));
        SetPlayMode(1, c.repeat);
        order.RebuildOrder(0);
        order.SetBuiltForMode(c.repeat);
        const std::vector<FACTORY_UNIT_INFO*> list = order.ShuffledList();
        ASSERT_EQ(list.size(), 4u);
        std::set<FACTORY_UNIT_INFO*> distinct(list.begin(), list.end());
        EXPECT_EQ(distinct.size(), 4u) << "every unit once";
        for (size_t i = 1; i < list.size(); ++i) EXPECT_EQ(order.StepForward(1, 0), list[i]);
        EXPECT_EQ(order.PeekNext(1), c.peekWraps ? list[0] : nullptr);
        EXPECT_EQ(order.PeekPrevious(1), list[2]);
        EXPECT_EQ(order.Position(), 3) << "peeks do not move";
        FACTORY_UNIT_INFO* automatic = order.StepForward(0, 1);
        if (c.repeat == 2) {
            EXPECT_EQ(automatic, factory->GetActiveUnit()) << "repeat one plays the unit again";
        } else {
            EXPECT_EQ(automatic, c.automaticWraps ? list[0] : list[3]);
        }
        if (c.repeat == 0) {
            EXPECT_EQ(order.StepForward(1, 0), nullptr) << "a user's next at the end gives nothing";
            // Back to the start; there is nothing before it.
            for (int i = 0; i < 3; ++i) order.StepBack(1);
            EXPECT_EQ(order.StepBack(1), nullptr);
        }
    }
    // Keep leaves the order; a reshuffle happens when the repeat mode changed between steps.
    std::vector<FACTORY_UNIT_INFO*> before = order.ShuffledList();
    order.RebuildOrder(1);
    EXPECT_EQ(order.ShuffledList(), before);
    SetPlayMode(1, 1);
    order.StepForward(1, 0);
    EXPECT_EQ(order.BuiltForMode(), 1);
}

TEST_F(Playback, RepeatFolderShufflesTheActiveUnitsFolder) {
    Start(0);
    Tracks(base::JoinPath(lib_, "A"), "a", 3);
    Tracks(base::JoinPath(lib_, "B"), "b", 2);
    Load({lib_}, 5);
    SetPlayMode(1, 3);
    CPlayOrder& order = view().PlayOrder();
    GetUnitFactory()->SetActiveUnit(UnitTitled("a1"));
    for (int i = 0; i < 6; ++i) {
        FACTORY_UNIT_INFO* unit = order.StepForward(1, 0);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(Name(unit)[0], 'a') << "stays in the folder";
    }
    EXPECT_EQ(order.ShuffledList().size(), 3u);
    // A unit in another folder: the next step reshuffles with that folder's files.
    GetUnitFactory()->SetActiveUnit(UnitTitled("b0"));
    EXPECT_EQ(Name(order.StepForward(1, 0))[0], 'b');
    EXPECT_EQ(order.ShuffledList().size(), 2u);
    EXPECT_EQ(order.FolderRow(), view().Tree().GetParentItem(UnitTitled("b0")->hItem));
    // No active unit: nothing.
    GetUnitFactory()->SetActiveUnit(nullptr);
    EXPECT_EQ(order.StepForward(1, 0), nullptr);
}

// ---------------------------------------------------------------------------------------------
// End of a unit and host requests

TEST_F(Playback, TheEndOfAUnitPlaysTheNextUnlessACloseIsQueued) {
    Start(1);
    Load(Tracks(lib_, "t", 3), 3);
    SetPlayMode(0, 0);
    CUnitFactory* factory = GetUnitFactory();

    // A close waiting in the queue, as the player's Exit posts to its own window: the audio
    // stops, nothing new plays, and the close is still carried out after the handler.
    playlist_test::RecorderWindow closing;
    ASSERT_TRUE(closing.Create(nullptr, RECT{0, 0, 10, 10}, WS_POPUP, L"PlaybackCloseTarget"));
    ASSERT_TRUE(GetAudio()->Play(UnitTitled("t0")));
    ::PostMessageW(closing.hwnd(), WM_CLOSE, 0, 0);
    EXPECT_EQ(wnd().Send(0x8453), 0);
    EXPECT_EQ(KernelCount("_kernel", 0x83ED, 0x10), 1u);
    EXPECT_EQ(factory->GetActiveUnit(), UnitTitled("t0"));
    EXPECT_EQ(GetAudio()->GetAdvanceState(), 0);
    playlist_test::Pump();
    EXPECT_EQ(closing.Count(WM_CLOSE), 1u) << "the close was dropped";
    EXPECT_FALSE(::IsWindow(closing.hwnd())) << "the close was not carried out";

    // The clock's own end: the next unit in display order plays, to the end of the list,
    // where playback stops with the advance state set.
    TestSetAudioSpeed(200.0);
    ASSERT_TRUE(GetAudio()->Play(UnitTitled("t1")));
    ASSERT_TRUE(PumpUntil([&] { return factory->GetActiveUnit() == UnitTitled("t2"); }));
    ASSERT_TRUE(PumpUntil([&] { return GetAudio()->GetAdvanceState() == 1; }));
    playlist_test::Pump();
    EXPECT_EQ(factory->GetActiveUnit(), UnitTitled("t2"));

    // While the advance state is set, a previous that finds nothing leaves the active unit.
    factory->SetActiveUnit(UnitTitled("t0"));
    EXPECT_EQ(Ask(0x8517), nullptr);
    EXPECT_EQ(factory->GetActiveUnit(), UnitTitled("t0"));
    // 0x8450 plays the next one.
    wnd().Send(0x8450);
    EXPECT_EQ(factory->GetActiveUnit(), UnitTitled("t1"));
}

TEST_F(Playback, AUnitThatEndsByItselfIsFollowedByTheShuffledOrder) {
    Start(1);
    // Few units: the playlist's end-of-unit handler pumps for a while at every end.
    Load(Tracks(lib_, "t", 4), 4);
    CPlayOrder& order = view().PlayOrder();
    const auto published = view().DisplayOrder();
    std::vector<FACTORY_UNIT_INFO*> display(published->begin(), published->end());
    std::vector<FACTORY_UNIT_INFO*> list;
    for (int repeat : {1, 0}) {
        SCOPED_TRACE(base::Format("repeat %d", repeat));
        SetPlayMode(1, repeat);
        // Fresh, at its start. (One shuffle in 24 keeps the list order and cannot tell the two
        // apart; the order is still what must be followed.)
        order.RebuildOrder(0);
        order.SetBuiltForMode(repeat);
        list = order.ShuffledList();
        ASSERT_EQ(list.size(), 4u);
        TestClearPlayedUnits();
        // 50 ms a unit: between two ends the queue runs dry, so the pump here gets to look.
        TestSetAudioSpeed(20.0);
        ASSERT_TRUE(GetAudio()->Play(list[0]));
        ASSERT_TRUE(PumpUntil([&] { return TestGetPlayedUnits().size() >= 4; }));
        if (repeat == 0) {
            // Without repeat the order ends with its last unit, once.
            ASSERT_TRUE(PumpUntil([&] { return GetAudioTransport() && [&] {
                AUDIO_STATUS status;
                GetAudioTransport()->GetStatus(&status);
                return status.state == kAudioStopped;
            }(); }));
            playlist_test::Pump();
        }
        GetAudio()->Stop();
        std::vector<UINT> played = TestGetPlayedUnits();
        if (repeat == 0) EXPECT_EQ(played.size(), 4u);
        played.resize(4);
        std::vector<UINT> expected;
        for (FACTORY_UNIT_INFO* unit : list) expected.push_back(unit->unitId);
        EXPECT_EQ(played, expected);
        TestSetAudioSpeed(1.0);
    }
}

TEST_F(Playback, ADecodedUnitThatEndsPlaysTheNextInListOrder) {
    Start(1);
    Load(Tracks(lib_, "t", 2), 2);
    SetPlayMode(0, 0);
    TestSetAudioOutput(2);  // decoded and rendered into the capture
    TestClearPlayedUnits();
    ASSERT_TRUE(GetAudio()->Play(UnitTitled("t0")));
    ASSERT_TRUE(PumpUntil([&] {
        TestAudioCaptureRun(100);
        return TestGetPlayedUnits().size() >= 2 && GetAudio()->GetAdvanceState() == 1;
    }));
    const std::vector<UINT> played = TestGetPlayedUnits();
    EXPECT_EQ(played, (std::vector<UINT>{UnitTitled("t0")->unitId, UnitTitled("t1")->unitId}));
    std::vector<float> samples;
    UINT rate = 0, channels = 0;
    TestAudioCaptureTake(&samples, &rate, &channels);
    EXPECT_GE(samples.size() / channels, rate * 2u) << "both units were rendered whole";
    GetAudio()->Stop();
    TestSetAudioOutput(0);
}

TEST_F(Playback, ListRequestsOfTheHost) {
    Start(1);
    Load(Tracks(lib_, "t", 2), 2);
    // 0x8535 with no row changes nothing.
    EXPECT_EQ(wnd().Send(0x8535, 0), 1);

    // 0x8534 while the generator works: refused, the list stays.
    const std::string extra = base::JoinPath(lib_, "extra.wav");
    ASSERT_TRUE(view_test::WriteWav(extra, "Extra", "Band", 1));
    std::vector<PCUBEUNIT> records(3000);
    for (size_t i = 0; i < records.size(); ++i) records[i].text[1] = "Online " + std::to_string(i);
    std::vector<std::string> files{extra};
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnitsPcube(records, FALSE, kInsertLast));
    EXPECT_EQ(wnd().Send(0x8534, reinterpret_cast<WPARAM>(&files)), static_cast<LRESULT>(E_FAIL));
    ASSERT_TRUE(PumpUntil([&] { return Settled() && view().UnitCount() == 3002; }));
    EXPECT_EQ(UnitTitled("extra"), nullptr);

    // Not busy: the list is replaced and the new one plays.
    EXPECT_EQ(wnd().Send(0x8534, reinterpret_cast<WPARAM>(&files)), 0);
    ASSERT_TRUE(PumpUntil([&] { return Settled() && view().UnitCount() == 1; }));
    EXPECT_NE(UnitTitled("extra"), nullptr);

    // The collectors and the automatic next.
    std::vector<FACTORY_UNIT_INFO*> all;
    wnd().Send(0x8532, reinterpret_cast<WPARAM>(&all));
    EXPECT_EQ(all.size(), 1u);
}

TEST_F(Playback, ViewModeAndFoldersFromTheHost) {
    Start(0);
    Tracks(base::JoinPath(lib_, "A"), "a", 2);
    Load({lib_}, 2);
    EXPECT_EQ(view().Tree().RowCount(), 4);
    std::vector<int> images;
    for (const TREE_ROW_SNAPSHOT& row : view().Tree().SnapshotRows()) images.push_back(row.unit->imageKind);
    wnd().Send(0x852E);  // open every folder
    size_t i = 0;
    for (const TREE_ROW_SNAPSHOT& row : view().Tree().SnapshotRows()) {
        if (row.unit->nodeKind == kNodeFolder) {
            EXPECT_TRUE(row.unit->expanded);
            EXPECT_TRUE(row.expanded);
        }
        EXPECT_EQ(row.unit->imageKind, images[i++]) << "folder images stay";
    }
    wnd().Send(0x852D);
    for (const TREE_ROW_SNAPSHOT& row : view().Tree().SnapshotRows())
        if (row.unit->nodeKind == kNodeFolder) {
            EXPECT_FALSE(row.unit->expanded);
        }
    // The configured mode is applied with a rebuild: file view has no folder rows.
    GetConfig()->SetInt(mavrin_config::kViewMode, 1);
    wnd().Send(0x8519);
    ASSERT_TRUE(PumpUntil([&] { return Settled() && view().Tree().RowCount() == 2; }));
    EXPECT_EQ(view().ViewMode(), 1);

    // A skin change binds the items again; the list stays usable, and the ten no-drag items
    // stay ten however often the skin changes.
    EXPECT_EQ(wnd().NoDragItemCount(), 10u);
    for (int change = 0; change < 2; ++change) EXPECT_EQ(wnd().Send(0x8455, 1), 1);
    EXPECT_TRUE(view().skinItem().IsBound());
    EXPECT_TRUE(wnd().sliderItem().IsBound());
    EXPECT_EQ(view().Tree().RowCount(), 2);
    EXPECT_EQ(wnd().NoDragItemCount(), 10u);
}

TEST_F(Playback, SortRequestReordersEachFolderThroughTheHost) {
    Start(1);
    const std::string c = base::JoinPath(lib_, "c.wav"), a = base::JoinPath(lib_, "a.wav"),
                      b = base::JoinPath(lib_, "b.wav");
    for (const std::string& path : {c, a, b}) ASSERT_TRUE(view_test::WriteWav(path, "T", "Band", 1));
    Load({c, a, b}, 3);
    auto names = [&] {
        std::string text;
        if (auto order = view().DisplayOrder())
            for (FACTORY_UNIT_INFO* unit : *order) text += Name(unit);
        return text;
    };
    ASSERT_EQ(names(), "cab");
    // While the host works the request is ignored.
    const std::string d = base::JoinPath(lib_, "d.wav");
    ASSERT_TRUE(view_test::WriteWav(d, "T", "Band", 1));
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnits({d}, FALSE, 0, 0));
    view().RequestSort(0);
    ASSERT_TRUE(PumpUntil([&] { return Settled() && view().UnitCount() == 4; }));
    EXPECT_EQ(names(), "cabd");
    view().RequestSort(0);
    ASSERT_TRUE(PumpUntil([&] {
        auto order = view().DisplayOrder();
        return Settled() && order && order->size() == 4 && Name((*order)[0]) == "a" && Name((*order)[3]) == "d";
    }));
    EXPECT_EQ(names(), "abcd");
    // Random order keeps every unit.
    view().RequestSort(1);
    ASSERT_TRUE(PumpUntil([&] { return Settled() && view().UnitCount() == 4; }));
}

// ---------------------------------------------------------------------------------------------
// Skin events and window messages

TEST_F(Playback, SkinEventsButtonsAndTheSearchToggle) {
    Start(1);
    // An empty tree gives the slider 0..0 and a list that fits, however short, 0..1; a longer
    // list one position per row beyond those that fit, and going back to fewer rows must not
    // keep the longer list's range.
    auto range = [&] {
        int low = -1, high = -1;
        wnd().sliderItem().Command("GetRange", reinterpret_cast<INT_PTR>(&low), reinterpret_cast<INT_PTR>(&high));
        return std::make_pair(low, high);
    };
    SkinEvent("Playlist", "OnRecalcSliderRange");
    EXPECT_EQ(range(), std::make_pair(0, 0));
    const int fit = static_cast<int>(view().Tree().GetVisibleCount());
    ASSERT_GT(fit, 2);
    struct Case {
        const char* what;
        int rows;
        int high;
    } cases[] = {
        {"one row", 1, 1},
        {"two rows", 2, 1},
        {"as many rows as fit", fit, 1},
        {"one more than fit", fit + 1, 1},
        {"three more than fit", fit + 3, 3},
        {"back to two rows", 2, 1},
        {"empty again", 0, 0},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view().RemoveAll(1);
        if (c.rows > 0) Load(Tracks(lib_, base::Format("r%d_", serial++).c_str(), c.rows), static_cast<size_t>(c.rows));
        const auto announced = range();
        SkinEvent("PLAYLIST", "onrecalcsliderrange");
        EXPECT_EQ(range(), std::make_pair(0, c.high));
        EXPECT_EQ(announced, range()) << "as the view announced it after the change";
    }

    // Transport buttons go to the kernel.
    EXPECT_EQ(SkinEvent("button_next", "ONCLICK"), 1);
    EXPECT_EQ(SkinEvent("Button_Prev", "OnClick"), 1);
    EXPECT_EQ(KernelCount("_kernel", 0x83ED, 0x70), 1u);
    EXPECT_EQ(KernelCount("_kernel", 0x83ED, 0x30), 1u);
    EXPECT_EQ(wnd().Send(ZIROZO_EVENT_MESSAGE, 0, 0), 0);
    EXPECT_EQ(SkinEvent("NoSuchItem", "OnClick"), 1);

    // The minimise button only shows its message box.
    SkinEvent("ButtonMinimize", "OnClick");
    ASSERT_EQ(TestGetMsgBoxes().size(), 1u);
    EXPECT_EQ(TestGetMsgBoxes()[0].text, "OnButtonMinimizeClick");

    // The search toggle flips; hiding the window resets it.
    SkinEvent("TogSearch", "OnClick");
    EXPECT_EQ(wnd().searchShown(), 1);
    EXPECT_EQ(wnd().searchToggleItem().Command("GetIndex"), 1);
    SkinEvent("TogSearch", "OnClick", 1, 1);
    EXPECT_EQ(wnd().searchShown(), 1) << "explicit value";
    ::ShowWindow(wnd().hwnd(), SW_HIDE);
    EXPECT_EQ(wnd().searchShown(), 0);
    EXPECT_EQ(wnd().searchToggleItem().Command("GetIndex"), 0);

    // The close button in small letters flips the stored visibility and tells the kernel.
    const BOOL visible = GetConfig()->IsWindowVisible("playlist");
    SkinEvent("buttonexit", "onclick");
    EXPECT_EQ(GetConfig()->IsWindowVisible("playlist"), !visible);
    EXPECT_EQ(KernelCount("_kernel", 0x83EB, 5), 1u);
}

TEST_F(Playback, SliderScrollsTheListAndTheCursorShowsWork) {
    Start(1);
    Load(Tracks(lib_, "t", 60), 60);
    CPlaylistTree& tree = view().Tree();
    SCROLLINFO info{sizeof(info), SIF_RANGE};
    tree.GetTreeScrollInfo(SB_VERT, &info);
    const int visible = static_cast<int>(tree.GetVisibleCount());
    ASSERT_GT(info.nMax, visible);
    SkinEvent("playlist", "OnRecalcSliderRange");
    int low = -1, high = -1;
    wnd().sliderItem().Command("GetRange", reinterpret_cast<INT_PTR>(&low), reinterpret_cast<INT_PTR>(&high));
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, info.nMax - visible + 1);
    SkinEvent("SliderPlaylist", "OnPosChanging", 10, 1);
    EXPECT_EQ(tree.GetFirstVisibleItem(), view().ItemAtRow(10));
    EXPECT_TRUE(::IsWindowVisible(wnd().hwnd()));
    SkinEvent("SliderPlaylist", "OnPosChanging", 3, 0);
    EXPECT_EQ(tree.GetFirstVisibleItem(), view().ItemAtRow(3));
}

// A search without results is told by a box of the playlist window, from this thread; a bar that
// hides, while the box stands or later, leaves the keyboard to the tree, and the toggle always
// shows the bar as it is. Keys typed afterwards never reach the hidden edit box.
TEST_F(Playback, NoSearchResultIsThePlaylistWindowsBoxAndAHiddenBarLeavesTheKeysToTheTree) {
    Start(1);
    Load(Tracks(lib_, "t", 2), 2);
    const HWND bar = wnd().searchWindow().hwnd();
    const HWND edit = wnd().searchWindow().Edit().hwnd();
    const HWND tree = view().Tree().hwnd();
    ASSERT_TRUE(bar && edit && tree);
    auto toggle = [] { return wnd().searchToggleItem().Command("GetIndex"); };
    const std::string noResult = GetResourceString(::GetModuleHandleW(nullptr), IDS_NO_SEARCH_RESULT);
    auto searchFor = [&](const char* text) {
        const size_t before = TestGetMsgBoxes().size();
        ::SetWindowTextA(edit, text);
        ::PostMessageW(edit, WM_CHAR, VK_RETURN, 0);
        return PumpUntil([&] { return TestGetMsgBoxes().size() > before && view().WorkersIdle(); });
    };

    SkinEvent("TogSearch", "OnClick", 1, 1);
    ASSERT_TRUE(::IsWindowVisible(bar));
    EXPECT_EQ(::GetFocus(), edit);
    EXPECT_EQ(toggle(), 1);
    ASSERT_TRUE(searchFor("nothing like it"));
    MsgBoxRecord box = TestGetMsgBoxes().back();
    EXPECT_EQ(box.text, noResult);
    EXPECT_EQ(box.owner, wnd().hwnd());
    EXPECT_EQ(box.threadId, ::GetCurrentThreadId());
    EXPECT_EQ(::GetFocus(), edit) << "the bar is still shown: the keys go back to it";

    // The toggle hides the bar while the box stands.
    TestSetMsgBoxOpenHook([](void*) { wnd().ShowSearchBar(1, 0); }, nullptr);
    const bool told = searchFor("still nothing");
    TestSetMsgBoxOpenHook(nullptr, nullptr);
    ASSERT_TRUE(told);
    EXPECT_FALSE(::IsWindowVisible(bar));
    EXPECT_EQ(toggle(), 0);
    EXPECT_EQ(::GetFocus(), tree);

    // The host's toggle hides the bar without moving the focus itself; the keyboard still leaves
    // the hidden box, and keys typed now go to the tree: Enter searches nothing.
    SkinEvent("TogSearch", "OnClick", 1, 1);
    ASSERT_EQ(::GetFocus(), edit);
    GetConfig()->SetWindowVisible("playlist", TRUE);
    SendCallFunction("playlist", 0x852A, 0, 0);
    EXPECT_FALSE(::IsWindowVisible(bar));
    EXPECT_EQ(::GetFocus(), tree);
    const size_t boxes = TestGetMsgBoxes().size();
    ::PostMessageW(::GetFocus(), WM_CHAR, 'x', 0);
    ::PostMessageW(::GetFocus(), WM_CHAR, VK_RETURN, 0);
    PumpUntil([&] { return view().WorkersIdle(); });
    playlist_test::Pump();
    EXPECT_EQ(TestGetMsgBoxes().size(), boxes);
    char text[64] = {};
    ::GetWindowTextA(edit, text, sizeof(text));
    EXPECT_STREQ(text, "still nothing");
    EXPECT_EQ(toggle(), 0);
}

}  // namespace
