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
    Items rows = AddRows(6);
    Select(Pick(rows, {4}));
    const POINT start = BelowLastRow();
    // Ctrl: the band reaches row 2, then shrinks back below row 4: row 4 is selected again.
    const UINT keys = MK_CONTROL;
    ParkCursor(Center(rows[5]));
    tree().Post(WM_MOUSEMOVE, keys | MK_LBUTTON, Lp(POINT{start.x + 30, Center(rows[2]).y}));
    tree().Post(WM_MOUSEMOVE, keys | MK_LBUTTON, Lp(POINT{start.x + 30, Center(rows[5]).y}));
    tree().Post(WM_LBUTTONUP, keys, Lp(start));
    tree().Send(WM_LBUTTONDOWN, keys | MK_LBUTTON, Lp(start));
    Pump();
    EXPECT_EQ(Indexes(rows, Selected()), std::vector<int>({4, 5}));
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
