// Initialisation with the generated default skin, as the player starts.
#include <gtest/gtest.h>

#include <shlobj.h>

#include "LifecycleFixture.h"
#include "base/Text.h"

using namespace playlist_test;

namespace {

TEST_F(Lifecycle, InitialisesWithTheDefaultSkinAndFinalisesCleanly) {
    UseSkinFolder(DefaultSkinFolder());
    PluginLibrary plugin;
    ASSERT_TRUE(plugin.loaded());
    void* object = plugin.Initialize(kernel_.hwnd());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(GetKernelWnd(), kernel_.hwnd());

    HWND window = FindPlaylistWindow();
    ASSERT_NE(window, nullptr);
    // Owned by the kernel window, placed, but not shown: the host shows it.
    EXPECT_EQ(::GetWindow(window, GW_OWNER), kernel_.hwnd());
    EXPECT_FALSE(::IsWindowVisible(window));
    EXPECT_TRUE(::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    RECT placed{};
    ::GetWindowRect(window, &placed);
    EXPECT_GT(placed.right - placed.left, 0);
    EXPECT_GT(placed.bottom - placed.top, 0);
    RECT stored{};
    EXPECT_TRUE(GetConfig()->GetWindowPos("playlist", &stored));
    EXPECT_TRUE(::EqualRect(&stored, &placed));
    EXPECT_TRUE(TestGetMsgBoxes().empty());

    // The application-data folder exists once initialisation has run.
    char appData[MAX_PATH] = {};
    ASSERT_TRUE(::SHGetSpecialFolderPathA(nullptr, appData, CSIDL_APPDATA, FALSE));
    DWORD attributes = ::GetFileAttributesA(base::JoinPath(appData, "Orvanta\\Mavrin").c_str());
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);

    // Kernel messages to "playlist" reach the window.
    EXPECT_TRUE(PostCallFunction("playlist", WM_NULL, 0, 0));

    plugin.Finalize();
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(FindPlaylistWindow(), nullptr);
}

}  // namespace
