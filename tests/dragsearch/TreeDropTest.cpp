// The tree's drop target driven directly, as the platform's drag loop drives it, with a
// stand-in view that records what the drops ask of it.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <set>

#include "DropDataObjects.h"
#include "TreeFixture.h"
#include "tree/PlaylistTree.h"
#include "tree/TreeDropTarget.h"

using namespace drop_test;

namespace {

// Accepts every target row except those in the refused set, and keeps its own copy of each drop
// state. The tree clears its state after a drop, so the tests can only look at these copies
// afterwards.
class DropView : public TestView {
public:
    std::set<HTREEITEM> refused;
    std::vector<TREE_DRAG_STATE> moves;
    std::vector<std::pair<std::vector<std::string>, TREE_DRAG_STATE>> inserted;
    std::vector<std::pair<HTREEITEM, DWORD>> external;

    int CanDropOn(HTREEITEM target, int) override { return refused.count(target) ? 0 : 1; }
    void MoveSelection(const TREE_DRAG_STATE& drop) override { moves.push_back(drop); }
    void InsertDropped(HDROP data, const TREE_DRAG_STATE& drop) override {
        std::vector<std::string> names;
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        const UINT count = ::DragQueryFileA(data, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            char name[MAX_PATH] = {};
            ::DragQueryFileA(data, i, name, MAX_PATH);
            names.emplace_back(name);
        }
        // Names and state are stored together so that a test can check which files arrived and
        // where in one record.
        inserted.emplace_back(names, drop);
    }
    void ExternalDropped(HTREEITEM target, DWORD value) override { external.emplace_back(target, value); }
};

// Builds a real tree in a visible frame with the rows folder (holding "inside"), a and b, in that
// order. Tests call the drop target's methods directly and then read the tree's drag state or the
// view's records.
class TreeDropTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetTreeHeaderHeight(17);
        // A static local, so the window class is registered once for the whole process;
        // registering the same name again for a later test would fail.
        static const ATOM atom = [] {
            WNDCLASSEXW wc{sizeof(wc)};
            wc.lpfnWndProc = ::DefWindowProcW;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.lpszClassName = L"TreeDropFrame";
            return ::RegisterClassExW(&wc);
        }();
        frame_ = ::CreateWindowExW(0, L"TreeDropFrame", L"frame", WS_POPUP | WS_VISIBLE, 50, 50, 320, 220, nullptr,
                                   nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(frame_, nullptr);
        ASSERT_TRUE(view_.Create(TVS_HASBUTTONS | TVS_LINESATROOT, RECT{0, 0, 300, 200}, frame_, 0x7000));
        // The view's window must exist before the tree is initialized, and the drop target is
        // there only after that. Rows are added last.
        ASSERT_EQ(tree().Initialize(&view_), 1);
        ASSERT_NE(tree().DropTarget(), nullptr);
        folder_ = Add("folder", kNodeFolder);
        Add("inside", kNodeFile, folder_);
        fileA_ = Add("a", kNodeFile);
        fileB_ = Add("b", kNodeFile);
    }
    void TearDown() override {
        if (frame_) ::DestroyWindow(frame_);
    }

    CPlaylistTree& tree() { return view_.Tree(); }
    IDropTarget* target() { return tree().DropTarget(); }
    HTREEITEM Add(const char* title, int nodeKind, HTREEITEM parent = TVI_ROOT) {
        // Each unit is allocated on its own because the tree is given its raw address, which must
        // stay the same while the vector grows. The units also outlive the rows: TearDown destroys
        // the windows before the members go.
        units_.push_back(std::make_unique<FACTORY_UNIT_INFO>());
        units_.back()->title = title;
        units_.back()->nodeKind = nodeKind;
        return tree().InsertRow(TVIF_TEXT, title, 0, 0, 0, 0, units_.back().get(), parent, TVI_LAST);
    }
    RECT Label(HTREEITEM row) {
        RECT r{};
        tree().GetItemRect(row, &r, TRUE);
        return r;
    }
    // A client point 4 pixels into the row's label and dy pixels below its top. The row must be
    // showing, since the position comes from its label rectangle.
    POINT At(HTREEITEM row, int dy) { return POINT{Label(row).left + 4, Label(row).top + dy}; }

