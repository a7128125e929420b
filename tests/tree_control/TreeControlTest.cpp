// What callers of our tree control rely on, on real windows: handles after deletions, the caret
// on deletion and closing, notifications and their order, the 8-bit and UTF-16 forms, hit tests,
// scrolling and rectangles, input, and long lists.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "treecontrol/TreeControl.h"

namespace {

// Each test opens a Host, a live parent window with a tree as its child, drives the tree with
// window messages and compares the replies with expected values. The tree reports back through
// WM_NOTIFY, which the host's window procedure records as Note entries and answers with values the
// test has set beforehand. Because messages are sent on one thread, the notes are complete when
// the send returns, so tests clear them just before the step they measure. Sample supplies a small
// tree of known shape. Mouse tests also put messages in the queue and drain it with Pump.
struct Note {
    UINT code;
    // For TVN_KEYDOWN this field carries the virtual key code instead of an item's data.
    LPARAM item;  // itemNew's data (itemOld's for deletions), -1 for none
    // Expansions, deletions, keys and double clicks leave this at -1.
    LPARAM old;
    // Copied from the notification for selection-changing and item-expanding; the other codes are
    // recorded with 0.
    UINT action;
};

// Owns the parent window, and through it the tree. The window keeps this object's address, so a
// Host must stay where it was built for as long as its window lives.
class Host {
public:
    // With ansi set, the parent answers the format query with NFR_ANSI, and the tree then sends
    // the A codes; otherwise it sends the W codes. The style is added to WS_CHILD and WS_VISIBLE.
    explicit Host(bool ansi, DWORD style = TVS_HASBUTTONS | TVS_LINESATROOT) : ansi_(ansi) {
        // A function-local static registers the window class on the first Host and is skipped for
        // later ones; registering the same name again would fail.
        static const ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &Host::Proc;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.lpszClassName = L"TreeControlTestHost";
            return ::RegisterClassW(&wc);
        }();
        (void)atom;
        // Passing this as the creation parameter lets Proc attach the object in WM_NCCREATE,
        // before the tree exists and starts to send notifications.
        parent_ = ::CreateWindowExW(0, L"TreeControlTestHost", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                                    nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
        // For a child window the menu argument is its control id, here 7. The fixed size of 200 by
        // 160 decides how many rows make a page in the scrolling and key tests.
        tree_ = ::CreateWindowExW(0, CTreeControl::ClassName(), L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 200, 160,
                                  parent_, reinterpret_cast<HMENU>(7), CTreeControl::Module(), nullptr);
    }
    // Destroying the parent destroys a tree that still exists. Notifications sent meanwhile still
    // find the vectors alive, since members are destroyed after this body has run.
    ~Host() {
        if (parent_) ::DestroyWindow(parent_);
    }
    HWND tree() const { return tree_; }
    HWND parent() const { return parent_; }
    std::vector<Note>& notes() { return notes_; }
    std::vector<std::string>& texts() { return texts_; }
    // The answer to TVN_SELCHANGING; a nonzero value refuses the new caret.
    LRESULT vetoSelection = 0;
    // The answer to TVN_ITEMEXPANDING; a nonzero value keeps the item as it is.
    LRESULT vetoExpand = 0;
    // The answer to NM_DBLCLK; a nonzero value says the parent dealt with it, so the tree does not
    // toggle the row.
    LRESULT handleDoubleClick = 0;
    // Makes the parent destroy the tree from inside the selection-changing notification, while the
    // tree is still handling the message that caused it.
    bool destroyOnSelection = false;
    // Bytes in the system code page: copied as they are for an 8-bit request, converted for a
    // UTF-16 one.
    const char* callbackText = "callback";

    // The tree belongs to the calling thread, so its window procedure runs to the end, nested
    // notifications included, before this returns. If the window has been destroyed, SendMessageW
    // fails and gives 0.
    LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageW(tree_, msg, wp, lp); }

