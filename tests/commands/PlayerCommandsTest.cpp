// The kernel messages of the unit commands, sent to "playlist" inside playlist.dll as the host
// sends them: play the selection, remove one unit and play another, add dropped files, remove
// everything.
#include <gtest/gtest.h>

#include <shlobj.h>

#include "PluginHarness.h"
#include "ViewFixture.h"
#include "base/Text.h"
#include "roDivuziTestHooks.h"
#include "tree/TreeRowInfo.h"

namespace {

// Reads the row's record from the item's lParam. The pointer is the tree's own record and not a
// copy, so it must not be used once the row is removed. The zeroed structure makes a failed query
// return null.
TREE_ROW_INFO* Record(HWND tree, HTREEITEM item) {
    TVITEMW data{};
    data.mask = TVIF_HANDLE | TVIF_PARAM;
    data.hItem = item;
    TreeView_GetItem(tree, &data);
    return reinterpret_cast<TREE_ROW_INFO*>(data.lParam);
}

// Walks the top level only, without descending into children. That covers the whole list here
// because SetUp chooses view mode 1, the flat one.
std::vector<HTREEITEM> Rows(HWND tree) {
    std::vector<HTREEITEM> rows;
    for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextSibling(tree, item)) rows.push_back(item);
    return rows;
}

// Cuts at the last dot, so t0.wav gives t0; a name without a dot stays whole, as rfind then
// returns npos.
std::string Stem(const FACTORY_UNIT_INFO* unit) {
    std::string name(base::FileNamePart(unit->path));
    return name.substr(0, name.rfind('.'));
}

// The stems of the rows' units, when every row is numbered from 1 in order; empty otherwise.
std::vector<std::string> NumberedNames(HWND tree) {
    std::vector<std::string> names;
    int number = 0;
    for (HTREEITEM row : Rows(tree)) {
        TREE_ROW_INFO* record = Record(tree, row);
        // Column 0 must read 1, 2, 3 and so on. After t0 is removed the rows may still read 2, 3,
        // 4 for a while; the empty result then keeps PumpUntil waiting until they are renumbered.
        if (!record || !record->Unit() || record->Text(0) != std::to_string(++number)) return {};
        names.push_back(Stem(record->Unit()));
    }
    return names;
}

// A dropped file list as the shell hands it over.
HGLOBAL MakeDrop(const std::vector<std::string>& paths) {
    std::wstring list;
    for (const std::string& path : paths) list += base::ToWide(path) + L'\0';
    // Each path ends with a null character, and one more null ends the list.
    list += L'\0';
    HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
    // The offset of the names from the start of the block: they follow directly after the header.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
    ::GlobalUnlock(memory);
    // The caller owns the block and has to free it after the message.
    return memory;
}

// Sets up a recording window in the host's role and a plugin that each test initialises itself,
// since the settings written in SetUp must be in place before that.
class PlayerCommands : public ::testing::Test {
protected:
    void SetUp() override {
        TestResetConfig();
        TestScriptMsgBoxes(TRUE, 1);
        GetUnitFactory()->RemoveAllUnits();
        kernel_.swallowInput = true;
        ASSERT_TRUE(kernel_.Create(nullptr, RECT{0, 0, 10, 10}, WS_POPUP));
        GetConfig()->SetString(mavrin_config::kSkinFolder, playlist_test::DefaultSkinFolder().c_str());
        GetConfig()->SetInt(mavrin_config::kViewMode, 1);
        lib_ = view_test::MakeTempFolder("player_commands_lib");
    }
    // The order matters: playback stops first, then the plugin is finalised, and pending messages
    // are pumped while the kernel window still exists. The folder goes last, when nothing plays
    // from it.
    void TearDown() override {
        if (CAudio* audio = GetAudio()) audio->Stop();
        // A test that fails before Initialize has succeeded has nothing to finalise.
        if (initialised_) plugin_.Finalize();
        playlist_test::Pump();
        kernel_.Destroy();
        GetUnitFactory()->RemoveAllUnits();
        TestScriptMsgBoxes(FALSE, 0);
        view_test::RemoveTree(lib_);
    }

    std::string Track(const char* name) {
        const std::string path = base::JoinPath(lib_, name);
        // EXPECT because a fatal assertion cannot be used in a function that returns a value.
        EXPECT_TRUE(view_test::WriteWav(path, name, "Band", 1));
        return path;
    }

    // Declared before plugin_, so it is destroyed after it.
    playlist_test::RecorderWindow kernel_;
    playlist_test::PluginLibrary plugin_;
    bool initialised_ = false;
    std::string lib_;
};

