/*
 * Exercises the playlist tree's rows from their records up to the window's behaviour: texts and
 * units, insertion and deletion, scrolling, tooltips, hooks, snapshots and the refusal of deleted
 * handles. A row's HTREEITEM leads to a TREE_ROW_INFO whose address is also the item's data, and a
 * record holds a counted reference to its unit. Tests change rows through the tree's operations or
 * through plain control messages, then compare the tree's answers with the control's. Where a
 * worker thread calls the tree, the test's thread has to keep pumping messages until the worker
 * has finished.
 */
#include <array>
#include <atomic>
#include <thread>

#include "TreeFixture.h"
#include "base/Text.h"

using Items = std::vector<HTREEITEM>;

TEST(TreeRowInfo, CopyTakesTextsUnitReservedAndColourButNotTheNodeKind) {
    // Declared before the records, so it is destroyed after them and no record is left pointing at
    // a unit that has gone.
    FACTORY_UNIT_INFO unit;
    TREE_ROW_INFO row;
    EXPECT_EQ(row.textColor, ::GetSysColor(COLOR_WINDOWTEXT));
    row.SetText(0, "1");
    row.SetText(1, "title");
    row.SetText(2, "3:00");
    // Text columns run from 0 to 2. Writing column 3 is refused, and reading column 5 further down
    // gives an empty text.
    EXPECT_FALSE(row.SetText(3, "x"));
    row.SetUnit(&unit);
    row.reserved = 7;
    row.textColor = RGB(1, 2, 3);
    row.SetNodeKind(2);
    TREE_ROW_INFO copy(row);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(copy.Text(i), row.Text(i));
    EXPECT_EQ(copy.Unit(), &unit);
    EXPECT_EQ(copy.reserved, 7);
    EXPECT_EQ(copy.textColor, RGB(1, 2, 3));
    // The source was set to 2, but a copy starts again at 0.
    EXPECT_EQ(copy.NodeKind(), 0);
    EXPECT_EQ(copy.Text(5), "");
}

TEST(TreeRowInfo, TextsKeepWhateverTheyHoldAsTheyGrowAndShrink) {
    // Short texts live in the record itself, longer ones in a block of their own.
    const std::vector<std::array<std::string, 3>> steps = {
        {"", "", ""},           {"1", "", ""},        {"100000", "", ""},          {"1234567", "", ""},
        {"1", "a", "b"},        {"12", "ab", "c"},    {"7", "음악정보 title", "3:45"}, {"", "", "x"},
        {"", "12345678", ""},   {"", "", ""},         {"99", "", "1:02"},
        // A block is rewritten in place while the texts fit it, and replaced when they do not.
        {" ", "Artist 1 - Title 1", "3:00"}, {"100000", "Artist 1 - Title 1", "3:00"},
        {"1", "Artist 1 - Title 1", "3:00"}, {"1234567", "Artist 1 - Title 12", "13:00"},
        {"12345678901234", "Artist 1 - Title 12", "13:00"}, {"2", "Artist", ""},
        {"3", std::string(600, 'x'), "1:00"}, {"4", std::string(590, 'y'), "1:00"},
        // Beyond what a pool's cell size counts: a heap block.
        {"6", std::string(70000, 'w'), "2:00"}, {"7", std::string(69000, 'v'), "2:01"}, {"5", "z", "1:02"},
    };
    // One record goes through all the steps, so each step also tests the change from the storage
    // the previous one left behind.
    TREE_ROW_INFO row;
    for (const auto& texts : steps) {
        SCOPED_TRACE(texts[0] + "|" + texts[1] + "|" + texts[2]);
        // The texts go in one at a time, so the record passes through mixtures of old and new.
        // Going from "7" and a long title to "", "", "x", the first write must leave the title and
        // "3:45" intact.
        for (int i = 0; i < 3; ++i) row.SetText(i, texts[i]);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(row.Text(i), texts[i]);
        // The copy is taken at every step, so copying is tested from each form of storage the
        // source goes through.
        TREE_ROW_INFO copy(row);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(copy.Text(i), texts[i]);
    }
    // A text ends at a NUL.
    row.SetText(1, std::string("ab\0cd", 5));
    // The five characters hold a NUL at index 2, so only "ab" stays. Column 2 still has "1:02"
    // from the last step, untouched by the rewrite of column 1.
    EXPECT_EQ(row.Text(1), "ab");
    EXPECT_EQ(row.Text(2), "1:02");
    // All three at once, as a new row gets them.
    row.SetTexts("7", std::string_view("Artist - Title\0x", 16), "2:00");
    // The view passed for column 1 has 16 characters: 14 of title, the NUL and an "x". The
    // explicit length carries the NUL in, and the record must cut there.
    EXPECT_EQ(row.Text(0), "7");
    EXPECT_EQ(row.Text(1), "Artist - Title");
    EXPECT_EQ(row.Text(2), "2:00");
}

