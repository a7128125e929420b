// The playlist view with the real host core library, tag parser and skin engine: units come
// from generated WAV files through the host's generator and 0x8515.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>

#include "StaleRowCheck.h"
#include "TagReadWatch.h"
#include "ViewFixture.h"
#include "ViewShared.h"
#include "base/Text.h"
#include "roDivuziTestHooks.h"

using namespace view_test;

namespace {

constexpr int kRowHeight = 18;
constexpr int kVisibleRows = 20;

struct PartlyShown {
    HWND tree = nullptr;
    int full = 0;
    std::function<void()> act;
    HHOOK hook = nullptr;
    bool acted = false;
};
PartlyShown* g_partlyShown = nullptr;

LRESULT CALLBACK AfterTreeCall(int code, WPARAM wp, LPARAM lp) {
    PartlyShown* watch = g_partlyShown;
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lp);
    if (code == HC_ACTION && watch && !watch->acted && call->hwnd == watch->tree &&
        (::InSendMessageEx(nullptr) & ISMEX_SEND)) {
        const LRESULT rows = ::SendMessageW(watch->tree, TVM_GETCOUNT, 0, 0);
        if (rows > 0 && rows < watch->full) {
            watch->acted = true;
            watch->act();
        }
    }
    return ::CallNextHookEx(watch ? watch->hook : nullptr, code, wp, lp);
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestResetConfig();
        GetUnitFactory()->RemoveAllUnits();
        TestResetDurationReader();
        TestSetDurationReaderPace(0, 0);  // at once: these tests wait for every duration
        folder_ = MakeTempFolder("view_test_lib");
        skinFolder_ = MakeTempFolder("view_test_skin");
    }

    void TearDown() override {
        host_.Close();
        PumpUntil([] { return playlist_view::Shared().runningWorkers.load() == 0; });
        GetUnitFactory()->RemoveAllUnits();
        RemoveTree(folder_);
        RemoveTree(skinFolder_);
    }

    void Open(const std::string& skinValues = "<Int name=\"UnitBoxHeight\" value=\"18\"/>\n", int viewMode = 1) {
        ASSERT_TRUE(host_.Open(WriteSkin(skinFolder_, skinValues), kVisibleRows * kRowHeight));
        host_.view.SetViewModeValue(viewMode);
    }

    std::string File(const std::string& name) { return base::JoinPath(folder_, name); }

    // Asks the host to open the paths and waits until the view has loaded and settled.
    void OpenPaths(const std::vector<std::string>& paths) {
        const int before = host_.loadsReceived;
        ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnits(paths, FALSE, 0, 0));
        ASSERT_TRUE(PumpUntil([&] { return host_.loadsReceived > before && Settled(); }));
    }

    // The list and its durations: the host reads those of rows not yet shown in the background.
    bool Settled() { return !IsGeneratorWorking() && host_.view.WorkersIdle() && GetPendingDurationCount() == 0; }
    void WaitSettled() { ASSERT_TRUE(PumpUntil([&] { return Settled(); })); }

    std::vector<TREE_ROW_SNAPSHOT> Rows() { return host_.view.Tree().SnapshotRows(); }
    std::string Text(HTREEITEM row, int column) { return host_.view.Tree().GetRowText(row, column); }

    // Writes count WAV files "track%02d.wav" (title "Song n", artist "Band", n % 3 + 1 seconds).
    std::vector<std::string> MakeTracks(const std::string& where, int count) {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            const std::string path = base::JoinPath(where, base::Format("track%03d.wav", i));
            EXPECT_TRUE(WriteWav(path, base::Format("Song %d", i), "Band", i % 3 + 1));
            paths.push_back(path);
        }
        return paths;
    }

    // Many units quickly: online records need no files. They wait in the host's list.
    void ProduceOnlineUnits(int count) {
        std::vector<PCUBEUNIT> records(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            records[static_cast<size_t>(i)].text[0] = std::to_string(i);
            records[static_cast<size_t>(i)].text[1] = base::Format("Song %d", i);
            records[static_cast<size_t>(i)].text[2] = "Singer";
        }
        host_.autoLoad = false;
        const int before = host_.loadsReceived;
        ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnitsPcube(records, FALSE, kInsertLast));
        ASSERT_TRUE(PumpUntil([&] { return host_.loadsReceived > before && !IsGeneratorWorking(); }));
    }

    // Starts a load right after the worker's first trip to the tree that leaves it holding some
    // but not all of `full` rows, while that worker still waits for the reply: the running load
    // is then stopped after that batch, however fast the machine lets it run.
    void StartLoadWhenPartlyShown(int full, bool* wasLoading) {
        PartlyShown watch{host_.view.Tree().hwnd(), full, [&] {
                              *wasLoading = playlist_view::Shared().loading.load();
                              host_.view.StartLoad(0, 0);
                          }};
        g_partlyShown = &watch;
        watch.hook = ::SetWindowsHookExW(WH_CALLWNDPROCRET, &AfterTreeCall, nullptr, ::GetCurrentThreadId());
        ASSERT_NE(watch.hook, nullptr);
        const bool seen = PumpUntil([&] { return watch.acted; });
        ::UnhookWindowsHookEx(watch.hook);
        g_partlyShown = nullptr;
        ASSERT_TRUE(seen) << "the load never showed part of the list";
    }

    int LastTotalEvent() {
        for (auto it = host_.events.rbegin(); it != host_.events.rend(); ++it)
            if (it->event == "OnRecalcTotalTime") return it->second;
        return -1;
    }

    StaleRowCheck staleRows_;  // a deleted row's handle reaching the control fails the test
    std::string folder_;
    std::string skinFolder_;
    HostWindow host_;
};

