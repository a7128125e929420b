/*
 * Sends messages to real windows and checks the replies, counters and flags that the handlers of
 * two small classes leave. Derived's table names Counter as its base, so a message it does not
 * list is looked up there. One test follows a window from creation to destruction, the other a
 * system tree view.
 */
#include <gtest/gtest.h>

#include "base/Window.h"

#include <commctrl.h>
#include <stdexcept>

namespace {

class Counter : public base::Window {
    DECLARE_MESSAGE_TABLE()
public:
    int creates = 0;
    int user = 0;
    int notified = 0;
    bool final_seen = false;
    LRESULT OnCreate(WPARAM, LPARAM) { ++creates; return 0; }
    LRESULT OnUser(WPARAM wp, LPARAM) { user += static_cast<int>(wp); return 42; }
    LRESULT OnThrow(WPARAM, LPARAM) { throw std::runtime_error("x"); }
    LRESULT OnNotify(WPARAM, LPARAM) { ++notified; return 7; }
protected:
    void OnFinalMessage() override { final_seen = true; }
};

BEGIN_MESSAGE_TABLE(Counter, base::Window)
    ON_MESSAGE(WM_CREATE, OnCreate)
    ON_MESSAGE(WM_USER + 1, OnUser)
    ON_MESSAGE(WM_USER + 2, OnThrow)
    ON_NOTIFY_CODE(123, OnNotify)
END_MESSAGE_TABLE()

class Derived : public Counter {
    DECLARE_MESSAGE_TABLE()
public:
    LRESULT OnUserOverride(WPARAM, LPARAM) { return 99; }
};

BEGIN_MESSAGE_TABLE(Derived, Counter)
    ON_MESSAGE(WM_USER + 3, OnUserOverride)
END_MESSAGE_TABLE()

const wchar_t* ClassName() {
    // Being static, the registration runs once however often the name is asked for.
    static ATOM atom = base::Window::RegisterWindowClass(L"BaseTestWindow", 0, nullptr, nullptr, nullptr, nullptr);
    (void)atom;
    return L"BaseTestWindow";
}

}  // namespace

TEST(Window, BindsBeforeFirstMessageAndDispatchesThroughTheChain) {
    Derived w;
    ASSERT_TRUE(w.Create(0, ClassName(), L"", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
    // WM_CREATE arrives while the window is still being created, so a count of 1 shows the object
    // was already bound by then.
    EXPECT_EQ(w.creates, 1);
    EXPECT_EQ(base::Window::FromHandle(w.hwnd()), &w);
    EXPECT_EQ(w.Send(WM_USER + 1, 5), 42);
    EXPECT_EQ(w.user, 5);
    EXPECT_EQ(w.Send(WM_USER + 3), 99);
    // An exception in a handler never crosses the window procedure.
    EXPECT_EQ(w.Send(WM_USER + 2), 0);
    // The code, 123, selects OnNotify through Counter's table; the 1 is the control's id.
    NMHDR hdr{w.hwnd(), 1, 123};
    EXPECT_EQ(w.Send(WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&hdr)), 7);
    // Kept because hwnd() is null after Destroy, while the lookup by the old handle still has to
    // be checked.
    HWND hwnd = w.hwnd();
    EXPECT_TRUE(w.Destroy());
    EXPECT_TRUE(w.final_seen);
    EXPECT_EQ(w.hwnd(), nullptr);
    EXPECT_EQ(base::Window::FromHandle(hwnd), nullptr);
}

TEST(Window, SubclassedControlKeepsItsOwnBehaviour) {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    Counter tree;
    ASSERT_TRUE(tree.CreateControl(0, WC_TREEVIEWW, L"", WS_POPUP, RECT{0, 0, 100, 100}, nullptr, 0));
    TVINSERTSTRUCTW ins{};
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<wchar_t*>(L"a");
    EXPECT_NE(tree.Send(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)), 0);
    EXPECT_EQ(tree.Send(TVM_GETCOUNT), 1);
    // WM_USER + 1 is 0x401, below the tree view's messages from 0x1100, so the handler takes none
    // of the control's own.
    EXPECT_EQ(tree.Send(WM_USER + 1, 2), 42);
    tree.Destroy();
}
