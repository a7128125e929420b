#include <algorithm>
#include <cstdio>

#include "TreeFixture.h"

using Items = std::vector<HTREEITEM>;

namespace {
// Positions of the selected rows, for readable failures.
std::vector<int> Indexes(const Items& rows, const Items& selected) {
    std::vector<int> out;
    for (HTREEITEM s : selected) {
        int index = -1;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i] == s) index = static_cast<int>(i);
        out.push_back(index);
    }
    return out;
}
Items Pick(const Items& rows, std::initializer_list<int> indexes) {
    Items out;
    for (int i : indexes) out.push_back(rows[i]);
    return out;
}
}  // namespace

TEST_F(TreeTest, FocusedPseudoBitFollowsTheCaretAndStaysApartFromTheSelection) {
    Items rows = AddRows(4);
    Select(Pick(rows, {0, 2}));
    ASSERT_TRUE(tree().FocusItem(rows[3]));
    EXPECT_EQ(tree().GetCaretItem(), rows[3]);
    EXPECT_EQ(tree().GetItemState(rows[3], TVIS_FOCUSED | TVIS_SELECTED), UINT(TVIS_FOCUSED));
    EXPECT_EQ(tree().GetItemState(rows[2], TVIS_FOCUSED | TVIS_SELECTED), UINT(TVIS_SELECTED));
    // Moving the focus keeps a selected caret's selection.
    ASSERT_TRUE(tree().SetItemState(rows[2], TVIS_FOCUSED, TVIS_FOCUSED));
    ASSERT_TRUE(tree().FocusItem(rows[1]));
    EXPECT_EQ(Indexes(rows, Selected()), std::vector<int>({0, 2}));
    EXPECT_EQ(tree().GetItemState(rows[1], TVIS_SELECTED), 0u);
    // Taking the focus away leaves no caret and keeps the selection.
    ASSERT_TRUE(tree().SetItemState(rows[2], TVIS_FOCUSED | TVIS_SELECTED, TVIS_FOCUSED | TVIS_SELECTED));
    ASSERT_TRUE(tree().FocusItem(nullptr));
    EXPECT_EQ(tree().GetCaretItem(), nullptr);
    EXPECT_EQ(Indexes(rows, Selected()), std::vector<int>({0, 2}));
    EXPECT_FALSE(tree().FocusItem(nullptr));
    EXPECT_EQ(tree().GetSelectedCount(), 2u);
}

TEST_F(TreeTest, PressAndDragOnOneOfThreeSelectedKeepsAllThreeAndStartsADrag) {
    Items rows = AddRows(5);
    Select(Pick(rows, {1, 2, 3}));
    tree().ClearDragState();
    Drag(rows[2]);
    EXPECT_EQ(Indexes(rows, Selected()), std::vector<int>({1, 2, 3}));
    EXPECT_EQ(tree().GetCaretItem(), rows[2]);
    EXPECT_EQ(tree().DragState().source, rows[2]);
    EXPECT_EQ(view().Slots(7), 0);  // no click
}

TEST_F(TreeTest, PressAndReleaseOnOneOfThreeSelectedLeavesOnlyIt) {
    Items rows = AddRows(5);
    Select(Pick(rows, {1, 2, 3}));
    tree().ClearDragState();
    Click(rows[2]);
    EXPECT_EQ(Indexes(rows, Selected()), std::vector<int>({2}));
    EXPECT_EQ(tree().GetCaretItem(), rows[2]);
    EXPECT_EQ(tree().DragState().source, nullptr);
    EXPECT_EQ(view().Slots(7), 1);
    EXPECT_EQ(::GetFocus(), tree().hwnd());
}

TEST_F(TreeTest, RightDragRaisesBeginRDragAndStartsNoDrag) {
    Items rows = AddRows(3);
    tree().ClearDragState();
    Drag(rows[1], 0, false);
    EXPECT_EQ(view().rightDrags, Pick(rows, {1}));
    EXPECT_EQ(tree().DragState().source, nullptr);
    EXPECT_EQ(Indexes(rows, Selected()), std::vector<int>({1}));
}

