// The plug-in as the host sees it: playlist.dll loaded, initialised with a kernel window and
// finalised.
#include <gtest/gtest.h>

#include <shlobj.h>

#include "PluginHarness.h"
#include "base/Text.h"
#include "roDivuziTestHooks.h"

using namespace playlist_test;

namespace {

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        TestResetConfig();
        TestScriptMsgBoxes(TRUE, 1);
        TestClearMsgBoxes();
        kernel_.swallowInput = true;
        ASSERT_TRUE(kernel_.Create(nullptr, RECT{0, 0, 10, 10}, WS_POPUP));
    }
    void TearDown() override {
        TestScriptMsgBoxes(FALSE, 0);
        kernel_.Destroy();
        Pump();
    }
    void UseSkinFolder(const std::string& folder) {
        GetConfig()->SetString(mavrin_config::kSkinFolder, folder.c_str());
    }
    static int ChildCount(HWND window) {
        int count = 0;
        ::EnumChildWindows(
            window, [](HWND, LPARAM counter) { ++*reinterpret_cast<int*>(counter); return TRUE; },
            reinterpret_cast<LPARAM>(&count));
        return count;
    }

    RecorderWindow kernel_;
};

TEST_F(Lifecycle, ExportsBothEntryPoints) {
    PluginLibrary plugin;
    EXPECT_TRUE(plugin.loaded());
}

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

TEST_F(Lifecycle, MissingSkinFailsAndIsReportedOnceAcrossAttempts) {
    std::string empty = MakeTempFolder("NoSkin");
    ASSERT_FALSE(empty.empty());
    UseSkinFolder(empty);
    ASSERT_EQ(GetConfig()->GetInt(mavrin_config::kSkinError, 0), 0);

    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        PluginLibrary plugin;
        ASSERT_TRUE(plugin.loaded());
        EXPECT_EQ(plugin.Initialize(kernel_.hwnd()), nullptr);
        // The window was made before the skin was looked for; nothing after it exists.
        HWND window = FindPlaylistWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(ChildCount(window), 0);
        // Finalisation copes with the partial state.
        plugin.Finalize();
        EXPECT_EQ(FindPlaylistWindow(), nullptr);
        plugin.Finalize();
    }

    std::vector<MsgBoxRecord> boxes = TestGetMsgBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GetResourceString(GetCenterInstance(2036), 2036));
    EXPECT_FALSE(boxes[0].text.empty());
    EXPECT_EQ(boxes[0].caption, GetAppTitle());
    EXPECT_EQ(boxes[0].iconKind, static_cast<int>(MB_ICONERROR));
    EXPECT_EQ(GetConfig()->GetInt(mavrin_config::kSkinError, 0), 1);
    RemoveTree(empty);
}

TEST_F(Lifecycle, FinaliseWithoutInitialisationDoesNothing) {
    PluginLibrary plugin;
    ASSERT_TRUE(plugin.loaded());
    plugin.Finalize();
    EXPECT_EQ(FindPlaylistWindow(), nullptr);
}

}  // namespace
