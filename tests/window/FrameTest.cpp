// The playlist window's frame driven by posted mouse and key messages: moving, resizing,
// snapping, placement, the monitor rule and what it passes on to the host.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>

#include "PluginHarness.h"
#include "SkinProbe.h"
#include "base/Text.h"
#include "roDivuziTestHooks.h"

using namespace playlist_test;

namespace {

constexpr UINT kKernelContextMenu = 0x83EC;
constexpr UINT kKernelDoubleClick = 0x83EF;
constexpr UINT kKernelDropFiles = 0x8528;

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }
// Each coordinate is cut to 16 bits, so a negative one survives only if the receiver reads it back
// as signed: -2000 travels as 0xF830. Drags to the left or above the window rely on this.
LPARAM Point(POINT p) { return MAKELPARAM(p.x, p.y); }

::testing::AssertionResult SameRect(const RECT& a, const RECT& b) {
    if (::EqualRect(&a, &b)) return ::testing::AssertionSuccess();
    // Both rectangles go into the message, since a bare true or false would not show which edge is
    // off.
    return ::testing::AssertionFailure() << base::Format("(%ld,%ld,%ld,%ld) vs (%ld,%ld,%ld,%ld)", a.left, a.top,
                                                         a.right, a.bottom, b.left, b.top, b.right, b.bottom);
}

class Frame : public ::testing::Test {
protected:
    void SetUp() override {
        TestResetConfig();
        TestScriptMsgBoxes(TRUE, 1);
        TestClearMsgBoxes();
        TestClearKernelMessages();
        // Listed because a test reads this message's text, not just its parameters.
        kernel_.textMessages = {kKernelDoubleClick};
        kernel_.swallowInput = true;
        // Hidden, so that it is nothing to snap to.
        ASSERT_TRUE(kernel_.Create(nullptr, RECT{0, 0, 1, 1}, WS_POPUP));
        GetConfig()->SetString(mavrin_config::kSkinFolder, DefaultSkinFolder().c_str());
        // The library is merely loaded at this point. Initialize waits until a test has stored the
        // rectangle it wants the window to open with.
        ASSERT_TRUE(plugin_.loaded());
        // The skin's own geometry, from a copy of it loaded here.
        ASSERT_TRUE(design_.Open(SkinFile(), SIZE{1, 1}));
        RECT d = design_.DesignRect();
        designSize_ = SIZE{Width(d), Height(d)};
        ASSERT_GT(designSize_.cx, 0);
        // A one pixel rectangle at the origin lies on the primary monitor, whose top left corner
        // is 0, 0 in screen coordinates.
        RECT probe{0, 0, 1, 1};
        ASSERT_TRUE(GetMonitorRect(&probe, &work_, 6));
    }
    void TearDown() override {
        // Comes before the kernel window is destroyed, because the plug-in was initialised with
        // that window's handle. The placement test has already finalised the plug-in by now, so a
        // repeated call must work.
        plugin_.Finalize();
        TestScriptMsgBoxes(FALSE, 0);
        kernel_.Destroy();
        Pump();
    }
    static std::string SkinFile() { return base::JoinPath(DefaultSkinFolder(), "Playlist.xml"); }