TEST_F(TreeTest, CtrlClickTogglesAndMovesTheFocusAndClearsTheAnchor) {
    Items rows = AddRows(5);
    Click(rows[1]);
    Click(rows[3], MK_CONTROL);
    EXPECT_EQ(Indexes(rows, Selected()), std::vector<int>({1, 3}));
    EXPECT_EQ(tree().GetCaretItem(), rows[3]);
    Click(rows[1], MK_SHIFT);  // sets an anchor
    ASSERT_NE(tree().Anchor(), nullptr);
    EXPECT_EQ(Indexes(rows, Selected()), std::vector<int>({1, 2, 3}));
    Click(rows[3], MK_CONTROL);
    Click(rows[1], MK_CONTROL);
    EXPECT_EQ(Indexes(rows, Selected()), std::vector<int>({2}));
    EXPECT_EQ(tree().GetCaretItem(), rows[1]);
    EXPECT_EQ(tree().GetItemState(rows[1], TVIS_SELECTED | TVIS_FOCUSED), UINT(TVIS_FOCUSED));
    EXPECT_EQ(tree().Anchor(), nullptr);
}

TEST_F(TreeTest, ShiftClickSelectsTheRangeFromTheAnchor) {
    struct Case {
        UINT keys;
        Items expected_indexes_placeholder;
    };
    for (bool withCtrl : {false, true}) {
        SCOPED_TRACE(withCtrl ? "Shift+Ctrl" : "Shift");
        tree().DeleteAllRows();
        Items rows = AddRows(7);
        Click(rows[2]);
        Click(rows[6], MK_CONTROL);  // outside the range
        Click(rows[2], MK_CONTROL);  // Ctrl clears the anchor; re-select 2 as the caret
        Click(rows[2], MK_CONTROL);
        Click(rows[5], MK_SHIFT | (withCtrl ? MK_CONTROL : 0));
        if (withCtrl)
            EXPECT_EQ(Indexes(rows, Selected()), std::vector<int>({2, 3, 4, 5, 6}));
        else
            EXPECT_EQ(Indexes(rows, Selected()), std::vector<int>({2, 3, 4, 5}));
        EXPECT_EQ(tree().GetCaretItem(), rows[5]);
        EXPECT_EQ(tree().Anchor(), rows[2]);
        // The anchor stays: a second Shift-click ranges from it again, upwards.
        Click(rows[0], MK_SHIFT);
        EXPECT_EQ(Indexes(rows, Selected()), std::vector<int>({0, 1, 2}));
    }
}

TEST_F(TreeTest, ClickOnEmptySpaceClearsTheSelectionButNotWithCtrl) {
    Items rows = AddRows(4);
    Select(Pick(rows, {0, 2}));
    ClickAt(BelowLastRow(), MK_CONTROL);
    EXPECT_EQ(Indexes(rows, Selected()), std::vector<int>({0, 2}));
    ClickAt(BelowLastRow());
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(view().Slots(7), 2);  // NM_CLICK both times
    // The right button ends with NM_RCLICK.
    ClickAt(BelowLastRow(), 0, false);
    EXPECT_EQ(view().Slots(3), 1);
}

