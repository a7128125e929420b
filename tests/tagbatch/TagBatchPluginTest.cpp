// The tag batch dialog inside playlist.dll: the host's 0x852C opens the one dialog from the
// plug-in's own template, and it goes with the plug-in.
#include <gtest/gtest.h>

#include "LifecycleFixture.h"

using namespace playlist_test;

namespace {

constexpr UINT kTagBatchDialog = 0x852C;

HWND TagBatchDialog() { return ::FindWindowW(L"#32770", L"태그 일괄 수정"); }

TEST_F(Lifecycle, TheHostsRequestOpensTheOneTagBatchDialog) {
    UseSkinFolder(DefaultSkinFolder());
    PluginLibrary plugin;
    ASSERT_TRUE(plugin.loaded());
    ASSERT_NE(plugin.Initialize(kernel_.hwnd()), nullptr);
    HWND window = FindPlaylistWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(TagBatchDialog(), nullptr);

    EXPECT_EQ(SendCallFunction("playlist", kTagBatchDialog, 0, 0), 1);
    HWND dialog = TagBatchDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(::IsWindowVisible(dialog));
    EXPECT_EQ(::GetAncestor(dialog, GA_ROOTOWNER), ::GetAncestor(window, GA_ROOTOWNER));
    EXPECT_NE(::SendMessageW(dialog, WM_GETICON, ICON_BIG, 0), 0);
    HWND list = ::GetDlgItem(dialog, 4056);
    ASSERT_NE(list, nullptr);
    HWND header = reinterpret_cast<HWND>(::SendMessageW(list, 0x1000 + 31 /* LVM_GETHEADER */, 0, 0));
    EXPECT_EQ(::SendMessageW(header, 0x1200 /* HDM_GETITEMCOUNT */, 0, 0), 3);
    EXPECT_EQ(::SendMessageW(::GetDlgItem(dialog, 4026), CB_GETCOUNT, 0, 0), 148);

    // Hidden by cancel, shown again by the next request: still the same dialog.
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_FALSE(::IsWindowVisible(dialog));
    EXPECT_EQ(SendCallFunction("playlist", kTagBatchDialog, 0, 0), 1);
    EXPECT_EQ(TagBatchDialog(), dialog);
    EXPECT_TRUE(::IsWindowVisible(dialog));

    // A dialog whose window has gone is made again; the request answers 1 only with a dialog
    // on the screen.
    ::DestroyWindow(dialog);
    EXPECT_EQ(SendCallFunction("playlist", kTagBatchDialog, 0, 0), 1);
    dialog = TagBatchDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(::IsWindowVisible(dialog));

    plugin.Finalize();
    Pump();
    EXPECT_FALSE(::IsWindow(dialog));
}

}  // namespace