    // Without a text the item is named after its id, so id 21 becomes "Item 21". The result is
    // null when the tree refuses the insertion.
    HTREEITEM Insert(HTREEITEM parent, HTREEITEM after, LPARAM id, const wchar_t* text = nullptr) {
        TVINSERTSTRUCTW insert{};
        insert.hParent = parent;
        insert.hInsertAfter = after;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM;
        // This string has to outlive the Send below, because pszText points into it.
        const std::wstring own = text ? text : L"Item " + std::to_wstring(id);
        insert.item.pszText = const_cast<wchar_t*>(own.c_str());
        insert.item.lParam = id;
        return reinterpret_cast<HTREEITEM>(Send(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    }
    // Gives -2 when the tree rejects the handle, which keeps a refusal apart from the -1 that
    // notes use for no item.
    LPARAM IdOf(HTREEITEM item) const {
        TVITEMW it{};
        it.mask = TVIF_PARAM | TVIF_HANDLE;
        it.hItem = item;
        return Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)) ? it.lParam : -2;
    }
    // The relation goes in wParam and the item in lParam. Relations of the whole tree, such as the
    // caret or the root, are asked with a null item.
    HTREEITEM Next(HTREEITEM item, UINT code) const {
        return reinterpret_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    }
    // TVM_GETITEMRECT takes the item's handle from the first bytes of the RECT that it then fills
    // with the answer, hence the copy into it. With label TRUE the rectangle covers the text
    // alone, otherwise the whole row. It fails for an item hidden under a closed parent.
    bool Rect(HTREEITEM item, BOOL label, RECT* rect) const {
        std::memcpy(rect, &item, sizeof(item));
        return Send(TVM_GETITEMRECT, label, reinterpret_cast<LPARAM>(rect)) != 0;
    }
    // Leaves out focus changes and text requests, which depend on activation and painting rather
    // than on the step under test. Positions here can therefore differ from positions in notes().
    std::vector<UINT> Codes() const {
        std::vector<UINT> codes;
        for (const Note& n : notes_)
            if (n.code != NM_SETFOCUS && n.code != NM_KILLFOCUS && n.code != TVN_GETDISPINFOA && n.code != TVN_GETDISPINFOW)
                codes.push_back(n.code);
        return codes;
    }
    // Handles what is already queued for this thread's windows and returns without waiting for
    // more.
    void Pump() {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }

private:
    // Messages that arrive before WM_NCCREATE find a null pointer here and get the default
    // handling.
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        // There is no return after storing the pointer: DefWindowProcW must still handle
        // WM_NCCREATE, since a zero answer would cancel the creation of the window.
        if (msg == WM_NCCREATE)
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                                reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
        auto* self = reinterpret_cast<Host*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // The tree asks this of its parent to learn which form of notification to send.
        if (self && msg == WM_NOTIFYFORMAT && lp == NF_QUERY) return self->ansi_ ? NFR_ANSI : NFR_UNICODE;
        if (self && msg == WM_NOTIFY) return self->OnNotify(reinterpret_cast<NMHDR*>(lp));
        return ::DefWindowProcW(hwnd, msg, wp, lp);
    }
    // The returned value travels back to the tree as the result of its WM_NOTIFY, which is how the
    // veto fields take effect.
    LRESULT OnNotify(NMHDR* header) {
        auto* tv = reinterpret_cast<NMTREEVIEWA*>(header);  // the A and W forms share the layout
        // An absent item has a null hItem and is recorded as -1, so it cannot be mistaken for an
        // item whose data is 0.
        auto id = [](const TVITEMA& item) { return item.hItem ? item.lParam : LPARAM(-1); };
        const UINT code = header->code;
        switch (code) {
        case TVN_GETDISPINFOA: {
            auto* info = reinterpret_cast<NMTVDISPINFOA*>(header);
            if ((info->item.mask & TVIF_TEXT) && info->item.pszText) lstrcpynA(info->item.pszText, callbackText, info->item.cchTextMax);
            break;
        }
        case TVN_GETDISPINFOW: {
            // Converting with length -1 includes the terminator, so the tree receives a complete
            // string.
            auto* info = reinterpret_cast<NMTVDISPINFOW*>(header);
            if ((info->item.mask & TVIF_TEXT) && info->item.pszText)
                ::MultiByteToWideChar(CP_ACP, 0, callbackText, -1, info->item.pszText, info->item.cchTextMax);
            break;
        }
        case TVN_SELCHANGINGA:
        case TVN_SELCHANGINGW:
            // Recorded before the window may be destroyed below, so the note exists in that case
            // too.
            notes_.push_back({code, id(tv->itemNew), id(tv->itemOld), tv->action});
            if (destroyOnSelection) ::DestroyWindow(header->hwndFrom);
            // Keeps a copy of the text, because the pointer belongs to the notification being
            // handled.
            if (code == TVN_SELCHANGINGA && tv->itemNew.pszText) texts_.push_back(tv->itemNew.pszText);
            return vetoSelection;
        case TVN_ITEMEXPANDINGA:
        case TVN_ITEMEXPANDINGW:
            notes_.push_back({code, id(tv->itemNew), -1, tv->action});
            return vetoExpand;
        case NM_DBLCLK:
            notes_.push_back({code, -1, -1, 0});
            return handleDoubleClick;
        case TVN_DELETEITEMA:
        case TVN_DELETEITEMW:
            // A deletion describes its item in itemOld, so that is what goes into the note's item
            // field.
            notes_.push_back({code, id(tv->itemOld), -1, 0});
            return 0;
        case TVN_KEYDOWN:
            notes_.push_back({code, reinterpret_cast<NMTVKEYDOWN*>(header)->wVKey, -1, 0});
            return 0;
        default:
            notes_.push_back({code, id(tv->itemNew), id(tv->itemOld), 0});
            return 0;
        }
        // Reached only by the two text requests, which leave the switch with break; the other
        // cases return on their own.
        notes_.push_back({code, -1, -1, 0});
        return 0;
    }

    // Set before the windows are created, since the tree can ask for the format during its own
    // creation.
    bool ansi_;
    HWND parent_ = nullptr;
    HWND tree_ = nullptr;
    std::vector<Note> notes_;
    std::vector<std::string> texts_;
};

// A root with three top-level items; the middle one open with three children.
struct Sample {
    // Top-level ids are 1 to 3 and the children of b are 21 to 23. With b open, the rows from the
    // top are a, b, b1, b2, b3, c, and the tests count on this order.
    explicit Sample(Host& host) {
        a = host.Insert(TVI_ROOT, TVI_LAST, 1);
        b = host.Insert(TVI_ROOT, TVI_LAST, 2);
        c = host.Insert(TVI_ROOT, TVI_LAST, 3);
        b1 = host.Insert(b, TVI_LAST, 21);
        b2 = host.Insert(b, TVI_LAST, 22);
        b3 = host.Insert(b, TVI_LAST, 23);
        host.Send(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(b));
        // Drops whatever the building itself announced, so a test starts with an empty record.
        host.notes().clear();
    }
    // Plain copies of the handles; they keep their value after the item is deleted, which the
    // stale-handle test makes use of.
    HTREEITEM a, b, c, b1, b2, b3;
};