TEST_F(ViewTest, FolderViewNumbersFilesInPreOrderAndMapsShownRows) {
    Open("<Int name=\"UnitBoxHeight\" value=\"18\"/>\n", 0);
    const std::string lib = File("Lib");
    ::CreateDirectoryA(lib.c_str(), nullptr);
    ::CreateDirectoryA(base::JoinPath(lib, "A").c_str(), nullptr);
    ::CreateDirectoryA(base::JoinPath(lib, "B").c_str(), nullptr);
    MakeTracks(base::JoinPath(lib, "A"), 3);
    MakeTracks(base::JoinPath(lib, "B"), 2);
    ASSERT_TRUE(WriteWav(base::JoinPath(lib, "loose.wav"), "Loose", "Solo", 2));
    OpenPaths({lib});

    const auto rows = Rows();
    int folders = 0, files = 0;
    for (const TREE_ROW_SNAPSHOT& row : rows) {
        ASSERT_NE(row.unit, nullptr);
        EXPECT_EQ(row.unit->hItem, row.item);
        if (row.unit->nodeKind == kNodeFolder) {
            ++folders;
            EXPECT_EQ(Text(row.item, 0), " ");
        } else {
            ++files;
            EXPECT_EQ(Text(row.item, 0), std::to_string(files)) << "numbers follow pre-order, closed folders too";
        }
    }
    EXPECT_EQ(folders, 3);
    EXPECT_EQ(files, 6);
    EXPECT_EQ(host_.view.UnitCount(), 6u);
    ASSERT_FALSE(rows.empty());
    ASSERT_EQ(rows.front().depth, 0);

    // Close every folder, innermost first; numbering still counts the files inside them.
    // (TVM_EXPAND sends no notification; the view's hook is what the notification reaches.)
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (it->unit->nodeKind != kNodeFolder) continue;
        host_.view.Tree().Send(TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(it->item));
        host_.view.ApplyFolderState(it->item, false);
    }
    host_.view.RequestReindex(2, 0, 0);
    WaitSettled();
    EXPECT_FALSE(rows.front().unit->expanded);
    files = 0;
    for (const TREE_ROW_SNAPSHOT& row : Rows()) {
        if (row.unit->nodeKind == kNodeFile) {
            EXPECT_EQ(Text(row.item, 0), std::to_string(++files));
        }
    }
    EXPECT_EQ(files, 6);

    // Only the closed top folder is shown.
    auto visible = host_.view.VisibleRows();
    ASSERT_TRUE(visible);
    ASSERT_EQ(visible->size(), 1u);
    EXPECT_EQ(host_.view.ItemAtRow(0), rows.front().item);
    EXPECT_EQ(host_.view.ItemAtRow(1), nullptr);

    // Opening it maps its children, folders counted, from 0 in shown order.
    host_.view.Tree().Send(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(rows.front().item));
    host_.view.ApplyFolderState(rows.front().item, true);
    WaitSettled();
    EXPECT_TRUE(rows.front().unit->expanded);
    visible = host_.view.VisibleRows();
    ASSERT_TRUE(visible);
    std::vector<HTREEITEM> shown;
    for (HTREEITEM item = host_.view.Tree().GetRootItem(); item; item = host_.view.Tree().GetNextVisibleItem(item))
        shown.push_back(item);
    EXPECT_EQ(*visible, shown);
    EXPECT_EQ(shown.size(), 4u);  // Lib, A, B, loose.wav
    EXPECT_EQ(host_.view.LastRowItem(), shown.back());
    EXPECT_EQ(host_.view.UnitAtRow(0), rows.front().unit);
}

TEST_F(ViewTest, FileViewShowsFlatRowsWithTagTitlesTimesAndTotal) {
    Open();
    const std::string lib = File("Lib");
    ::CreateDirectoryA(lib.c_str(), nullptr);
    ::CreateDirectoryA(base::JoinPath(lib, "Sub").c_str(), nullptr);
    MakeTracks(lib, 4);
    MakeTracks(base::JoinPath(lib, "Sub"), 3);
    OpenPaths({lib});

    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 7u);
    unsigned total = 0;
    int number = 0;
    for (const TREE_ROW_SNAPSHOT& row : rows) {
        EXPECT_EQ(row.depth, 0);
        ASSERT_EQ(row.unit->nodeKind, kNodeFile);
        EXPECT_EQ(Text(row.item, 0), std::to_string(++number));
        const std::string name(base::FileNamePart(row.unit->path));
        const int index = std::atoi(name.substr(5, 3).c_str());
        EXPECT_EQ(Text(row.item, 1), base::Format("Band - Song %d", index));
        EXPECT_EQ(row.unit->duration, static_cast<UINT>(index % 3 + 1));
        EXPECT_EQ(Text(row.item, 2), GetUnitTime(row.unit->duration));
        total += row.unit->duration;
    }
    // Folder units get no row in file view.
    for (FACTORY_UNIT_INFO* unit : GetUnitFactory()->GetAllUnits())
        if (unit->nodeKind == kNodeFolder) {
            EXPECT_EQ(unit->hItem, nullptr);
        }
    EXPECT_EQ(host_.view.TotalSeconds(), total);
    EXPECT_EQ(LastTotalEvent(), static_cast<int>(total));
    EXPECT_EQ(host_.view.TotalTimeText(), GetUnitTime(total));
    ASSERT_TRUE(host_.view.VisibleRows());
    EXPECT_EQ(host_.view.VisibleRows()->size(), 7u);
}

TEST_F(ViewTest, RefreshReadsAtMostOneRowMoreThanShownAndPassesOverRemovals) {
    Open();
    ViewReads reads;
    OpenPaths(MakeTracks(folder_, 100));
    ASSERT_EQ(host_.view.Tree().GetVisibleCount(), static_cast<UINT>(kVisibleRows));
    EXPECT_GE(reads.Opens().size(), static_cast<size_t>(kVisibleRows));
    EXPECT_LE(reads.Opens().size(), static_cast<size_t>(kVisibleRows + 1));

    // Forget every duration, mark the first five rows as being removed, refresh again.
    const auto rows = Rows();
    for (const TREE_ROW_SNAPSHOT& row : rows) row.unit->duration = 0;
    for (int i = 0; i < 5; ++i) host_.view.AddToRemovalSet(rows[static_cast<size_t>(i)].item);
    reads.Reset();
    host_.view.RefreshVisible(0, 0);
    WaitSettled();
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool read = reads.OpensOf("\\" + std::string(base::FileNamePart(rows[i].unit->path))) != 0;
        EXPECT_EQ(read, i >= 5 && i < 5 + kVisibleRows + 1) << "row " << i;
    }
    host_.view.ClearRemovalSet();
}

