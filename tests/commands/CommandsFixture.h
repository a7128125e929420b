#pragma once
// A real view in the stand-in playlist window, fed by the host's generator from WAV files, with
// helpers to select rows, press keys and look at what the host still holds.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "StaleRowCheck.h"
#include "TestRecycleBin.h"
#include "ViewFixture.h"
#include "ViewShared.h"
#include "base/Text.h"
#include "roDivuziTestHooks.h"

namespace commands_test {

// A parameterized case's name for the test's own: the letters and digits of its `name`.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
}

using view_test::PumpUntil;

class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestResetConfig();
        TestScriptMsgBoxes(TRUE, 1);
        TestClearMsgBoxes();
        TestClearKernelMessages();
        GetUnitFactory()->RemoveAllUnits();
        folder_ = view_test::MakeTempFolder(kLibraryMarker);
        skinFolder_ = view_test::MakeTempFolder("commands_test_skin");
    }

    void TearDown() override {
        EmptyOwnRecycleBinEntries();
        SetKeys({});
        if (CAudio* audio = GetAudio()) audio->Stop();
        host_.Close();
        PumpUntil([] { return playlist_view::Shared().runningWorkers.load() == 0; });
        GetUnitFactory()->RemoveAllUnits();
        TestScriptMsgBoxes(FALSE, 0);
        view_test::RemoveTree(folder_);
        view_test::RemoveTree(skinFolder_);
    }

    // viewMode 0 folder view, 1 file view.
    void Open(int viewMode) {
        ASSERT_TRUE(host_.Open(view_test::WriteSkin(skinFolder_, "<Int name=\"UnitBoxHeight\" value=\"18\"/>\n"), 360));
        host_.view.SetViewModeValue(viewMode);
    }

    CPlaylistView& View() { return host_.view; }
    CPlaylistTree& Tree() { return host_.view.Tree(); }

    std::string File(const std::string& name) { return base::JoinPath(folder_, name); }

    // Lib\A (a0 a1 a2), Lib\B (b0 b1), Lib\loose.wav; titles are the file names' stems.
    std::string MakeLibrary() {
        const std::string lib = File("Lib");
        ::CreateDirectoryA(lib.c_str(), nullptr);
        ::CreateDirectoryA(base::JoinPath(lib, "A").c_str(), nullptr);
        ::CreateDirectoryA(base::JoinPath(lib, "B").c_str(), nullptr);
        for (int i = 0; i < 3; ++i) Track(base::JoinPath(lib, base::Format("A\\a%d.wav", i)), base::Format("a%d", i));
        for (int i = 0; i < 2; ++i) Track(base::JoinPath(lib, base::Format("B\\b%d.wav", i)), base::Format("b%d", i));
        Track(base::JoinPath(lib, "loose.wav"), "loose");
        return lib;
    }

    void Track(const std::string& path, const std::string& title) {
        ASSERT_TRUE(view_test::WriteWav(path, title, "Band", 1));
    }

    // Opens the paths through the host and waits for the view to settle; in folder view every
    // folder is then opened (through the command), so that every row can be selected.
    void Load(const std::vector<std::string>& paths) {
        const int before = host_.loadsReceived;
        ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnits(paths, FALSE, 0, 0));
        ASSERT_TRUE(PumpUntil([&] { return host_.loadsReceived > before && Settled(); }));
        if (View().ViewMode() == 0) {
            Command(36034);
            View().RequestReindex(2, 0, 0);
        }
        WaitSettled();
    }

    bool Settled() { return !IsGeneratorWorking() && View().WorkersIdle(); }
    void WaitSettled() { ASSERT_TRUE(PumpUntil([&] { return Settled(); })); }

    void Command(UINT id) { View().Send(WM_COMMAND, MAKEWPARAM(id, 0), 0); }

    // A unit's name: the file name without its extension, or the folder's name.
    static std::string Name(const FACTORY_UNIT_INFO* unit) {
        if (!unit) return "?";
        std::string name(base::FileNamePart(unit->path));
        if (unit->nodeKind == kNodeFile) name = name.substr(0, name.rfind('.'));
        return name;
    }

    HTREEITEM Row(const std::string& name) {
        for (const TREE_ROW_SNAPSHOT& row : Tree().SnapshotRows())
            if (Name(row.unit) == name) return row.item;
        return nullptr;
    }

    // Row names in pre-order with their depth, e.g. "A", " a0".
    std::vector<std::string> Outline() {
        std::vector<std::string> out;
        for (const TREE_ROW_SNAPSHOT& row : Tree().SnapshotRows())
            out.push_back(std::string(static_cast<size_t>(row.depth), ' ') + Name(row.unit));
        return out;
    }

    void Select(const std::vector<std::string>& names) {
        Tree().SelectAll(FALSE);
        for (const std::string& name : names) {
            HTREEITEM row = Row(name);
            ASSERT_NE(row, nullptr) << name;
            Tree().SetItemState(row, TVIS_SELECTED, TVIS_SELECTED);
        }
    }

    // Modifier keys as GetKeyState reports them on this thread.
    static void SetKeys(const std::vector<int>& held) {
        BYTE state[256] = {};
        for (int key : held) state[key] = 0x80;
        ::SetKeyboardState(state);
    }

    void KeyUp(WPARAM key, const std::vector<int>& held = {}) {
        SetKeys(held);
        Tree().Send(WM_KEYUP, key, 0xC0000001);
        SetKeys({});
    }
    void KeyDown(WPARAM key, const std::vector<int>& held = {}) {
        SetKeys(held);
        Tree().Send(WM_KEYDOWN, key, 1);
        SetKeys({});
    }

    // Every row points at a live unit that points back, the host holds no unit without a row,
    // and the numbers count the file rows from 1 in pre-order.
    void ExpectConsistent() {
        CUnitFactory* factory = GetUnitFactory();
        size_t rows = 0;
        int number = 0;
        for (const TREE_ROW_SNAPSHOT& row : Tree().SnapshotRows()) {
            ++rows;
            ASSERT_NE(row.unit, nullptr);
            EXPECT_EQ(factory->FindUnit(row.unit->unitId), row.unit);
            EXPECT_EQ(row.unit->hItem, row.item);
            if (row.unit->nodeKind == kNodeFile)
                EXPECT_EQ(Tree().GetRowText(row.item, 0), std::to_string(++number));
        }
        // File view shows no folder units; the host keeps them.
        size_t hostRows = 0;
        for (FACTORY_UNIT_INFO* unit : factory->GetAllUnits())
            if (View().ViewMode() == 0 || unit->nodeKind == kNodeFile) ++hostRows;
        EXPECT_EQ(hostRows, rows);
        EXPECT_EQ(View().UnitCount(), static_cast<size_t>(number));
    }

    std::vector<std::string> MsgBoxTexts() {
        std::vector<std::string> texts;
        for (const MsgBoxRecord& box : TestGetMsgBoxes()) texts.push_back(box.text);
        return texts;
    }

    std::string String(UINT id) { return GetResourceString(View().Module(), id); }

    // Entries of this test's library in the recycle bin (the name, or the name with the bin's
    // suffix).
    static int InRecycleBin(const std::string& name) {
        return test_env::CountInRecycleBin(test_env::RecycleBinRecords(kLibraryMarker), name);
    }

    // What the tests sent to the recycle bin does not stay there.
    static void EmptyOwnRecycleBinEntries() { test_env::EmptyRecycleBinOf(kLibraryMarker); }

    static constexpr const char* kLibraryMarker = "commands_test_lib";
    StaleRowCheck staleRows_;  // a deleted row's handle reaching the control fails the test
    std::string folder_;
    std::string skinFolder_;
    view_test::HostWindow host_;
};

}  // namespace commands_test
