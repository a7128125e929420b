// The real view with the host: a dropped file list becomes units at the drop position, and
// the search finds, selects and centres the next matching row.
#include <gtest/gtest.h>

#include "DropDataObjects.h"
#include "ViewFixture.h"
#include "ViewShared.h"
#include "base/Text.h"
#include "roDivuziTestHooks.h"
#include "tree/TreeDropTarget.h"

using namespace view_test;

namespace {

// Must agree with the UnitBoxHeight that SetUp writes into the skin. Together with the row count
// it makes the view 10 * 18 = 180 pixels high.
constexpr int kRowHeight = 18;
constexpr int kVisibleRows = 10;

// Runs the real view on audio files written to a temporary folder. Loading and searching happen on
// workers, so each helper starts the work and then pumps messages until it has finished; rows and
// selection are read only after that.
class ViewDropSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Configuration, units and recorded message boxes are shared by all tests of the process.
        // Leftovers would show up as extra rows or reports.
        TestResetConfig();
        GetUnitFactory()->RemoveAllUnits();
        TestClearMsgBoxes();
        folder_ = MakeTempFolder("dragsearch_lib");
        skinFolder_ = MakeTempFolder("dragsearch_skin");
        ASSERT_TRUE(host_.Open(WriteSkin(skinFolder_, "<Int name=\"UnitBoxHeight\" value=\"18\"/>\n"),
                               kVisibleRows * kRowHeight));
        host_.view.SetViewModeValue(1);
    }
    void TearDown() override {
        // Takes back the scripting that the test for a missing match switches on.
        TestScriptMsgBoxes(FALSE, 1);
        host_.Close();
        // Workers may still be running after the host has closed. Units and folders are removed
        // only when the count is zero, so nothing is taken away under a worker.
        PumpUntil([] { return playlist_view::Shared().runningWorkers.load() == 0; });
        GetUnitFactory()->RemoveAllUnits();
        RemoveTree(folder_);
        RemoveTree(skinFolder_);
    }

    // Both sides must be idle: the generator of units and the view's own workers.
    bool Settled() { return !IsGeneratorWorking() && host_.view.WorkersIdle(); }
    // Writes one file per title and returns the paths in the same order. The number in the name
    // runs on across calls: after two files the next call starts with t002_, so a later batch
    // never overwrites an earlier one.
    std::vector<std::string> Tracks(const std::vector<std::string>& titles) {
        std::vector<std::string> paths;
        for (size_t i = 0; i < titles.size(); ++i) {
            paths.push_back(base::JoinPath(folder_, base::Format("t%03d_%s.wav", static_cast<int>(paths.size() + made_),
                                                                titles[i].c_str())));
            EXPECT_TRUE(WriteWav(paths.back(), titles[i], "Band", 1));
        }
        made_ += static_cast<int>(titles.size());
        return paths;
    }
    void Load(const std::vector<std::string>& paths) {
        // Counted before the load starts, so a load that finishes quickly is still noticed.
        const int before = host_.loadsReceived;
        ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnits(paths, FALSE, 0, 0));
        ASSERT_TRUE(PumpUntil([&] { return host_.loadsReceived > before && Settled(); }));
    }
    // Row handles in the snapshot's order, read anew on each call because loads add rows.
    std::vector<HTREEITEM> Rows() {
        std::vector<HTREEITEM> rows;
        for (const TREE_ROW_SNAPSHOT& row : host_.view.Tree().SnapshotRows()) rows.push_back(row.item);
        return rows;
    }
    std::string Title(HTREEITEM row) { return host_.view.Tree().RowUnit(row)->title; }
    std::vector<HTREEITEM> Selected() {
        std::vector<HTREEITEM> list;
        host_.view.Tree().GetSelectedList(list);
        return list;
    }
    // Runs a search and waits for its worker.
    void Search(const char* text) {
        const int messages = static_cast<int>(TestGetMsgBoxes().size());
        const HTREEITEM before = host_.view.LastFoundItem();
        host_.view.SearchUnits(text);
        // The worker either moves the selection, finds the same row again or reports nothing;
        // its outcome is handled on this thread.
        ASSERT_TRUE(PumpUntil([&] { return CPlaylistView::SearchIdle(); }));
        (void)messages;
        (void)before;
    }

    HostWindow host_;
    std::string folder_, skinFolder_;
    int made_ = 0;
};