TEST_F(ViewTest, RequestsGatherBehindASlowFileInsteadOfStartingThreads) {
    Open();
    OpenPaths(MakeTracks(folder_, 40));
    ViewReads reads;
    const auto rows = Rows();
    rows[2].unit->duration = 0;  // the next refresh reads it again: it sits on a share that hangs
    reads.Hold("\\track002.wav");
    host_.view.RefreshVisible(0, 0);
    ASSERT_TRUE(PumpUntil([&] { return reads.Holding(); }));

    // Scrolling, keys and the neighbours of the playing unit keep asking meanwhile.
    for (int i = 0; i < 50; ++i) {
        host_.view.RefreshVisible(0, i % 5 == 0);
        host_.view.ReadUnitTags(rows[static_cast<size_t>(30 + i % 10)].unit);
    }
    EXPECT_LE(playlist_view::Shared().runningWorkers.load(), 1) << "a thread per request piles up behind the slow file";
    EXPECT_TRUE(reads.Holding());

    reads.Release();
    WaitSettled();
    // What waited was done in one more round: no row was read more than once after the slow one
    // (ten of the requests forced every row on screen to be read again).
    for (const auto& open : reads.Opens()) EXPECT_LE(reads.OpensOf(open.path), 2u) << open.path;
    EXPECT_EQ(Text(rows[2].item, 1), "Band - Song 2");
    EXPECT_EQ(Text(rows[2].item, 2), GetUnitTime(3));
}

// Passes read every row on screen without a duration: a file the tag parser cannot open, or
// one it opens and finds no duration in, is opened again only once it changed (or, for the
// one with tags, when its title must be made anew).
TEST_F(ViewTest, AFileThatTaughtNothingIsTriedAgainOnlyOnceItChanged) {
    Open();
    const std::string broken = File("broken.wav");
    ASSERT_TRUE(WriteWav(broken, "x", "y", 1));
    {
        // Cut short to nothing: the tag parser cannot read it.
        HANDLE file = ::CreateFileA(broken.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        ::CloseHandle(file);
    }
    const std::string silent = File("silent.wav");
    ASSERT_TRUE(WriteWav(silent, "Quiet", "Band", 0));
    std::vector<std::string> paths = MakeTracks(folder_, 3);
    paths.push_back(broken);
    paths.push_back(silent);
    ViewReads reads;
    OpenPaths(paths);
    const size_t brokenTried = reads.OpensOf("\\broken.wav");
    const size_t silentTried = reads.OpensOf("\\silent.wav");
    EXPECT_GE(brokenTried, 1u);
    EXPECT_GE(silentTried, 1u);
    FACTORY_UNIT_INFO* brokenUnit = Rows()[3].unit;
    FACTORY_UNIT_INFO* silentUnit = Rows()[4].unit;
    ASSERT_EQ(std::string(base::FileNamePart(brokenUnit->path)), "broken.wav");
    ASSERT_EQ(std::string(base::FileNamePart(silentUnit->path)), "silent.wav");
    EXPECT_EQ(brokenUnit->duration, 0u);
    EXPECT_EQ(silentUnit->duration, 0u);
    EXPECT_EQ(Text(Rows()[4].item, 1), "Band - Quiet");

    // Passes after passes, forced ones and the neighbours' reading included, leave them alone
    // while they stay as they are.
    for (int force = 0; force < 2; ++force)
        for (int i = 0; i < 3; ++i) {
            host_.view.RefreshVisible(0, force);
            host_.view.ReadUnitTags(brokenUnit);
            host_.view.ReadUnitTags(silentUnit);
            WaitSettled();
        }
    EXPECT_EQ(reads.OpensOf("\\broken.wav"), brokenTried);
    EXPECT_EQ(reads.OpensOf("\\silent.wav"), silentTried);

    // A new title rule: the file with tags is read for its title; the other has none to give.
    GetConfig()->SetString(mavrin_config::kTitlePattern, "%title% /%artist%");
    host_.view.RefreshVisible(0, 0);
    WaitSettled();
    EXPECT_EQ(reads.OpensOf("\\broken.wav"), brokenTried);
    EXPECT_EQ(reads.OpensOf("\\silent.wav"), silentTried + 1);
    EXPECT_EQ(Text(Rows()[4].item, 1), "Quiet /Band");

    // Mended, each is read at the next pass.
    ASSERT_TRUE(WriteWav(broken, "Mended", "Band", 2));
    ASSERT_TRUE(WriteWav(silent, "Quiet", "Band", 3));
    host_.view.RefreshVisible(0, 0);
    WaitSettled();
    EXPECT_EQ(reads.OpensOf("\\broken.wav"), brokenTried + 1);
    EXPECT_EQ(reads.OpensOf("\\silent.wav"), silentTried + 2);
    EXPECT_EQ(Text(Rows()[3].item, 1), "Mended /Band");
    EXPECT_EQ(brokenUnit->duration, 2u);
    EXPECT_EQ(silentUnit->duration, 3u);
}

TEST_F(ViewTest, TotalCoversEveryUnitAndIsMarkedPartialUntilTheLastDurationIsIn) {
    Open();
    const std::vector<std::string> paths = MakeTracks(folder_, 49);
    unsigned expected = 0;
    for (int i = 0; i < 49; ++i) expected += static_cast<unsigned>(i % 3 + 1);
    HostReads hostReads;
    hostReads.Hold("\\track045.wav");  // far below the rows on screen
    const int before = host_.loadsReceived;
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnits(paths, FALSE, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return host_.loadsReceived > before && host_.view.WorkersIdle() && hostReads.Holding(); }));

    // Durations are still coming: the total says so.
    const std::string partial = host_.view.TotalTimeText();
    EXPECT_LT(host_.view.TotalSeconds(), expected);
    ASSERT_FALSE(partial.empty());
    EXPECT_EQ(partial.back(), '+') << partial;
    EXPECT_GT(GetPendingDurationCount(), 0u);

    hostReads.Release();
    WaitSettled();
    ASSERT_TRUE(PumpUntil([&] { return host_.view.TotalSeconds() == expected; }));
    EXPECT_EQ(host_.view.TotalTimeText(), GetUnitTime(expected));
    EXPECT_EQ(LastTotalEvent(), static_cast<int>(expected));
    EXPECT_GT(host_.durationNotices, 0);
    // Only the rows on screen were read by the view; the host timed the rest.
    for (const TREE_ROW_SNAPSHOT& row : Rows()) EXPECT_NE(row.unit->duration, 0u) << row.unit->path;
}