TEST_F(PlayerCommands, KernelMessagesRunTheUnitCommands) {
    const std::vector<std::string> first = {Track("t0.wav"), Track("t1.wav"), Track("t2.wav"), Track("t3.wav")};
    const std::vector<std::string> dropped = {Track("d0.wav"), Track("d1.wav")};
    ASSERT_TRUE(plugin_.loaded());
    ASSERT_NE(plugin_.Initialize(kernel_.hwnd()), nullptr);
    initialised_ = true;
    HWND window = playlist_test::FindPlaylistWindow();
    ASSERT_NE(window, nullptr);
    ::ShowWindow(window, SW_SHOWNOACTIVATE);
    // The tree is a grandchild of the window: 0x7000 is the view and 0x7002 the tree inside it.
    HWND tree = ::GetDlgItem(::GetDlgItem(window, 0x7000), 0x7002);
    ASSERT_NE(tree, nullptr);

    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnits(first, FALSE, 0, 0));
    using Names = std::vector<std::string>;
    // The rows arrive through messages after OpenUnits has returned, so the test pumps until all
    // four are there and numbered.
    ASSERT_TRUE(view_test::PumpUntil([&] { return NumberedNames(tree) == Names{"t0", "t1", "t2", "t3"}; }));
    std::vector<HTREEITEM> rows = Rows(tree);

    // 0x852B: play the selection.
    TVITEMW select{};
    select.mask = TVIF_HANDLE | TVIF_STATE;
    select.hItem = rows[2];
    // The mask limits the change to the selected bit and leaves the row's other states alone.
    select.state = select.stateMask = TVIS_SELECTED;
    TreeView_SetItem(tree, &select);
    // The call is synchronous: the active unit is checked right after it, without pumping.
    SendCallFunction("playlist", 0x852B, 0, 0);
    ASSERT_NE(GetUnitFactory()->GetActiveUnit(), nullptr);
    EXPECT_EQ(Stem(GetUnitFactory()->GetActiveUnit()), "t2");

    // 0x851B: remove one unit, then play the other.
    FACTORY_UNIT_INFO* t0 = Record(tree, rows[0])->Unit();
    // Both units are read from their rows before the message, which removes the first of them.
    FACTORY_UNIT_INFO* t3 = Record(tree, rows[3])->Unit();
    SendCallFunction("playlist", 0x851B, reinterpret_cast<WPARAM>(t0), reinterpret_cast<LPARAM>(t3));
    EXPECT_EQ(GetUnitFactory()->GetActiveUnit(), t3);
    // The unit count is already down from four to three here, while the rows are only waited for
    // below.
    EXPECT_EQ(GetUnitFactory()->GetUnitCount(), 3u);
    EXPECT_TRUE(view_test::PumpUntil([&] { return NumberedNames(tree) == Names{"t1", "t2", "t3"}; }));

    // 0x8528: the dropped files are added at the end.
    HGLOBAL drop = MakeDrop(dropped);
    // A nonzero result means the drop was accepted; the files themselves are added in the
    // background, hence the check on the generator below.
    EXPECT_NE(SendCallFunction("playlist", 0x8528, reinterpret_cast<WPARAM>(drop), 0), 0);
    ::GlobalFree(drop);
    EXPECT_TRUE(view_test::PumpUntil(
        [&] { return !IsGeneratorWorking() && NumberedNames(tree) == Names{"t1", "t2", "t3", "d0", "d1"}; }));

    // The search command toggles the playlist window's search bar; Esc in the tree hides it.
    HWND view = ::GetDlgItem(window, 0x7000);
    HWND bar = ::FindWindowW(L"playlist_search_class", nullptr);
    ASSERT_NE(bar, nullptr);
    ::SendMessageW(tree, WM_KEYDOWN, VK_ESCAPE, 1);
    // Esc comes first to start from a hidden bar, so the two toggles below must show it and then
    // hide it.
    EXPECT_FALSE(::IsWindowVisible(bar));
    ::SendMessageW(view, WM_COMMAND, MAKEWPARAM(36022, 0), 0);
    EXPECT_TRUE(::IsWindowVisible(bar));
    ::SendMessageW(view, WM_COMMAND, MAKEWPARAM(36022, 0), 0);
    EXPECT_FALSE(::IsWindowVisible(bar));

    // 0x8525: remove everything.
    SendCallFunction("playlist", 0x8525, 0, 0);
    EXPECT_EQ(TreeView_GetCount(tree), 0u);
    EXPECT_EQ(GetUnitFactory()->GetUnitCount(), 0u);
}

}  // namespace