    // A rectangle of the skin's size in the middle of the work area, far from every edge.
    RECT MiddleRect() const {
        // Half of the spare room goes on the left: with a work area from 0 to 1920 and a skin 300
        // wide, left is (1920 - 300) / 2 = 810.
        LONG left = work_.left + (Width(work_) - designSize_.cx) / 2;
        LONG top = work_.top + (Height(work_) - designSize_.cy) / 2;
        return RECT{left, top, left + designSize_.cx, top + designSize_.cy};
    }
    // Initialises the plug-in with a stored rectangle and shows the window without activating it.
    void Start(const RECT& stored) {
        // Has to be stored before Initialize, which places the window from it.
        GetConfig()->SetWindowPos("playlist", stored);
        ASSERT_NE(plugin_.Initialize(kernel_.hwnd()), nullptr);
        window_ = FindPlaylistWindow();
        ASSERT_NE(window_, nullptr);
        ::ShowWindow(window_, SW_SHOWNOACTIVATE);
        Pump();
        RECT w = WindowRect();
        // Opened at the size the window really got, so that free, grip and no-drag points found in
        // this copy fit the window. design_ was opened at 1 by 1 and serves for the skin's own
        // sizes.
        ASSERT_TRUE(face_.Open(SkinFile(), SIZE{Width(w), Height(w)}));
    }
    RECT WindowRect() const {
        RECT r{};
        ::GetWindowRect(window_, &r);
        return r;
    }
    RECT StoredRect() const {
        RECT r{};
        GetConfig()->GetWindowPos("playlist", &r);
        return r;
    }
    void Post(UINT msg, WPARAM wp, POINT p) {
        // Posted rather than sent, so the message passes through the queue as real input does. The
        // Pump after it means the window has dealt with the message when Post returns.
        ASSERT_TRUE(::PostMessageW(window_, msg, wp, Point(p)));
        Pump();
    }
    // A press at from, one move by delta (client coordinates of the window at the press), a release.
    void Drag(POINT from, POINT delta) {
        // Relies on before_, so Remember must be called just before each drag.
        POINT to{from.x + delta.x, from.y + delta.y};
        Post(WM_LBUTTONDOWN, MK_LBUTTON, from);
        Post(WM_MOUSEMOVE, MK_LBUTTON, to);
        RECT w = WindowRect();
        // Client coordinates shift when the window moves, so the release is corrected by the
        // distance travelled to keep the cursor at the same screen point. With from 100, 10 and
        // delta 40, 25 the move goes to 140, 35; a window that followed by 40, 25 gets its release
        // at 100, 10 again. If the window stayed put, as in a resize, the release equals the
        // move's point.
        POINT release{to.x - (w.left - before_.left), to.y - (w.top - before_.top)};
        Post(WM_LBUTTONUP, 0, release);
    }
    void Remember() { before_ = WindowRect(); }

    PluginLibrary plugin_;
    RecorderWindow kernel_;
    SkinProbe design_, face_;
    SIZE designSize_{};
    RECT work_{};
    HWND window_ = nullptr;
    RECT before_{};
};

TEST_F(Frame, DraggingTheFreeFaceMovesTheWindowAndStoresItsRectangle) {
    Start(MiddleRect());
    POINT free;
    ASSERT_TRUE(face_.FindFreePoint(&free));
    Remember();
    Drag(free, POINT{40, 25});
    RECT expected = before_;
    ::OffsetRect(&expected, 40, 25);
    EXPECT_TRUE(SameRect(WindowRect(), expected));
    EXPECT_TRUE(SameRect(StoredRect(), expected));
    // The capture taken for the drag must be given back, or the window would go on receiving the
    // mouse after the release.
    EXPECT_NE(::GetCapture(), window_);
}

TEST_F(Frame, APressOnANoDragItemNeverMovesTheWindow) {
    Start(MiddleRect());
    POINT item;
    // Skipped rather than failed, since the skin may have none of these items.
    if (!face_.FindNoDragPoint(&item)) GTEST_SKIP() << "the skin has none of the no-drag items";
    Remember();
    Drag(item, POINT{30, 30});
    EXPECT_TRUE(SameRect(WindowRect(), before_));
}

TEST_F(Frame, APressInTheGripResizesAndNeverMoves) {
    Start(MiddleRect());
    POINT grip;
    ASSERT_TRUE(face_.FindGripPoint(&grip));
    Remember();
    Post(WM_LBUTTONDOWN, MK_LBUTTON, grip);
    // With the capture the window keeps getting mouse moves after the cursor has left it, which
    // growing by the grip requires.
    EXPECT_EQ(::GetCapture(), window_);
    Post(WM_MOUSEMOVE, MK_LBUTTON, POINT{grip.x + 30, grip.y + 20});
    // While the button is down only the drag frame follows the mouse.
    EXPECT_TRUE(SameRect(WindowRect(), before_));
    Post(WM_LBUTTONUP, 0, POINT{grip.x + 30, grip.y + 20});
    // The cursor's 30 and 20 pixels are added to the right and bottom edges; the top left corner
    // stays fixed.
    RECT expected{before_.left, before_.top, before_.right + 30, before_.bottom + 20};
    EXPECT_TRUE(SameRect(WindowRect(), expected));
    EXPECT_TRUE(SameRect(StoredRect(), expected));
    EXPECT_NE(::GetCapture(), window_);
}

