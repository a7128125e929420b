/*
 * Checks how a message addressed to a window by name is delivered, queued, refused and recorded.
 * The fixture registers two popup windows under plug-in names, sets a third as the kernel window
 * and then empties the record, so a test starts from nothing. The tests send or post by name and
 * compare two views: what each window received, and what the record holds, which includes targets
 * without a window. A posted message shows up in a window only after the thread's queue has been
 * pumped.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/Window.h"
#include "roDivuziTestHooks.h"

namespace {

// Lies within the 0x8000 to 0xBFFF range that Receiver's table hands to OnKernel; a number outside
// it would not be noted in seen.
constexpr UINT kMessage = 0x8644;

// A plug-in stand-in: records what it receives and answers with a fixed value.
class Receiver : public base::Window {
    DECLARE_MESSAGE_TABLE()
public:
    explicit Receiver(LRESULT answer) : answer_(answer) {}
    struct Seen { UINT message; WPARAM wParam; LPARAM lParam; };
    std::vector<Seen> seen;
    // One handler serves the whole range and gets only the two parameters, so the message number
    // has to come from CurrentMessage().
    LRESULT OnKernel(WPARAM wp, LPARAM lp) {
        seen.push_back({CurrentMessage().message, wp, lp});
        return answer_;
    }
    bool Make() {
        // The static makes the registration run once per process, however many receivers are made;
        // Windows refuses a second class of the same name.
        static ATOM atom = base::Window::RegisterWindowClass(L"RoutingTestReceiver", 0, nullptr, nullptr, nullptr, nullptr);
        (void)atom;
        return Create(0, L"RoutingTestReceiver", L"", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0);
    }

private:
    LRESULT answer_;
};

BEGIN_MESSAGE_TABLE(Receiver, base::Window)
    ON_MESSAGE_RANGE(0x8000, 0xBFFF, OnKernel)
END_MESSAGE_TABLE()

void Pump() {
    // Drains what is queued now and returns without waiting for more.
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
}

class Routing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(remote.Make());
        ASSERT_TRUE(playlist.Make());
        ASSERT_TRUE(kernel.Make());
        ASSERT_TRUE(RegisterPlugin("remote", remote.hwnd()));
        ASSERT_TRUE(RegisterPlugin("playlist", playlist.hwnd()));
        SetKernelWnd(kernel.hwnd());
        // Comes last, so that nothing recorded during the set-up counts in a test.
        TestClearKernelMessages();
    }
    void TearDown() override {
        UnregisterPlugin("remote");
        UnregisterPlugin("playlist");
        SetKernelWnd(nullptr);
    }
    // The answers differ, so a returned value tells which window replied.
    Receiver remote{77}, playlist{5}, kernel{9};
};

TEST_F(Routing, SendDeliversSynchronouslyAndReturnsTheTargetsResult) {
    EXPECT_EQ(SendCallFunction("remote", kMessage, 3, 4), 77);
    ASSERT_EQ(remote.seen.size(), 1u);
    EXPECT_EQ(remote.seen[0].message, kMessage);
    EXPECT_EQ(remote.seen[0].wParam, 3u);
    EXPECT_EQ(remote.seen[0].lParam, 4);
    // Names are matched without regard to case; "_kernel" is the kernel window.
    EXPECT_EQ(SendCallFunction("Remote", kMessage, 0, 0), 77);
    EXPECT_EQ(GetKernelWnd(), kernel.hwnd());
    EXPECT_EQ(GetPluginWnd("_kernel"), kernel.hwnd());
    EXPECT_EQ(SendCallFunction("_kernel", 0x83ED, 0x40, 0), 9);
    EXPECT_EQ(GetPluginWnd("PLAYLIST"), playlist.hwnd());
}

TEST_F(Routing, PostQueuesUntilTheMessageLoopRuns) {
    EXPECT_TRUE(PostCallFunction("remote", kMessage, 1, 2));
    EXPECT_TRUE(remote.seen.empty());
    Pump();
    ASSERT_EQ(remote.seen.size(), 1u);
    EXPECT_EQ(remote.seen[0].wParam, 1u);
}

TEST_F(Routing, UnknownTargetsGetNothingButAreRecorded) {
    EXPECT_EQ(SendCallFunction("lyric", 0x857B, 1, 0), 0);
    EXPECT_FALSE(PostCallFunction("lyric", 0x857B, 2, 0));
    UnregisterPlugin("remote");
    EXPECT_EQ(SendCallFunction("remote", kMessage, 0, 0), 0);
    EXPECT_TRUE(remote.seen.empty());
    auto record = TestGetKernelMessages();
    // The failed send, the failed post and the send to the name just unregistered each leave an
    // entry.
    ASSERT_EQ(record.size(), 3u);
    EXPECT_EQ(record[0].target, "lyric");
    EXPECT_FALSE(record[0].posted);
    EXPECT_EQ(record[1].wParam, 2u);
    EXPECT_TRUE(record[1].posted);
    EXPECT_EQ(record[2].target, "remote");
}

TEST_F(Routing, RecordHoldsEveryTargetButThePlaylistInOrder) {
    SendCallFunction("playlist", 0x8515, 0, 0);
    SendCallFunction("PlayList", 0x8515, 0, 0);
    SendCallFunction("remote", 0x8649, 0, 0);
    PostCallFunction("_kernel", 0x83ED, 0x30, 0);
    SendCallFunction("stream", 0x87D5, 0, 0);
    auto record = TestGetKernelMessages();
    ASSERT_EQ(record.size(), 3u);
    EXPECT_EQ(record[0].target, "remote");
    EXPECT_EQ(record[0].message, 0x8649u);
    EXPECT_EQ(record[1].target, "_kernel");
    EXPECT_EQ(record[1].wParam, 0x30u);
    EXPECT_EQ(record[2].target, "stream");
    // Both spellings reached the playlist window, though neither call is in the record.
    EXPECT_EQ(playlist.seen.size(), 2u);
    TestClearKernelMessages();
    EXPECT_TRUE(TestGetKernelMessages().empty());
    // The post to "_kernel" is still queued; it is dispatched while its window exists.
    Pump();
}

TEST_F(Routing, RegistrationRejectsEmptyNamesAndWindows) {
    EXPECT_FALSE(RegisterPlugin("", remote.hwnd()));
    EXPECT_FALSE(RegisterPlugin(nullptr, remote.hwnd()));
    EXPECT_FALSE(RegisterPlugin("album", nullptr));
    EXPECT_EQ(GetPluginWnd("album"), nullptr);
    // A destroyed window is never sent to.
    Receiver gone{1};
    ASSERT_TRUE(gone.Make());
    RegisterPlugin("album", gone.hwnd());
    gone.Destroy();
    // The name is still registered, and a delivered message would have returned 1.
    EXPECT_EQ(SendCallFunction("album", 0x8709, 0, 0), 0);
    UnregisterPlugin("album");
}

}  // namespace