TEST(TreeControl, RegistersOnceAndCreatesItsWindows) {
    // Asked twice in a row, and again inside Host, to show that repeated calls keep giving the
    // same name.
    EXPECT_STREQ(CTreeControl::ClassName(), L"MavrinTree");
    EXPECT_STREQ(CTreeControl::ClassName(), L"MavrinTree");
    Host host(false);
    ASSERT_NE(host.tree(), nullptr);
    wchar_t name[32] = {};
    ::GetClassNameW(host.tree(), name, 32);
    EXPECT_STREQ(name, L"MavrinTree");
    EXPECT_EQ(host.Send(TVM_GETCOUNT), 0);
}

TEST(TreeControl, StaleAndForeignHandlesGetTheFailureAnswer) {
    Host host(false);
    Host other(false);
    Sample s(host);
    const HTREEITEM gone = s.b2;
    ASSERT_TRUE(host.Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(gone)));
    // The freed slot is used again: the new item's handle still differs from the old one.
    const HTREEITEM fresh = host.Insert(s.b, TVI_LAST, 99);
    EXPECT_NE(fresh, gone);
    // Both this item and s.a are the first in their tree, so a handle that held a mere position
    // could match an item of the other tree.
    const HTREEITEM foreign = other.Insert(TVI_ROOT, TVI_LAST, 5);
    // A deleted item's handle, a live handle of another tree, and two made-up values, one small
    // and one with nearly every bit set.
    const HTREEITEM bad[] = {gone, foreign, reinterpret_cast<HTREEITEM>(static_cast<uintptr_t>(0x12345)),
                             reinterpret_cast<HTREEITEM>(~static_cast<uintptr_t>(0x77))};
    for (HTREEITEM h : bad) {
        SCOPED_TRACE(reinterpret_cast<uintptr_t>(h));
        EXPECT_EQ(host.IdOf(h), -2);
        // The data to be set is 0. If a stale handle reached the item now in the freed slot, that
        // item would lose its 99 and the check after the loop would fail.
        TVITEMW set{};
        set.mask = TVIF_PARAM | TVIF_HANDLE;
        set.hItem = h;
        EXPECT_FALSE(host.Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&set)));
        EXPECT_FALSE(host.Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(h)));
        EXPECT_FALSE(host.Send(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(h)));
        EXPECT_FALSE(host.Send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(h)));
        EXPECT_FALSE(host.Send(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(h)));
        EXPECT_EQ(host.Send(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(h), 0xFFFF), 0);
        EXPECT_EQ(host.Next(h, TVGN_NEXT), nullptr);
        EXPECT_EQ(host.Next(h, TVGN_CHILD), nullptr);
        EXPECT_EQ(host.Next(h, TVGN_NEXTVISIBLE), nullptr);
        RECT r{};
        EXPECT_FALSE(host.Rect(h, FALSE, &r));
        // No field is marked as given, so the unusable parent is the reason for the refusal.
        TVINSERTSTRUCTW insert{};
        insert.hParent = h;
        insert.hInsertAfter = TVI_LAST;
        EXPECT_EQ(host.Send(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)), 0);
    }
    // Six items from the sample, less one deleted, plus one added; the refused insertions and
    // deletions must not have shifted this.
    EXPECT_EQ(host.Send(TVM_GETCOUNT), 6);
    EXPECT_EQ(host.IdOf(fresh), 99);
}

TEST(TreeControl, ImagesOfAnyIndexComeBackAsSetAndDoNotPassToTheNextItemOfTheSlot) {
    // A node keeps 16 bits of each image; wider indices are kept beside it.
    Host host(false);
    // The values surround the signed 16-bit limits: 32767 and -32768 still fit, 32768 is the first
    // that does not. -1 is I_IMAGECALLBACK.
    const int images[] = {0, 7, -1, -2, 32767, -32767, -32768, 32768, 1 << 20, INT32_MIN, INT32_MAX, 3};
    const HTREEITEM item = host.Insert(TVI_ROOT, TVI_LAST, 1);
    const HTREEITEM other = host.Insert(TVI_ROOT, TVI_LAST, 2);
    for (int image : images) {
        SCOPED_TRACE(image);
        TVITEMW set{};
        set.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        set.hItem = item;
        set.iImage = image;
        // Differs from iImage in the low 16 bits, so swapping the two fields would show: 0 gives
        // 23130 and 32767 gives 9637.
        set.iSelectedImage = image ^ 0x5A5A;  // never the callback value here
        ASSERT_TRUE(host.Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&set)));
        TVITEMW get{};
        get.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        get.hItem = item;
        ASSERT_TRUE(host.Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get)));
        // For the callback value the tree may report what the parent answers instead of the stored
        // -1, so the comparison is left out.
        if (image != I_IMAGECALLBACK) EXPECT_EQ(get.iImage, image);
        EXPECT_EQ(get.iSelectedImage, set.iSelectedImage);
        // The neighbour was inserted without images and must go on reading 0, whatever is stored
        // for the first item.
        get.hItem = other;
        ASSERT_TRUE(host.Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get)));
        EXPECT_EQ(get.iImage, 0);
        EXPECT_EQ(get.iSelectedImage, 0);
    }
    TVITEMW wide{};
    wide.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    wide.hItem = item;
    wide.iImage = wide.iSelectedImage = 1 << 20;
    ASSERT_TRUE(host.Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&wide)));
    ASSERT_TRUE(host.Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)));
    // Were the wide index left behind on deletion, this item would show 1 << 20 instead of 0.
    const HTREEITEM fresh = host.Insert(TVI_ROOT, TVI_LAST, 3);  // in the freed slot
    TVITEMW get{};
    get.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    get.hItem = fresh;
    ASSERT_TRUE(host.Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get)));
    EXPECT_EQ(get.iImage, 0);
    EXPECT_EQ(get.iSelectedImage, 0);
}