TEST_F(Frame, AResizeStopsAtTheSkinsMinimumSize) {
    Start(MiddleRect());
    SIZE minimum = face_.MinSize();
    POINT grip;
    ASSERT_TRUE(face_.FindGripPoint(&grip));
    Remember();
    // Far more than any reasonable window size, so both axes run into the minimum. Without the
    // limit the right and bottom edges would pass the left and top ones.
    Drag(grip, POINT{-2000, -2000});
    RECT expected{before_.left, before_.top, before_.left + minimum.cx, before_.top + minimum.cy};
    EXPECT_TRUE(SameRect(WindowRect(), expected));
}

TEST_F(Frame, AResizeEndingWithAnEmptyRectangleChangesNothing) {
    Start(MiddleRect());
    POINT grip;
    ASSERT_TRUE(face_.FindGripPoint(&grip));
    Remember();
    // Kept to show that a cancelled resize leaves the configuration alone as well as the window.
    RECT stored = StoredRect();
    Post(WM_LBUTTONDOWN, MK_LBUTTON, grip);
    Post(WM_MOUSEMOVE, MK_LBUTTON, POINT{grip.x + 50, grip.y + 50});
    // Losing the focus cancels the resize: its rectangle is empty when the button comes up.
    ::SendMessageW(window_, WM_KILLFOCUS, 0, 0);
    // The capture is already gone before the button comes up, so the release that follows arrives
    // with no resize in progress.
    EXPECT_NE(::GetCapture(), window_);
    Post(WM_LBUTTONUP, 0, POINT{grip.x + 50, grip.y + 50});
    EXPECT_TRUE(SameRect(WindowRect(), before_));
    EXPECT_TRUE(SameRect(StoredRect(), stored));
    // Alt pressed during a resize cancels it in the same way.
    Post(WM_LBUTTONDOWN, MK_LBUTTON, grip);
    Post(WM_MOUSEMOVE, MK_LBUTTON, POINT{grip.x + 50, grip.y + 50});
    // The pair is packed into lParam as 0x20000000, which sets bit 29, the flag by which
    // WM_SYSKEYDOWN says that Alt is down.
    Post(WM_SYSKEYDOWN, VK_MENU, POINT{0, 0x2000});
    Post(WM_LBUTTONUP, 0, POINT{grip.x + 50, grip.y + 50});
    EXPECT_TRUE(SameRect(WindowRect(), before_));
    EXPECT_TRUE(SameRect(StoredRect(), stored));
}

