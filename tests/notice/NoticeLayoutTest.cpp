// The banner inside playlist.dll with the default skin: the first show asks for the notice, the
// list gives the banner its height and takes it back when a click closes it.
#include <gtest/gtest.h>

#include "LifecycleFixture.h"
#include "NoticeServer.h"
#include "base/Text.h"

using namespace playlist_test;
using notice_test::NoticeServer;

namespace {

constexpr UINT kNoticeLink = 0x8406;

HWND NoticeWindow(HWND playlist) { return ::FindWindowExW(playlist, nullptr, L"MavrinNoticeWnd", L"mvNotice"); }

RECT ChildRect(HWND parent, HWND child) {
    RECT rect{};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

class NoticeLayout : public Lifecycle {
protected:
    void SetUp() override {
        Lifecycle::SetUp();
        ::RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Orvanta\\Mavrin\\Notice");
        kernel_.textMessages = {kNoticeLink};
        UseSkinFolder(DefaultSkinFolder());
    }
    void TearDown() override {
        notice_test::SetNoticeService("");
        Lifecycle::TearDown();
    }
};

TEST_F(NoticeLayout, TheFirstShowGivesTheNoticeRoomAndAClickTakesItBack) {
    NoticeServer server;
    ASSERT_TRUE(server.Start(NoticeServer::Response(
        NoticeServer::NoticeXml("31", "0", "s", "notice text", "https://example.org/a", "1", "0", ""))));
    notice_test::SetNoticeService(server.Url());

    PluginLibrary plugin;
    ASSERT_TRUE(plugin.loaded());
    ASSERT_NE(plugin.Initialize(kernel_.hwnd()), nullptr);
    HWND window = FindPlaylistWindow();
    ASSERT_NE(window, nullptr);
    HWND notice = NoticeWindow(window);
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(::GetWindowLongW(notice, GWL_STYLE) & WS_VISIBLE);  // created hidden
    HWND view = ::GetDlgItem(window, 0x7000);
    ASSERT_NE(view, nullptr);
    const RECT listBefore = ChildRect(window, view);
    EXPECT_EQ(server.answers(), 0);  // nothing is fetched before the window is shown

    ::ShowWindow(window, SW_SHOWNOACTIVATE);
    ASSERT_TRUE(PumpUntil([&] { return ::IsWindowVisible(notice) != 0; }));
    EXPECT_EQ(server.answers(), 1);
    RECT banner{};
    ::GetClientRect(notice, &banner);
    const int height = banner.bottom;
    ASSERT_GT(height, 0);
    const RECT listWith = ChildRect(window, view);
    EXPECT_EQ(listWith.top, listBefore.top);
    EXPECT_EQ(listWith.bottom, listBefore.bottom - height);
    EXPECT_EQ(listWith.right - listWith.left, listBefore.right - listBefore.left);

    // The list keeps following the window's bottom edge with the banner in place.
    RECT frame{};
    ::GetWindowRect(window, &frame);
    ::SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + 40,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    EXPECT_EQ(ChildRect(window, view).bottom, listWith.bottom + 40);

    // A skin change lays the new skin out with the visible banner once more: the same room.
    auto gapBelowList = [&] {
        RECT client{};
        ::GetClientRect(window, &client);
        return client.bottom - ChildRect(window, view).bottom;
    };
    const int gapWith = gapBelowList();
    SendCallFunction("playlist", 0x8455, 1, 0);
    Pump();
    EXPECT_TRUE(::IsWindowVisible(notice));
    EXPECT_EQ(gapBelowList(), gapWith);
    EXPECT_EQ(server.answers(), 1);

    ::SendMessageW(notice, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));
    Pump();
    const auto* sent = kernel_.Last(kNoticeLink);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->text, "https://example.org/a");
    EXPECT_FALSE(::IsWindowVisible(notice));
    EXPECT_EQ(gapBelowList(), gapWith - height);
    char date[64] = {};
    DWORD size = sizeof(date);
    EXPECT_EQ(::RegGetValueA(HKEY_CURRENT_USER, "Software\\Orvanta\\Mavrin\\Notice", "Date", RRF_RT_REG_SZ, nullptr,
                             date, &size),
              ERROR_SUCCESS);