TEST(TreeControl, DeletionAnnouncesEveryItemChildrenFirstAndMovesTheCaret) {
    struct Case {
        const char* name;
        int caret;      // index into the sample's items
        int deleted;
        int caretAfter; // -1: none
    };
    // 0 a, 1 b, 2 c, 3 b1, 4 b2, 5 b3
    const Case cases[] = {
        {"caret deleted, next sibling follows", 4, 4, 5},
        {"last child: the parent", 5, 5, 1},
        {"last top-level item: the previous one", 2, 2, 1},
        {"caret inside the deleted subtree", 4, 1, 2},
        {"caret elsewhere stays", 0, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, because the deletion alters the sample.
        Host host(false);
        Sample s(host);
        // The order must match the numbering used in the table: index 1 is b, indices 3 to 5 are
        // its children.
        const HTREEITEM items[] = {s.a, s.b, s.c, s.b1, s.b2, s.b3};
        host.Send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items[c.caret]));
        host.notes().clear();
        ASSERT_TRUE(host.Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(items[c.deleted])));
        const HTREEITEM caret = host.Next(nullptr, TVGN_CARET);
        EXPECT_EQ(caret, c.caretAfter < 0 ? nullptr : items[c.caretAfter]);
        if (caret) {
            EXPECT_TRUE(host.Send(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(caret), TVIS_SELECTED));
        }
        // The deletions come first, then the caret's move with no old item.
        std::vector<UINT> codes = host.Codes();
        // Deleting b takes its three children along, which makes four announcements; the other
        // deleted items are leaves and make one.
        const size_t deletions = c.deleted == 1 ? 4 : 1;
        ASSERT_GE(codes.size(), deletions);
        for (size_t k = 0; k < deletions; ++k) EXPECT_EQ(codes[k], TVN_DELETEITEMW);
        if (c.deleted == 1) {
            // The first child, 21, is announced first and b itself, 2, last, so a parent can
            // release the children's data before their owner's.
            EXPECT_EQ(host.notes()[0].item, 21);
            EXPECT_EQ(host.notes()[3].item, 2);
        }
        const bool moved = c.caret != c.caretAfter;
        // A moved caret adds the changing and changed pair. With the caret on b2 and b deleted,
        // that makes 4 + 2 = 6 codes, and the caret lands on c.
        EXPECT_EQ(codes.size(), deletions + (moved ? 2 : 0));
        if (moved) {
            EXPECT_EQ(host.notes()[deletions].code, TVN_SELCHANGINGW);
            EXPECT_EQ(host.notes()[deletions].old, -1);
        }
    }
}

TEST(TreeControl, ClosingAParentBringsTheCaretUpSilentlyAndResetDeletesTheChildren) {
    Host host(false);
    Sample s(host);
    host.Send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(s.b2));
    host.notes().clear();
    ASSERT_TRUE(host.Send(TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(s.b)));
    // Neither the closing nor the caret's move from b2 to b is announced when the closing comes by
    // message.
    EXPECT_TRUE(host.Codes().empty());
    EXPECT_EQ(host.Next(nullptr, TVGN_CARET), s.b);
    EXPECT_FALSE(host.Send(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(s.b2), TVIS_SELECTED));
    // Both bits are asked for and just the selected one comes back: b has taken the caret and is
    // closed.
    EXPECT_EQ(host.Send(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(s.b), TVIS_SELECTED | TVIS_EXPANDED), TVIS_SELECTED);

    // The item is already closed, yet the reset still succeeds and removes its three children,
    // leaving 6 - 3 = 3 items.
    ASSERT_TRUE(host.Send(TVM_EXPAND, TVE_COLLAPSE | TVE_COLLAPSERESET, reinterpret_cast<LPARAM>(s.b)));
    EXPECT_EQ(host.Codes(), (std::vector<UINT>{TVN_DELETEITEMW, TVN_DELETEITEMW, TVN_DELETEITEMW}));
    EXPECT_EQ(host.Next(s.b, TVGN_CHILD), nullptr);
    EXPECT_EQ(host.Send(TVM_GETCOUNT), 3);
    // It may be opened afresh: the parent is asked again.
    host.notes().clear();
    host.Insert(s.b, TVI_LAST, 24);
    // On the platform, TVM_EXPAND sends no notifications for an item marked as expanded once.
    // Getting both here shows that the reset cleared that mark.
    host.Send(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(s.b));
    EXPECT_EQ(host.Codes(), (std::vector<UINT>{TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}));
}

TEST(TreeControl, SelectionAndOpeningAnnounceThemselvesAndCanBeRefused) {
    Host host(false);
    Sample s(host);
    host.vetoSelection = TRUE;
    EXPECT_FALSE(host.Send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(s.a)));
    EXPECT_EQ(host.Next(nullptr, TVGN_CARET), nullptr);
    // A refused selection stops after the question, so no changed notification follows.
    EXPECT_EQ(host.Codes(), (std::vector<UINT>{TVN_SELCHANGINGW}));
    host.vetoSelection = FALSE;
    host.notes().clear();
    EXPECT_TRUE(host.Send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(s.a)));
    EXPECT_EQ(host.Codes(), (std::vector<UINT>{TVN_SELCHANGINGW, TVN_SELCHANGEDW}));
    EXPECT_EQ(host.notes()[1].item, 1);

    // A hidden item chosen opens its parents first, inside the announcement.
    host.Send(TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(s.b));
    host.notes().clear();
    EXPECT_TRUE(host.Send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(s.b3)));
    // The sample had already opened b once by message, yet opening it for the sake of the
    // selection is announced again.
    EXPECT_EQ(host.Codes(), (std::vector<UINT>{TVN_SELCHANGINGW, TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW, TVN_SELCHANGEDW}));
    RECT r{};
    // A hidden item has no rectangle, so success shows that b3 is really on display.
    EXPECT_TRUE(host.Rect(s.b3, FALSE, &r));

    // Refused opening: the item stays closed.
    host.vetoExpand = TRUE;
    // A newly made item has not been opened before, so opening it asks the parent and the veto can
    // apply.
    const HTREEITEM d = host.Insert(TVI_ROOT, TVI_LAST, 4);
    host.Insert(d, TVI_LAST, 41);
    EXPECT_FALSE(host.Send(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(d)));
    EXPECT_FALSE(host.Send(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(d), TVIS_EXPANDED));
}