TEST_F(TreeTest, RowsKeepTheirRecordsAndTexts) {
    FACTORY_UNIT_INFO* unit = NewUnit("song");
    HTREEITEM row = tree().InsertRow(TVIF_TEXT, "12", 0, 0, 0, 0, unit, TVI_ROOT, TVI_LAST);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(tree().RowCount(), 1);
    EXPECT_EQ(tree().GetRowText(row, 0), "12");
    EXPECT_EQ(tree().GetRowText(row, 1), "");
    EXPECT_EQ(tree().RowUnit(row), unit);
    // The item's data is the record's own address, so code that reads the item's lParam from the
    // control reaches the same object as RowRecord.
    EXPECT_EQ(reinterpret_cast<TREE_ROW_INFO*>(tree().GetItemData(row)), tree().RowRecord(row));
    // Row texts are ANSI, so the UTF-8 literal is converted first and the row must give back
    // exactly those bytes.
    const std::string korean = base::Utf8ToAnsi("음악정보");
    EXPECT_TRUE(tree().SetRowText(row, 1, korean.c_str()));
    EXPECT_EQ(tree().GetRowText(row, 1), korean);
    EXPECT_FALSE(tree().SetRowText(row, 3, "x"));
    EXPECT_TRUE(tree().SetRowUnit(row, nullptr));
    EXPECT_EQ(tree().RowUnit(row), nullptr);
    // A row the tree did not insert has no record.
    TVINSERTSTRUCTA foreign{};
    foreign.hParent = TVI_ROOT;
    foreign.hInsertAfter = TVI_LAST;
    foreign.item.mask = TVIF_TEXT;
    foreign.item.pszText = const_cast<char*>("x");
    HTREEITEM bare = reinterpret_cast<HTREEITEM>(tree().Send(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&foreign)));
    // Without a record the setters return FALSE, and the getters fall back to an empty text or a
    // null unit.
    EXPECT_FALSE(tree().SetRowText(bare, 0, "y"));
    EXPECT_EQ(tree().GetRowText(bare, 0), "");
    EXPECT_FALSE(tree().SetRowNodeKind(bare, 1));
    EXPECT_EQ(tree().RowUnit(bare), nullptr);
}