// A duration that comes while a numbering pass walks the rows may land on a row it has passed:
// the last total announced still holds it.
TEST_F(ViewTest, ADurationThatComesWhileTheNumberingWalksIsInTheLastTotal) {
    Open();
    OpenPaths(MakeTracks(folder_, 6));
    ASSERT_TRUE(PumpUntil([] { return GetPendingDurationCount() == 0; }));
    WaitSettled();
    unsigned expected = 0;
    for (const TREE_ROW_SNAPSHOT& row : Rows()) expected += row.unit->duration;
    FACTORY_UNIT_INFO* first = Rows()[0].unit;
    const UINT seconds = first->duration;
    ASSERT_NE(seconds, 0u);
    first->duration = 0;  // not yet known as the pass walks past it

    NumberingWatch numbering;
    numbering.Hold("numbered");
    host_.view.RequestReindex(2, 0, 1);
    ASSERT_TRUE(PumpUntil([&] { return numbering.Holding(); }));
    // The host's reader times it now and says so (kernel message 0x853C).
    first->duration = seconds;
    host_.view.OnDurationsRead();
    numbering.Release();
    WaitSettled();
    EXPECT_TRUE(PumpUntil([&] { return LastTotalEvent() == static_cast<int>(expected); }, 5000))
        << "last total " << LastTotalEvent() << ", " << expected << " in all";
    EXPECT_EQ(host_.view.TotalSeconds(), expected);
}

// Everything removed while a numbering pass has walked the rows but not yet published them:
// the pass's late result never brings the removed units back.
TEST_F(ViewTest, ANumberingPassOvertakenByRemoveAllPublishesNothing) {
    Open();
    OpenPaths(MakeTracks(folder_, 6));
    WaitSettled();
    ASSERT_EQ(host_.view.DisplayOrder()->size(), 6u);

    NumberingWatch numbering;
    numbering.Hold("numbered");
    host_.view.RequestReindex(2, 0, 1);
    ASSERT_TRUE(PumpUntil([&] { return numbering.Holding(); }));
    ASSERT_EQ(host_.view.RemoveAll(1), 1);
    numbering.Release();
    WaitSettled();
    EXPECT_EQ(Rows().size(), 0u);
    ASSERT_TRUE(host_.view.DisplayOrder());
    EXPECT_TRUE(host_.view.DisplayOrder()->empty()) << "the removed units came back as the display order";
    EXPECT_EQ(host_.view.PlayOrder().SourceCount(), 0u);
    EXPECT_EQ(host_.view.TotalSeconds(), 0u);
    ASSERT_TRUE(host_.view.VisibleRows());
    EXPECT_TRUE(host_.view.VisibleRows()->empty());
}

TEST_F(ViewTest, ChangedTitlePatternRebuildsVisibleTitlesAndTotal) {
    Open();
    OpenPaths(MakeTracks(folder_, 5));
    unsigned realTotal = 0;
    for (const TREE_ROW_SNAPSHOT& row : Rows()) {
        realTotal += row.unit->duration;
        row.unit->duration = 1;  // known but wrong: only the pattern makes the rows stale
    }
    GetConfig()->SetString(mavrin_config::kTitlePattern, "%title% /%artist%");
    host_.view.RefreshVisible(0, 0);
    WaitSettled();
    for (const TREE_ROW_SNAPSHOT& row : Rows()) {
        const int index = std::atoi(std::string(base::FileNamePart(row.unit->path)).substr(5, 3).c_str());
        EXPECT_EQ(Text(row.item, 1), base::Format("Song %d /Band", index));
        EXPECT_EQ(row.unit->title, Text(row.item, 1));
    }
    EXPECT_EQ(host_.view.TotalSeconds(), realTotal);
    EXPECT_EQ(LastTotalEvent(), static_cast<int>(realTotal));
}

TEST_F(ViewTest, OnlineAndStreamRowsFollowTheTitleRule) {
    Open();
    PCUBEUNIT song;
    song.text[0] = "77";
    song.text[1] = "Song";
    song.text[2] = "Singer";
    song.text[3] = "Album";
    song.kind = kSourceOnlineMusic;
    const int before = host_.loadsReceived;
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnitsPcube({song}, FALSE, kInsertLast));
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUrl("http://127.0.0.1:9/live", FALSE, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return host_.loadsReceived >= before + 2 && Settled(); }));

    HTREEITEM online = nullptr, stream = nullptr;
    for (const TREE_ROW_SNAPSHOT& row : Rows()) {
        if (row.unit->sourceKind == kSourceOnlineMusic) online = row.item;
        if (row.unit->sourceKind == kSourceStream) stream = row.item;
    }
    ASSERT_NE(online, nullptr);
    ASSERT_NE(stream, nullptr);
    FACTORY_UNIT_INFO* onlineUnit = host_.view.Tree().RowUnit(online);
    const std::string storedTitle = onlineUnit->title;
    const struct {
        int style;
        const char* column1;
    } cases[] = {{1, "Singer - Song"}, {2, "Song - Album - Singer"}, {0, "Song - Singer"}};
    for (const auto& c : cases) {
        GetConfig()->SetInt(mavrin_config::kTitleStyle, c.style);
        host_.view.RefreshVisible(0, 1);
        WaitSettled();
        EXPECT_EQ(Text(online, 1), c.column1) << "style " << c.style;
        EXPECT_EQ(Text(online, 2), GetResourceString(host_.view.Module(), 4037));
        EXPECT_EQ(onlineUnit->title, storedTitle);
        EXPECT_EQ(Text(stream, 2), "URL");
    }
}