TEST(TreeControl, AnsiParentsGetTheEightBitFormsAndTexts) {
    Host host(true);
    // "가나다" in the system's code page (949), through the 8-bit insertion.
    const char korean[] = "\xB0\xA1\xB3\xAA\xB4\xD9";
    TVINSERTSTRUCTA insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<char*>(korean);
    insert.item.lParam = 1;
    const HTREEITEM item = reinterpret_cast<HTREEITEM>(host.Send(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    ASSERT_NE(item, nullptr);

    wchar_t wide[16] = {};
    TVITEMW w{};
    w.mask = TVIF_TEXT;
    w.hItem = item;
    w.pszText = wide;
    w.cchTextMax = 16;
    ASSERT_TRUE(host.Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&w)));
    EXPECT_STREQ(wide, L"\uAC00\uB098\uB2E4");

    // An 8-bit buffer too short keeps whole characters only.
    struct Case {
        int buffer;
        const char* expected;
    };
    // The size counts the terminator. The whole text needs 7 bytes; 5 hold two characters; 4 leave
    // room for 3 bytes, and since half a character is not kept, one remains; 1 holds the
    // terminator alone.
    for (const Case& c : {Case{16, korean}, Case{5, "\xB0\xA1\xB3\xAA"}, Case{4, "\xB0\xA1"}, Case{1, ""}}) {
        char narrow[16];
        // The filler makes a missing terminator visible, since the comparison would run on into
        // the x characters.
        std::memset(narrow, 'x', sizeof(narrow));
        TVITEMA a{};
        a.mask = TVIF_TEXT;
        a.hItem = item;
        a.pszText = narrow;
        a.cchTextMax = c.buffer;
        ASSERT_TRUE(host.Send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&a)));
        EXPECT_STREQ(narrow, c.expected) << c.buffer;
    }

    host.Send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    ASSERT_FALSE(host.notes().empty());
    EXPECT_EQ(host.notes()[0].code, TVN_SELCHANGINGA);
    // One entry, because the host stores a text for the changing notification and not for the
    // changed one.
    ASSERT_EQ(host.texts().size(), 1u);
    EXPECT_EQ(host.texts()[0], korean);

    // A callback text is asked for in the 8-bit form too.
    host.callbackText = "\xB6\xF3";  // "라"
    TVINSERTSTRUCTA call{};
    call.hParent = TVI_ROOT;
    call.hInsertAfter = TVI_LAST;
    call.item.mask = TVIF_TEXT;
    call.item.pszText = LPSTR_TEXTCALLBACKA;
    const HTREEITEM asked = reinterpret_cast<HTREEITEM>(host.Send(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&call)));
    // The buffer still holds the earlier three characters, so the match below proves that the
    // callback's text was written over them.
    w.hItem = asked;
    ASSERT_TRUE(host.Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&w)));
    EXPECT_STREQ(wide, L"\uB77C");
}

