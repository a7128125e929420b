// The search bar and the tree's drop target inside playlist.dll, as the player loads it.
#include <gtest/gtest.h>
#include <ole2.h>
#include <commctrl.h>

#include "LifecycleFixture.h"

using namespace playlist_test;

namespace {

constexpr UINT kToggleSearchBar = 0x852A;

HWND SearchBar() { return ::FindWindowW(L"playlist_search_class", L"search_unit_wnd"); }

TEST_F(Lifecycle, SearchBarFollowsTheHostsToggleAndGoesAtShutDown) {
    UseSkinFolder(DefaultSkinFolder());
    PluginLibrary plugin;
    ASSERT_TRUE(plugin.loaded());
    ASSERT_NE(plugin.Initialize(kernel_.hwnd()), nullptr);
    HWND window = FindPlaylistWindow();
    ASSERT_NE(window, nullptr);
    HWND bar = SearchBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(::GetWindow(bar, GW_OWNER), window);
    ASSERT_NE(::GetDlgItem(bar, 0x5000), nullptr);

    // Only while the host reports the playlist visible.
    GetConfig()->SetWindowVisible("playlist", FALSE);
    SendCallFunction("playlist", kToggleSearchBar, 0, 0);
    RECT unplaced{};
    ::GetWindowRect(bar, &unplaced);
    EXPECT_TRUE(::IsRectEmpty(&unplaced));  // made visible with no size; placing gives it one
    GetConfig()->SetWindowVisible("playlist", TRUE);
    ::ShowWindow(window, SW_SHOWNOACTIVATE);
    SendCallFunction("playlist", kToggleSearchBar, 0, 0);
    EXPECT_TRUE(::IsWindowVisible(bar));
    RECT owner{}, placed{};
    ::GetWindowRect(window, &owner);
    ::GetWindowRect(bar, &placed);
    EXPECT_EQ(placed.right - placed.left, 180);  // the default skin's searchBarWidth and height
    EXPECT_EQ(placed.bottom - placed.top, 29);
    EXPECT_LT(placed.left, owner.right);
    EXPECT_LT(placed.top, owner.bottom);
    SendCallFunction("playlist", kToggleSearchBar, 0, 0);
    EXPECT_FALSE(::IsWindowVisible(bar));

    // The tree took OLE and registered its drop target itself.
    HWND view = ::GetDlgItem(window, 0x7000);
    HWND tree = ::FindWindowExW(view, nullptr, L"MavrinTree", nullptr);  // the playlist's own tree class
    ASSERT_NE(tree, nullptr);
    IDropTarget* probe = nullptr;
    EXPECT_EQ(::RegisterDragDrop(tree, probe), E_INVALIDARG);  // null target: only the arguments checked
    EXPECT_TRUE(::GetPropW(tree, L"OleDropTargetInterface") != nullptr);

    plugin.Finalize();
    EXPECT_EQ(SearchBar(), nullptr);
}

}  // namespace