TEST_F(Frame, AMoveOverTheTaskbarLeavesTheWindowWhereItWas) {
    RecorderWindow taskbar;
    RECT bar{work_.left, work_.bottom - 40, work_.right, work_.bottom};
    ASSERT_TRUE(taskbar.Create(nullptr, bar, WS_POPUP | WS_VISIBLE, L"Shell_TrayWnd", L""));
    // On a desktop with a real taskbar the search may return that one instead of the test's
    // window. The rectangle is therefore read again from whichever window was found, and the
    // cursor is aimed at it.
    HWND found = ::FindWindowA("Shell_TrayWnd", "");
    ASSERT_NE(found, nullptr);
    ::GetWindowRect(found, &bar);
    ASSERT_FALSE(::IsRectEmpty(&bar));

    Start(MiddleRect());
    POINT free;
    ASSERT_TRUE(face_.FindFreePoint(&free));
    Remember();
    RECT stored = StoredRect();
    // The cursor, in the window's client coordinates, over the middle of the taskbar.
    POINT over{(bar.left + bar.right) / 2 - before_.left, (bar.top + bar.bottom) / 2 - before_.top};
    Post(WM_LBUTTONDOWN, MK_LBUTTON, free);
    Post(WM_MOUSEMOVE, MK_LBUTTON, over);
    // The move is ignored but the drag is not ended: the next move, with no new press, still
    // works.
    EXPECT_TRUE(SameRect(WindowRect(), before_));
    EXPECT_TRUE(SameRect(StoredRect(), stored));
    // Off the taskbar the same drag moves the window again.
    Post(WM_MOUSEMOVE, MK_LBUTTON, POINT{free.x + 10, free.y + 10});
    RECT moved = before_;
    ::OffsetRect(&moved, 10, 10);
    EXPECT_TRUE(SameRect(WindowRect(), moved));
    // The window has moved by 10, 10 and the cursor with it, so in client coordinates the cursor
    // is back where the press was.
    Post(WM_LBUTTONUP, 0, free);
    taskbar.Destroy();
}

TEST_F(Frame, SnapsToTheWorkAreaEdgeWithinTheSnapDistance) {
    // Shifts the centred rectangle sideways to 60 pixels from the left edge of the work area,
    // keeping its height far from the top and bottom.
    RECT start = MiddleRect();
    ::OffsetRect(&start, work_.left + 60 - start.left, 0);
    Start(start);
    POINT free;
    ASSERT_TRUE(face_.FindFreePoint(&free));
    // Dropped 4 pixels short of the left edge: pulled onto it.
    Remember();
    // 60 - 56 leaves a gap of 4 pixels, which the snap closes.
    Drag(free, POINT{-56, 0});
    EXPECT_EQ(WindowRect().left, work_.left);
    // Snapping has to shift the whole window; pulling the left edge alone would widen it.
    EXPECT_EQ(Width(WindowRect()), Width(before_));
    EXPECT_EQ(StoredRect().left, work_.left);
    // Far from every edge nothing pulls.
    Remember();
    // The window now touches the left edge, so this drag also shows that a snapped window can be
    // pulled away. It ends 80 pixels out, beyond the reach of the snap.
    Drag(free, POINT{80, 0});
    EXPECT_EQ(WindowRect().left, work_.left + 80);
}

TEST_F(Frame, ActivationBringsAWindowBackOntoItsMonitor) {
    struct Case {
        const char* name;
        LONG left, top;        // where the window is put
        LONG wantLeft, wantTop;  // where activation leaves it
    };
    const LONG w = designSize_.cx, h = designSize_.cy;
    // With a work area ending at 1920 and a window 300 wide, one put at 1950 comes back to 1620,
    // its right edge on the border. The third case shows that the axes are independent, since its
    // top stays at 50 below the edge. In the last one 20 pixels are still visible, and that is
    // enough to be left alone.
    const Case cases[] = {
        {"beyond the right and bottom edges", work_.right + 30, work_.bottom + 40, work_.right - w, work_.bottom - h},
        {"beyond the left and top edges", work_.left - w - 30, work_.top - h - 40, work_.left, work_.top},
        {"beyond the right edge only", work_.right + 10, work_.top + 50, work_.right - w, work_.top + 50},
        {"partly on the monitor", work_.right - 20, work_.bottom - 20, work_.right - 20, work_.bottom - 20},
    };
    Start(MiddleRect());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::MoveWindow(window_, c.left, c.top, w, h, FALSE);
        Pump();
        ::SendMessageW(window_, WM_ACTIVATE, WA_ACTIVE, 0);
        RECT want{c.wantLeft, c.wantTop, c.wantLeft + w, c.wantTop + h};
        EXPECT_TRUE(SameRect(WindowRect(), want));
        // The corrected position is stored too, so the next start does not open the window off the
        // monitor.
        EXPECT_TRUE(SameRect(StoredRect(), want));
        // Deactivation applies the same rule.
        ::MoveWindow(window_, c.left, c.top, w, h, FALSE);
        ::SendMessageW(window_, WM_ACTIVATE, WA_INACTIVE, 0);
        // The window was put outside again just before, so this result comes from the deactivation
        // and not from the activation above.
        EXPECT_TRUE(SameRect(WindowRect(), want));
    }
}