    // Later shows do not ask again.
    ::ShowWindow(window, SW_HIDE);
    ::ShowWindow(window, SW_SHOWNOACTIVATE);
    Pump();
    EXPECT_EQ(server.answers(), 1);
    EXPECT_FALSE(::IsWindowVisible(notice));
    plugin.Finalize();
}

// The first show asks the service on a worker: a service that accepts and says nothing holds
// neither the show nor the window, and the notice takes its room when it comes.
TEST_F(NoticeLayout, ASilentServiceNeverHoldsTheFirstShow) {
    NoticeServer server;
    ASSERT_TRUE(server.StartHeldService(
        NoticeServer::Response(NoticeServer::NoticeXml("32", "0", "s", "late", "", "1", "0", ""))));
    PluginLibrary plugin;
    ASSERT_NE(plugin.Initialize(kernel_.hwnd()), nullptr);
    HWND window = FindPlaylistWindow();
    HWND notice = NoticeWindow(window);
    HWND view = ::GetDlgItem(window, 0x7000);
    const RECT before = ChildRect(window, view);
    ::ShowWindow(window, SW_SHOWNOACTIVATE);
    ASSERT_TRUE(PumpUntil([&] { return server.holding(); }, 10000));
    // The service holds its answer, and the window goes on answering.
    DWORD_PTR answer = 0;
    EXPECT_NE(::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &answer), 0);
    EXPECT_FALSE(::IsWindowVisible(notice));
    EXPECT_EQ(ChildRect(window, view).bottom, before.bottom);

    server.Release();
    ASSERT_TRUE(PumpUntil([&] { return ::IsWindowVisible(notice) != 0; }));
    RECT banner{};
    ::GetClientRect(notice, &banner);
    EXPECT_EQ(ChildRect(window, view).bottom, before.bottom - banner.bottom);
    plugin.Finalize();
}

// Finalisation while the service still holds its answer waits for the worker, so that no
// thread runs in the library once it is unloaded.
TEST_F(NoticeLayout, FinalisingDuringAFetchOutlivesNoWorker) {
    NoticeServer server;
    ASSERT_TRUE(server.StartHeldService(
        NoticeServer::Response(NoticeServer::NoticeXml("33", "0", "s", "never", "", "1", "0", "")), 30000));
    {
        PluginLibrary plugin;
        ASSERT_NE(plugin.Initialize(kernel_.hwnd()), nullptr);
        ::ShowWindow(FindPlaylistWindow(), SW_SHOWNOACTIVATE);
        ASSERT_TRUE(PumpUntil([&] { return server.holding(); }, 10000));
        plugin.Finalize();
        EXPECT_EQ(FindPlaylistWindow(), nullptr);
    }  // the library is unloaded here
    server.Release();
    server.Stop();
    Pump();
}

TEST_F(NoticeLayout, WithoutANoticeTheListKeepsItsRoom) {
    notice_test::SetNoticeService(base::Format("http://127.0.0.1:%d/notice", NoticeServer::ClosedPort()));
    PluginLibrary plugin;
    ASSERT_NE(plugin.Initialize(kernel_.hwnd()), nullptr);
    HWND window = FindPlaylistWindow();
    HWND view = ::GetDlgItem(window, 0x7000);
    const RECT before = ChildRect(window, view);
    ::ShowWindow(window, SW_SHOWNOACTIVATE);
    Pump();
    EXPECT_FALSE(::IsWindowVisible(NoticeWindow(window)));
    const RECT after = ChildRect(window, view);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_EQ(after.top, before.top);
    plugin.Finalize();
}

}  // namespace
