/*
 * Puts a playlist tree into its container on a real popup window and drives it through the message
 * queue. A mouse gesture is queued back to front: moves and the release are posted first, then the
 * press is sent, so that a modal loop started by the press finds the rest already waiting. Pump
 * then drains whatever is left before the helper returns. The container's handlers record the
 * notifications they get in fields that tests read, and answer vetoes from other fields. Platform
 * goes past the tree's subclass, so the control's own rows can be set against the tree's.
 */
#include "TreeFixture.h"

namespace {
constexpr UINT kLaterMessage = WM_APP + 0x40;
}

BEGIN_MESSAGE_TABLE(TestView, CHeaderTreeWnd)
    ON_NOTIFY_CODE(TVN_SELCHANGINGA, OnSelChanging)
    ON_NOTIFY_CODE(TVN_BEGINRDRAGA, OnBeginRDrag)
    ON_NOTIFY_CODE(TVN_DELETEITEMA, OnDeleteItem)
    ON_MESSAGE(kLaterMessage, OnLater)
END_MESSAGE_TABLE()

void TestView::Later(std::function<void()> fn) {
    // Queued before the message is posted. One message goes out per function and OnLater runs one
    // function per message, so they run in the order they were handed in.
    later_.push_back(std::move(fn));
    Post(kLaterMessage);
}

LRESULT TestView::OnLater(WPARAM, LPARAM) {
    if (later_.empty()) return 0;
    // Taken out of the deque before it runs, since fn may call Later or pump messages and so
    // re-enter this handler.
    std::function<void()> fn = std::move(later_.front());
    later_.pop_front();
    fn();
    return 0;
}

LRESULT TestView::OnDeleteItem(WPARAM, LPARAM) {
    ++deleteNotifications;
    return 0;
}

int TestView::Slots(int slot) const {
    int n = 0;
    for (const Hook& h : hooks) n += h.slot == slot;
    return n;
}

HTREEITEM TestView::ItemAtRow(int row) {
    auto it = rowMap.find(row);
    return it == rowMap.end() ? nullptr : it->second;
}

LRESULT TestView::OnSelChanging(WPARAM, LPARAM lp) {
    const auto* nm = reinterpret_cast<const NMTREEVIEWA*>(lp);
    // A change about a range carries no item in either field; it is recorded as null and answered
    // by vetoRanges.
    HTREEITEM item = nm->itemNew.hItem ? nm->itemNew.hItem : nm->itemOld.hItem;
    selChanging.push_back(item);
    if (!item) return vetoRanges ? 1 : 0;
    return veto && item == veto ? 1 : 0;
}

LRESULT TestView::OnBeginRDrag(WPARAM, LPARAM lp) {
    rightDrags.push_back(reinterpret_cast<const NMTREEVIEWA*>(lp)->itemNew.hItem);
    return 0;
}

namespace {
const wchar_t kFrameClass[] = L"TreeTestFrame";
}