TEST_F(TreeTest, BandSelectsTheRowsItCoversByItsModifiers) {
    struct Case {
        const char* name;
        UINT keys;
        std::initializer_list<int> before;
        std::initializer_list<int> after;
    };
    // The band runs from below the last row up to the middle of row 3 of 6.
    const Case cases[] = {
        {"alone", 0, {0, 4}, {3, 4, 5}},
        {"Ctrl toggles", MK_CONTROL, {0, 4}, {0, 3, 5}},
        {"Shift adds", MK_SHIFT, {0, 4}, {0, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree().DeleteAllRows();
        Items rows = AddRows(6);
        Select(Pick(rows, c.before));
        const POINT start = BelowLastRow();
        Band(start, POINT{start.x + 30, Center(rows[3]).y}, c.keys);
        EXPECT_EQ(Indexes(rows, Selected()), std::vector<int>(c.after));
    }
}

TEST_F(TreeTest, BandThatLeavesRowsRestoresThem) {
    // Ctrl toggles the rows the band covers and restores them when it leaves them; Shift only
    // adds, so a row of the starting selection it covered and left is still selected.
    for (const UINT keys : {UINT(MK_CONTROL), UINT(MK_SHIFT)}) {
        SCOPED_TRACE(keys == MK_CONTROL ? "Ctrl" : "Shift");
        tree().DeleteAllRows();
        Items rows = AddRows(6);
        Select(Pick(rows, {4}));
        const POINT start = BelowLastRow();
        // The band reaches row 2, then shrinks back below row 4.
        ParkCursor(Center(rows[5]));
        tree().Post(WM_MOUSEMOVE, keys | MK_LBUTTON, Lp(POINT{start.x + 30, Center(rows[2]).y}));
        tree().Post(WM_MOUSEMOVE, keys | MK_LBUTTON, Lp(POINT{start.x + 30, Center(rows[5]).y}));
        tree().Post(WM_LBUTTONUP, keys, Lp(start));
        tree().Send(WM_LBUTTONDOWN, keys | MK_LBUTTON, Lp(start));
        Pump();
        EXPECT_EQ(Indexes(rows, Selected()), std::vector<int>({4, 5}));
    }
}

TEST_F(TreeTest, APressedRowDeletedBeforeTheReleaseIsLeftAlone) {
    // A removal arriving while the press is tracked (the host's, a worker's, the list replaced)
    // takes the pressed row: the click or drag that ends then touches no row.
    Items rows = AddRows(5);
    for (HTREEITEM row : rows) tree().SetRowNodeKind(row, 1);
    Select(Pick(rows, {1, 2, 3}));
    view().Later([&] { tree().DeleteRow(rows[2]); });
    Click(rows[2]);
    EXPECT_EQ(Selected(), Pick(rows, {1, 3}));
    EXPECT_EQ(view().Slots(7), 1);  // the click still ends with NM_CLICK

    view().Later([&] { tree().DeleteRow(rows[3]); });
    Drag(rows[3], 0, false);
    EXPECT_TRUE(view().rightDrags.empty());
    // The press made row 3 the caret; the control gave the caret (and so the selection) to the
    // next row when row 3 went.
    EXPECT_EQ(Selected(), Pick(rows, {1, 4}));
}

TEST_F(TreeTest, ABandNeverTakesANewRowForOneOfItsStartingRows) {
    Items rows = AddRows(6);
    Select(Pick(rows, {5}));
    tree().SetRowNodeKind(rows[5], 1);
    Items added;
    // While a Ctrl band runs, row 5 of its starting list goes and new rows come at the top,
    // until the control's allocator gives one of them the old row's handle.
    view().Later([&] {
        tree().DeleteRow(rows[5]);
        while (added.size() < 64 && (added.empty() || added.back() != rows[5]))
            added.push_back(tree().InsertRow(TVIF_TEXT, "new", 0, 0, 0, 0, nullptr, TVI_ROOT, TVI_FIRST));
    });
    const POINT start = BelowLastRow();
    const POINT end{start.x + 30, Center(rows[4]).y};
    ParkCursor(end);
    tree().Post(WM_MOUSEMOVE, MK_CONTROL | MK_LBUTTON, Lp(end));
    tree().Post(WM_LBUTTONUP, MK_CONTROL, Lp(end));
    tree().Send(WM_LBUTTONDOWN, MK_CONTROL | MK_LBUTTON, Lp(start));
    Pump();
    ASSERT_FALSE(added.empty());
    if (added.back() != rows[5]) {
        std::printf("note: no new row got the old row's handle; the reuse was not exercised\n");
        return;
    }
    // Only the row with the old handle is asked about: it went in at the top, out of the band.
    // The rows before it pushed the old rows down, and those the band now covers it may take.
    EXPECT_EQ(tree().GetItemState(rows[5], TVIS_SELECTED), 0u);
}

TEST_F(TreeTest, PerRangeSelectionIsAnnouncedOnceForManyRows) {
    Items rows = AddRows(20);  // all on screen
    tree().SetSelectionNotify(CMultiTree::SelectionNotify::kPerRange);
    auto ranges = [&] { return std::count(view().selChanging.begin(), view().selChanging.end(), nullptr); };
    tree().SelectAll(TRUE);
    EXPECT_EQ(Selected().size(), 20u);
    EXPECT_EQ(view().selChanging, Items({nullptr}));
    EXPECT_EQ(view().Slots(8), 1);

    // A click after select all: the other rows go in one range.
    view().selChanging.clear();
    Click(rows[7]);
    EXPECT_EQ(Selected(), Pick(rows, {7}));
    EXPECT_EQ(ranges(), 1);
    EXPECT_LE(view().selChanging.size(), 3u);

    // Shift-click and a band likewise.
    view().selChanging.clear();
    Click(rows[15], MK_SHIFT);
    EXPECT_EQ(Selected().size(), 9u);
    const POINT start = BelowLastRow();
    Band(start, POINT{start.x + 30, Center(rows[17]).y});
    EXPECT_EQ(Indexes(rows, Selected()), std::vector<int>({17, 18, 19}));
    EXPECT_EQ(ranges(), 3);  // the Shift range, the band clearing the selection, the band's rows

    // A veto of the range's announcement leaves every row as it was.
    view().vetoRanges = true;
    tree().SelectAll(FALSE);
    EXPECT_EQ(Selected().size(), 3u);
    tree().SelectRange(rows[0], rows[3], TRUE, FALSE);
    EXPECT_EQ(Selected().size(), 3u);
    // A single row's change is still announced with its row.
    view().selChanging.clear();
    EXPECT_TRUE(tree().SetItemState(rows[0], TVIS_SELECTED, TVIS_SELECTED));
    EXPECT_EQ(view().selChanging, Pick(rows, {0}));
}

TEST_F(TreeTest, EscapeDuringABandDeselectsEverything) {
    Items rows = AddRows(5);
    Select(Pick(rows, {0, 1}));
    const POINT start = BelowLastRow();
    Band(start, POINT{start.x + 30, Center(rows[3]).y}, MK_CONTROL, true);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(view().Slots(7), 1);
}

TEST_F(TreeTest, VetoedSelChangingKeepsTheItemsState) {
    Items rows = AddRows(4);
    Select(Pick(rows, {1}));
    view().veto = rows[2];
    EXPECT_FALSE(tree().SetItemState(rows[2], TVIS_SELECTED, TVIS_SELECTED));
    EXPECT_EQ(tree().GetItemState(rows[2], TVIS_SELECTED), 0u);
    view().veto = rows[1];
    tree().SelectAll(FALSE);
    EXPECT_EQ(Indexes(rows, Selected()), std::vector<int>({1}));
    // Every change asks first, even one that changes nothing.
    view().veto = nullptr;
    view().selChanging.clear();
    EXPECT_TRUE(tree().SetItemState(rows[1], TVIS_SELECTED, TVIS_SELECTED));
    EXPECT_EQ(view().selChanging, Pick(rows, {1}));
}

TEST_F(TreeTest, SelectionNotificationsCarryTheItemInTheRightPart) {
    Items rows = AddRows(2);
    struct Seen {
        UINT code;
        HTREEITEM newItem, oldItem;
        LPARAM param;
    };
    // Watch the parent's notifications from a plain parent window.
    static std::vector<Seen> seen;
    seen.clear();
    HWND parent = tree().hwnd() ? ::GetParent(tree().hwnd()) : nullptr;
    ASSERT_NE(parent, nullptr);
    auto proc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_NOTIFY) {
            const auto* nm = reinterpret_cast<const NMTREEVIEWA*>(l);
            if (nm->hdr.code == TVN_SELCHANGINGA || nm->hdr.code == TVN_SELCHANGEDA)
                seen.push_back({nm->hdr.code, nm->itemNew.hItem, nm->itemOld.hItem,
                                nm->itemNew.hItem ? nm->itemNew.lParam : nm->itemOld.lParam});
        }
        return 0;
    };
    HWND listener = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 1, 1, parent, nullptr, nullptr, nullptr);
    ::SetWindowLongPtrW(listener, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+proc));
    ::SetParent(tree().hwnd(), listener);
    tree().SetItemState(rows[1], TVIS_SELECTED, TVIS_SELECTED);
    tree().SetItemState(rows[1], 0, TVIS_SELECTED);
    ::SetParent(tree().hwnd(), parent);
    ::DestroyWindow(listener);
    ASSERT_EQ(seen.size(), 4u);
    const LPARAM record = reinterpret_cast<LPARAM>(tree().RowRecord(rows[1]));
    EXPECT_EQ(seen[0].code, UINT(TVN_SELCHANGINGA));
    EXPECT_EQ(seen[0].newItem, rows[1]);
    EXPECT_EQ(seen[0].param, record);
    EXPECT_EQ(seen[1].code, UINT(TVN_SELCHANGEDA));
    EXPECT_EQ(seen[2].oldItem, rows[1]);
    EXPECT_EQ(seen[2].newItem, nullptr);
    EXPECT_EQ(seen[3].code, UINT(TVN_SELCHANGEDA));
}

