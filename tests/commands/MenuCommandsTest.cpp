// The popups of menu 4001 as the view opens them (check marks, disabled items, the album
// label), the command routing to the host, playing and selecting, and moving rows.
#include "CommandsFixture.h"

using namespace commands_test;
using Strings = std::vector<std::string>;

namespace {

// What the menu showed while it was open; the timer reads it and then ends the menu.
struct MenuSeen {
    bool opened = false;
    std::vector<UINT> ids;
    // Holds one entry per kProbeIds element in the same order, so the two are matched by index;
    // stays empty until the timer has found a menu.
    std::vector<UINT> states;  // GetMenuState by command
    // Text of item 36023, including the tab and the shortcut behind it.
    std::wstring fileInfoText;
    // In screen coordinates, as GetWindowRect gives them.
    RECT rect{};
};
// Global because a timer callback gets no pointer of the test's own. It must be reset before each
// opening, or a refused menu would seem to have opened.
MenuSeen g_seen;
// State looks an ID up here and takes the state at the same index, so an ID a test asks for has to
// be listed.
const std::vector<UINT> kProbeIds = {36035, 36036, 36037, 36034, 36033, 36041, 36009};

// Runs from the message loop of the open menu, every 30 ms. A tick that comes before the menu is
// visible returns without ending anything, and the next tick tries again.
void CALLBACK ReadAndEndMenu(HWND, UINT, UINT_PTR, DWORD) {
    // #32768 is the system's window class for popup menus.
    HWND window = ::FindWindowW(L"#32768", nullptr);
    if (!window || !::IsWindowVisible(window)) return;
    // The window only displays the menu; MN_GETHMENU gives the handle that the state and text
    // queries need.
    HMENU menu = reinterpret_cast<HMENU>(::SendMessageW(window, MN_GETHMENU, 0, 0));
    if (!menu) return;
    g_seen.opened = true;
    ::GetWindowRect(window, &g_seen.rect);
    // MF_BYCOMMAND also searches submenus. An ID the popup lacks gives 0xFFFFFFFF, which is stored
    // like a state, so the indexes keep matching kProbeIds.
    for (UINT id : kProbeIds) g_seen.states.push_back(::GetMenuState(menu, id, MF_BYCOMMAND));
    // Zeroed so that a popup without item 36023 leaves an empty text.
    wchar_t text[128] = {};
    ::GetMenuStringW(menu, 36023, text, 128, MF_BYCOMMAND);
    g_seen.fileInfoText = text;
    ::EndMenu();
}

// Opening a popup blocks in the menu's own message loop, so the test cannot look at it from the
// outside. OpenMenu therefore arms a timer whose callback records the menu in g_seen and closes
// it; State, Checked and Grayed then read that record after the menu is gone.
class MenuTest : public CommandsTest {
protected:
    // Opens the popup with a timer that looks at it and ends it; false when no menu opened.
    bool OpenMenu(int index, const char* skinItem = nullptr) {
        // Some tests open several popups in a row; without the reset the states of the first would
        // be read for the second.
        g_seen = MenuSeen{};
        // Must be armed before the menu opens, since the call below returns only once the menu has
        // ended. With no window the system chooses the timer ID, and KillTimer needs that returned
        // value.
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, ReadAndEndMenu);
        View().ShowContextMenu(index, skinItem);
        ::KillTimer(nullptr, timer);
        return g_seen.opened;
    }
    // Gives the recorded state of a probed command. 0xFFFFFFFF stands for an item the popup lacks,
    // an ID that is not probed, and a menu that never opened.
    UINT State(UINT id) {
        for (size_t i = 0; i < kProbeIds.size(); ++i)
            if (kProbeIds[i] == id) return i < g_seen.states.size() ? g_seen.states[i] : 0xFFFFFFFF;
        return 0xFFFFFFFF;
    }
    // 0xFFFFFFFF has every bit set, so without the first test a missing item would count as
    // checked; Grayed needs the same guard.
    static bool Checked(UINT state) { return state != 0xFFFFFFFF && (state & MF_CHECKED); }
    static bool Grayed(UINT state) { return state != 0xFFFFFFFF && (state & MF_GRAYED); }
};

