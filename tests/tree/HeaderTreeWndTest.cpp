/*
 * Checks the container that stacks a column header above the tree: column widths and alignment,
 * the layout of both windows, repainting, and the names and ids they carry. Tests act on view()
 * and tree(), then compare the getters with what the real windows report. A column width change
 * reaches the tree through the header's notification, and the header's height decides where the
 * tree begins.
 */
#include "TreeFixture.h"

namespace {
// GetWindowRect answers in screen coordinates. Mapping the RECT as two points turns both corners
// into the parent's client coordinates, so the result can be compared with ClientRect.
RECT ChildRect(HWND child) {
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}
}  // namespace

TEST_F(TreeTest, ColumnsKeepWidthAndAlignment) {
    EXPECT_EQ(view().InsertColumn(0, "No", 0, 18), 0);
    EXPECT_EQ(view().InsertColumn(1, "title", 2, -1), 1);
    EXPECT_EQ(view().InsertColumn(2, "time", 1, 40), 2);
    EXPECT_EQ(view().ColumnCount(), 3);
    EXPECT_EQ(view().Header().Send(HDM_GETITEMCOUNT), 3);
    struct Case {
        int index, alignment, width;
    };
    // Indexes 3 and -1 lie just outside the three columns and must answer 0 for both values. The
    // -1 width of column 1 only switches off the width check for that case.
    for (const Case& c : {Case{0, 0, 18}, Case{2, 1, 40}, Case{1, 2, -1}, Case{3, 0, 0}, Case{-1, 0, 0}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(view().GetColumnAlignment(c.index), c.alignment);
        if (c.width >= 0) {
            EXPECT_EQ(view().GetColumnWidth(c.index), c.width);
        }
    }
    EXPECT_TRUE(view().SetColumnWidth(1, 200));
    EXPECT_FALSE(view().SetColumnWidth(3, 10));
    // The sum 258 must still fit the tree, while 18 + 400 + 40 = 458 must not, so these checks
    // depend on the fixture's window width.
    EXPECT_EQ(view().TotalColumnWidth(), 18 + 200 + 40);
    EXPECT_FALSE(view().WiderThanTree());
    EXPECT_TRUE(view().SetColumnWidth(1, 400));
    EXPECT_EQ(view().TotalColumnWidth(), 458);
    EXPECT_TRUE(view().WiderThanTree());
}

TEST_F(TreeTest, HeaderIs17HighUntilTheSkinSetsItThenTheTreeFillsTheContainer) {
    const RECT client = view().ClientRect();
    RECT header = ChildRect(view().Header().hwnd());
    RECT tree_rect = ChildRect(tree().hwnd());
    EXPECT_EQ(header.bottom - header.top, 17);
    EXPECT_EQ(tree_rect.top, 17);
    EXPECT_EQ(tree_rect.bottom, client.bottom);
    EXPECT_EQ(tree_rect.right - tree_rect.left, client.right);

    tree().ApplyTreeSkin(RGB(0, 0, 128), RGB(255, 255, 255), 0, RGB(255, 0, 0), 0, RGB(240, 240, 240),
                         RGB(250, 250, 250), 16, 16, 20, "");
    // With the header at 0 the tree's top moves from 17 to 0 while its bottom stays on the
    // container's edge.
    EXPECT_EQ(TreeHeaderHeight(), 0);
    tree_rect = ChildRect(tree().hwnd());
    EXPECT_EQ(tree_rect.top, 0);
    EXPECT_EQ(tree_rect.bottom, client.bottom);
    EXPECT_EQ(tree().Send(TVM_GETITEMHEIGHT), 20);
    EXPECT_EQ(tree().RowHeight(), 20);
    EXPECT_EQ(static_cast<COLORREF>(tree().Send(TVM_GETBKCOLOR)), RGB(255, 255, 255));

    // A resize lays both out again with the new height.
    ::MoveWindow(view().hwnd(), 0, 0, 250, 300, TRUE);
    tree_rect = ChildRect(tree().hwnd());
    EXPECT_EQ(tree_rect.top, 0);
    EXPECT_EQ(tree_rect.bottom, 300);
    EXPECT_EQ(tree_rect.right, 250);
}

TEST_F(TreeTest, AColumnWidthChangeRepaintsTheTree) {
    view().InsertColumn(0, "No", 0, 18);
    view().InsertColumn(1, "title", 0, 100);
    ::UpdateWindow(tree().hwnd());
    ::ValidateRect(tree().hwnd(), nullptr);
    RECT dirty{};
    // The tree must start with nothing to paint, or a leftover dirty area would pass for the
    // repaint expected below.
    ASSERT_FALSE(::GetUpdateRect(tree().hwnd(), &dirty, FALSE));
    ASSERT_TRUE(view().SetColumnWidth(1, 150));  // the header sends HDN_ITEMCHANGED
    EXPECT_TRUE(::GetUpdateRect(tree().hwnd(), &dirty, FALSE));
    EXPECT_EQ(dirty.right - dirty.left, tree().ClientRect().right);
}

TEST_F(TreeTest, ContainerCarriesTheNameAndIdsOfTheView) {
    wchar_t name[32] = {};
    ::GetWindowTextW(view().hwnd(), name, 32);
    EXPECT_STREQ(name, L"MavrinPL");
    EXPECT_EQ(::GetDlgCtrlID(view().hwnd()), 0x7000);
    EXPECT_EQ(::GetDlgCtrlID(view().Header().hwnd()), 0x7001);
    EXPECT_EQ(::GetDlgCtrlID(tree().hwnd()), 0x7002);
    EXPECT_EQ(tree().Owner(), &view());
    EXPECT_EQ(tree().View(), &view());
    EXPECT_NE(tree().UnitFormat(), 0u);
    // Registering the same format name again returns the same id, so equality shows which name the
    // tree registered.
    EXPECT_EQ(tree().UnitFormat(), ::RegisterClipboardFormatA("Mavrin_Unit_Clipboard_type"));
}