// A folder "F" with three children between root rows "a" and "b".
class FolderTreeTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        a = Add("a");
        folder = Add("F");
        for (int i = 0; i < 3; ++i) children.push_back(Add(("c" + std::to_string(i)).c_str(), folder));
        b = Add("b");
        tree().Send(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(folder));
        Pump();
    }
    void CollapseByButton() {
        ClickAt(ExpandButton(folder));
        ASSERT_EQ(tree().GetItemState(folder, TVIS_EXPANDED), 0u);
    }
    HTREEITEM a = nullptr, folder = nullptr, b = nullptr;
    Items children;
};

TEST_F(FolderTreeTest, CollapsingAFolderDeselectsEverythingUnderIt) {
    Select({a, children[0], children[2]});
    ASSERT_TRUE(tree().FocusItem(children[1]));
    CollapseByButton();
    EXPECT_EQ(Selected(), Items({a}));
    for (HTREEITEM c : children) EXPECT_EQ(tree().GetItemState(c, TVIS_SELECTED), 0u);
    // The caret was inside and the folder is not selected: nothing keeps the focus inside.
    EXPECT_NE(tree().GetCaretItem(), children[1]);
    // The view heard of it first (hook 9), with the collapse action.
    int collapses = 0;
    for (const TestView::Hook& h : view().hooks) {
        if (h.slot != 9 || (h.wp & 3) != TVE_COLLAPSE) continue;
        ++collapses;
        EXPECT_EQ(reinterpret_cast<HTREEITEM>(h.lp), folder);
    }
    EXPECT_EQ(collapses, 1);
}

