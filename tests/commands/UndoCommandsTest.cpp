// Undo and redo of list edits (the keys, the menu items, the history's depth and the files that
// Shift+Delete sent to the bin), and the removal of duplicate and dead entries.
#include <cctype>
#include <map>
#include <sstream>

#include "CommandsFixture.h"
#include "base/Handles.h"
#include "res/resource.h"

using namespace commands_test;
using Strings = std::vector<std::string>;

namespace {

class UndoTest : public CommandsTest {
protected:
    static Strings Words(const std::string& text) {
        std::istringstream in(text);
        Strings words;
        for (std::string word; in >> word;) words.push_back(word);
        return words;
    }

    // One step of a sequence. Edits: "del NAMES", "others NAMES", "shiftdel NAMES", "clear",
    // "move NAME TARGET MARK", "sort KEY", "add NAME" (a new file of the library). Steps through
    // the history: "undo" (Ctrl+Z), "redo" (Ctrl+Y), "redoz" (Ctrl+Shift+Z), "menuundo",
    // "menuredo". True for an edit.
    bool Apply(const std::string& step) {
        const Strings words = Words(step);
        const std::string& op = words.front();
        const Strings names(words.begin() + 1, words.end());
        if (op == "undo") KeyDown('Z', {VK_CONTROL});
        else if (op == "redo") KeyDown('Y', {VK_CONTROL});
        else if (op == "redoz") KeyDown('Z', {VK_CONTROL, VK_SHIFT});
        else if (op == "menuundo") Command(ID_UNDO);
        else if (op == "menuredo") Command(ID_REDO);
        else {
            if (op == "del" || op == "others" || op == "shiftdel") {
                Select(names);
                KeyUp(VK_DELETE, op == "others" ? std::vector<int>{VK_CONTROL}
                                 : op == "shiftdel" ? std::vector<int>{VK_SHIFT} : std::vector<int>{});
            } else if (op == "clear") {
                Command(ID_REMOVE_ALL);
            } else if (op == "move") {
                Select({names[0]});
                EXPECT_EQ(View().MoveSelection(Row(names[1]), std::stoi(names[2])), 1) << step;
            } else if (op == "sort") {
                EXPECT_EQ(View().RequestSort(std::stoi(names[0])), 1) << step;
            } else if (op == "add") {
                const std::string path = File(names[0] + ".wav");
                Track(path, names[0]);
                Load({path});
            } else {
                ADD_FAILURE() << "unknown step " << step;
            }
            WaitSettled();
            return true;
        }
        WaitSettled();
        return false;
    }

    // The library in file view, a1 and b0 removed.
    void RemoveA1AndB0() {
        Open(1);
        Load({MakeLibrary()});
        Select({"a1", "b0"});
        KeyUp(VK_DELETE);
        WaitSettled();
    }