TEST_F(MenuTest, FileViewChecksFileViewAndDisablesTheFolderCommands) {
    Open(1);
    // A visible stream window grays 36041, which this test expects to be enabled.
    GetConfig()->SetWindowVisible("stream", FALSE);
    Load({MakeLibrary()});
    ASSERT_TRUE(OpenMenu(5));
    EXPECT_TRUE(Checked(State(36035)));
    EXPECT_FALSE(Checked(State(36036)));
    // 36033 and 36034 close and open all folders, which a flat list does not have.
    for (UINT id : {36037u, 36034u, 36033u}) EXPECT_TRUE(Grayed(State(id))) << id;
    EXPECT_FALSE(Grayed(State(36041)));
    EXPECT_FALSE(Grayed(State(36009)));
    EXPECT_EQ(g_seen.fileInfoText, L"파일 정보 보기...\tAlt+3");
}

TEST_F(MenuTest, FolderViewChecksFolderViewAndEnablesEverything) {
    Open(0);
    Load({MakeLibrary()});
    ASSERT_TRUE(OpenMenu(5));
    EXPECT_TRUE(Checked(State(36036)));
    EXPECT_FALSE(Checked(State(36035)));
    for (UINT id : {36037u, 36034u, 36033u}) EXPECT_FALSE(Grayed(State(id))) << id;
    // The view-mode popup of the skin button gets the same marks.
    ASSERT_TRUE(OpenMenu(0));
    EXPECT_TRUE(Checked(State(36036)));
}

TEST_F(MenuTest, VisibleStreamWindowDisablesOnlineMusicInThePopupsThatCarryIt) {
    Open(1);
    // Popups 5 and 1 both carry 36041, so both are opened under the same setting.
    GetConfig()->SetWindowVisible("stream", TRUE);
    ASSERT_TRUE(OpenMenu(5));
    EXPECT_TRUE(Grayed(State(36041)));
    ASSERT_TRUE(OpenMenu(1));
    EXPECT_TRUE(Grayed(State(36041)));
    // The view stays open while the setting changes: the popup has to read it at each opening.
    GetConfig()->SetWindowVisible("stream", FALSE);
    ASSERT_TRUE(OpenMenu(1));
    EXPECT_FALSE(Grayed(State(36041)));
}

// The label depends on the path of the selected unit, so the test lends a0 an album path for the
// time the menu is open.
TEST_F(MenuTest, AnAlbumUnitShowsAlbumInformation) {
    Open(1);
    Load({MakeLibrary()});
    Select({"a0"});
    FACTORY_UNIT_INFO* unit = Tree().RowUnit(Row("a0"));
    ASSERT_NE(unit, nullptr);
    const std::string path = unit->path;
    // The upper-case extension checks that letter case does not matter.
    unit->path = File("Best.SAB");
    const bool opened = OpenMenu(5);
    // Put back before the assertion, because a failing ASSERT leaves the test at once and the unit
    // would keep the borrowed path.
    unit->path = path;
    ASSERT_TRUE(opened);
    EXPECT_EQ(g_seen.fileInfoText, L"앨범 정보 보기...\tAlt+3");
}

TEST_F(MenuTest, RightClickInTheTreeOpensTheContextMenu) {
    Open(1);
    Load({MakeLibrary()});
    // Names the tree as the sender, as the control itself would in its notification.
    NMHDR header{Tree().hwnd(), CPlaylistView::kControlId + 2, static_cast<UINT>(NM_RCLICK)};
    g_seen = MenuSeen{};
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, ReadAndEndMenu);
    // Goes through the view's notification handler, which picks the popup itself; OpenMenu would
    // bypass that by calling ShowContextMenu with an index.
    View().Send(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    ::KillTimer(nullptr, timer);
    EXPECT_TRUE(g_seen.opened);
    EXPECT_NE(State(36009), 0xFFFFFFFFu) << "popup 5 carries the delete submenu";
}

// The busy flag is shared state outside the view, so the test has to clear it again. The last
// opening repeats a call that was refused, which shows that the flag alone was the reason.
TEST_F(MenuTest, BusyViewOpensNoMenu) {
    Open(1);
    Load({MakeLibrary()});
    playlist_view::Shared().loading.store(true);
    EXPECT_FALSE(OpenMenu(5));
    EXPECT_FALSE(OpenMenu(4, "PlayList"));
    playlist_view::Shared().loading.store(false);
    EXPECT_TRUE(OpenMenu(4, "PlayList"));
}