TEST_F(ViewTest, RetaggedFileNamesAreReadAgainInEveryFolderThenForgotten) {
    Open();
    const std::string one = File("one"), two = File("two");
    ::CreateDirectoryA(one.c_str(), nullptr);
    ::CreateDirectoryA(two.c_str(), nullptr);
    ASSERT_TRUE(WriteWav(base::JoinPath(one, "same.wav"), "Old", "A", 1));
    ASSERT_TRUE(WriteWav(base::JoinPath(two, "same.wav"), "Old", "B", 1));
    ASSERT_TRUE(WriteWav(File("other.wav"), "Other", "C", 1));
    OpenPaths({base::JoinPath(one, "same.wav"), base::JoinPath(two, "same.wav"), File("other.wav")});
    ASSERT_TRUE(WriteWav(base::JoinPath(one, "same.wav"), "New", "A", 2));
    ASSERT_TRUE(WriteWav(base::JoinPath(two, "same.wav"), "New", "B", 2));
    ASSERT_TRUE(WriteWav(File("other.wav"), "Changed", "C", 2));
    host_.view.AddRetaggedFileName("same.wav");
    host_.view.RefreshVisible(0, 0);
    WaitSettled();
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Text(rows[0].item, 1), "A - New");
    EXPECT_EQ(Text(rows[1].item, 1), "B - New");
    EXPECT_EQ(Text(rows[2].item, 1), "C - Other") << "a file not retagged keeps its cached title";
    EXPECT_FALSE(host_.view.IsRetagged("same.wav"));
    EXPECT_EQ(host_.view.TotalSeconds(), 5u);
}

TEST_F(ViewTest, InsertAfterPlacesRowsAndAMissingAnchorAppends) {
    Open();
    OpenPaths(MakeTracks(folder_, 3));
    const auto first = Rows();
    const UINT firstId = first[0].unit->unitId;
    const struct {
        UINT insertAfter;
        size_t expectedIndex;
    } cases[] = {{firstId, 1}, {0x7FFFFFF0u, 4}, {kInsertFirst, 0}};
    int n = 0;
    for (const auto& c : cases) {
        host_.autoLoad = false;
        const std::string path = File(base::Format("extra%d.wav", n++));
        ASSERT_TRUE(WriteWav(path, "Extra", "X", 1));
        const int before = host_.loadsReceived;
        ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnits({path}, FALSE, 0, 0));
        ASSERT_TRUE(PumpUntil([&] { return host_.loadsReceived > before && !IsGeneratorWorking(); }));
        auto waiting = GetUnitFactory()->GetWaitUnits();
        ASSERT_EQ(waiting.size(), 1u);
        waiting[0]->insertAfter = c.insertAfter;
        host_.view.StartLoad(0, 0);
        WaitSettled();
        std::vector<HTREEITEM> top;
        for (HTREEITEM item = host_.view.Tree().GetRootItem(); item; item = host_.view.Tree().GetNextSiblingItem(item))
            top.push_back(item);
        ASSERT_GT(top.size(), c.expectedIndex);
        EXPECT_EQ(top[c.expectedIndex], waiting[0]->hItem) << "insert after " << c.insertAfter;
    }
}

// A long load sends its rows in batches while it fills the next: a unit whose folder is in the
// batch still on its way (a folder as the last row of a batch), or in the one being filled, waits
// for it. Every row ends under its folder, in the host's order.
TEST_F(ViewTest, ALongLoadWithFoldersPutsEveryRowWhereTheHostHasIt) {
    Open("<Int name=\"UnitBoxHeight\" value=\"18\"/>\n", 0);
    OpenPaths(MakeTracks(folder_, 2));
    // Pre-order: top-level files, then folders whose first unit lands on a batch's first rows.
    std::string text = "<MAVRIN_PL> <VERSION=1.2>\r\n";
    int id = 1;
    auto add = [&](int parent, bool folder, int n) {
        if (!folder) text += base::Format("<MAVRIN_INF>%d,Track %d\r\n", 60 + n % 100, n);
        text += base::Format("%d|%d|1|%d|C:\\nowhere\\%s%05d%s\r\n", id, parent, folder ? 2 : 1,
                             folder ? "dir" : "f", n, folder ? "" : ".mp3");
        return id++;
    };
    int n = 0;
    for (int i = 0; i < 2047; ++i) add(0, false, n++);
    const int outer = add(0, true, n++);  // the last row of the first batch
    for (int i = 0; i < 700; ++i) add(outer, false, n++);
    const int inner = add(outer, true, n++);
    for (int i = 0; i < 1500; ++i) add(inner, false, n++);
    for (int i = 0; i < 300; ++i) add(outer, false, n++);
    for (int i = 0; i < 1200; ++i) add(0, false, n++);
    const int last = add(0, true, n++);
    for (int i = 0; i < 40; ++i) add(last, false, n++);
    const std::string list = File("long.mvl");
    ASSERT_TRUE(WriteBytes(list, text));

    const int before = host_.loadsReceived;
    ASSERT_TRUE(GetUnitFactoryMgr()->LoadPlaylistFile(list.c_str(), FALSE, FALSE));
    ASSERT_TRUE(PumpUntil([&] { return host_.loadsReceived > before && Settled(); }, 120000));

    const std::vector<FACTORY_UNIT_INFO*> units = GetUnitFactory()->GetAllUnits();
    ASSERT_EQ(units.size(), static_cast<size_t>(2 + n));
    const std::vector<TREE_ROW_SNAPSHOT> rows = Rows();
    ASSERT_EQ(rows.size(), units.size());
    CPlaylistTree& tree = host_.view.Tree();
    size_t misplaced = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const HTREEITEM parentRow = tree.GetParentItem(rows[i].item);
        const FACTORY_UNIT_INFO* parent = parentRow ? tree.RowUnit(parentRow) : nullptr;
        const bool placed = rows[i].unit == units[i] && units[i]->hItem.load() == rows[i].item &&
                            (parent ? parent->unitId : 0u) == units[i]->parentId.load();
        if (!placed && misplaced++ < 5) ADD_FAILURE() << "row " << i << " is not the host's unit " << i;
    }
    EXPECT_EQ(misplaced, 0u);
    EXPECT_EQ(rows[2].unit->path, "C:\\nowhere\\f00000.mp3");
    EXPECT_EQ(rows.back().unit->path, units.back()->path);
    EXPECT_TRUE(GetUnitFactory()->GetWaitUnits().empty());
}