TEST_F(TreeTest, DeletingRowsFreesRecordsByNodeKind) {
    HTREEITEM folder = Add("F");
    Items children;
    for (int i = 0; i < 3; ++i) children.push_back(Add("c", folder));
    HTREEITEM file = Add("file");
    HTREEITEM unset = Add("unset");
    ASSERT_EQ(tree().RowCount(), 6);
    tree().SetRowNodeKind(folder, 2);
    for (HTREEITEM c : children) tree().SetRowNodeKind(c, 1);
    tree().SetRowNodeKind(file, 1);

    EXPECT_TRUE(tree().DeleteRow(folder));
    // Six records less the folder and its three children leave two, those of file and unset.
    EXPECT_EQ(tree().RowCount(), 2);
    for (HTREEITEM c : children) EXPECT_EQ(tree().RowRecord(c), nullptr);
    EXPECT_EQ(tree().GetRootItem(), file);

    // A row whose node kind was never set frees nothing, but its row goes.
    EXPECT_TRUE(tree().DeleteRow(unset));
    // RowCount counts records, not rows in the control. The row of unset has gone but the count
    // stays 2, and deleting file then gives 1 with no row left.
    EXPECT_EQ(tree().RowCount(), 2);
    EXPECT_EQ(tree().GetNextSiblingItem(file), nullptr);
    EXPECT_EQ(tree().RowRecord(unset), nullptr);

    EXPECT_TRUE(tree().DeleteRow(file));
    EXPECT_EQ(tree().RowCount(), 1);
    tree().DeleteAllRows();
    EXPECT_EQ(tree().RowCount(), 0);
    EXPECT_EQ(tree().GetRootItem(), nullptr);
}

TEST_F(TreeTest, WorkersInsertWriteAndWalkThroughTheTreesOperations) {
    std::vector<FACTORY_UNIT_INFO*> units;
    for (int i = 0; i < 20; ++i) units.push_back(NewUnit(("u" + std::to_string(i)).c_str()));
    std::atomic<bool> done{false};
    HTREEITEM folder = nullptr;
    Items files;
    std::vector<std::string> texts;
    std::vector<TREE_ROW_SNAPSHOT> snapshot;
    FACTORY_UNIT_INFO* readBack = nullptr;
    Items walked;
    UINT visibleCount = 0, state = 0;
    BOOL haveScroll = FALSE;
    // The worker fills the locals it captures by reference. The test reads them only after join,
    // which puts all those writes before the reads.
    std::thread worker([&] {
        folder = tree().InsertRow(TVIF_TEXT, "F", 0, 0, 0, 0, units[0], TVI_ROOT, TVI_LAST);
        std::vector<TREE_ROW_INSERT> batch;
        for (int i = 1; i < 20; ++i) {
            TREE_ROW_INSERT row;
            row.text = std::to_string(i);
            row.unit = units[i];
            // Rows 1 to 9 go under the folder and 10 to 19 to the top level. The batch starts at
            // unit 1, so files[k] carries units[k + 1], which is why files[3] reads back units[4]
            // below.
            row.parent = i < 10 ? folder : TVI_ROOT;
            batch.push_back(row);
        }
        files = tree().InsertRows(batch);
        tree().SetRowNodeKind(folder, 2);
        for (HTREEITEM f : files) tree().SetRowText(f, 1, "title");
        for (HTREEITEM f : files) texts.push_back(tree().GetRowText(f, 1));
        readBack = tree().RowUnit(files[3]);
        tree().Send(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(folder));
        snapshot = tree().SnapshotRows();
        walked.push_back(tree().GetChildItem(folder));
        walked.push_back(tree().GetNextSiblingItem(files[0]));
        walked.push_back(tree().GetFirstVisibleItem());
        walked.push_back(tree().GetNextVisibleItem(folder));
        visibleCount = tree().GetVisibleCount();
        state = tree().GetItemState(folder, TVIS_EXPANDED | TVIS_FOCUSED);
        SCROLLINFO info{sizeof(info), SIF_RANGE};
        haveScroll = tree().GetTreeScrollInfo(SB_VERT, &info);
        // This must stay the worker's last step. Once it is set the test's thread stops pumping
        // and joins, and a later call from here into the window would wait for a thread that no
        // longer answers.
        done = true;
    });
    // The window belongs to this thread, so the worker's messages are handled only while it pumps.
    // The 50 ms limit ends the wait even when done is set without a message arriving.
    while (!done) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        Pump();
    }
    worker.join();
    Pump();

    ASSERT_EQ(files.size(), 19u);
    EXPECT_EQ(tree().RowCount(), 20);
    EXPECT_EQ(texts, std::vector<std::string>(19, "title"));
    EXPECT_EQ(readBack, units[4]);
    EXPECT_EQ(tree().GetChildItem(folder), files[0]);
    // In order: the folder's first child, that child's next sibling, the first visible row, and
    // the row shown below the open folder, which is its first child again.
    EXPECT_EQ(walked, Items({files[0], files[1], folder, files[0]}));
    EXPECT_EQ(visibleCount, tree().GetVisibleCount());
    EXPECT_GT(visibleCount, 0u);
    // The mask also asks for the focus bit, so this says both that the folder is open and that it
    // is not the caret.
    EXPECT_EQ(state, UINT(TVIS_EXPANDED));
    SCROLLINFO here{sizeof(here), SIF_RANGE};
    EXPECT_EQ(haveScroll, ::GetScrollInfo(tree().hwnd(), SB_VERT, &here));
    ASSERT_EQ(snapshot.size(), 20u);
    EXPECT_EQ(snapshot[0].item, folder);
    EXPECT_TRUE(snapshot[0].expanded);
    EXPECT_TRUE(snapshot[0].hasChildren);
    EXPECT_EQ(snapshot[0].depth, 0);
    // The snapshot is in pre-order: the folder at 0, its nine children at depth 1, then the ten
    // top-level rows at depth 0. That is the order of the batch, so index i matches files[i - 1].
    for (int i = 1; i < 20; ++i) {
        EXPECT_EQ(snapshot[i].item, files[i - 1]);
        EXPECT_EQ(snapshot[i].unit, units[i]);
        EXPECT_EQ(snapshot[i].record, tree().RowRecord(files[i - 1]));
        EXPECT_EQ(snapshot[i].depth, i < 10 ? 1 : 0);
    }

    // Reset before the thread starts. Resetting it afterwards could wipe out the thread's signal
    // and leave the loop below running forever.
    done = false;
    std::thread clearer([&] {
        tree().DeleteAllRows();
        done = true;
    });
    while (!done) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        Pump();
    }
    clearer.join();
    EXPECT_EQ(tree().RowCount(), 0);
    EXPECT_EQ(tree().GetRootItem(), nullptr);
}