TEST(TreeControl, HitTestsNameThePartUnderThePoint) {
    Host host(false, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
    Sample s(host);
    RECT label{};
    ASSERT_TRUE(host.Rect(s.b1, TRUE, &label));
    const int indent = static_cast<int>(host.Send(TVM_GETINDENT));
    RECT client{};
    ::GetClientRect(host.tree(), &client);
    struct Case {
        const char* name;
        POINT pt;
        UINT flags;
        HTREEITEM item;
    };
    const int y = (label.top + label.bottom) / 2;
    // b1 lies one level down, so two columns precede its label: with an indent of 20, x = 10 falls
    // in the first and x = 30 in the second. The second counts as the button column although b1
    // has no children. The point just above the client's bottom is empty only while six rows leave
    // room below them.
    const Case cases[] = {
        {"indent of a child", {indent / 2, y}, TVHT_ONITEMINDENT, s.b1},
        {"its button column", {indent + indent / 2, y}, TVHT_ONITEMBUTTON, s.b1},
        {"its label", {label.left + 1, y}, TVHT_ONITEMLABEL, s.b1},
        {"right of the label", {label.right + 2, y}, TVHT_ONITEMRIGHT, s.b1},
        {"below the rows", {5, client.bottom - 2}, TVHT_NOWHERE, nullptr},
        {"above the window", {5, -3}, TVHT_ABOVE, nullptr},
        {"below the window", {5, client.bottom + 3}, TVHT_BELOW, nullptr},
        {"left of it", {-4, y}, TVHT_TOLEFT, nullptr},
        {"right of it", {client.right + 4, y}, TVHT_TORIGHT, nullptr},
        {"above and left", {-4, -4}, TVHT_TOLEFT | TVHT_ABOVE, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVHITTESTINFO hit{};
        hit.pt = c.pt;
        // The item is reported twice, as the result and in hItem, and both are checked.
        const HTREEITEM found = reinterpret_cast<HTREEITEM>(host.Send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        EXPECT_EQ(hit.flags, c.flags);
        EXPECT_EQ(hit.hItem, c.item);
        EXPECT_EQ(found, c.item);
    }
}

TEST(TreeControl, ScrollingMovesTheRowsAndKeepsTheScrollBarRight) {
    Host host(false);
    std::vector<HTREEITEM> items;
    for (int k = 0; k < 40; ++k) items.push_back(host.Insert(TVI_ROOT, TVI_LAST, k));
    const int height = static_cast<int>(host.Send(TVM_GETITEMHEIGHT));
    const int page = static_cast<int>(host.Send(TVM_GETVISIBLECOUNT));
    ASSERT_GT(height, 0);
    SCROLLINFO info{sizeof(info), SIF_ALL};
    ASSERT_TRUE(::GetScrollInfo(host.tree(), SB_VERT, &info));
    // The range runs over row indices, so 40 rows end at 39.
    EXPECT_EQ(info.nMax, 39);
    EXPECT_EQ(static_cast<int>(info.nPage), page);

    struct Step {
        WPARAM code;
        int first;  // the first row shown after it
    };
    // The steps build on one another. With a page of 10 the first rows are 1, 11, 10, 30, 0 and 7.
    // The table holds while 1 + page does not pass the last scroll position, 40 - page.
    const Step steps[] = {
        {SB_LINEDOWN, 1}, {SB_PAGEDOWN, 1 + page}, {SB_LINEUP, page}, {SB_BOTTOM, 40 - page},
        {SB_TOP, 0},      {MAKEWPARAM(SB_THUMBPOSITION, 7), 7},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.code);
        host.Send(WM_VSCROLL, step.code);
        EXPECT_EQ(host.Next(nullptr, TVGN_FIRSTVISIBLE), items[static_cast<size_t>(step.first)]);
        EXPECT_EQ(::GetScrollPos(host.tree(), SB_VERT), step.first);
        RECT row{};
        ASSERT_TRUE(host.Rect(items[static_cast<size_t>(step.first)], FALSE, &row));
        EXPECT_EQ(row.top, 0);
        ASSERT_TRUE(host.Rect(items[static_cast<size_t>(step.first) + 1], FALSE, &row));
        EXPECT_EQ(row.top, height);
        // The rectangle stops one pixel short of the next row: with a height of 20 the second row
        // spans 20 to 39.
        EXPECT_EQ(row.bottom, 2 * height - 1);
    }
    // Making a row visible scrolls just enough.
    host.Send(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(items[30]));
    RECT row{};
    ASSERT_TRUE(host.Rect(items[30], FALSE, &row));
    EXPECT_EQ(row.top, (page - 1) * height);
}

TEST(TreeControl, ABatchWithRedrawOffIsLaidOutOnceWhenRedrawComesBack) {
    Host host(false);
    host.Insert(TVI_ROOT, TVI_LAST, 0);
    host.Send(WM_SETREDRAW, FALSE);
    std::vector<HTREEITEM> items;
    for (int k = 1; k <= 20000; ++k) items.push_back(host.Insert(TVI_ROOT, TVI_LAST, k));
    // Removes ids 1, 3, 5 and so on to 19999. The 10000 even ids and item 0 remain, 10001 rows in
    // all.
    for (size_t k = 0; k < items.size(); k += 2) host.Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(items[k]));
    SCROLLINFO info{sizeof(info), SIF_RANGE};
    ::GetScrollInfo(host.tree(), SB_VERT, &info);
    EXPECT_LT(info.nMax, 100);  // the bar is not touched while redraw is off
    host.Send(WM_SETREDRAW, TRUE);
    ::GetScrollInfo(host.tree(), SB_VERT, &info);
    EXPECT_EQ(info.nMax, 10000);
    EXPECT_EQ(host.Send(TVM_GETCOUNT), 10001);
    // Every row is where the order says.
    RECT row{};
    // The last item has id 20000 and an odd index, so it survived. Item 0 is row 0 and id 2k is
    // row k, which puts it on row 10000. Its rectangle is given although it lies far below the
    // window.
    ASSERT_TRUE(host.Rect(items.back(), FALSE, &row));
    EXPECT_EQ(row.top, 10000 * static_cast<int>(host.Send(TVM_GETITEMHEIGHT)));
    // Ids 2 and 4 are now neighbours, as id 3 between them was deleted.
    EXPECT_EQ(host.Next(items[1], TVGN_NEXTVISIBLE), items[3]);
}

TEST(TreeControl, DeletingEverythingAndDestroyingAnnounceEveryItemUnlessToldNotTo) {
    for (int run = 0; run < 4; ++run) {
        // The two bits of run give the four combinations: 0 deletes all, 1 destroys, 2 and 3 do
        // the same with the quiet style.
        const bool destroy = run & 1, quiet = run & 2;
        SCOPED_TRACE(std::string(destroy ? "destroy" : "delete all") + (quiet ? ", quiet" : ""));
        Host host(false);
        // wParam is the mask of bits to change and lParam their new values, so other extended
        // styles keep theirs.
        if (quiet) host.Send(TVM_SETEXTENDEDSTYLE, CTreeControl::kExQuietDeletions, CTreeControl::kExQuietDeletions);
        host.Send(WM_SETREDRAW, FALSE);
        HTREEITEM folder = host.Insert(TVI_ROOT, TVI_LAST, 0);
        // Of the 4999 items, 2500 odd ones go under the folder and 2499 even ones to the top
        // level; with the folder that makes 5000.
        for (int k = 1; k < 5000; ++k) host.Insert(k % 2 ? folder : TVI_ROOT, TVI_LAST, k);
        host.notes().clear();
        if (destroy)
            ::DestroyWindow(host.tree());
        else
            EXPECT_TRUE(host.Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
        size_t deletions = 0;
        for (const Note& n : host.notes()) deletions += n.code == TVN_DELETEITEMW;
        EXPECT_EQ(deletions, quiet ? 0u : 5000u);
        // After destruction there is no window left to question, so these checks apply to the
        // deletion runs.
        if (!destroy) {
            EXPECT_EQ(host.Send(TVM_GETCOUNT), 0);
            EXPECT_EQ(host.Next(nullptr, TVGN_ROOT), nullptr);
            EXPECT_EQ(host.Next(nullptr, TVGN_FIRSTVISIBLE), nullptr);
            EXPECT_EQ(host.IdOf(folder), -2);
        }
    }
}

TEST(TreeControl, MouseAndKeysWorkTheRows) {
    Host host(false);
    Sample s(host);
    RECT label{};
    ASSERT_TRUE(host.Rect(s.b, TRUE, &label));
    // Ten pixels left of the label is within the button column, as this tree has no images between
    // the two.
    const LPARAM onButton = MAKELPARAM(label.left - 10, label.top + 2);
    const LPARAM onLabel = MAKELPARAM(label.left + 2, label.top + 2);
    // The release is queued before the press is sent, so that a press handler which waits for
    // further mouse input finds it and Send can return. Pump then delivers whatever is left in the
    // queue.
    auto click = [&](UINT down, UINT up, LPARAM at) {
        ::PostMessageW(host.tree(), up, 0, at);
        host.Send(down, down == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON, at);
        host.Pump();
    };
    // The button toggles without choosing the row.
    click(WM_LBUTTONDOWN, WM_LBUTTONUP, onButton);
    // The sample opened b, so one toggle leaves it closed.
    EXPECT_FALSE(host.Send(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(s.b), TVIS_EXPANDED));
    // The label chooses it, and says so after NM_CLICK.
    host.notes().clear();
    click(WM_LBUTTONDOWN, WM_LBUTTONUP, onLabel);
    EXPECT_EQ(host.Next(nullptr, TVGN_CARET), s.b);
    std::vector<UINT> codes = host.Codes();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes[0], static_cast<UINT>(NM_CLICK));
    EXPECT_EQ(host.notes().back().action, 0u);
    // A double click toggles unless the parent says it handled NM_DBLCLK.
    host.handleDoubleClick = TRUE;
    // The parent claims the double click, so b stays closed here; the unclaimed one after it opens
    // b.
    host.Send(WM_LBUTTONDBLCLK, MK_LBUTTON, onLabel);
    EXPECT_FALSE(host.Send(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(s.b), TVIS_EXPANDED));
    host.handleDoubleClick = FALSE;
    host.Send(WM_LBUTTONDBLCLK, MK_LBUTTON, onLabel);
    EXPECT_TRUE(host.Send(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(s.b), TVIS_EXPANDED));
    // A move past the drag distance with the button down starts a drag of the row.
    host.notes().clear();
    const int away = ::GetSystemMetrics(SM_CXDRAG) + 5;
    ::PostMessageW(host.tree(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(label.left + 2 + away, label.top + 2));
    // The move was queued beforehand, as in click, so the pressed button finds it waiting and the
    // drag can begin without a release.
    host.Send(WM_LBUTTONDOWN, MK_LBUTTON, onLabel);
    host.Pump();
    codes = host.Codes();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), TVN_BEGINDRAGW);
    EXPECT_EQ(host.notes().back().item, 2);
    // A right click is NM_RCLICK and chooses nothing.
    host.notes().clear();
    RECT other{};
    ASSERT_TRUE(host.Rect(s.c, TRUE, &other));
    click(WM_RBUTTONDOWN, WM_RBUTTONUP, MAKELPARAM(other.left + 2, other.top + 2));
    EXPECT_EQ(host.Codes(), (std::vector<UINT>{static_cast<UINT>(NM_RCLICK)}));
    EXPECT_EQ(host.Next(nullptr, TVGN_CARET), s.b);

    // Keys, each announced first: Right goes into the open item, Left back to its parent.
    struct Key {
        WPARAM key;
        HTREEITEM caret;
    };
    // The caret starts on b, with rows a, b, b1, b2, b3, c. Page Down from a reaches c because the
    // six rows fit in one page, Up from c lands on b3 as the row above, and Backspace goes to the
    // parent. Each key starts from the caret the previous one left.
    const Key keys[] = {{VK_RIGHT, s.b1}, {VK_DOWN, s.b2}, {VK_LEFT, s.b}, {VK_END, s.c},
                        {VK_HOME, s.a},   {VK_NEXT, s.c},  {VK_UP, s.b3},  {VK_BACK, s.b}};
    for (const Key& k : keys) {
        SCOPED_TRACE(k.key);
        host.notes().clear();
        host.Send(WM_KEYDOWN, k.key, 1);
        EXPECT_EQ(host.Next(nullptr, TVGN_CARET), k.caret);
        ASSERT_FALSE(host.notes().empty());
        EXPECT_EQ(host.notes()[0].code, static_cast<UINT>(TVN_KEYDOWN));
        EXPECT_EQ(host.notes()[0].item, static_cast<LPARAM>(k.key));
    }
    // The last key left the caret on b, which the keypad minus closes and the plus opens again.
    host.Send(WM_KEYDOWN, VK_SUBTRACT, 1);
    EXPECT_FALSE(host.Send(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(s.b), TVIS_EXPANDED));
    host.Send(WM_KEYDOWN, VK_ADD, 1);
    EXPECT_TRUE(host.Send(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(s.b), TVIS_EXPANDED));
}