    HWND frame_ = nullptr;
    DropView view_;
    std::vector<std::unique_ptr<FACTORY_UNIT_INFO>> units_;
    HTREEITEM folder_ = nullptr, fileA_ = nullptr, fileB_ = nullptr;
};

TEST_F(TreeDropTest, DropTargetIsRegisteredOnTheTreeWindow) {
    auto probe = base::ComPtr<IDataObject>(InternalData());
    // Registering the window a second time is refused, which shows that the setup already
    // registered it.
    EXPECT_EQ(::RegisterDragDrop(tree().hwnd(), target()), DRAGDROP_E_ALREADYREGISTERED);
    // Reference counting: the tree and the registration hold the target; ours comes back.
    target()->AddRef();
    // Release returns the count that is left; at least 1 means that others still hold the target
    // after our own reference is gone.
    EXPECT_GE(target()->Release(), 1u);
}

TEST_F(TreeDropTest, MarksFollowThePointerOverRows) {
    const int height = Label(fileA_).bottom - Label(fileA_).top;
    struct Case {
        const char* name;
        HTREEITEM row;
        int dy;
        bool external;
        int mark;
    };
    // Marks are 1 for above the row, 2 for onto it and 3 for below it. Two pixels into fileB_ the
    // kinds differ: an internal drag gets 1, an external one 3, because for external items only
    // the top row touching the edge gives above.
    const Case cases[] = {
        {"top pixels of a file: above", fileB_, 2, false, 1},
        {"middle of a file: below", fileB_, height / 2, false, 3},
        {"middle of a folder: onto", folder_, height / 2, false, 2},
        {"top row touching the edge: above", folder_, 1, false, 1},
        {"external, top pixels of an inner row: below", fileB_, 2, true, 3},
        {"external, top row touching the edge: above", folder_, 1, true, 1},
        {"external, folder: onto", folder_, height / 2, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = c.external ? ExternalData(0) : InternalData();
        // With a single point DragTo calls only DragEnter, so entering alone must already set the
        // target row and the mark.
        EXPECT_EQ(DragTo(target(), data.get(), tree().hwnd(), {At(c.row, c.dy)}), DWORD{DROPEFFECT_MOVE});
        EXPECT_EQ(tree().DragState().target, c.row);
        EXPECT_EQ(tree().DragState().mark, c.mark);
        EXPECT_EQ(tree().DropTarget()->DragKindInProgress(),
                  c.external ? CTreeDropTarget::kExternal : CTreeDropTarget::kInternal);
        // Leaving must clear the row and the drag kind, which also gives the next case a fresh
        // start.
        target()->DragLeave();
        EXPECT_EQ(tree().DragState().target, nullptr);
        EXPECT_EQ(tree().DropTarget()->DragKindInProgress(), CTreeDropTarget::kNone);
    }
}

TEST_F(TreeDropTest, InternalDropMovesOnlyWhereAccepted) {
    auto data = InternalData();
    const POINT onto = At(folder_, 8);
    EXPECT_EQ(DropAt(target(), data.get(), tree().hwnd(), onto), DWORD{DROPEFFECT_MOVE});
    ASSERT_EQ(view_.moves.size(), 1u);
    // The view's copy still names the folder although the tree's own state is already cleared.
    EXPECT_EQ(view_.moves[0].target, folder_);
    EXPECT_EQ(view_.moves[0].mark, 2);
    EXPECT_EQ(tree().DragState().target, nullptr);  // cleared after the drop

    // Refused (own subtree, selected row): no line, no-drop effect, and the drop moves nothing.
    view_.refused.insert(fileA_);
    // The view's refusal takes away both the effect and the target row, so no mark is shown for a
    // drop that would do nothing.
    EXPECT_EQ(DragTo(target(), data.get(), tree().hwnd(), {At(fileA_, 8)}), DWORD{DROPEFFECT_NONE});
    EXPECT_EQ(tree().DragState().target, nullptr);
    EXPECT_EQ(DropAt(target(), data.get(), tree().hwnd(), At(fileA_, 8)), DWORD{DROPEFFECT_NONE});
    // A busy view takes no move either.
    view_.busy = true;
    // fileB_ is not in the refused set, so only the busy flag can cause this refusal.
    EXPECT_EQ(DropAt(target(), data.get(), tree().hwnd(), At(fileB_, 8)), DWORD{DROPEFFECT_NONE});
    EXPECT_EQ(view_.moves.size(), 1u);
}

TEST_F(TreeDropTest, FileListReachesInsertDroppedWithThePosition) {
    auto data = FileListData({"C:\\music\\one.mp3", "C:\\music\\two.mp3"});
    // Always a copy: a move would let the file manager delete the dropped files.
    EXPECT_EQ(DragTo(target(), data.get(), tree().hwnd(), {At(fileB_, 1)}), DWORD{DROPEFFECT_COPY});
    target()->DragLeave();
    // One pixel below the label's top is in the zone for above, hence mark 1 on fileB_.
    EXPECT_EQ(DropAt(target(), data.get(), tree().hwnd(), At(fileB_, 1)), DWORD{DROPEFFECT_COPY});
    ASSERT_EQ(view_.inserted.size(), 1u);
    EXPECT_EQ(view_.inserted[0].first, (std::vector<std::string>{"C:\\music\\one.mp3", "C:\\music\\two.mp3"}));
    EXPECT_EQ(view_.inserted[0].second.target, fileB_);
    EXPECT_EQ(view_.inserted[0].second.mark, 1);
    EXPECT_FALSE(tree().IsDragging() && tree().DragState().target);

    // Below the last row: no target row, the end of the list.
    POINT below{20, Label(fileB_).bottom + 40};
    DropAt(target(), data.get(), tree().hwnd(), below);
    ASSERT_EQ(view_.inserted.size(), 2u);
    EXPECT_EQ(view_.inserted[1].second.target, nullptr);
    EXPECT_EQ(view_.inserted[1].second.mark, 3);

    // A source that allows only a copy can drop; one that allows only a move cannot.
    EXPECT_EQ(DragTo(target(), data.get(), tree().hwnd(), {At(fileA_, 8)}, DROPEFFECT_COPY), DWORD{DROPEFFECT_COPY});
    target()->DragLeave();
    EXPECT_EQ(DropAt(target(), data.get(), tree().hwnd(), At(fileA_, 8), DROPEFFECT_COPY), DWORD{DROPEFFECT_COPY});
    ASSERT_EQ(view_.inserted.size(), 3u);
    EXPECT_EQ(view_.inserted[2].second.target, fileA_);
    EXPECT_EQ(DragTo(target(), data.get(), tree().hwnd(), {At(fileA_, 8)}, DROPEFFECT_MOVE), DWORD{DROPEFFECT_NONE});
    target()->DragLeave();
    EXPECT_EQ(DropAt(target(), data.get(), tree().hwnd(), At(fileA_, 8), DROPEFFECT_MOVE), DWORD{DROPEFFECT_NONE});
    // The refused move added nothing, so the count stays at the three drops before it.
    EXPECT_EQ(view_.inserted.size(), 3u);

    // Refused while the view loads.
    view_.busy = true;
    // The default effects include copy and this row took a drop before, so the busy flag is the
    // only reason left for refusing.
    EXPECT_EQ(DropAt(target(), data.get(), tree().hwnd(), At(fileA_, 8)), DWORD{DROPEFFECT_NONE});
    EXPECT_EQ(view_.inserted.size(), 3u);
}

TEST_F(TreeDropTest, ExternalItemsGoBackWithTheirValue) {
    view_.busy = true;  // not tested for items of other plug-ins
    // The temporary data object lives until the end of the whole statement, so its pointer stays
    // valid through enter and drop.
    DropAt(target(), ExternalData(0).get(), tree().hwnd(), At(folder_, 8));
    DropAt(target(), ExternalData(7).get(), tree().hwnd(), At(fileA_, 8));
    ASSERT_EQ(view_.external.size(), 2u);
    // A value of 0 is passed on like any other and is not taken for missing data.
    EXPECT_EQ(view_.external[0], std::make_pair(folder_, DWORD{0}));
    EXPECT_EQ(view_.external[1], std::make_pair(fileA_, DWORD{7}));
    EXPECT_EQ(tree().DragState().mark, 0);
}

TEST_F(TreeDropTest, DraggingNearAnEdgeScrollsLineByLine) {
    // Forty more rows make the list taller than the 200 pixel view, so there is something to
    // scroll.
    for (int i = 0; i < 40; ++i) Add("more", kNodeFile);
    const RECT client = view_.Tree().ClientRect();
    auto data = FileListData({"C:\\x.mp3"});
    const int before = ::GetScrollPos(tree().hwnd(), SB_VERT);
    // The same point twice: DragEnter and DragOver each scroll one line, giving before + 2. The
    // pointer need not move for the scrolling to go on.
    DragTo(target(), data.get(), tree().hwnd(), {POINT{20, client.bottom - 5}, POINT{20, client.bottom - 5}});
    const int after = ::GetScrollPos(tree().hwnd(), SB_VERT);
    EXPECT_EQ(after, before + 2);
    ASSERT_FALSE(view_.events.empty());
    // The view is told the position after the scrolling, so a slider that follows it matches the
    // tree.
    EXPECT_EQ(view_.events.back(), std::make_pair(std::string("OnPosChanged"), after));
    // One point near the top means one call and so one line back.
    DragTo(target(), data.get(), tree().hwnd(), {POINT{20, client.top + 5}});
    EXPECT_EQ(::GetScrollPos(tree().hwnd(), SB_VERT), after - 1);
    target()->DragLeave();
}

TEST_F(TreeDropTest, ARowDraggedInTheTreeRunsThePlatformsDragLoop) {
    // The press turns into a drag (TVN_BEGINDRAG), the platform's loop finds our drop target
    // under the cursor, and the release drops there.
    const RECT fromLabel = Label(fileB_);
    // The press lands in the middle of the label's height, so that it hits the row itself.
    const POINT from{fromLabel.left + 4, (fromLabel.top + fromLabel.bottom) / 2};
    POINT to = At(folder_, 8);
    POINT screen = to;
    ::ClientToScreen(tree().hwnd(), &screen);
    ::SetCursorPos(screen.x, screen.y);
    // Far enough sideways to count as a drag: with a drag width of 4 pixels the pointer moves 2 *
    // 4 + 4 = 12.
    const LPARAM moved = MAKELPARAM(from.x + 2 * ::GetSystemMetrics(SM_CXDRAG) + 4, from.y - 12);
    // The move and the release are queued before the press is sent. Send returns only when the
    // press has been handled, and the loops that run inside it must find both messages waiting.
    tree().Post(WM_MOUSEMOVE, MK_LBUTTON, moved);
    tree().Post(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    tree().Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    ASSERT_EQ(view_.moves.size(), 1u);
    // The source is the row that was pressed, and not merely the one selected or under the cursor
    // at the end.
    EXPECT_EQ(view_.moves[0].source, fileB_);
    EXPECT_EQ(view_.moves[0].target, folder_);
    EXPECT_EQ(view_.moves[0].mark, 2);
    EXPECT_FALSE(tree().IsDragging());
}

}  // namespace