TEST_F(FolderTreeTest, RowsInsideACollapsedFolderAreNeverSelected) {
    CollapseByButton();
    tree().SelectAll(TRUE);
    EXPECT_EQ(Selected(), Items({a, folder, b}));
    for (HTREEITEM c : children) EXPECT_EQ(tree().GetItemState(c, TVIS_SELECTED), 0u);

    tree().SelectAll(FALSE);
    Click(a);
    Click(b, MK_SHIFT);
    EXPECT_EQ(Selected(), Items({a, folder, b}));

    tree().SelectAll(FALSE);
    const POINT start = BelowLastRow();
    Band(start, POINT{start.x + 30, Center(a).y});
    EXPECT_EQ(Selected(), Items({a, folder, b}));
    for (HTREEITEM c : children) EXPECT_EQ(tree().GetItemState(c, TVIS_SELECTED), 0u);
}

TEST_F(FolderTreeTest, DeselectChildrenReportsTheCaretAndDescendsIntoOpenFolders) {
    HTREEITEM sub = Add("sub", folder);
    HTREEITEM deep = Add("deep", sub);
    tree().Send(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(sub));
    Select({children[0], deep, b});
    ASSERT_TRUE(tree().FocusItem(deep));
    EXPECT_FALSE(tree().DeselectChildren(folder, FALSE));
    EXPECT_EQ(Selected(), Items({deep, b}));
    EXPECT_TRUE(tree().DeselectChildren(folder, TRUE));
    EXPECT_EQ(Selected(), Items({b}));
}