TEST_F(ViewDropSearchTest, DroppedFilesBecomeUnitsAtTheDropPosition) {
    Load(Tracks({"Alpha", "Beta"}));
    const std::vector<HTREEITEM> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    const std::vector<std::string> dropped = Tracks({"Dropped One", "Dropped Two"});
    RECT label{};
    // TRUE asks for the rectangle of the text alone, the same area the drop position is measured
    // from.
    host_.view.Tree().GetItemRect(rows[1], &label, TRUE);
    // Above "Beta": the new units go between the two.
    const int before = host_.loadsReceived;
    // One pixel below the top of the "Beta" label means above that row.
    drop_test::DropAt(host_.view.Tree().DropTarget(), drop_test::FileListData(dropped).get(), host_.view.Tree().hwnd(),
                      POINT{label.left + 4, label.top + 1});
    // The drop only starts the loading. The wait therefore also asks for all four rows, 2 loaded
    // and 2 dropped.
    ASSERT_TRUE(PumpUntil([&] { return host_.loadsReceived > before && Settled() && Rows().size() == 4; }));
    std::vector<std::string> titles;
    for (HTREEITEM row : Rows()) titles.push_back(Title(row));
    // The dropped files keep the order of their list, and each title shows the artist "Band"
    // before the file's own title.
    EXPECT_EQ(titles, (std::vector<std::string>{"Band - Alpha", "Band - Dropped One", "Band - Dropped Two", "Band - Beta"}));
}

TEST_F(ViewDropSearchTest, SearchMovesToTheNextMatchIgnoringCaseAndWraps) {
    Load(Tracks({"Red Song", "Blue", "red again", "Green", "Reddish"}));
    const std::vector<HTREEITEM> rows = Rows();
    ASSERT_EQ(rows.size(), 5u);
    // The order of the steps matters, as each search goes on from the row found before. RED, red,
    // Red and rEd count as one text; were each taken as new, every one of them would start at the
    // top and find rows[0] again.
    const std::vector<std::pair<const char*, HTREEITEM>> steps = {
        {"RED", rows[0]}, {"red", rows[2]}, {"Red", rows[4]}, {"rEd", rows[0]},  // same text: onwards, then wraps
        {"green", rows[3]},                                                     // new text starts at the top
        {"", rows[0]},                                                           // empty text: the first row
    };
    for (const auto& [text, expected] : steps) {
        SCOPED_TRACE(text);
        Search(text);
        // Exactly one row is selected, so the previous match has lost its selection; the caret has
        // moved along with it.
        EXPECT_EQ(Selected(), std::vector<HTREEITEM>{expected});
        EXPECT_EQ(host_.view.Tree().GetCaretItem(), expected);
    }
    EXPECT_TRUE(TestGetMsgBoxes().empty());
}

TEST_F(ViewDropSearchTest, NoMatchReportsAndLeavesTheSelection) {
    Load(Tracks({"One", "Two"}));
    // Gives the view a selection that the failed search could wrongly change.
    Search("two");
    const std::vector<HTREEITEM> selected = Selected();
    ASSERT_EQ(selected.size(), 1u);
    // Set before the search that is expected to raise a message box.
    TestScriptMsgBoxes(TRUE, 1);
    Search("nowhere");
    const std::vector<MsgBoxRecord> boxes = TestGetMsgBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, base::ToAnsi(L"검색 결과가 없습니다."));
    EXPECT_EQ(boxes[0].iconKind, 0);
    EXPECT_EQ(boxes[0].buttons, 1);
    EXPECT_EQ(Selected(), selected);
    // A single match is found again on every repeat, without a report.
    Search("two");
    // The repeat starts behind the only match, wraps round the list and comes back to the same
    // row, which counts as found. The single recorded box is still the one from "nowhere".
    Search("two");
    EXPECT_EQ(Selected(), selected);
    EXPECT_EQ(TestGetMsgBoxes().size(), 1u);
}