TEST_F(TreeTest, TheWheelScrollsByLinesUnlessCtrlIsHeld) {
    AddRows(60);
    const int top = ::GetScrollPos(tree().hwnd(), SB_VERT);
    ASSERT_EQ(top, 0);
    // A step up at the top: the target is -1, nothing moves and nothing is raised.
    EXPECT_EQ(tree().ScrollByWheel(WHEEL_DELTA), 1);
    EXPECT_EQ(::GetScrollPos(tree().hwnd(), SB_VERT), 0);
    EXPECT_TRUE(view().events.empty());

    // The call answers 1 with Ctrl held as well, so only the scroll position and the event list
    // show that nothing scrolled.
    SetModifiers(true, false);
    EXPECT_EQ(tree().ScrollByWheel(-2 * WHEEL_DELTA), 1);
    SetModifiers(false, false);
    EXPECT_EQ(::GetScrollPos(tree().hwnd(), SB_VERT), 0);
    EXPECT_TRUE(view().events.empty());

    EXPECT_EQ(tree().ScrollByWheel(-2 * WHEEL_DELTA), 1);
    // Two wheel steps down at one line each move the position from 0 to 2, and the event carries
    // that new position.
    EXPECT_EQ(::GetScrollPos(tree().hwnd(), SB_VERT), 2);
    ASSERT_EQ(view().events.size(), 1u);
    EXPECT_EQ(view().events[0], std::make_pair(std::string("OnPosChanged"), 2));
    EXPECT_EQ(tree().ScrollByWheel(0), 1);
    // A zero delta raises no event, so the count stays at the one from the scroll before.
    EXPECT_EQ(view().events.size(), 1u);
}