TEST_F(FolderTreeTest, TheTreeWalksTheRowsTheControlShowsHoweverTheyOpenAndClose) {
    HTREEITEM sub = Add("sub", folder);
    HTREEITEM deep = Add("deep", sub);
    auto same = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(Visible(), PlatformVisible());
    };
    same("inserted, sub closed");
    tree().Send(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(deep));
    same("made visible: the rows above open");
    tree().Send(TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(folder));
    same("closed by message");
    tree().Send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(deep));
    same("the caret put inside");
    ClickAt(ExpandButton(folder));
    same("the button");
    ASSERT_TRUE(tree().FocusItem(folder));  // the keys act on the caret
    Key(VK_RIGHT);
    same("Right");
    Key(VK_LEFT);
    same("Left");
    Key(VK_MULTIPLY);
    same("* opens everything below");
    tree().Send(TVM_EXPAND, TVE_TOGGLE, reinterpret_cast<LPARAM>(sub));
    same("toggled");
    RECT label{};
    ASSERT_TRUE(tree().GetItemRect(folder, &label, TRUE));
    tree().Send(WM_LBUTTONDBLCLK, MK_LBUTTON, Lp(POINT{(label.left + label.right) / 2, (label.top + label.bottom) / 2}));
    Pump();
    same("double click");
    TVITEMW state{};
    state.mask = TVIF_HANDLE | TVIF_STATE;
    state.hItem = folder;
    state.state = TVIS_EXPANDED;
    state.stateMask = TVIS_EXPANDED;
    tree().Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&state));
    same("state set");
    tree().SetRowNodeKind(deep, 1);
    tree().DeleteRow(deep);
    same("the only child deleted");
    Add("again", sub);
    same("a child again");
}

TEST_F(FolderTreeTest, TheRowMapKeepsTheControlsShapeAsChildrenComeGoAndMove) {
    // Every row's parent, first child, siblings and visible neighbours, as the tree answers them
    // (from its row map) and as the control does.
    auto shape = [&](bool platform) {
        auto ask = [&](UINT code, HTREEITEM item) {
            return reinterpret_cast<HTREEITEM>(platform ? Platform(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item))
                                                        : tree().Send(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
        };
        std::vector<Items> rows;
        std::vector<HTREEITEM> stack{ask(TVGN_ROOT, nullptr)};
        while (!stack.empty()) {
            HTREEITEM item = stack.back();
            stack.pop_back();
            if (!item) continue;
            rows.push_back({item, ask(TVGN_PARENT, item), ask(TVGN_CHILD, item), ask(TVGN_PREVIOUS, item),
                            ask(TVGN_NEXTVISIBLE, item), ask(TVGN_PREVIOUSVISIBLE, item)});
            stack.push_back(ask(TVGN_NEXT, item));
            stack.push_back(ask(TVGN_CHILD, item));
        }
        return rows;
    };
    auto same = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(shape(false), shape(true));
    };
    HTREEITEM sub = Add("sub", folder);
    const Items deep = {Add("d0", sub), Add("d1", sub)};
    tree().Send(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(sub));
    same("inserted");
    tree().DeleteRow(children[2]);
    same("the last child deleted");
    tree().DeleteRow(children[0]);
    same("the first child deleted");
    ASSERT_TRUE(tree().ReorderChildren(folder, {sub, children[1]}));
    same("reordered");
    for (HTREEITEM d : deep) tree().DeleteRow(d);
    same("a folder's children all deleted");
    Add("again", sub);
    same("a child again");
    ASSERT_TRUE(tree().ReorderChildren(nullptr, {b, folder, a}));
    same("the top level reordered");
    tree().DeleteRow(folder);
    same("a folder deleted with what it holds");
    EXPECT_EQ(shape(false).size(), 2u);
}