    // Runs the steps against a model of the history: an edit makes a new newest state and drops
    // what could be redone; undo and redo walk the states. After each step the rows are the
    // model's, and the view, the host and the numbers agree.
    void RunSequence(const Strings& steps) {
        // The load that made the list is an edit too: undo goes back to the empty list.
        std::vector<Strings> states{Strings{}, Outline()};
        size_t at = 1;
        for (const std::string& step : steps) {
            if (Apply(step)) {
                states.resize(at + 1);
                states.push_back(Outline());
                ++at;
                EXPECT_NE(states[at], states[at - 1]) << "the edit changed nothing: " << step;
            } else if (step.find("undo") != std::string::npos) {
                if (at > 0) --at;
            } else if (at + 1 < states.size()) {
                ++at;
            }
            ASSERT_EQ(Outline(), states[at]) << "after " << step;
            ExpectConsistent();
            if (HasFailure()) return;
        }
    }
};

struct Sequence {
    const char* name;
    int viewMode;
    const char* steps;  // separated by ';'
};

// Lib\A (a0 a1 a2), Lib\B (b0 b1), Lib\loose.
const Sequence kSequences[] = {
    {"remove, then back and forth", 1, "del a1 b0; undo; redo; undo; redoz"},
    {"remove a folder with its files", 0, "del A; undo; menuredo; menuundo"},
    {"remove others", 0, "others a1 b1; undo; redo; undo"},
    {"remove others in file view", 1, "others loose; undo"},
    {"clear", 1, "clear; undo; redo; undo"},
    {"clear in folder view", 0, "clear; undo; redo"},
    {"move by drag", 1, "move loose a0 1; move a2 b1 3; undo; undo; redo; redo; undo"},
    {"move into another folder", 0, "move b0 a0 3; undo; redo; undo"},
    {"sort after a move", 1, "move loose a0 1; sort 3; undo; undo; redo; redo"},
    {"sort within folders", 0, "move a2 a0 1; sort 0; undo; redo; undo; undo"},
    {"add", 1, "add extra; undo; redo; undo; redo"},
    {"add in folder view", 0, "add extra; undo; redo"},
    {"a new edit drops the redo", 1, "del a0; del b1; undo; del loose; redo; undo; undo; undo; redo"},
    {"everything in a row", 1,
     "del a0; move loose a1 1; add extra; sort 2; others b0 b1 extra; clear; undo; undo; undo; undo; undo; undo; "
     "undo; redo; redo; redo; redo; redo; redo; redo"},
    {"nothing to undo or redo", 1, "undo; redo; del a0; redo; undo; undo; redo; redo"},
};

class UndoSequenceTest : public UndoTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(UndoSequenceTest, EditsGoBackAndForthExactly) {
    const Sequence& sequence = GetParam();
    Open(sequence.viewMode);
    Load({MakeLibrary()});
    Strings steps;
    const std::string text = sequence.steps;
    for (size_t from = 0; from <= text.size();) {
        const size_t end = std::min(text.find(';', from), text.size());
        const std::string step = text.substr(from, end - from);
        if (step.find_first_not_of(' ') != std::string::npos) steps.push_back(step.substr(step.find_first_not_of(' ')));
        from = end + 1;
    }
    RunSequence(steps);
}

INSTANTIATE_TEST_SUITE_P(Table, UndoSequenceTest, ::testing::ValuesIn(kSequences), CaseName<Sequence>);

// The rows an undo brings back come in steps posted to this thread: the host's list has changed
// when Undo returns, the list counts as busy until the last step (every command refuses), the
// rows that stayed are kept, and the units brought back are selected.
TEST_F(UndoTest, RowsBroughtBackInStepsKeepTheListBusyUntilTheLast) {
    RemoveA1AndB0();
    std::map<std::string, UINT> kept;
    for (const TREE_ROW_SNAPSHOT& row : Tree().SnapshotRows()) kept[Name(row.unit)] = row.id;

    ASSERT_EQ(View().Undo(), 1);
    EXPECT_EQ(GetUnitFactory()->GetUnitCount(), 9u) << "the host's list is back at once (three folders, six files)";
    EXPECT_TRUE(View().IsBusy());
    Select({"loose"});
    EXPECT_EQ(View().RemoveSelected(0), 0);
    EXPECT_EQ(View().MoveSelection(Row("a0"), 1), 0);
    EXPECT_EQ(View().RequestSort(0), 0);
    EXPECT_EQ(View().Redo(), 0);
    EXPECT_EQ(View().Undo(), 0);
    WaitSettled();
    EXPECT_EQ(Outline(), (Strings{"a0", "a1", "a2", "b0", "b1", "loose"}));
    ExpectConsistent();
    for (const TREE_ROW_SNAPSHOT& row : Tree().SnapshotRows())
        if (kept.count(Name(row.unit))) EXPECT_EQ(row.id, kept.at(Name(row.unit))) << Name(row.unit) << " stayed";
    std::vector<HTREEITEM> selected;
    Tree().GetSelectedList(selected);
    Strings names;
    for (HTREEITEM row : selected) names.push_back(Name(Tree().RowUnit(row)));
    EXPECT_EQ(names, (Strings{"a1", "b0"}));
    EXPECT_TRUE(View().CanRedo());
}

// A step that finds the host's list changed all the same (the host's own requests are not the
// view's to refuse) leaves the rows to a rebuild; a view that goes between steps leaves the list
// no longer busy.
TEST_F(UndoTest, StepsGiveWayToARebuildOrToTheViewsEnd) {
    RemoveA1AndB0();
    const UINT looseRow = Tree().SnapshotRows().back().id;
    ASSERT_EQ(View().Undo(), 1);
    GetUnitFactory()->SetUnitParentID(Tree().RowUnit(Row("loose")), 0);
    WaitSettled();
    EXPECT_EQ(Outline(), (Strings{"a0", "a1", "a2", "b0", "b1", "loose"}));
    ExpectConsistent();
    EXPECT_NE(Tree().SnapshotRows().back().id, looseRow) << "the rows were made again";

    Select({"a2"});
    KeyUp(VK_DELETE);
    WaitSettled();
    ASSERT_EQ(View().Undo(), 1);
    EXPECT_TRUE(View().IsBusy());
    host_.Close();
    EXPECT_FALSE(playlist_view::Shared().removing.load());
}

TEST_F(UndoTest, UndoneRowsComeBackSelectedWithTheirTitlesAndTheMenuFollows) {
    Open(1);
    Load({MakeLibrary()});
    const std::string titleBefore = Tree().GetRowText(Row("b0"), 1);
    Select({"a1", "b0"});
    KeyUp(VK_DELETE);
    WaitSettled();
    ASSERT_EQ(Outline(), (Strings{"a0", "a2", "b1", "loose"}));
    EXPECT_TRUE(View().CanUndo());
    EXPECT_FALSE(View().CanRedo());

    KeyDown('Z', {VK_CONTROL});
    WaitSettled();
    ASSERT_EQ(Outline(), (Strings{"a0", "a1", "a2", "b0", "b1", "loose"}));
    std::vector<HTREEITEM> selected;
    Tree().GetSelectedList(selected);
    Strings names;
    for (HTREEITEM row : selected) names.push_back(Name(Tree().RowUnit(row)));
    EXPECT_EQ(names, (Strings{"a1", "b0"}));
    EXPECT_EQ(Tree().GetRowText(Row("b0"), 1), titleBefore);
    EXPECT_TRUE(View().CanRedo());

    // The "삭제(&D)" submenu ends with a separator and the two items, enabled as they apply.
    base::UniqueMenu menu(::LoadMenuW(View().Module(), MAKEINTRESOURCEW(IDR_PLAYLIST_MENU)));
    ASSERT_TRUE(menu);
    HMENU remove = ::GetSubMenu(::GetSubMenu(menu.get(), 5), 1);
    ASSERT_NE(remove, nullptr);
    const int count = ::GetMenuItemCount(remove);
    ASSERT_GE(count, 3);
    auto text = [&](int index) {
        wchar_t buffer[128] = {};
        ::GetMenuStringW(remove, static_cast<UINT>(index), buffer, 128, MF_BYPOSITION);
        return base::ToAnsi(buffer, CP_UTF8);
    };
    EXPECT_TRUE(::GetMenuState(remove, static_cast<UINT>(count - 3), MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(text(count - 2), "실행 취소");
    EXPECT_EQ(text(count - 1), "다시 실행");
    EXPECT_EQ(::GetMenuItemID(remove, count - 2), static_cast<UINT>(ID_UNDO));
    EXPECT_EQ(::GetMenuItemID(remove, count - 1), static_cast<UINT>(ID_REDO));
    View().Send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(remove), 1);
    EXPECT_FALSE(::GetMenuState(remove, ID_UNDO, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(::GetMenuState(remove, ID_REDO, MF_BYCOMMAND) & MF_GRAYED);
    // Undoing the load that made the list leaves nothing to undo.
    KeyDown('Z', {VK_CONTROL});
    WaitSettled();
    EXPECT_TRUE(Outline().empty());
    View().Send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(remove), 1);
    EXPECT_TRUE(::GetMenuState(remove, ID_UNDO, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(::GetMenuState(remove, ID_REDO, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(UndoTest, TheHistoryIsFiftyStepsDeepAtLeast) {
    Open(1);
    constexpr int kFiles = 55;
    std::vector<std::string> paths;
    Strings all;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = base::Format("t%02d", i);
        paths.push_back(File(name + ".wav"));
        Track(paths.back(), name);
        all.push_back(name);
    }
    Load(paths);
    ASSERT_EQ(Outline(), all);
    for (int i = 0; i < kFiles; ++i) {
        Select({all[static_cast<size_t>((i * 7) % kFiles)]});  // 7 and 55 share no factor
        KeyUp(VK_DELETE);
        WaitSettled();
    }
    ASSERT_TRUE(Outline().empty());
    for (int i = 0; i < kFiles; ++i) {
        KeyDown('Z', {VK_CONTROL});
        WaitSettled();
    }
    EXPECT_EQ(Outline(), all);
    EXPECT_TRUE(View().CanUndo());  // the load
    for (int i = 0; i < kFiles; ++i) {
        KeyDown('Y', {VK_CONTROL});
        WaitSettled();
    }
    EXPECT_TRUE(Outline().empty());
    ExpectConsistent();
}

// A step keeps what its edit changed, not the list: one entry for one row removed or moved.
TEST_F(UndoTest, AStepHoldsWhatTheEditChanged) {
    Open(1);
    Load({MakeLibrary()});
    const playlist_view::CUndoHistory& history = View().UndoHistory();
    const size_t afterLoad = history.HeldEntries();
    Select({"b0"});
    KeyUp(VK_DELETE);
    WaitSettled();
    EXPECT_EQ(history.HeldEntries(), afterLoad + 1);
    Select({"loose"});
    ASSERT_EQ(View().MoveSelection(Row("a0"), 1), 1);
    WaitSettled();
    EXPECT_EQ(history.HeldEntries(), afterLoad + 2);
    // A title read again is no step.
    const size_t depth = history.UndoDepth();
    View().RefreshVisible(0, 1);
    WaitSettled();
    EXPECT_EQ(history.UndoDepth(), depth);
}

TEST_F(UndoTest, UndoOfDeletedFilesBringsBackTheEntriesOnlyWhenTheUserAgrees) {
    Open(1);
    Load({MakeLibrary()});
    Select({"a1"});
    KeyUp(VK_DELETE, {VK_SHIFT});
    WaitSettled();
    ASSERT_EQ(Outline(), (Strings{"a0", "a2", "b0", "b1", "loose"}));
    const std::string a1 = File("Lib\\A\\a1.wav");
    ASSERT_EQ(::GetFileAttributesA(a1.c_str()), INVALID_FILE_ATTRIBUTES);

    // Refused: nothing changes, and the step stays.
    TestClearMsgBoxes();
    TestQueueMsgBoxAnswer(0);
    KeyDown('Z', {VK_CONTROL});
    WaitSettled();
    EXPECT_EQ(MsgBoxTexts(), Strings{String(IDS_UNDO_KEEPS_FILES)});
    EXPECT_EQ(Outline(), (Strings{"a0", "a2", "b0", "b1", "loose"}));
    EXPECT_TRUE(View().CanUndo());

    TestClearMsgBoxes();
    KeyDown('Z', {VK_CONTROL});
    WaitSettled();
    EXPECT_EQ(MsgBoxTexts(), Strings{String(IDS_UNDO_KEEPS_FILES)});
    EXPECT_EQ(Outline(), (Strings{"a0", "a1", "a2", "b0", "b1", "loose"}));
    EXPECT_EQ(::GetFileAttributesA(a1.c_str()), INVALID_FILE_ATTRIBUTES);  // the file stays in the bin
    ExpectConsistent();

    // Redo removes the entry again without a question; an ordinary removal's undo asks nothing.
    TestClearMsgBoxes();
    KeyDown('Y', {VK_CONTROL});
    WaitSettled();
    EXPECT_EQ(Outline(), (Strings{"a0", "a2", "b0", "b1", "loose"}));
    Select({"b0"});
    KeyUp(VK_DELETE);
    WaitSettled();
    KeyDown('Z', {VK_CONTROL});
    WaitSettled();
    EXPECT_EQ(Outline(), (Strings{"a0", "a2", "b0", "b1", "loose"}));
    EXPECT_TRUE(MsgBoxTexts().empty());
}

// Lib\A\a0 twice (once spelt in capitals) and Lib\B\b0 twice, a stream, and files that were
// deleted after they were added: Lib\B as a whole and Lib\A\a2.
class DeadEntriesTest : public UndoTest, public ::testing::WithParamInterface<int> {};

TEST_P(DeadEntriesTest, DuplicatesAndDeadEntriesGoAndComeBackWithUndo) {
    const int viewMode = GetParam();
    {
        Open(viewMode);
        const std::string lib = MakeLibrary();
        Load({lib});
        ASSERT_TRUE(GetUnitFactoryMgr()->OpenUrl("http://127.0.0.1:9/stream.mp3", FALSE, 0, 0));
        WaitSettled();
        std::string shouting = File("Lib\\A\\a0.wav");
        for (char& c : shouting) c = static_cast<char>(::toupper(static_cast<unsigned char>(c)));
        Load({shouting, File("Lib\\B\\b0.wav")});
        const Strings loaded = Outline();
        const size_t rows = loaded.size();

        ASSERT_EQ(View().RemoveDuplicates(), 1);
        EXPECT_TRUE(View().IsBusy());  // the busy rule holds while the scan runs
        WaitSettled();
        Strings once = Outline();
        EXPECT_EQ(once.size(), rows - 2);
        EXPECT_EQ(once, Strings(loaded.begin(), loaded.begin() + static_cast<std::ptrdiff_t>(rows - 2)));
        ExpectConsistent();

        ASSERT_TRUE(::DeleteFileA(File("Lib\\B\\b0.wav").c_str()));
        ASSERT_TRUE(::DeleteFileA(File("Lib\\B\\b1.wav").c_str()));
        ASSERT_TRUE(::RemoveDirectoryA(File("Lib\\B").c_str()));
        ASSERT_TRUE(::DeleteFileA(File("Lib\\A\\a2.wav").c_str()));
        ASSERT_EQ(View().RemoveDeadEntries(), 1);
        WaitSettled();
        Strings alive;
        for (const std::string& row : once) {
            const std::string name = row.substr(row.find_first_not_of(' '));
            if (name != "B" && name != "b0" && name != "b1" && name != "a2") alive.push_back(row);
        }
        EXPECT_EQ(Outline(), alive);
        EXPECT_NE(Row("stream"), nullptr);  // streams are never dead
        ExpectConsistent();

        // Nothing more to remove: the list stays as it is, and makes no step.
        ASSERT_EQ(View().RemoveDeadEntries(), 1);
        WaitSettled();
        EXPECT_EQ(Outline(), alive);

        KeyDown('Z', {VK_CONTROL});
        WaitSettled();
        EXPECT_EQ(Outline(), once);
        KeyDown('Z', {VK_CONTROL});
        WaitSettled();
        EXPECT_EQ(Outline(), loaded);
        ExpectConsistent();
    }
}

INSTANTIATE_TEST_SUITE_P(Views, DeadEntriesTest, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param ? "FileView" : "FolderView"; });

TEST_F(UndoTest, TheNewItemsAreInTheRemovalSubmenuAndTheirCommandsObeyTheBusyRule) {
    Open(1);
    Load({MakeLibrary()});
    base::UniqueMenu menu(::LoadMenuW(View().Module(), MAKEINTRESOURCEW(IDR_PLAYLIST_MENU)));
    HMENU remove = ::GetSubMenu(::GetSubMenu(menu.get(), 5), 1);
    ASSERT_NE(remove, nullptr);
    wchar_t text[128] = {};
    ::GetMenuStringW(remove, ID_REMOVE_DUPLICATES, text, 128, MF_BYCOMMAND);
    EXPECT_EQ(base::ToAnsi(text, CP_UTF8), "중복 항목 제거");
    ::GetMenuStringW(remove, ID_REMOVE_DEAD_ENTRIES, text, 128, MF_BYCOMMAND);
    EXPECT_EQ(base::ToAnsi(text, CP_UTF8), "없는 파일 제거");

    Select({"a0"});
    KeyUp(VK_DELETE);
    WaitSettled();
    // While the list is busy (a scan runs) nothing else changes it.
    ASSERT_EQ(View().RemoveDeadEntries(), 1);
    EXPECT_EQ(View().Undo(), 0);
    EXPECT_EQ(View().RemoveDuplicates(), 0);
    EXPECT_EQ(View().RemoveSelected(0), 0);
    WaitSettled();
    Command(ID_UNDO);
    WaitSettled();
    EXPECT_EQ(Outline().size(), 6u);
}

}  // namespace