TEST_F(MenuTest, SkinButtonMenuOpensAboveAndLeftOfTheControl) {
    Open(1);
    ASSERT_TRUE(OpenMenu(4, "PlayList"));
    // The control sits at (0, 0) of the window: the menu's bottom edge is 40 pixels above it
    // (the screen may push it down, never up).
    POINT origin{0, 0};
    ::ClientToScreen(host_.hwnd(), &origin);
    // With the window's origin at y = 300 the menu's top may be at most 260; at y = 30 the
    // difference is -10, and the limit becomes 0, the top of the screen.
    EXPECT_LE(g_seen.rect.top, std::max<LONG>(0, origin.y - 40));
    // A skin item that cannot be found leaves no place to open at, so no menu appears.
    EXPECT_FALSE(OpenMenu(4, "NoSuchItem"));
}

// Runs a table of commands and compares the one recorded message of each with its target, number
// and parameters. Several rows share a message, such as 36003 and 36025, because two command IDs
// lead to the same request.
TEST_F(CommandsTest, CommandsForTheHostSendTheirKernelMessages) {
    Open(1);
    Load({MakeLibrary()});
    Select({"b0"});
    // Fetched before the table is built, since some messages carry the selected unit's address:
    // 36014 and 36015 in lParam, 36028 in wParam.
    FACTORY_UNIT_INFO* b0 = Tree().RowUnit(Row("b0"));
    struct Case {
        UINT id;
        const char* target;
        UINT message;
        WPARAM first;
        LPARAM second;
    };
    const Case cases[] = {
        {36003, "_kernel", 0x83ED, 0x150, 0}, {36025, "_kernel", 0x83ED, 0x150, 0},
        {36004, "_kernel", 0x83ED, 0x152, 0}, {36027, "_kernel", 0x83ED, 0x152, 0},
        {36024, "_kernel", 0x83ED, 0x101, 0}, {36026, "_kernel", 0x83ED, 0x151, 0},
        {36041, "_kernel", 0x83ED, 0x118, 0}, {36039, "_kernel", 0x8401, 0, 0},
        {36038, "_kernel", 0x8402, 0, 0},     {36040, "_kernel", 0x8403, 0, 0},
        {36014, "_kernel", 0x83F6, 1, reinterpret_cast<LPARAM>(b0)},
        {36015, "_kernel", 0x83F6, 0, reinterpret_cast<LPARAM>(b0)},
        {36028, "lyric", 0x857B, reinterpret_cast<WPARAM>(b0), 0},
    };
    for (const Case& c : cases) {
        TestClearKernelMessages();
        Command(c.id);
        const auto sent = TestGetKernelMessages();
        // Fatal on purpose: the lines below index sent[0], which does not exist when nothing was
        // sent.
        ASSERT_EQ(sent.size(), 1u) << c.id;
        EXPECT_EQ(sent[0].target, c.target) << c.id;
        EXPECT_EQ(sent[0].message, c.message) << c.id;
        EXPECT_EQ(sent[0].wParam, c.first) << c.id;
        EXPECT_EQ(sent[0].lParam, c.second) << c.id;
        // These requests are sent and not posted, so the host has handled them when the command
        // returns.
        EXPECT_FALSE(sent[0].posted) << c.id;
    }
    // Docking is accepted and does nothing.
    TestClearKernelMessages();
    for (UINT id = 36017; id <= 36021; ++id) Command(id);
    WaitSettled();
    EXPECT_TRUE(TestGetKernelMessages().empty());
    // The fixture's library holds six files, a0 to a2, b0, b1 and loose, which is one row each in
    // file view.
    EXPECT_EQ(Outline().size(), 6u);
}

TEST_F(CommandsTest, ViewModeCommandsRebuildTheTree) {
    Open(0);
    Load({MakeLibrary()});
    Command(36035);
    WaitSettled();
    EXPECT_EQ(View().ViewMode(), 1);
    // The fallback 0 differs from the expected 1, so a setting that was never written fails here.
    EXPECT_EQ(GetConfig()->GetInt(mavrin_config::kViewMode, 0), 1);
    // File view has no rows for Lib, A and B and does not indent.
    EXPECT_EQ(Outline(), (Strings{"a0", "a1", "a2", "b0", "b1", "loose"}));
    Command(36036);
    WaitSettled();
    EXPECT_EQ(View().ViewMode(), 0);
    EXPECT_EQ(Outline().front(), "Lib");
}