TEST_F(ViewTest, NewLoadStopsTheRunningOneAfterItsCurrentUnit) {
    Open();
    // Several batches: the load is stopped while it still has rows to send.
    ProduceOnlineUnits(20000);
    ASSERT_EQ(GetUnitFactory()->GetWaitUnits().size(), 20000u);

    // Ask again while the first load runs, right after its first batch.
    host_.view.StartLoad(0, 0);
    bool wasLoading = false;
    StartLoadWhenPartlyShown(20000, &wasLoading);
    ASSERT_TRUE(wasLoading);
    WaitSettled();
    const int stoppedAt = host_.view.AbortedLoadRows();
    EXPECT_GT(stoppedAt, 0);
    EXPECT_LT(stoppedAt, 20000) << "the first load stopped early";
    // The second load shows the rest once; nothing is shown twice.
    EXPECT_EQ(host_.view.Tree().RowCount(), 20000);
    std::set<FACTORY_UNIT_INFO*> seen;
    for (const TREE_ROW_SNAPSHOT& row : Rows()) EXPECT_TRUE(seen.insert(row.unit).second);
    EXPECT_TRUE(GetUnitFactory()->GetWaitUnits().empty());
    EXPECT_EQ(host_.view.UnitCount(), 20000u);
}

TEST_F(ViewTest, ARebuildStoppedHalfwayIsFinishedByTheNextLoad) {
    Open();
    ProduceOnlineUnits(5000);
    host_.view.StartLoad(0, 0);
    WaitSettled();
    ASSERT_EQ(host_.view.Tree().RowCount(), 5000);

    // The rebuild deletes every row, then is stopped by an append load of nothing new.
    host_.view.StartLoad(1, 0);
    bool wasLoading = false;
    StartLoadWhenPartlyShown(5000, &wasLoading);
    ASSERT_TRUE(wasLoading);
    WaitSettled();
    EXPECT_LT(host_.view.AbortedLoadRows(), 5000) << "the rebuild stopped early";
    // Every unit has its row again, once.
    EXPECT_EQ(host_.view.Tree().RowCount(), 5000);
    std::set<FACTORY_UNIT_INFO*> seen;
    for (const TREE_ROW_SNAPSHOT& row : Rows()) EXPECT_TRUE(seen.insert(row.unit).second);
    EXPECT_EQ(host_.view.UnitCount(), 5000u);
}

// A start with resume whose remembered number is beyond the list.
void ResumeBeyondTheList(HostWindow& host, const std::vector<std::string>& tracks, int shuffle) {
    GetConfig()->SetInt(mavrin_config::kShuffle, shuffle);
    host.view.WriteResumeIndex(1, 999);
    EXPECT_EQ(host.view.WriteResumeIndex(0, 0), 999u);
    host.autoLoad = false;
    const int before = host.loadsReceived;
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnits(tracks, FALSE, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return host.loadsReceived > before && !IsGeneratorWorking(); }));
    host.view.StartLoad(0, 1);
    auto started = [&] {
        return std::find_if(host.centreMessages.begin(), host.centreMessages.end(),
                            [](const MSG& m) { return m.message == 0x1474; });
    };
    ASSERT_TRUE(PumpUntil([&] { return host.view.WorkersIdle() && started() != host.centreMessages.end(); }));
    FACTORY_UNIT_INFO* expected =
        shuffle ? host.view.PlayOrder().CurrentUnit() : GetUnitFactoryMgr()->GetActiveUnit(TRUE);
    EXPECT_EQ(reinterpret_cast<FACTORY_UNIT_INFO*>(started()->wParam), expected);
    if (shuffle) {
        EXPECT_NE(expected, nullptr);
    }
}

TEST_F(ViewTest, ResumeBeyondTheLastNumberStartsFromTheActiveUnit) {
    Open();
    ResumeBeyondTheList(host_, MakeTracks(folder_, 3), 0);
}

TEST_F(ViewTest, ResumeBeyondTheLastNumberWithShuffleStartsFromTheShuffledUnit) {
    Open();
    ResumeBeyondTheList(host_, MakeTracks(folder_, 3), 1);
}

TEST_F(ViewTest, ResumeIndexFindsTheNumberedUnit) {
    Open();
    host_.view.WriteResumeIndex(1, 2);
    host_.autoLoad = false;
    const int before = host_.loadsReceived;
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnits(MakeTracks(folder_, 3), FALSE, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return host_.loadsReceived > before && !IsGeneratorWorking(); }));
    host_.view.StartLoad(0, 1);
    WaitSettled();
    ASSERT_TRUE(PumpUntil([&] { return !host_.centreMessages.empty(); }));
    EXPECT_EQ(host_.centreMessages[0].message, 0x1474u);
    EXPECT_EQ(reinterpret_cast<FACTORY_UNIT_INFO*>(host_.centreMessages[0].wParam), Rows()[1].unit);
    // The playing unit's row number is remembered for the next start.
    host_.view.StoreResumeIndex(Rows()[2].item);
    EXPECT_EQ(host_.view.WriteResumeIndex(0, 0), 3u);
}