TEST_F(Frame, AltF4DoesNothingButTheKeyStillReachesTheHost) {
    Start(MiddleRect());
    ::PostMessageW(window_, WM_SYSKEYDOWN, VK_F4, 0x203E0001);  // Alt held
    Pump();
    EXPECT_TRUE(::IsWindow(window_));
    EXPECT_TRUE(::IsWindowVisible(window_));
    // Null when no such message was received, hence the fatal check before it is used.
    const ReceivedMessage* key = kernel_.Last(WM_SYSKEYDOWN);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->wParam, static_cast<WPARAM>(VK_F4));
    EXPECT_EQ(key->lParam, 0x203E0001);
    // The close command itself is swallowed too.
    EXPECT_EQ(::SendMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0), 1);
    Pump();
    EXPECT_TRUE(::IsWindowVisible(window_));
}

TEST_F(Frame, KeysCommandsAndTheContextMenuGoToTheKernelWindow) {
    Start(MiddleRect());
    ::PostMessageW(window_, WM_KEYDOWN, VK_DELETE, 0x00530001);
    ::SendMessageW(window_, WM_COMMAND, 0x1234, 0);
    ::SendMessageW(window_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window_), MAKELPARAM(-1, -1));
    Pump();
    // The key was posted and the other two were sent, so the key arrives last. Looking each one up
    // by its message keeps the test independent of that order.
    ASSERT_NE(kernel_.Last(WM_KEYDOWN), nullptr);
    EXPECT_EQ(kernel_.Last(WM_KEYDOWN)->wParam, static_cast<WPARAM>(VK_DELETE));
    ASSERT_NE(kernel_.Last(WM_COMMAND), nullptr);
    EXPECT_EQ(kernel_.Last(WM_COMMAND)->wParam, 0x1234u);
    ASSERT_EQ(kernel_.Count(kKernelContextMenu), 1u);
    // The host gets neither the window handle nor the -1, -1 position that Windows uses for a menu
    // opened from the keyboard; both parameters are zero.
    EXPECT_EQ(kernel_.Last(kKernelContextMenu)->wParam, 0u);
    EXPECT_EQ(kernel_.Last(kKernelContextMenu)->lParam, 0);
}

TEST_F(Frame, ADoubleClickOnTheFreeFaceIsReportedWithTheWindowName) {
    Start(MiddleRect());
    POINT free;
    ASSERT_TRUE(face_.FindFreePoint(&free));
    Post(WM_LBUTTONDBLCLK, MK_LBUTTON, free);
    Post(WM_LBUTTONUP, 0, free);
    ASSERT_EQ(kernel_.Count(kKernelDoubleClick), 1u);
    // The same name under which the window's rectangle is stored and under which drops are routed.
    EXPECT_EQ(kernel_.Last(kKernelDoubleClick)->text, "playlist");
    EXPECT_EQ(kernel_.Last(kKernelDoubleClick)->lParam, 0);
    POINT item;
    if (face_.FindNoDragPoint(&item)) {
        Post(WM_LBUTTONDBLCLK, MK_LBUTTON, item);
        Post(WM_LBUTTONUP, 0, item);
        // Still the one report from the free face, so a double click on a no-drag item is not
        // passed on.
        EXPECT_EQ(kernel_.Count(kKernelDoubleClick), 1u);
    }
}