TEST(TreeControl, SortsChildrenByTextOrByTheCallersOrder) {
    Host host(false);
    const HTREEITEM c = host.Insert(TVI_ROOT, TVI_LAST, 3, L"cherry");
    const HTREEITEM a = host.Insert(TVI_ROOT, TVI_LAST, 1, L"Apple");
    const HTREEITEM b = host.Insert(TVI_ROOT, TVI_LAST, 2, L"banana");
    const HTREEITEM sorted = host.Insert(TVI_ROOT, TVI_SORT, 4, L"Blueberry");  // before the first that sorts after it
    // A zero parent stands for the top level. The expected order, banana before Blueberry, shows
    // that case is ignored; by plain character codes the capital would come first.
    ASSERT_TRUE(host.Send(TVM_SORTCHILDREN, 0, 0));
    std::vector<HTREEITEM> order;
    for (HTREEITEM i = host.Next(nullptr, TVGN_ROOT); i; i = host.Next(i, TVGN_NEXT)) order.push_back(i);
    EXPECT_EQ(order, (std::vector<HTREEITEM>{a, b, sorted, c}));
    TVSORTCB sort{};
    sort.hParent = TVI_ROOT;
    // The callback receives the items' data, not their handles or texts. It reverses the ids, so
    // the order becomes 4, 3, 2, 1.
    sort.lpfnCompare = [](LPARAM x, LPARAM y, LPARAM) -> int { return x < y ? 1 : x > y ? -1 : 0; };
    ASSERT_TRUE(host.Send(TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)));
    order.clear();
    for (HTREEITEM i = host.Next(nullptr, TVGN_ROOT); i; i = host.Next(i, TVGN_NEXT)) order.push_back(i);
    EXPECT_EQ(order, (std::vector<HTREEITEM>{sorted, c, b, a}));
    // Checks the backward link and the last row as well, since the walk above follows forward
    // links alone.
    EXPECT_EQ(host.Next(a, TVGN_PREVIOUS), b);
    EXPECT_EQ(host.Next(nullptr, TVGN_LASTVISIBLE), a);
    // One child is nothing to sort, as on the platform.
    const HTREEITEM lone = host.Insert(a, TVI_LAST, 5);
    (void)lone;
    sort.hParent = a;
    EXPECT_FALSE(host.Send(TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)));
}