TEST_F(ViewTest, ThemeIndexOutsideTheThemesFallsBackToTheFirst) {
    const int themes = GetColorThemeMgr()->GetThemeCount();
    std::string values = "<Int name=\"UnitBoxHeight\" value=\"18\"/>\n";
    for (int i = 0; i <= themes + 1; ++i) {
        values += base::Format("<Color name=\"HighlightColor[%d]\" value=\"#0000%02X\"/>\n", i, i + 1);
        values += base::Format("<Color name=\"TextColor[%d]\" value=\"#00%02X00\"/>\n", i, i + 1);
    }
    Open(values);
    const struct {
        int configured;
        int used;
    } cases[] = {{-1, 0}, {0, 0}, {themes, themes}, {themes + 1, 0}};
    for (const auto& c : cases) {
        GetConfig()->SetInt(mavrin_config::kColorTheme, c.configured);
        GetConfig()->SetInt(mavrin_config::kTextColorByUser, 0);
        host_.view.ApplySkin(&host_.skin, "PlayList");
        EXPECT_EQ(host_.view.Tree().HighlightColor(), RGB(0, 0, c.used + 1)) << "theme " << c.configured;
        EXPECT_EQ(static_cast<COLORREF>(GetConfig()->GetInt(mavrin_config::kPlaylistTextColor, 0)),
                  RGB(0, c.used + 1, 0));
    }
    // A colour the user chose stays.
    GetConfig()->SetInt(mavrin_config::kTextColorByUser, 1);
    GetConfig()->SetInt(mavrin_config::kPlaylistTextColor, 0x123456);
    host_.view.ApplySkin(&host_.skin, "PlayList");
    EXPECT_EQ(GetConfig()->GetInt(mavrin_config::kPlaylistTextColor, 0), 0x123456);
    // Without "InnerBarUse" the tree draws its inner bars.
    EXPECT_TRUE(host_.view.Tree().InnerBarsOn());
}

TEST_F(ViewTest, TeardownWhileALoadRunsWaitsBoundedAndKeepsTheLocksForTheWorker) {
    Open();
    ProduceOnlineUnits(3000);
    host_.view.StartLoad(0, 0);
    while (!playlist_view::Shared().loading.load()) ::SwitchToThread();
    host_.view.TeardownView();
    EXPECT_TRUE(host_.view.TornDown());
    host_.view.TeardownView();  // once only
    // Requests after teardown start nothing; the worker, if still running, ends on its own.
    host_.view.RequestReindex(2, 0, 0);
    ASSERT_TRUE(PumpUntil([] { return playlist_view::Shared().runningWorkers.load() == 0; }));
    EXPECT_TRUE(host_.view.WorkersIdle());
}

}  // namespace

namespace {

TEST_F(ViewTest, SelectionQueriesAndCollectorsFollowVisibleAndPreOrder) {
    Open("<Int name=\"UnitBoxHeight\" value=\"18\"/>\n", 0);
    const std::string lib = File("Lib");
    ::CreateDirectoryA(lib.c_str(), nullptr);
    MakeTracks(lib, 3);
    OpenPaths({lib});
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    CPlaylistTree& tree = host_.view.Tree();
    tree.Send(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(rows[0].item));
    EXPECT_EQ(host_.view.FirstSelectedUnit(), nullptr);
    tree.SetItemState(rows[3].item, TVIS_SELECTED, TVIS_SELECTED);
    tree.SetItemState(rows[1].item, TVIS_SELECTED, TVIS_SELECTED);
    EXPECT_EQ(host_.view.FirstSelectedUnit(), rows[1].unit);
    EXPECT_EQ(host_.view.LastSelectedUnit(), rows[3].unit);
    std::vector<FACTORY_UNIT_INFO*> selected;
    host_.view.CollectSelectedUnits(selected);
    EXPECT_EQ(selected, (std::vector<FACTORY_UNIT_INFO*>{rows[1].unit, rows[3].unit}));
    std::vector<std::string> paths;
    host_.view.CollectSelectedPaths([&](const std::string& path) { paths.push_back(path); });
    EXPECT_EQ(paths, (std::vector<std::string>{rows[1].unit->path, rows[3].unit->path}));
    std::vector<FACTORY_UNIT_INFO*> all;
    host_.view.CollectAllUnits(all);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0]->nodeKind, kNodeFolder);
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], rows[i].unit);
}

TEST_F(ViewTest, BusyViewShowsTheWaitCursor) {
    Open();
    EXPECT_FALSE(host_.view.IsBusy());
    playlist_view::Shared().removing.store(true);
    EXPECT_TRUE(host_.view.IsBusy());
    host_.view.Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(host_.view.hwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_WAIT));
    playlist_view::Shared().removing.store(false);
    EXPECT_FALSE(host_.view.IsBusy());
}

TEST_F(ViewTest, StreamTitleRenamesThePlayingStreamAndTellsTheOtherPlugIns) {
    Open();
    const int before = host_.loadsReceived;
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUrl("http://127.0.0.1:9/radio", FALSE, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return host_.loadsReceived > before && Settled(); }));
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    FACTORY_UNIT_INFO* stream = rows[0].unit;
    GetUnitFactory()->SetActiveUnit(stream);
    host_.view.OnActiveUnitChanged();  // makes the stream information record
    WaitSettled();
    ASSERT_NE(stream->streamInfo, nullptr);
    stream->streamInfo->text[2] = "Station";
    TestClearKernelMessages();
    host_.view.SetStreamTitle("Now Playing");
    EXPECT_EQ(stream->title, "Now Playing(Station)");
    EXPECT_EQ(Text(rows[0].item, 1), "Now Playing(Station)");
    EXPECT_EQ(Text(rows[0].item, 2), "URL");
    EXPECT_EQ(GetAudio()->GetCurrentTitle(), "Now Playing(Station)");
    std::vector<std::pair<std::string, UINT>> sent;
    for (const KernelMessageRecord& record : TestGetKernelMessages()) sent.emplace_back(record.target, record.message);
    EXPECT_EQ(sent, (std::vector<std::pair<std::string, UINT>>{{"control", 0x84B1}, {"remote", 0x8644}, {"control", 0x84B2}}));
}

}  // namespace