TEST_F(TreeTest, KeysMoveTheCaretAndExtendTheSelection) {
    Items rows = AddRows(5);
    Click(rows[1]);
    Key(VK_DOWN);
    EXPECT_EQ(Indexes(rows, Selected()), std::vector<int>({2}));
    EXPECT_EQ(tree().GetCaretItem(), rows[2]);
    Key(VK_DOWN, false, true);
    Key(VK_DOWN, false, true);
    EXPECT_EQ(Indexes(rows, Selected()), std::vector<int>({2, 3, 4}));
    Key(VK_UP, false, true);
    EXPECT_EQ(Indexes(rows, Selected()), std::vector<int>({2, 3}));
    // Ctrl moves only the focus.
    Key(VK_UP, true, false);
    EXPECT_EQ(tree().GetCaretItem(), rows[2]);
    Key(VK_UP, true, false);
    EXPECT_EQ(tree().GetCaretItem(), rows[1]);
    EXPECT_EQ(Indexes(rows, Selected()), std::vector<int>({2, 3}));
    // Each key went to hook 5 and hook 6 first.
    EXPECT_EQ(view().Slots(5), 6);
    EXPECT_EQ(view().Slots(6), 6);
}

TEST_F(TreeTest, DownOnTheLastRowAndShiftHomeDoNothing) {
    Items rows = AddRows(4);
    Click(rows[1]);
    Click(rows[3], MK_CONTROL);
    Key(VK_DOWN);
    EXPECT_EQ(Indexes(rows, Selected()), std::vector<int>({1, 3}));
    EXPECT_EQ(tree().GetCaretItem(), rows[3]);
    for (UINT key : {VK_HOME, VK_END}) {
        Key(key, false, true);
        EXPECT_EQ(Indexes(rows, Selected()), std::vector<int>({1, 3}));
        EXPECT_EQ(tree().GetCaretItem(), rows[3]);
    }
    // Without Shift, Home is the control's: the caret goes to the first row.
    Key(VK_HOME);
    EXPECT_EQ(tree().GetCaretItem(), rows[0]);
}

TEST_F(TreeTest, MultiSelectOffKeepsOnlyTheCaret) {
    Items rows = AddRows(4);
    Click(rows[1]);
    Click(rows[2], MK_CONTROL);
    Click(rows[3], MK_CONTROL);
    EXPECT_TRUE(tree().SetMultiSelect(FALSE));
    EXPECT_EQ(Indexes(rows, Selected()), std::vector<int>({3}));
    EXPECT_FALSE(tree().SetMultiSelect(TRUE));
}

TEST_F(TreeTest, BandKeepsScrollingWhileTheMouseRestsBelowTheTree) {
    HTREEITEM folder = Add("F");
    Items rows;
    for (int i = 0; i < 60; ++i) rows.push_back(Add(std::to_string(i).c_str(), folder));
    tree().Send(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(folder));
    const RECT client = tree().ClientRect();
    // The indent left of a child row is empty space: a band starts there.
    POINT start = Center(rows[2]);
    UINT flags = 0;
    for (start.x = 0; start.x < Center(rows[2]).x; ++start.x) {
        tree().HitTest(start, &flags);
        if (flags & TVHT_ONITEMINDENT) break;
    }
    ASSERT_TRUE(flags & TVHT_ONITEMINDENT) << "flags " << flags;
    const POINT below{start.x + 40, client.bottom + 10};
    ParkCursor(below);
    tree().Post(WM_MOUSEMOVE, MK_LBUTTON, Lp(below));
    // The release comes later, from a timer, so that the band's own timer runs meanwhile.
    static HWND target;
    target = tree().hwnd();
    const UINT_PTR release = ::SetTimer(nullptr, 0, 600, [](HWND, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(nullptr, id);
        ::PostMessageW(target, WM_LBUTTONUP, 0, MAKELPARAM(41, 500));
    });
    ASSERT_NE(release, 0u);
    tree().Send(WM_LBUTTONDOWN, MK_LBUTTON, Lp(start));
    Pump();
    const int scrolled = ::GetScrollPos(tree().hwnd(), SB_VERT);
    EXPECT_GT(scrolled, 2);  // one step for the move, more for the resting mouse
    // Rows from the press down to the last one on screen are selected, none above.
    std::vector<HTREEITEM> selected = Selected();
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(selected.front(), rows[2]);
    EXPECT_EQ(tree().GetItemState(rows[1], TVIS_SELECTED), 0u);
    EXPECT_GT(selected.size(), static_cast<size_t>(tree().GetVisibleCount()));
}