TEST_F(TreeTest, ScrollingToARowUsesTheViewsRowMap) {
    Items rows = AddRows(60);
    // Position 5 is mapped to a row that is not the fifth, so landing on rows[30] proves the map
    // is asked before the position is used.
    view().rowMap[5] = rows[30];
    tree().ScrollToRow(5);
    EXPECT_EQ(tree().GetFirstVisibleItem(), rows[30]);
    EXPECT_EQ(view().refreshes, 1);
    tree().ScrollToRow(7);  // not in the map: scrolls to that position
    EXPECT_EQ(tree().GetFirstVisibleItem(), rows[7]);
    tree().ScrollToEnd(TRUE);
    EXPECT_EQ(tree().GetFirstVisibleItem(), rows[0]);
    tree().ScrollToEnd(FALSE);
    SCROLLINFO info{sizeof(info), SIF_ALL};
    ASSERT_TRUE(tree().GetTreeScrollInfo(SB_VERT, &info));
    // Only the two ScrollToEnd calls raise an event, with 0 for the top and nMax for the bottom.
    // The ScrollToRow calls above add none.
    ASSERT_EQ(view().events.size(), 2u);
    EXPECT_EQ(view().events[0], std::make_pair(std::string("OnPosChanged"), 0));
    EXPECT_EQ(view().events[1], std::make_pair(std::string("OnPosChanged"), info.nMax));
    EXPECT_NE(tree().GetFirstVisibleItem(), rows[0]);
    // The control's own scroll bars stay hidden.
    EXPECT_EQ(::GetWindowLongW(tree().hwnd(), GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
}

namespace {
// Reads the text the tooltip holds for the tree. The window and the id together name the tool, and
// the id is the tree's own handle. The control writes into buffer, which starts zeroed, so an
// unanswered request reads as an empty text.
std::string TipText(HWND tooltip, HWND tree) {
    char buffer[1024] = {};
    TTTOOLINFOA tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = tree;
    tool.uId = reinterpret_cast<UINT_PTR>(tree);
    tool.lpszText = buffer;
    ::SendMessageW(tooltip, TTM_GETTEXTA, sizeof(buffer), reinterpret_cast<LPARAM>(&tool));
    return buffer;
}
}  // namespace

TEST_F(TreeTest, ToolTipShowsTitleAndKindLabel) {
    struct Case {
        int kind;
        const char* label;  // UTF-8
    };
    const Case cases[] = {
        {kImageMp3, "MP3파일"}, {kImageWav, "WAV파일"},       {kImageOgg, "OGG파일"},
        {kImageAudioCd, "Audio CD"}, {kImageWma, "WMA파일"},  {kImageAsf, "ASF파일"},
        {kImageFolderOpen, "폴더"}, {kImageFolderClosed, "폴더"}, {kImageArchive, "압축파일"},
        {kImageAlbum, "마브린앨범파일"}, {kImageBroadcast, "음악방송"}, {kImageFavouriteClosed, "즐겨듣기폴더"},
        {kImageFavouriteOpen, "즐겨듣기폴더"}, {4, ""}, {5, ""}, {8, ""}, {99, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        FACTORY_UNIT_INFO* unit = NewUnit("Title", c.kind);
        // The line break stays when a kind has no label: kind 99 gives "Title" followed by a bare
        // newline.
        EXPECT_EQ(tree().ToolTipText(unit), "Title\n" + base::Utf8ToAnsi(c.label));
    }
}

TEST_F(TreeTest, ToolTipFollowsThePointerFromRowToRow) {
    HTREEITEM first = Add("1", TVI_ROOT, NewUnit("First", kImageMp3));
    HTREEITEM second = Add("2", TVI_ROOT, NewUnit("Second", kImageOgg));
    HWND tip = tree().ToolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(TipText(tip, tree().hwnd()), "Playlist Tree");

    tree().Post(WM_MOUSEMOVE, 0, Lp(Center(first)));
    Pump();
    // The key comes from the unit's name, "First", not from the row's text, "1".
    EXPECT_EQ(tree().ToolTipKey(), "First");
    EXPECT_EQ(TipText(tip, tree().hwnd()), "First\n" + base::Utf8ToAnsi("MP3파일"));

    // Within the same row nothing changes.
    TTTOOLINFOA tool{sizeof(tool), TTF_IDISHWND, tree().hwnd(), reinterpret_cast<UINT_PTR>(tree().hwnd())};
    // The marker replaces the tip's text behind the tree's back. If a move within the row set the
    // text again, the marker would be lost.
    tool.lpszText = const_cast<char*>("marker");
    ::SendMessageW(tip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
    POINT inside = Center(first);
    inside.x += 3;
    tree().Post(WM_MOUSEMOVE, 0, Lp(inside));
    Pump();
    EXPECT_EQ(TipText(tip, tree().hwnd()), "marker");

    tree().Post(WM_MOUSEMOVE, 0, Lp(Center(second)));
    Pump();
    EXPECT_EQ(tree().ToolTipKey(), "Second");
    EXPECT_EQ(TipText(tip, tree().hwnd()), "Second\n" + base::Utf8ToAnsi("OGG파일"));

    tree().Post(WM_MOUSEMOVE, 0, Lp(BelowLastRow()));
    Pump();
    EXPECT_EQ(tree().ToolTipKey(), "");
}

TEST_F(TreeTest, TreeEventsReachTheHooksInSlotOrder) {
    Items rows = AddRows(3);
    // Cleared before each action, so that front, back and the slot counts speak of that action
    // alone.
    view().hooks.clear();
    tree().Send(WM_LBUTTONDBLCLK, MK_LBUTTON, Lp(Center(rows[0])));
    EXPECT_EQ(view().Slots(1), 1);
    EXPECT_EQ(view().hooks.front().wp, 0u);

    view().hooks.clear();
    Click(rows[1], 0, false);
    ASSERT_GE(view().hooks.size(), 2u);
    // A right click reaches slot 2 first and slot 3 last, so the selection change in slot 8 falls
    // between them.
    EXPECT_EQ(view().hooks.front().slot, 2);
    EXPECT_EQ(view().hooks.back().slot, 3);
    EXPECT_EQ(Selected(), Items({rows[1]}));
    EXPECT_GE(view().Slots(8), 1);  // the selection changed

    view().hooks.clear();
    // The notification is built by hand and sent straight to the view, in place of one from the
    // control. It must arrive in slot 10 and not in slot 4.
    NMTVDISPINFOA info{};
    info.hdr = {tree().hwnd(), 0x7002, static_cast<UINT>(TVN_GETDISPINFOA)};
    view().Send(WM_NOTIFY, 0x7002, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(view().Slots(10), 1);
    EXPECT_EQ(view().Slots(4), 0);
}

TEST_F(TreeTest, BusyViewShowsTheWaitCursor) {
    view().busy = true;
    // A TRUE answer to WM_SETCURSOR stops further processing, which could otherwise put another
    // cursor in place of the wait cursor. The system cursor is shared, so its handle can be
    // compared.
    EXPECT_TRUE(tree().Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(tree().hwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, IDC_WAIT));
}

namespace {
// Pre-order by the control's own messages, for comparison.
std::vector<std::pair<HTREEITEM, int>> FromSnapshot(const std::vector<TREE_ROW_SNAPSHOT>& rows) {
    // Keeps just the item and its depth, the form PlatformShape answers in, so one comparison
    // checks both order and nesting.
    std::vector<std::pair<HTREEITEM, int>> out;
    for (const TREE_ROW_SNAPSHOT& r : rows) out.emplace_back(r.item, r.depth);
    return out;
}
}  // namespace

TEST_F(TreeTest, SnapshotFollowsEveryWayRowsAreInsertedMovedAndDeleted) {
    HTREEITEM f1 = Add("f1");
    HTREEITEM f2 = Add("f2");
    HTREEITEM a = Add("a", f1);
    HTREEITEM b = tree().InsertRow(TVIF_TEXT, "b", 0, 0, 0, 0, nullptr, f1, TVI_FIRST);
    tree().InsertRow(TVIF_TEXT, "c", 0, 0, 0, 0, nullptr, f1, b);  // between b and a
    // d sits below a, and a plain row goes below d later, so deleting a has to take a whole branch
    // out of the snapshot.
    HTREEITEM d = Add("d", a);
    Add("e", f2);
    tree().InsertRow(TVIF_TEXT, "top", 0, 0, 0, 0, nullptr, TVI_ROOT, TVI_FIRST);
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(FromSnapshot(tree().SnapshotRows()), PlatformShape());
    };
    check("inserted");
    // A row inserted by a plain message, not through the tree's operations.
    TVINSERTSTRUCTA plain{};
    plain.hParent = d;
    plain.hInsertAfter = TVI_LAST;
    plain.item.mask = TVIF_TEXT;
    plain.item.pszText = const_cast<char*>("plain");
    ASSERT_TRUE(tree().Send(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&plain)));
    check("plain insertion");
    // No insert-after: the control places it by its own rule, which the record asks for.
    plain.hParent = f1;
    plain.hInsertAfter = nullptr;
    ASSERT_TRUE(tree().Send(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&plain)));
    plain.hParent = TVI_ROOT;
    ASSERT_TRUE(tree().Send(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&plain)));
    check("insertion without an insert-after");
    tree().SetRowNodeKind(a, 1);
    tree().DeleteRow(a);
    check("deleted");
    // The control reorders the rows itself here, with no tree operation called, and the snapshot
    // must still follow.
    tree().Send(TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(f1));
    tree().Send(TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    check("sorted");
    tree().Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(f2));
    check("deleted by message");
    // Deleting by message has to drop the row's record too, just as DeleteRow does.
    EXPECT_EQ(tree().RowRecord(f2), nullptr);
    tree().DeleteAllRows();
    EXPECT_TRUE(tree().SnapshotRows().empty());
    Add("again");
    check("after all rows went");
}

TEST_F(TreeTest, ADeletedRowsHandleNeverReachesTheControl) {
    // In place of the fixture's failing handler, one that records.
    static std::vector<std::pair<UINT, HTREEITEM>> seen;
    seen.clear();
    // The lambda captures nothing, which is why seen is static. The handler it replaces is kept
    // and put back at the end, because later tests count on it.
    const tree::StaleRowHandler failing =
        tree::SetStaleRowHandler([](HWND, UINT message, HTREEITEM row) { seen.emplace_back(message, row); });
    Items rows = AddRows(3);
    const HTREEITEM gone = rows[1];
    tree().SetRowNodeKind(gone, 1);
    ASSERT_TRUE(tree().DeleteRow(gone));
    const LPARAM item = reinterpret_cast<LPARAM>(gone);
    // TVM_GETITEMRECT takes the item's handle in the first bytes of the RECT it fills, so the
    // stale handle is written there.
    RECT rect{};
    *reinterpret_cast<HTREEITEM*>(&rect) = gone;
    TVITEMW data{};
    data.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_STATE;
    data.hItem = gone;
    TVINSERTSTRUCTA insert{};
    insert.hParent = gone;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<char*>("x");
    // The messages carry the handle in different places: wParam, lParam, the start of a RECT, an
    // item's hItem or an insertion's hParent. Each place has to be checked before the control sees
    // it.
    const struct {
        UINT message;
        WPARAM wp;
        LPARAM lp;
    } uses[] = {
        {TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(gone), TVIS_SELECTED},
        {TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, item},
        {TVM_GETNEXTITEM, TVGN_CHILD, item},
        {TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect)},
        {TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data)},
        {TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&data)},
        {TVM_SELECTITEM, TVGN_CARET, item},
        {TVM_ENSUREVISIBLE, 0, item},
        {TVM_EXPAND, TVE_EXPAND, item},
        {TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)},
        {TVM_DELETEITEM, 0, item},
    };
    for (const auto& use : uses) {
        SCOPED_TRACE(base::Format("message 0x%X", use.message));
        seen.clear();
        EXPECT_EQ(tree().Send(use.message, use.wp, use.lp), 0);
        // One report for each message, with the answer 0 as if nothing had been found or done.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], std::make_pair(use.message, gone));
    }
    // The tree's own operations refuse it the same way, from any thread.
    seen.clear();
    EXPECT_FALSE(tree().SetItemState(gone, TVIS_SELECTED, TVIS_SELECTED));
    std::thread worker([&] { tree().Send(TVM_ENSUREVISIBLE, 0, item); });
    // The worker's Send needs this thread to handle messages, so the loop pumps until both reports
    // are in. Joining straight away would leave the two waiting for each other.
    while (seen.size() < 2) {  // one from each
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        Pump();
    }
    worker.join();
    // Live rows, the root and "no item" where a message allows it are not reported.
    seen.clear();
    // rows[1] is gone, so the row after rows[0] is rows[2].
    EXPECT_EQ(tree().GetNextVisibleItem(rows[0]), rows[2]);
    tree().Send(TVM_SELECTITEM, TVGN_CARET, 0);
    EXPECT_EQ(tree().Send(TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(TVI_ROOT)), reinterpret_cast<LRESULT>(rows[0]));
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(tree().IsRow(gone));
    EXPECT_TRUE(tree().IsRow(rows[2]));
    tree::SetStaleRowHandler(failing);
}