TEST_F(ViewDropSearchTest, FoundRowIsCentred) {
    std::vector<std::string> titles;
    for (int i = 0; i < 40; ++i) titles.push_back(base::Format("Track %02d", i));
    // Row 30 of 40 lies far below the first screen and has nine rows after it, enough to bring it
    // to the middle without the end of the list getting in the way.
    titles[30] = "Needle";
    Load(Tracks(titles));
    CPlaylistTree& tree = host_.view.Tree();
    const UINT visible = tree.GetVisibleCount();
    ASSERT_GE(visible, 4u);
    Search("needle");
    const HTREEITEM found = Rows()[30];
    ASSERT_EQ(Selected(), std::vector<HTREEITEM>{found});
    int position = 0;
    // Counts the rows from the top of the view down to the match. The walk goes on past the bottom
    // edge, so a view that had not scrolled would give 30 and fail the upper limit; with 10
    // visible rows the accepted range is 4 to 6.
    for (HTREEITEM row = tree.GetFirstVisibleItem(); row && row != found; row = tree.GetNextVisibleItem(row)) ++position;
    EXPECT_GE(position, static_cast<int>(visible / 2) - 1);
    EXPECT_LE(position, static_cast<int>(visible / 2) + 1);
    // The slider hears the new position.
    ASSERT_FALSE(host_.events.empty());
    bool posChanged = false;
    // Any event with the current scroll position will do, since others may come before or after
    // it.
    for (const SkinEvent& e : host_.events)
        posChanged = posChanged || (e.event == "OnPosChanged" && e.first == ::GetScrollPos(tree.hwnd(), SB_VERT));
    EXPECT_TRUE(posChanged);
}

TEST_F(ViewDropSearchTest, MatchInsideAClosedFolderIsReachedAndShown) {
    // This test needs folder rows, so it leaves the mode from SetUp before loading.
    host_.view.SetViewModeValue(0);
    const std::string lib = base::JoinPath(folder_, "Lib");
    const std::string inner = base::JoinPath(lib, "Inner");
    ::CreateDirectoryA(lib.c_str(), nullptr);
    ::CreateDirectoryA(inner.c_str(), nullptr);
    ASSERT_TRUE(WriteWav(base::JoinPath(lib, "a.wav"), "Outside", "Band", 1));
    ASSERT_TRUE(WriteWav(base::JoinPath(inner, "b.wav"), "Hidden Gem", "Band", 1));
    Load({lib});
    CPlaylistTree& tree = host_.view.Tree();
    HTREEITEM gem = nullptr;
    // Closes every folder and picks out the wanted row in one pass. The row is found although its
    // folder is closed, because the snapshot was taken before the loop began.
    for (const TREE_ROW_SNAPSHOT& row : tree.SnapshotRows()) {
        if (row.unit->nodeKind == kNodeFolder) {
            // A plain collapse hides the children but keeps them, so the row handles stay valid.
            tree.Send(TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(row.item));
        } else if (row.unit->title.get().find("Gem") != std::string::npos) {
            gem = row.item;
        }
    }
    ASSERT_NE(gem, nullptr);
    RECT rect{};
    // The tree gives no rectangle for a row inside a closed folder. Checking this first is what
    // gives the same call after the search its meaning: success then shows that the folders above
    // were opened.
    ASSERT_FALSE(tree.GetItemRect(gem, &rect, TRUE)) << "hidden in its closed folder";
    Search("GEM");
    EXPECT_EQ(Selected(), std::vector<HTREEITEM>{gem});
    EXPECT_TRUE(tree.GetItemRect(gem, &rect, TRUE));
    // An empty text selects the first row, here a folder.
    Search("");
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_EQ(Selected()[0], tree.GetRootItem());
    EXPECT_EQ(tree.RowUnit(tree.GetRootItem())->nodeKind, kNodeFolder);
}

}  // namespace