TEST_F(Frame, DroppedFilesReachThePlaylistAsKernelMessage) {
    Start(MiddleRect());
    // Whoever is registered as "playlist" receives the drop.
    RecorderWindow target;
    ASSERT_TRUE(target.Create(nullptr, RECT{0, 0, 1, 1}, WS_POPUP));
    // Takes the name over from the real window, so the drop is seen by the recorder.
    ASSERT_TRUE(RegisterPlugin("playlist", target.hwnd()));

    // The list of names must end with an empty one. The written terminator closes the second path
    // and the literal's own adds the final null, which sizeof counts as well.
    const char files[] = "C:\\music\\one.mp3\0C:\\music\\two.mp3\0";
    // GHND clears the block, so fWide stays 0 and the names are read as ANSI text, matching the
    // char array.
    HGLOBAL drop = ::GlobalAlloc(GHND, sizeof(DROPFILES) + sizeof(files));
    ASSERT_NE(drop, nullptr);
    auto* header = static_cast<DROPFILES*>(::GlobalLock(drop));
    header->pFiles = sizeof(DROPFILES);
    memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), files, sizeof(files));
    ::GlobalUnlock(drop);

    ::PostMessageW(window_, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    Pump();
    const ReceivedMessage* got = target.Last(kKernelDropFiles);
    ASSERT_NE(got, nullptr);
    // The handle itself is passed on, not a copy, so it must not have been freed on the way. The
    // query below proves that it is still readable.
    EXPECT_EQ(got->wParam, reinterpret_cast<WPARAM>(drop));
    EXPECT_EQ(got->lParam, 0);
    EXPECT_EQ(::DragQueryFileA(reinterpret_cast<HDROP>(got->wParam), 0xFFFFFFFF, nullptr, 0), 2u);
    ::DragFinish(reinterpret_cast<HDROP>(drop));
    // Gives the name back to the real window, since the recorder is local to this test.
    RegisterPlugin("playlist", window_);
}

TEST_F(Frame, PlacementUsesTheStoredRectangleOrTheDefaultForTheSkinsSize) {
    SIZE minimum = design_.MinSize();
    SIZE fit = design_.FitSize();
    // Repeats the placement rule in its order. A width or height below 1 selects the default
    // position, then the minimum size widens what is too small, and a fit size on both axes
    // finally overrides the result. A stored 2 by 2 rectangle with a minimum of 200 by 100 becomes
    // 200 by 100 at the same corner.
    auto Expected = [&](RECT r) {
        if (Width(r) < 1 || Height(r) < 1) r = GetConfig()->GetDefaultWindowPos("playlist", designSize_);
        r.right = std::max<LONG>(r.right, r.left + minimum.cx);
        r.bottom = std::max<LONG>(r.bottom, r.top + minimum.cy);
        if (fit.cx > 0 && fit.cy > 0) r = RECT{r.left, r.top, r.left + fit.cx, r.top + fit.cy};
        return r;
    };
    RECT middle = MiddleRect();
    struct Case {
        const char* name;
        RECT stored;
    };
    const Case cases[] = {
        {"zero width", RECT{middle.left, middle.top, middle.left, middle.bottom}},
        {"zero height", RECT{middle.left, middle.top, middle.right, middle.top}},
        {"negative width", RECT{middle.right, middle.top, middle.left, middle.bottom}},
        {"a stored rectangle", RECT{middle.left + 7, middle.top + 9, middle.right + 31, middle.bottom + 17}},
        {"smaller than the minimum", RECT{middle.left, middle.top, middle.left + 2, middle.top + 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wipes the rectangle left by the previous case, but the skin folder with it, so the
        // folder must be stored again before Initialize.
        TestResetConfig();
        GetConfig()->SetString(mavrin_config::kSkinFolder, DefaultSkinFolder().c_str());
        GetConfig()->SetWindowPos("playlist", c.stored);
        ASSERT_NE(plugin_.Initialize(kernel_.hwnd()), nullptr);
        window_ = FindPlaylistWindow();
        RECT want = Expected(c.stored);
        EXPECT_TRUE(SameRect(WindowRect(), want));
        // Placement also writes the corrected rectangle back, so a zero or negative size does not
        // stay in the configuration.
        EXPECT_TRUE(SameRect(StoredRect(), want));
        // Ends the case so that the next Initialize places a new window from its own stored
        // rectangle.
        plugin_.Finalize();
    }
}

}  // namespace
