// Initialisation with the generated default skin, as the player starts.
#include <gtest/gtest.h>

#include <shlobj.h>

#include "LifecycleFixture.h"
#include "base/Text.h"

using namespace playlist_test;

namespace {

// The default skin copied into a temporary folder, with one text of its description replaced.
std::string CopySkinReplacing(const std::string& from, const std::string& to) {
    // An empty result stands for a failure at any step, so the caller checks it before handing the
    // folder to the plug-in.
    std::string folder = MakeTempFolder("Skin");
    WIN32_FIND_DATAA data{};
    HANDLE find = ::FindFirstFileA(base::JoinPath(DefaultSkinFolder(), "*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return {};
    do {
        // The copy is flat: subfolders are passed over, and so are the "." and ".." entries that
        // the wildcard search returns.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        ::CopyFileA(base::JoinPath(DefaultSkinFolder(), data.cFileName).c_str(),
                    base::JoinPath(folder, data.cFileName).c_str(), FALSE);
    } while (::FindNextFileA(find, &data));
    ::FindClose(find);

    std::string path = base::JoinPath(folder, "Playlist.xml");
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    // The file is read whole as raw bytes with no conversion, so the text to replace has to match
    // its bytes exactly, quotes included.
    std::string text(::GetFileSize(file, nullptr), '\0');
    DWORD got = 0;
    ::ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &got, nullptr);
    ::CloseHandle(file);
    // Only the first occurrence is replaced. A text that isn't found counts as a failure;
    // otherwise a test would go on with an unchanged skin.
    size_t at = text.find(from);
    if (at == std::string::npos) return {};
    text.replace(at, from.size(), to);
    // CREATE_ALWAYS empties the file first, so a replacement shorter than the original leaves no
    // old bytes at the end.
    file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &got, nullptr);
    ::CloseHandle(file);
    return folder;
}

TEST_F(Lifecycle, InitialisesWithTheDefaultSkinAndFinalisesCleanly) {
    // The skin folder is set before Initialize because the window's setup depends on the skin
    // found there.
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
    // Initialisation also records the placement under "playlist", in the same screen coordinates
    // that GetWindowRect reports.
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

    // Finalize destroys the window while the library is still loaded; the PluginLibrary object
    // goes only at the end of the test.
    plugin.Finalize();
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(FindPlaylistWindow(), nullptr);
}

TEST_F(Lifecycle, ASkinWithoutTheListAreaFailsAtBindingBeforeThePlacement) {
    // Renaming the area leaves the rest of the description as it was, so the missing name alone
    // makes the start fail.
    std::string folder = CopySkinReplacing("name=\"PlayList\"", "name=\"ListArea\"");
    ASSERT_FALSE(folder.empty());
    UseSkinFolder(folder);
    PluginLibrary plugin;
    ASSERT_TRUE(plugin.loaded());
    // A null result doesn't mean that nothing was created: the window exists by then, and Finalize
    // is still needed to remove it.
    EXPECT_EQ(plugin.Initialize(kernel_.hwnd()), nullptr);
    HWND window = FindPlaylistWindow();
    ASSERT_NE(window, nullptr);
    // The steps after the binding never ran: the window was not placed.
    RECT placed{};
    ::GetWindowRect(window, &placed);
    EXPECT_TRUE(::IsRectEmpty(&placed));
    RECT stored{};
    EXPECT_FALSE(GetConfig()->GetWindowPos("playlist", &stored));
    EXPECT_TRUE(TestGetMsgBoxes().empty());
    plugin.Finalize();
    EXPECT_EQ(FindPlaylistWindow(), nullptr);
    RemoveTree(folder);
}

}  // namespace