TEST(TreeControl, ReordersChildrenInOnePassAndRefusesAnOrderThatIsNotThem) {
    Host host(false);
    Sample s(host);
    const UINT reorder = CTreeControl::ReorderMessage();
    // Walks from the first child along the next links. A null parent yields the top-level items,
    // which the last check relies on.
    auto children = [&](HTREEITEM parent) {
        std::vector<HTREEITEM> out;
        for (HTREEITEM c = host.Next(parent, TVGN_CHILD); c; c = host.Next(c, TVGN_NEXT)) out.push_back(c);
        return out;
    };
    Host other(false);
    const HTREEITEM foreign = other.Insert(TVI_ROOT, TVI_LAST, 9);
    struct Case {
        const char* name;
        std::vector<HTREEITEM> order;
    };
    // Three of the four lists have the right length, so comparing counts would not be enough to
    // refuse them.
    const Case refused[] = {
        {"one missing", {s.b3, s.b1}},
        {"one twice", {s.b3, s.b1, s.b1}},
        {"a row of another parent", {s.b3, s.b1, s.a}},
        {"another tree's row", {s.b3, s.b1, foreign}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // Order holds a pointer and a count, so the vector behind it must live until the message
        // returns.
        const CTreeControl::Order order{c.order.data(), c.order.size()};
        EXPECT_FALSE(host.Send(reorder, reinterpret_cast<WPARAM>(s.b), reinterpret_cast<LPARAM>(&order)));
        // A refusal must leave the old order whole, with no part of the new one applied.
        EXPECT_EQ(children(s.b), (std::vector<HTREEITEM>{s.b1, s.b2, s.b3}));
    }
    const std::vector<HTREEITEM> wanted{s.b3, s.b1, s.b2};
    const CTreeControl::Order order{wanted.data(), wanted.size()};
    ASSERT_TRUE(host.Send(reorder, reinterpret_cast<WPARAM>(s.b), reinterpret_cast<LPARAM>(&order)));
    EXPECT_EQ(children(s.b), wanted);
    // b2 is now the last child, so the row after it is c.
    EXPECT_EQ(host.Next(s.b2, TVGN_NEXTVISIBLE), s.c);
    RECT row{};
    ASSERT_TRUE(host.Rect(s.b3, FALSE, &row));
    // The rows now begin a, b, b3, which puts b3 on row 2.
    EXPECT_EQ(row.top, 2 * static_cast<int>(host.Send(TVM_GETITEMHEIGHT)));
    const std::vector<HTREEITEM> top{s.c, s.a, s.b};
    const CTreeControl::Order atTop{top.data(), top.size()};
    // A zero wParam names the top level; b moves together with its open children.
    ASSERT_TRUE(host.Send(reorder, 0, reinterpret_cast<LPARAM>(&atTop)));
    EXPECT_EQ(children(nullptr), top);
}

TEST(TreeControl, AParentThatDestroysTheTreeWhileHearingOfItLeavesNothingBehind) {
    // Deleting the caret moves it, and the parent destroys the window on hearing of the move; the
    // deletion and the key that follow run on a window that is gone, and change nothing.
    Host host(false);
    Sample s(host);
    host.Send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(s.b2));
    // Set after the first selection, which would otherwise destroy the tree before the deletion is
    // tried.
    host.destroyOnSelection = true;
    const HWND tree = host.tree();
    // The result is not checked, because the window goes away while this message is still being
    // handled.
    host.Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(s.b2));
    EXPECT_FALSE(::IsWindow(tree));
    // The handle no longer names a window, so the key reaches nothing; Pump then drains messages
    // that may still be queued.
    host.Send(WM_KEYDOWN, VK_DOWN, 1);
    host.Pump();
}

}  // namespace