TEST_F(TreeTest, ScrollingToAPositionBeyondSixteenBits) {
    // Position 68000 does not fit in 16 bits: cut down it would be 68000 - 65536 = 2464, and the
    // wrong row would come first.
    std::vector<TREE_ROW_INSERT> batch(70000);
    tree().SetRedraw(FALSE);
    const Items rows = tree().InsertRows(batch);
    tree().SetRedraw(TRUE);
    ASSERT_EQ(rows.size(), batch.size());
    // Not in the view's row map: the position itself, 68,000, beyond what SB_THUMBPOSITION holds.
    tree().ScrollToRow(68000);
    EXPECT_EQ(tree().GetFirstVisibleItem(), rows[68000]);
    EXPECT_EQ(::GetScrollPos(tree().hwnd(), SB_VERT), 68000);
}

TEST_F(TreeTest, ALongListGoesWithoutTheControlsOwnRowByRowTeardown) {
    // The control frees its items without announcing them (the tree frees the records itself),
    // however long the list; every record goes and lets its unit go.
    for (const int count : {50, 5000}) {
        SCOPED_TRACE(count);
        // The first round uses the fixture's window. The round before destroys it and clears
        // frame_, so the next one has to build a new one.
        if (!frame_) SetUp();
        FACTORY_UNIT_INFO* unit = NewUnit("held");
        std::vector<TREE_ROW_INSERT> batch(count);
        // All rows share one unit, so its reference count equals the number of records alive: 50,
        // then 5000.
        for (TREE_ROW_INSERT& row : batch) row.unit = unit;
        tree().SetRedraw(FALSE);
        tree().InsertRows(batch);
        tree().SetRedraw(TRUE);
        EXPECT_EQ(unit->references.load(), count);
        // Reset just before the window goes, so the count covers the teardown alone.
        view().deleteNotifications = 0;
        ::DestroyWindow(frame_);
        frame_ = nullptr;
        Pump();
        EXPECT_EQ(view().deleteNotifications, 0);
        // The unit is read after its last record has gone, so dropping to 0 references must not
        // free it.
        EXPECT_EQ(unit->references.load(), 0);
        EXPECT_EQ(tree().RowCount(), 0);
    }
}