void TreeTest::SetUp() {
    SetTreeHeaderHeight(17);
    // SetUp runs for each test, but a window class can be registered just once per process; a
    // second attempt would return 0 and fail the assertion below.
    static const ATOM atom = [] {
        WNDCLASSEXW wc{sizeof(wc)};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = kFrameClass;
        return ::RegisterClassExW(&wc);
    }();
    ASSERT_NE(atom, 0);
    frame_ = ::CreateWindowExW(0, kFrameClass, L"frame", WS_POPUP | WS_VISIBLE, 50, 50, 320, 420, nullptr, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(frame_, nullptr);
    ASSERT_TRUE(view_.Create(TVS_HASBUTTONS | TVS_LINESATROOT, RECT{0, 0, 300, 400}, frame_, 0x7000));
    ASSERT_EQ(tree().Initialize(&view_), 1);
    SetModifiers(false, false);
    Pump();
}

void TreeTest::TearDown() {
    SetModifiers(false, false);
    // SetUp may have stopped before the frame existed. Destroying the frame takes the tree's
    // window with it, while the units its rows may point to are still alive.
    if (frame_) ::DestroyWindow(frame_);
    Pump();
}

FACTORY_UNIT_INFO* TreeTest::NewUnit(const char* title, int imageKind, int nodeKind) {
    // Held through unique_ptr so that the returned address stays valid when the vector grows.
    units_.push_back(std::make_unique<FACTORY_UNIT_INFO>());
    FACTORY_UNIT_INFO* unit = units_.back().get();
    unit->title = title;
    unit->imageKind = imageKind;
    unit->nodeKind = nodeKind;
    return unit;
}

HTREEITEM TreeTest::Add(const char* text, HTREEITEM parent, FACTORY_UNIT_INFO* unit) {
    HTREEITEM item = tree().InsertRow(TVIF_TEXT, text, 0, 0, 0, 0, unit, parent, TVI_LAST);
    EXPECT_NE(item, nullptr);
    return item;
}

std::vector<HTREEITEM> TreeTest::AddRows(int n) {
    std::vector<HTREEITEM> rows;
    for (int i = 0; i < n; ++i) rows.push_back(Add(std::to_string(i).c_str()));
    return rows;
}

POINT TreeTest::Center(HTREEITEM item) {
    RECT r{};
    EXPECT_TRUE(tree().GetItemRect(item, &r, TRUE));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

POINT TreeTest::BelowLastRow() {
    HTREEITEM last = nullptr;
    // Without rows the rectangle stays zero and the point is 40,30; with a last row ending at 68
    // it is 40,98.
    for (HTREEITEM i = tree().GetRootItem(); i; i = tree().GetNextVisibleItem(i)) last = i;
    RECT r{};
    if (last) tree().GetItemRect(last, &r, FALSE);
    return POINT{40, r.bottom + 30};
}

POINT TreeTest::ExpandButton(HTREEITEM item) {
    RECT label{};
    EXPECT_TRUE(tree().GetItemRect(item, &label, TRUE));
    const int y = (label.top + label.bottom) / 2;
    // The button's place depends on depth and indent, so it is searched for pixel by pixel, from
    // the left edge up to the label, at the row's middle height.
    for (int x = 0; x < label.left; ++x) {
        UINT flags = 0;
        if (tree().HitTest(POINT{x, y}, &flags) == item && (flags & TVHT_ONITEMBUTTON)) return POINT{x, y};
    }
    ADD_FAILURE() << "no expand button";
    return POINT{0, y};
}

void TreeTest::ClickAt(POINT p, UINT keys, bool left) {
    // The release must be in the queue before the press is sent: the press can enter a loop that
    // waits for it and would otherwise not return.
    tree().Post(left ? WM_LBUTTONUP : WM_RBUTTONUP, keys, Lp(p));
    tree().Send(left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, keys | (left ? MK_LBUTTON : MK_RBUTTON), Lp(p));
    Pump();
}

void TreeTest::Click(HTREEITEM item, UINT keys, bool left) { ClickAt(Center(item), keys, left); }

void TreeTest::Drag(HTREEITEM item, UINT keys, bool left) {
    const POINT p = Center(item);
    const UINT button = left ? MK_LBUTTON : MK_RBUTTON;
    // The platform's drag loop drops where the cursor is: off the tree, so the drag ends in nothing.
    ::SetCursorPos(0, 0);
    // Posted ahead of the release, so the loop sees the movement first. With a drag threshold of 4
    // the move is 12 pixels to the right.
    tree().Post(WM_MOUSEMOVE, keys | button, Lp(POINT{p.x + 2 * ::GetSystemMetrics(SM_CXDRAG) + 4, p.y + 12}));
    tree().Post(left ? WM_LBUTTONUP : WM_RBUTTONUP, keys, Lp(p));
    tree().Send(left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, keys | button, Lp(p));
    Pump();
}

void TreeTest::Band(POINT from, POINT to, UINT keys, bool escape) {
    ParkCursor(to);
    tree().Post(WM_MOUSEMOVE, keys | MK_LBUTTON, Lp(to));
    if (escape) tree().Post(WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    tree().Post(WM_LBUTTONUP, keys, Lp(to));
    tree().Send(WM_LBUTTONDOWN, keys | MK_LBUTTON, Lp(from));
    Pump();
}

void TreeTest::ParkCursor(POINT client) {
    ::ClientToScreen(tree().hwnd(), &client);
    ::SetCursorPos(client.x, client.y);
}

void TreeTest::SetModifiers(bool ctrl, bool shift) {
    // The current state is read first so that other keys keep theirs. The high bit, 0x80, marks a
    // key as down.
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = keys[VK_LCONTROL] = ctrl ? 0x80 : 0;
    keys[VK_SHIFT] = keys[VK_LSHIFT] = shift ? 0x80 : 0;
    ::SetKeyboardState(keys);
}

void TreeTest::Key(UINT vk, bool ctrl, bool shift) {
    // The modifiers stay down until both the press and the release have been dispatched, then are
    // cleared for the next helper.
    SetModifiers(ctrl, shift);
    tree().Post(WM_KEYDOWN, vk, 0x00000001);
    Pump();
    tree().Post(WM_KEYUP, vk, 0xC0000001);
    Pump();
    SetModifiers(false, false);
}

void TreeTest::Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

std::vector<HTREEITEM> TreeTest::Selected() {
    std::vector<HTREEITEM> list;
    tree().GetSelectedList(list);
    return list;
}

void TreeTest::Select(const std::vector<HTREEITEM>& items) {
    // Starts from an empty selection. A failing assertion leaves just this helper; the calling
    // test goes on.
    tree().SelectAll(FALSE);
    for (HTREEITEM i : items) ASSERT_TRUE(tree().SetItemState(i, TVIS_SELECTED, TVIS_SELECTED));
}

LRESULT TreeTest::Platform(UINT msg, WPARAM wp, LPARAM lp) {
    // The class keeps the platform's procedure; the window's own is the tree's subclass.
    const auto proc = reinterpret_cast<WNDPROC>(::GetClassLongPtrW(tree().hwnd(), GCLP_WNDPROC));
    // The class value may be a handle rather than a plain address, so it has to go through
    // CallWindowProcW.
    return ::CallWindowProcW(proc, tree().hwnd(), msg, wp, lp);
}

std::vector<HTREEITEM> TreeTest::PlatformVisible() {
    std::vector<HTREEITEM> rows;
    for (auto i = reinterpret_cast<HTREEITEM>(Platform(TVM_GETNEXTITEM, TVGN_ROOT, 0)); i;
         i = reinterpret_cast<HTREEITEM>(Platform(TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(i))))
        rows.push_back(i);
    return rows;
}

std::vector<HTREEITEM> TreeTest::Visible() {
    std::vector<HTREEITEM> rows;
    for (HTREEITEM i = tree().GetRootItem(); i; i = tree().GetNextVisibleItem(i)) rows.push_back(i);
    return rows;
}

std::vector<std::pair<HTREEITEM, int>> TreeTest::PlatformShape() {
    std::vector<std::pair<HTREEITEM, int>> rows;
    auto next = [&](UINT code, HTREEITEM item) {
        return reinterpret_cast<HTREEITEM>(Platform(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    };
    // Siblings are walked by the loop and children by recursion. Root A with child B, followed by
    // root C, gives A 0, B 1, C 0.
    std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int depth) {
        for (; item; item = next(TVGN_NEXT, item)) {
            rows.emplace_back(item, depth);
            walk(next(TVGN_CHILD, item), depth + 1);
        }
    };
    walk(next(TVGN_ROOT, nullptr), 0);
    return rows;
}
