// The view inside playlist.dll as the player runs it: the host's generator opens a folder of
// generated WAV files and sends 0x8515 to "playlist"; the tree fills, numbers and titles come
// from the tags, and the total time is announced.
#include <gtest/gtest.h>

#include "PluginHarness.h"
#include "ViewFixture.h"
#include "base/Text.h"
#include "roDivuziTestHooks.h"
#include "tree/TreeRowInfo.h"

namespace {

// Skin events the view raises on the playlist window, seen on their way in.
std::vector<view_test::SkinEvent> g_events;
// Set when the test puts Watch in the window's place; Watch hands every message on to it.
WNDPROC g_previous = nullptr;

// Records an event only when it has a name and a sender, then passes the message on in any case,
// so that the window behaves as it does without the watch.
LRESULT CALLBACK Watch(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == ZIROZO_EVENT_MESSAGE && wp && lp) {
        const auto* info = reinterpret_cast<const SKIN_EVENT_INFO*>(lp);
        if (info->event)
            g_events.push_back({reinterpret_cast<const char*>(wp), info->event, info->first, info->second});
    }
    return ::CallWindowProcW(g_previous, hwnd, msg, wp, lp);
}

struct Row {
    HTREEITEM item;
    int depth;
    TREE_ROW_INFO* record;
};

// Lists a row before its children and these before its next sibling, which is the order on screen;
// the test's check of running numbers depends on that. The loop takes the siblings and the
// recursion the children.
void Walk(HWND tree, HTREEITEM item, int depth, std::vector<Row>& rows) {
    for (; item; item = TreeView_GetNextSibling(tree, item)) {
        TVITEMW data{};
        data.mask = TVIF_HANDLE | TVIF_PARAM;
        data.hItem = item;
        TreeView_GetItem(tree, &data);
        rows.push_back({item, depth, reinterpret_cast<TREE_ROW_INFO*>(data.lParam)});
        Walk(tree, TreeView_GetChild(tree, item), depth + 1, rows);
    }
}

// The parameter is the view mode: 0 shows folders with their files inside, 1 shows a flat list of
// files.
class PlayerLoad : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        TestResetConfig();
        TestScriptMsgBoxes(TRUE, 1);
        GetUnitFactory()->RemoveAllUnits();
        kernel_.swallowInput = true;
        ASSERT_TRUE(kernel_.Create(nullptr, RECT{0, 0, 10, 10}, WS_POPUP));
        // Skin and view mode are configured after the reset, which would undo them, and before the
        // plugin is initialised in the test body.
        GetConfig()->SetString(mavrin_config::kSkinFolder, playlist_test::DefaultSkinFolder().c_str());
        GetConfig()->SetInt(mavrin_config::kViewMode, GetParam());
        lib_ = view_test::MakeTempFolder("player_load_lib");
    }
    void TearDown() override {
        // Finalize is called only after a successful Initialize, and before the kernel window
        // given to the plugin is destroyed.
        if (initialised_) plugin_.Finalize();
        playlist_test::Pump();
        kernel_.Destroy();
        GetUnitFactory()->RemoveAllUnits();
        TestScriptMsgBoxes(FALSE, 0);
        view_test::RemoveTree(lib_);
        g_events.clear();
    }

    playlist_test::RecorderWindow kernel_;
    playlist_test::PluginLibrary plugin_;
    bool initialised_ = false;
    std::string lib_;
};

TEST_P(PlayerLoad, AFolderOfMusicFillsTheTree) {
    const bool fileView = GetParam() == 1;
    const std::string sub = base::JoinPath(lib_, "Disc 1");
    ::CreateDirectoryA(sub.c_str(), nullptr);
    // The files last 1, 2, 3 and 4 seconds, so the total to be announced is 10.
    unsigned total = 0;
    for (int i = 0; i < 4; ++i) {
        const std::string where = i < 2 ? lib_ : sub;
        ASSERT_TRUE(view_test::WriteWav(base::JoinPath(where, base::Format("t%d.wav", i)), base::Format("Tune %d", i),
                                        "Duo", i + 1));
        total += static_cast<unsigned>(i + 1);
    }

    ASSERT_TRUE(plugin_.loaded());
    ASSERT_NE(plugin_.Initialize(kernel_.hwnd()), nullptr);
    initialised_ = true;
    HWND window = playlist_test::FindPlaylistWindow();
    ASSERT_NE(window, nullptr);
    // The watch is in place before the folder is opened, so no event of the load is missed.
    g_previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Watch)));
    ::ShowWindow(window, SW_SHOWNOACTIVATE);
    HWND view = ::GetDlgItem(window, 0x7000);
    ASSERT_NE(view, nullptr);
    HWND tree = ::GetDlgItem(view, 0x7002);
    ASSERT_NE(tree, nullptr);

    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnits({lib_}, FALSE, 0, 0));
    // Four files, and in folder view two folder rows more.
    const size_t expectedRows = fileView ? 4 : 6;  // folder view: "player_load_lib", "Disc 1"
    auto totalAnnounced = [&] {
        for (const auto& e : g_events)
            if (e.event == "OnRecalcTotalTime" && e.second == static_cast<int>(total)) return true;
        return false;
    };
    // All three are needed: rows can be complete while the generator still works, and the total
    // may be announced later than both.
    ASSERT_TRUE(view_test::PumpUntil([&] {
        return TreeView_GetCount(tree) == expectedRows && !IsGeneratorWorking() && totalAnnounced();
    })) << "rows " << TreeView_GetCount(tree);

    std::vector<Row> rows;
    Walk(tree, TreeView_GetRoot(tree), 0, rows);
    ASSERT_EQ(rows.size(), expectedRows);
    // Counts files only. Folder rows are skipped, so the numbers run on from one folder into the
    // next.
    int number = 0;
    for (const Row& row : rows) {
        ASSERT_NE(row.record, nullptr);
        ASSERT_NE(row.record->Unit(), nullptr);
        FACTORY_UNIT_INFO* unit = row.record->Unit();
        // Unit and row must point at each other: the row's record leads to the unit, and the
        // unit's handle leads back.
        EXPECT_EQ(unit->hItem, row.item);
        if (unit->nodeKind == kNodeFolder) {
            EXPECT_FALSE(fileView);
            EXPECT_EQ(row.record->Text(0), " ");
            continue;
        }
        if (fileView) {
            EXPECT_EQ(row.depth, 0);
        }
        EXPECT_EQ(row.record->Text(0), std::to_string(++number));
        // The digit in the file name tells which file this is, whatever the order of the rows:
        // t2.wav gives 2, the title "Duo - Tune 2" and a length of 3 seconds.
        const int index = base::FileNamePart(unit->path)[1] - '0';
        EXPECT_EQ(row.record->Text(1), base::Format("Duo - Tune %d", index));
        EXPECT_EQ(row.record->Text(2), GetUnitTime(static_cast<UINT>(index + 1)));
    }
    EXPECT_EQ(number, 4);
    bool sliderRange = false;
    for (const auto& e : g_events) sliderRange |= e.event == "OnRecalcSliderRange";
    EXPECT_TRUE(sliderRange);
    ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
}

INSTANTIATE_TEST_SUITE_P(ViewModes, PlayerLoad, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "FileView" : "FolderView"; });

}  // namespace