namespace {

TEST_F(ViewTest, AlbumHandOverPlaysTheNamedMemberAndResetsTheRequest) {
    Open();
    {
        HKEY key = nullptr;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orvanta\\Mavrin", 0, nullptr, 0, KEY_ALL_ACCESS,
                                    nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const DWORD one = 1;
        ::RegSetValueExA(key, "promptlyAlbum", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof(one));
        ::RegSetValueExA(key, "promptlyUnit", 0, REG_SZ, reinterpret_cast<const BYTE*>("SECOND MEMBER"), 14);
        ::RegCloseKey(key);
    }
    host_.autoLoad = false;
    const int before = host_.loadsReceived;
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnits(MakeTracks(folder_, 3), FALSE, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return host_.loadsReceived > before && !IsGeneratorWorking(); }));
    auto waiting = GetUnitFactory()->GetWaitUnits();
    ASSERT_EQ(waiting.size(), 3u);
    // Members of an album carry the album file as their path.
    for (FACTORY_UNIT_INFO* unit : waiting) {
        unit->path = File("disc.sab");
        unit->sourceKind = kSourceArchive;
    }
    waiting[1]->title = "Second Member";
    host_.view.StartLoad(0, 1);
    WaitSettled();
    EXPECT_EQ(GetUnitFactory()->GetActiveUnit(), waiting[1]);
    GetAudio()->Stop();
    HKEY key = nullptr;
    ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Orvanta\\Mavrin", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD value = 7, size = sizeof(value);
    ::RegQueryValueExA(key, "promptlyAlbum", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    ::RegCloseKey(key);
    EXPECT_EQ(value, 0u);
    // The picked member replaces the resume request.
    for (const MSG& m : host_.centreMessages) EXPECT_NE(m.message, 0x1474u);
    // Archive members show the archive label for "sab".
    EXPECT_EQ(Text(waiting[0]->hItem, 2), GetResourceString(host_.view.Module(), 4041));
}

}  // namespace

namespace {

TEST_F(ViewTest, PlayOrderShufflesTheDisplayOrderAndForgetsRemovedUnits) {
    Open();
    OpenPaths(MakeTracks(folder_, 6));
    auto order = host_.view.DisplayOrder();
    ASSERT_TRUE(order);
    ASSERT_EQ(order->size(), 6u);
    CPlayOrder& play = host_.view.PlayOrder();
    EXPECT_EQ(play.SourceCount(), 6u);
    std::vector<FACTORY_UNIT_INFO*> shuffled = play.ShuffledList();
    std::vector<FACTORY_UNIT_INFO*> sortedShuffle = shuffled, sortedOrder(order->begin(), order->end());
    std::sort(sortedShuffle.begin(), sortedShuffle.end());
    std::sort(sortedOrder.begin(), sortedOrder.end());
    EXPECT_EQ(sortedShuffle, sortedOrder) << "a permutation of the file units";
    play.RebuildOrder(1);
    EXPECT_EQ(play.ShuffledList(), shuffled) << "keep leaves the order";
    EXPECT_EQ(play.Position(), 0);
    FACTORY_UNIT_INFO* current = play.CurrentUnit();
    ASSERT_EQ(current, shuffled[0]);
    // A unit removed since the rebuild is not handed out.
    host_.view.DeleteRowsSafely([&] { host_.view.Tree().DeleteRow(current->hItem); });
    GetUnitFactory()->RemoveUnit(current);
    EXPECT_EQ(play.CurrentUnit(), nullptr);
}

TEST_F(ViewTest, ShuffleOfALongListIsUniform) {
    // Longer than the runtime's rand() reaches (32,767): every place is drawn from the whole list.
    constexpr size_t kUnits = 40000;
    std::vector<std::unique_ptr<FACTORY_UNIT_INFO>> units;
    UNIT_LIST source;
    for (size_t i = 0; i < kUnits; ++i) {
        units.push_back(std::make_unique<FACTORY_UNIT_INFO>());
        units.back()->unitId = static_cast<UINT>(i + 1);
        source.push_back(units.back().get());
    }
    CPlayOrder play;
    play.SetSource(source);
    play.RebuildOrder(0);
    const std::vector<FACTORY_UNIT_INFO*> shuffled = play.ShuffledList();
    ASSERT_EQ(shuffled.size(), kUnits);
    std::vector<int> seen(kUnits, 0);
    for (FACTORY_UNIT_INFO* unit : shuffled) ++seen[unit->unitId - 1];
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(kUnits)) << "each unit once";
    // Each tenth of the order holds about as many units of the first half as of the second (a
    // binomial of 4,000 draws: 0.05 is more than six standard deviations).
    for (size_t tenth = 0; tenth < 10; ++tenth) {
        size_t firstHalf = 0;
        for (size_t i = tenth * kUnits / 10; i < (tenth + 1) * kUnits / 10; ++i)
            firstHalf += shuffled[i]->unitId <= kUnits / 2;
        EXPECT_NEAR(static_cast<double>(firstHalf) / (kUnits / 10), 0.5, 0.05) << "tenth " << tenth;
    }
    // Two rebuilds give two orders.
    play.RebuildOrder(0);
    EXPECT_NE(play.ShuffledList(), shuffled);
    play.Clear();
}

}  // namespace

namespace {

TEST_F(ViewTest, TeardownGivesUpOnAStuckWorkerAndLeavesItsLocksAlive) {
    Open();
    OpenPaths(MakeTracks(folder_, 3));
    FACTORY_UNIT_INFO* first = Rows()[0].unit;
    // The refresh worker reads the unit's stored pattern under the unit's lock: hold it.
    ::EnterCriticalSection(first->lock);
    host_.view.RefreshVisible(0, 1);
    while (!playlist_view::Shared().refreshing.load()) ::SwitchToThread();
    host_.view.TeardownView();
    EXPECT_TRUE(host_.view.TornDown());
    EXPECT_FALSE(host_.view.WorkersIdle()) << "the wait is bounded";
    ::LeaveCriticalSection(first->lock);
    // The worker ends on its own with its lock still alive.
    ASSERT_TRUE(PumpUntil([] { return playlist_view::Shared().runningWorkers.load() == 0; }));
    EXPECT_FALSE(playlist_view::Shared().refreshing.load());
}

}  // namespace