TEST_F(CommandsTest, PlaySelectedPlaysTheFirstFileInsideAFolder) {
    Open(0);
    Load({MakeLibrary()});
    // B comes before loose, and a folder cannot be played itself, so its first file b0 is the one
    // expected.
    Select({"B", "loose"});
    Command(36007);
    WaitSettled();
    ASSERT_NE(GetUnitFactory()->GetActiveUnit(), nullptr);
    EXPECT_EQ(Name(GetUnitFactory()->GetActiveUnit()), "b0");
    // Nothing selected: nothing happens.
    GetAudio()->Stop();
    // Cleared so that a unit started by the call below would show up as active.
    GetUnitFactory()->SetActiveUnit(nullptr);
    Tree().SelectAll(FALSE);
    View().PlaySelected();
    EXPECT_EQ(GetUnitFactory()->GetActiveUnit(), nullptr);
}

// A tree control by itself toggles a folder on a double click. If the view toggled it as well, the
// two would cancel out and the folder would look untouched, which is why each click is checked
// separately.
TEST_F(CommandsTest, DoubleClickPlaysAFileAndTogglesAFolderOnce) {
    Open(0);
    Load({MakeLibrary()});
    HTREEITEM a = Row("A");
    Select({"A"});
    // Every click here carries the point (0, 0), yet first A and later a2 is expected to react:
    // the selected row counts, not the point.
    Tree().Send(WM_LBUTTONDBLCLK, 0, 0);
    WaitSettled();
    EXPECT_FALSE(Tree().GetItemState(a, TVIS_EXPANDED) & TVIS_EXPANDED);
    // The control's state and the unit's own flag are kept separately and have to agree after each
    // click.
    EXPECT_FALSE(Tree().RowUnit(a)->expanded);
    Tree().Send(WM_LBUTTONDBLCLK, 0, 0);
    WaitSettled();
    EXPECT_TRUE(Tree().GetItemState(a, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_TRUE(Tree().RowUnit(a)->expanded);
    Select({"a2"});
    Tree().Send(WM_LBUTTONDBLCLK, 0, 0);
    WaitSettled();
    ASSERT_NE(GetUnitFactory()->GetActiveUnit(), nullptr);
    EXPECT_EQ(Name(GetUnitFactory()->GetActiveUnit()), "a2");
}

TEST_F(CommandsTest, SelectCurrentSelectsThePlayingRowOrSaysNothingPlays) {
    Open(1);
    Load({MakeLibrary()});
    Command(36012);
    EXPECT_EQ(MsgBoxTexts(), Strings{String(4019)});
    FACTORY_UNIT_INFO* b1 = Tree().RowUnit(Row("b1"));
    // Played through the audio object, so the list's selection plays no part in it.
    ASSERT_TRUE(GetAudio()->Play(b1));
    WaitSettled();
    // A different selection beforehand shows that the command replaces it and does not add to it.
    Select({"a0", "a1"});
    Command(36012);
    std::vector<HTREEITEM> selected;
    Tree().GetSelectedList(selected);
    EXPECT_EQ(selected, std::vector<HTREEITEM>{b1->hItem});
    EXPECT_EQ(Tree().GetCaretItem(), b1->hItem);
}

TEST_F(CommandsTest, NavigationKeysAnnounceTheScrollPosition) {
    Open(1);
    Load({MakeLibrary()});
    for (WPARAM key : {VK_DOWN, VK_NEXT, VK_HOME}) {
        host_.events.clear();
        KeyUp(key);
        bool announced = false;
        // Other skin events may arrive as well; one OnPosChanged among them is enough.
        for (const view_test::SkinEvent& event : host_.events) announced |= event.event == "OnPosChanged";
        EXPECT_TRUE(announced) << key;
    }
    host_.events.clear();
    // A key that does not navigate must not raise any event at all.
    KeyUp('X');
    EXPECT_TRUE(host_.events.empty());
}

TEST_F(CommandsTest, ShiftEndAndShiftHomeSelectToTheEnds) {
    Open(1);
    Load({MakeLibrary()});
    Select({"b0"});
    // The range grows from the focused row, so the focus is put on the selected row before the key
    // is pressed.
    Tree().FocusItem(Row("b0"));
    KeyDown(VK_END, {VK_SHIFT});
    std::vector<HTREEITEM> selected;
    Tree().GetSelectedList(selected);
    EXPECT_EQ(selected, (std::vector<HTREEITEM>{Row("b0"), Row("b1"), Row("loose")}));
    Select({"a1"});
    Tree().FocusItem(Row("a1"));
    KeyDown(VK_HOME, {VK_SHIFT});
    selected.clear();
    Tree().GetSelectedList(selected);
    EXPECT_EQ(selected, (std::vector<HTREEITEM>{Row("a0"), Row("a1")}));
}

// The second argument of MoveSelection is the place relative to the target: 1 above it, 2 into it,
// 3 below it. The result is 1 for an accepted move and 0 for a refused one; numbering and saving
// follow later, hence the wait.
TEST_F(CommandsTest, MovingRowsOntoAFolderPutsThemLastInVisibleOrderAndSelectsThem) {
    Open(0);
    Load({MakeLibrary()});
    // Chosen out of order on purpose: the moved rows must land as a0, a2, loose, the order in
    // which they were visible.
    Select({"a2", "a0", "loose"});
    ASSERT_EQ(View().MoveSelection(Row("B"), 2), 1);
    WaitSettled();
    EXPECT_EQ(Outline(), (Strings{"Lib", " A", "  a1", " B", "  b0", "  b1", "  a0", "  a2", "  loose"}));
    std::vector<HTREEITEM> selected;
    Tree().GetSelectedList(selected);
    EXPECT_EQ(selected, (std::vector<HTREEITEM>{Row("a0"), Row("a2"), Row("loose")}));
    const UINT folderB = Tree().RowUnit(Row("B"))->unitId;
    for (const char* name : {"a0", "a2", "loose"}) EXPECT_EQ(Tree().RowUnit(Row(name))->parentId, folderB) << name;
    ExpectConsistent();

    // The host's list follows: a rebuild from it gives the same tree.
    View().StartLoad(1, 0);
    WaitSettled();
    Command(36034);
    WaitSettled();
    EXPECT_EQ(Outline(), (Strings{"Lib", " A", "  a1", " B", "  b0", "  b1", "  a0", "  a2", "  loose"}));
}

TEST_F(CommandsTest, ARowPassAskedForWhileAMoveIsNumberedDoesNotLoseItsOrder) {
    Open(0);
    Load({MakeLibrary()});
    Select({"a0", "a1"});
    // As while an earlier pass still runs: the move asks for numbering, and at once a folder
    // that opens asks for a row pass.
    playlist_view::Shared().reindexing.store(true);
    // With the flag set a pass seems to be running, so the move's numbering has to wait. The
    // request after it must not replace the waiting one, or the new order would never reach the
    // display order.
    ASSERT_EQ(View().MoveSelection(Row("B"), 2), 1);
    View().RequestReindex(1, 0, 0);
    playlist_view::Shared().reindexing.store(false);
    WaitSettled();
    std::vector<FACTORY_UNIT_INFO*> files;
    // The tree's rows from top to bottom, without the folders, are the reference for the order.
    for (const TREE_ROW_SNAPSHOT& row : Tree().SnapshotRows())
        if (row.unit && row.unit->nodeKind == kNodeFile) files.push_back(row.unit);
    auto order = View().DisplayOrder();
    ASSERT_TRUE(order);
    // Copied into a plain vector so that the two orders can be compared unit by unit, by address.
    const std::vector<FACTORY_UNIT_INFO*> ordered(order->begin(), order->end());
    EXPECT_EQ(ordered, files) << "the order saved and played is the tree's";
}

TEST_F(CommandsTest, MovingAFolderTakesItsContentsAndRowsMayNotGoIntoThemselves) {
    Open(0);
    Load({MakeLibrary()});
    // a1 lies inside A, so it must travel with the folder and not be moved a second time.
    Select({"A", "a1"});
    // a0 is inside the selected folder A, which would end up within itself.
    EXPECT_FALSE(View().CanDropOn(Row("a0"), true));
    EXPECT_EQ(View().MoveSelection(Row("a0"), 3), 0);
    EXPECT_TRUE(View().CanDropOn(Row("b0"), true));
    ASSERT_EQ(View().MoveSelection(Row("loose"), 3), 1);
    WaitSettled();
    Command(36034);
    WaitSettled();
    EXPECT_EQ(Outline(), (Strings{"Lib", " B", "  b0", "  b1", " loose", " A", "  a0", "  a1", "  a2"}));
    ExpectConsistent();
}

TEST_F(CommandsTest, DropPositionsInFileView) {
    Open(1);
    Load({MakeLibrary()});
    // Below a file: just after it.
    Select({"a0", "b1"});
    // Taking out a0 and b1 leaves a1, a2, b0, loose; both then go in after b0 in their old order.
    ASSERT_EQ(View().MoveSelection(Row("b0"), 3), 1);
    WaitSettled();
    EXPECT_EQ(Outline(), (Strings{"a1", "a2", "b0", "a0", "b1", "loose"}));
    // Above the first row: first.
    Select({"loose"});
    ASSERT_EQ(View().MoveSelection(Row("a1"), 1), 1);
    WaitSettled();
    EXPECT_EQ(Outline(), (Strings{"loose", "a1", "a2", "b0", "a0", "b1"}));
    // No target, below: at the end.
    Select({"a1"});
    ASSERT_EQ(View().MoveSelection(nullptr, 3), 1);
    WaitSettled();
    EXPECT_EQ(Outline(), (Strings{"loose", "a2", "b0", "a0", "b1", "a1"}));
    ExpectConsistent();
}

TEST_F(CommandsTest, AUnitMovedInFileViewJoinsItsNeighboursFolderInFolderView) {
    Open(1);
    Load({MakeLibrary()});
    Select({"b1"});
    // b1 now follows a0 and so belongs to a0's folder A, although the flat list shows no folders.
    ASSERT_EQ(View().MoveSelection(Row("a0"), 3), 1);
    WaitSettled();
    Select({"b0"});
    ASSERT_EQ(View().MoveSelection(Row("a0"), 1), 1);  // first of the flat list: top level
    WaitSettled();
    EXPECT_EQ(Outline(), (Strings{"b0", "a0", "b1", "a1", "a2", "loose"}));
    View().SetViewModeValue(0);
    View().StartLoad(1, 0);
    WaitSettled();
    Command(36034);
    WaitSettled();
    // b0 had no neighbour above it and became top-level, ahead of Lib. B has lost both files but
    // stays as an empty folder.
    EXPECT_EQ(Outline(), (Strings{"b0", "Lib", " A", "  a0", "  b1", "  a1", "  a2", " B", " loose"}));
    ExpectConsistent();
}

TEST_F(CommandsTest, DroppingAboveTheFirstRowOfAFolderPlacesFirstInIt) {
    Open(0);
    Load({MakeLibrary()});
    Select({"loose"});
    // Place 1 above b0 means inside B before its first file, not at the end of A, which is the row
    // above B's own.
    ASSERT_EQ(View().MoveSelection(Row("b0"), 1), 1);
    WaitSettled();
    EXPECT_EQ(Outline(), (Strings{"Lib", " A", "  a0", "  a1", "  a2", " B", "  loose", "  b0", "  b1"}));
    ExpectConsistent();
}

TEST_F(CommandsTest, ClosingAndOpeningAllFoldersRenewsIconsTheRowIndexAndTheSlider) {
    Open(0);
    Load({MakeLibrary()});
    // Each pass: every folder's icon, the rows the index maps, and a new slider range.
    struct Case {
        const char* what;
        UINT command;
        int folderImage;
        Strings visible;
    } cases[] = {
        {"closed", 36033, kImageFolderClosed, {"Lib"}},
        {"open", 36034, kImageFolderOpen, {"Lib", "A", "a0", "a1", "a2", "B", "b0", "b1", "loose"}},
        {"closed again", 36033, kImageFolderClosed, {"Lib"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host_.events.clear();
        Command(c.command);
        WaitSettled();
        // A and B are checked even while Lib is closed, so the icons of hidden folders must be
        // renewed too.
        for (const char* folder : {"Lib", "A", "B"}) {
            FACTORY_UNIT_INFO* unit = Tree().RowUnit(Row(folder));
            ASSERT_NE(unit, nullptr);
            EXPECT_EQ(GetUnitFactory()->GetUnitImageIndex(unit), c.folderImage) << folder;
            EXPECT_EQ(unit->expanded != FALSE, c.folderImage == kImageFolderOpen) << folder;
        }
        Strings mapped;
        // ItemAtRow gives null past the last visible row, which ends the loop. With Lib closed the
        // index must hold that one row and none of the eight below it.
        for (int row = 0; HTREEITEM item = View().ItemAtRow(row); ++row) mapped.push_back(Name(Tree().RowUnit(item)));
        EXPECT_EQ(mapped, c.visible);
        int ranges = 0;
        for (const view_test::SkinEvent& e : host_.events) ranges += e.event == "OnRecalcSliderRange";
        // Several refreshes may each announce a range, so only the lower bound is fixed.
        EXPECT_GE(ranges, 1);
    }
}

}  // namespace
