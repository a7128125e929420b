// The get-message hook that hands the mouse wheel to the playlist view.
#include <gtest/gtest.h>

#include "PluginHarness.h"
#include "core/WheelHook.h"

using namespace playlist_test;
namespace wheel_hook = playlist::wheel_hook;

namespace {

// The low word holds the key state and the high word the turn, 120 being one notch forward:
// 0x00780008 in all. With both halves non-zero, a routed message that lost either one would fail
// the comparison.
constexpr WPARAM kWheelWParam = MAKEWPARAM(MK_CONTROL, 120);
constexpr LPARAM kWheelLParam = MAKELPARAM(15, 25);

class WheelHook : public ::testing::Test {
protected:
    void SetUp() override {
        // The child and the view are siblings inside the playlist window, while the other window
        // is top-level and can be made active in its place.
        ASSERT_TRUE(playlist_.Create(nullptr, RECT{100, 100, 400, 400}, WS_POPUP | WS_VISIBLE));
        ASSERT_TRUE(child_.Create(playlist_.hwnd(), RECT{10, 10, 100, 100}, WS_CHILD | WS_VISIBLE));
        ASSERT_TRUE(view_.Create(playlist_.hwnd(), RECT{100, 10, 200, 100}, WS_CHILD | WS_VISIBLE));
        ASSERT_TRUE(other_.Create(nullptr, RECT{500, 100, 600, 200}, WS_POPUP | WS_VISIBLE));
        Pump();
    }
    void TearDown() override {
        // The hook and the recorded windows outlive a test object, so both are cleared here,
        // before the windows they refer to are destroyed.
        wheel_hook::Remove();
        wheel_hook::RecordWindows(nullptr, nullptr);
        other_.Destroy();
        // Destroying the playlist window takes its two child windows with it, so they need no call
        // of their own.
        playlist_.Destroy();
        Pump();
    }
    // Posts a wheel turn to the child and lets the queue run.
    void TurnWheel() {
        // Earlier messages are dropped so that the counts afterwards describe this turn alone.
        child_.received.clear();
        view_.received.clear();
        // The message has to be posted: a get-message hook sees what is taken from the queue, and
        // a sent message would go straight to the window procedure.
        ASSERT_TRUE(::PostMessageW(child_.hwnd(), WM_MOUSEWHEEL, kWheelWParam, kWheelLParam));
        Pump();
    }
    void ExpectUntouched() {
        const ReceivedMessage* got = child_.Last(WM_MOUSEWHEEL);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->wParam, kWheelWParam);
        EXPECT_EQ(got->lParam, kWheelLParam);
        EXPECT_EQ(view_.Count(WM_MOUSEWHEEL), 0u);
    }

    RecorderWindow playlist_, child_, view_, other_;
};

TEST_F(WheelHook, RoutesTheWheelToTheViewWhileThePlaylistIsActive) {
    wheel_hook::RecordWindows(playlist_.hwnd(), view_.hwnd());
    ASSERT_TRUE(wheel_hook::Install());
    ::SetActiveWindow(playlist_.hwnd());
    ASSERT_EQ(::GetActiveWindow(), playlist_.hwnd());

    TurnWheel();
    const ReceivedMessage* routed = view_.Last(WM_MOUSEWHEEL);
    ASSERT_NE(routed, nullptr);
    EXPECT_EQ(routed->wParam, kWheelWParam);
    EXPECT_EQ(routed->lParam, kWheelLParam);
    // The window it was meant for gets a null message instead.
    EXPECT_EQ(child_.Count(WM_MOUSEWHEEL), 0u);
    // The message is still dispatched to the child, but with its number and both parameters
    // zeroed, so the wheel isn't handled twice.
    const ReceivedMessage* null = child_.Last(WM_NULL);
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(null->wParam, 0u);
    EXPECT_EQ(null->lParam, 0);

    // Other messages pass unchanged.
    ASSERT_TRUE(::PostMessageW(child_.hwnd(), WM_USER + 7, 3, 4));
    Pump();
    EXPECT_EQ(child_.Count(WM_USER + 7), 1u);
}

TEST_F(WheelHook, LeavesTheWheelAloneWhileAnotherWindowIsActive) {
    wheel_hook::RecordWindows(playlist_.hwnd(), view_.hwnd());
    ASSERT_TRUE(wheel_hook::Install());
    ::SetActiveWindow(other_.hwnd());
    ASSERT_EQ(::GetActiveWindow(), other_.hwnd());
    TurnWheel();
    ExpectUntouched();
}

TEST_F(WheelHook, LeavesTheWheelAloneUntilBothWindowsAreRecorded) {
    ASSERT_TRUE(wheel_hook::Install());
    ::SetActiveWindow(playlist_.hwnd());
    ASSERT_EQ(::GetActiveWindow(), playlist_.hwnd());
    TurnWheel();
    ExpectUntouched();
    // The playlist window alone, as before the view exists.
    wheel_hook::RecordWindows(playlist_.hwnd(), nullptr);
    TurnWheel();
    ExpectUntouched();
}

TEST_F(WheelHook, StopsRoutingOnceRemoved) {
    wheel_hook::RecordWindows(playlist_.hwnd(), view_.hwnd());
    ASSERT_TRUE(wheel_hook::Install());
    // The windows stay recorded and the playlist is made active, so the absence of the hook is the
    // only reason left for the wheel to stay put.
    wheel_hook::Remove();
    EXPECT_FALSE(wheel_hook::IsInstalled());
    ::SetActiveWindow(playlist_.hwnd());
    TurnWheel();
    ExpectUntouched();
}

}  // namespace
