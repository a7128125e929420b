// The plug-in as the host sees it: playlist.dll loaded, initialised with a kernel window and
// finalised.
#include <gtest/gtest.h>

#include "LifecycleFixture.h"
#include "PluginHarness.h"
#include "base/Text.h"
#include "roDivuziTestHooks.h"

using namespace playlist_test;

namespace {

TEST_F(Lifecycle, ExportsBothEntryPointsAndCarriesItsStrings) {
    PluginLibrary plugin;
    ASSERT_TRUE(plugin.loaded());
    wchar_t text[64] = {};
    // The string is loaded from the plug-in's own module, so this fails if its resources were not
    // linked in.
    ASSERT_GT(::LoadStringW(plugin.module(), 4016, text, 64), 0);
    EXPECT_EQ(base::ToAnsi(text), base::Utf8ToAnsi("재생 목록 창(&P)\tCtrl+P"));
}

// Initialisation has to return null on each attempt, but the user sees one box only. The
// kSkinError setting goes from 0 to 1 and outlasts the library, which is loaded afresh in each
// round.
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
        // The failed call leaves its window behind, so Finalize has something to clean up although
        // Initialize returned null.
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(ChildCount(window), 0);
        // Finalisation copes with the partial state.
        plugin.Finalize();
        EXPECT_EQ(FindPlaylistWindow(), nullptr);
        // A second call finds nothing left and must do no harm.
        plugin.Finalize();
    }

    std::vector<MsgBoxRecord> boxes = TestGetMsgBoxes();
    // Two failed attempts, one record. The text is compared with string resource 2036, and checked
    // for not being empty, since two failed lookups would also be equal.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GetResourceString(GetCenterInstance(2036), 2036));
    EXPECT_FALSE(boxes[0].text.empty());
    EXPECT_EQ(boxes[0].caption, GetAppTitle());
    EXPECT_EQ(boxes[0].iconKind, static_cast<int>(MB_ICONERROR));
    EXPECT_EQ(GetConfig()->GetInt(mavrin_config::kSkinError, 0), 1);
    RemoveTree(empty);
}

// A broken skin is user-installable content gone wrong: the user hears of it as of a missing
// one, once.
TEST_F(Lifecycle, ASkinTheEngineRefusesFailsWithTheMissingSkinMessageOnce) {
    std::string folder = MakeTempFolder("BadSkin");
    ASSERT_FALSE(folder.empty());
    // Unlike in the test above, Playlist.xml exists here, but its content breaks off inside a tag,
    // so the failure comes from reading the skin and not from finding it.
    HANDLE file = ::CreateFileA(base::JoinPath(folder, "Playlist.xml").c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(file, "<Skin><Frame", 12, &written, nullptr);
    ::CloseHandle(file);
    UseSkinFolder(folder);
    // Each round loads and frees the library, so the second one can know of the first report only
    // through the settings.
    for (int attempt = 0; attempt < 2; ++attempt) {
        PluginLibrary plugin;
        ASSERT_TRUE(plugin.loaded());
        EXPECT_EQ(plugin.Initialize(kernel_.hwnd()), nullptr);
        plugin.Finalize();
        EXPECT_EQ(FindPlaylistWindow(), nullptr);
    }
    std::vector<MsgBoxRecord> boxes = TestGetMsgBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The same string as for a missing skin.
    EXPECT_EQ(boxes[0].text, GetResourceString(GetCenterInstance(2036), 2036));
    EXPECT_EQ(GetConfig()->GetInt(mavrin_config::kSkinError, 0), 1);
    RemoveTree(folder);
}

// The library is loaded but Initialize is never called, so Finalize has to cope without a window
// or any other state.
TEST_F(Lifecycle, FinaliseWithoutInitialisationDoesNothing) {
    PluginLibrary plugin;
    ASSERT_TRUE(plugin.loaded());
    plugin.Finalize();
    EXPECT_EQ(FindPlaylistWindow(), nullptr);
}

}  // namespace
