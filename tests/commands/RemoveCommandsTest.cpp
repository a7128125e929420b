// Removing units: the selection (once per unit, folders with their contents), everything,
// all but the selection, and the unit files themselves through the recycle bin.
#include <map>

#include "CommandsFixture.h"
#include "ViewRegistry.h"
#include "res/resource.h"

using namespace commands_test;
using Strings = std::vector<std::string>;

namespace {

TEST_F(CommandsTest, DeleteRemovesEachSelectedUnitOnceAndRenumbers) {
    Open(0);
    const std::string lib = MakeLibrary();
    Load({lib});
    ASSERT_EQ(Outline(), (Strings{"Lib", " A", "  a0", "  a1", "  a2", " B", "  b0", "  b1", " loose"}));

    // A folder and one of its files: the folder goes with its contents, the file is not removed
    // a second time.
    Select({"A", "a1", "b1"});
    KeyUp(VK_DELETE);
    WaitSettled();
    EXPECT_EQ(Outline(), (Strings{"Lib", " B", "  b0", " loose"}));
    ExpectConsistent();
    EXPECT_TRUE(MsgBoxTexts().empty());

    // A file two levels below a selected folder whose own folder is not selected.
    Select({"Lib", "b0"});
    KeyUp(VK_DELETE);
    WaitSettled();
    EXPECT_TRUE(Outline().empty());
    EXPECT_EQ(GetUnitFactory()->GetUnitCount(), 0u);
}

TEST_F(CommandsTest, MenuRemovalWithoutSelectionAsksForOneAndTheKeyDoesNot) {
    Open(1);
    Load({MakeLibrary()});
    for (UINT id : {36009u, 36010u, 36005u}) {
        TestClearMsgBoxes();
        Command(id);
        WaitSettled();
        EXPECT_EQ(MsgBoxTexts(), Strings{String(4034)}) << id;
    }
    TestClearMsgBoxes();
    KeyUp(VK_DELETE);
    KeyUp(VK_DELETE, {VK_SHIFT});
    WaitSettled();
    EXPECT_TRUE(MsgBoxTexts().empty());
    EXPECT_EQ(Outline().size(), 6u);
}

TEST_F(CommandsTest, SelectAllThenDeleteEmptiesTheListAndResetsTheResumeIndex) {
    Open(1);
    Load({MakeLibrary()});
    View().WriteResumeIndex(1, 4);
    KeyDown('A', {VK_CONTROL});
    EXPECT_TRUE(View().SelectAllFlag());
    EXPECT_EQ(Tree().GetSelectedCount(), 6u);
    KeyUp(VK_DELETE);
    WaitSettled();
    EXPECT_EQ(Tree().RowCount(), 0);
    EXPECT_EQ(GetUnitFactory()->GetUnitCount(), 0u);
    EXPECT_EQ(View().UnitCount(), 0u);
    EXPECT_EQ(View().TotalSeconds(), 0u);
    EXPECT_EQ(playlist_view::ReadResumeIndex(), 0u);
}

TEST_F(CommandsTest, BusyViewRefusesEveryListCommand) {
    Open(1);
    Load({MakeLibrary()});
    Select({"a0", "b1"});
    playlist_view::Shared().removing.store(true);
    KeyUp(VK_DELETE);
    KeyUp(VK_DELETE, {VK_SHIFT});
    KeyUp(VK_DELETE, {VK_CONTROL});
    Command(36008);
    Command(36009);
    Command(36005);
    EXPECT_EQ(View().MoveSelection(Row("loose"), 3), 0);
    playlist_view::Shared().removing.store(false);
    WaitSettled();
    EXPECT_EQ(Outline(), (Strings{"a0", "a1", "a2", "b0", "b1", "loose"}));
    ExpectConsistent();
}

TEST_F(CommandsTest, RemoveOthersKeepsExactlyTheSelection) {
    Open(1);
    Load({MakeLibrary()});
    Select({"a1", "b0", "loose"});
    KeyUp(VK_DELETE, {VK_CONTROL});
    WaitSettled();
    EXPECT_EQ(Outline(), (Strings{"a1", "b0", "loose"}));
    ExpectConsistent();
}

// The kept units stay the host's own records, in the order pushing them back would give; a unit
// whose insert-after places it elsewhere is pushed back as a copy, and lands where that says.
class KeepOnlyTest : public CommandsTest {
protected:
    void KeepLooseA1B0(bool placedFirst) {
        Open(1);
        Load({MakeLibrary()});
        // The records and their IDs (a record that went is not read again).
        std::map<std::string, std::pair<FACTORY_UNIT_INFO*, UINT>> before;
        for (FACTORY_UNIT_INFO* unit : GetUnitFactory()->GetAllUnits()) before[Name(unit)] = {unit, unit->unitId};
        if (placedFirst) before.at("loose").first->insertAfter = kInsertFirst;
        Select({"loose", "a1", "b0"});
        KeyUp(VK_DELETE, {VK_CONTROL});
        // Until the rebuild gives them rows, the kept units name none (their rows are gone).
        for (FACTORY_UNIT_INFO* unit : GetUnitFactory()->GetAllUnits()) EXPECT_EQ(unit->hItem, nullptr) << Name(unit);
        WaitSettled();
        EXPECT_EQ(Outline(), placedFirst ? (Strings{"loose", "a1", "b0"}) : (Strings{"a1", "b0", "loose"}));
        ExpectConsistent();
        for (FACTORY_UNIT_INFO* unit : GetUnitFactory()->GetAllUnits()) {
            EXPECT_EQ(unit == before.at(Name(unit)).first, !placedFirst) << Name(unit);
            EXPECT_EQ(unit->unitId, before.at(Name(unit)).second) << Name(unit);
        }
    }
};

TEST_F(KeepOnlyTest, TheHostKeepsItsOwnUnits) { KeepLooseA1B0(false); }

// Two folders kept: the host's list holds each folder with its units, as the rows show them.
TEST_F(KeepOnlyTest, KeptFoldersLieInTheHostsListAsInTheRows) {
    Open(0);
    Load({MakeLibrary()});
    Select({"A", "B"});
    Command(36005);
    WaitSettled();
    Command(36034);
    WaitSettled();
    const Strings rows = Outline();
    EXPECT_EQ(rows, (Strings{"A", " a0", " a1", " a2", "B", " b0", " b1"}));
    Strings host;
    for (FACTORY_UNIT_INFO* unit : GetUnitFactory()->GetAllUnits())
        host.push_back(std::string(unit->nodeKind == kNodeFolder || !unit->parentId ? "" : " ") + Name(unit));
    EXPECT_EQ(host, rows);
    ExpectConsistent();
}

TEST_F(KeepOnlyTest, AUnitPlacedByItsInsertAfterIsPushedBackAsACopy) { KeepLooseA1B0(true); }

TEST_F(CommandsTest, RemoveOthersKeepsASelectedFolderWithItsContentsAtTheTop) {
    Open(0);
    Load({MakeLibrary()});
    Select({"B", "loose"});
    Command(36005);
    WaitSettled();
    // Lib was not kept: B and loose become top-level; B keeps its files.
    Command(36034);
    WaitSettled();
    EXPECT_EQ(Outline(), (Strings{"B", " b0", " b1", "loose"}));
    ExpectConsistent();
    for (const TREE_ROW_SNAPSHOT& row : Tree().SnapshotRows())
        if (row.depth == 0) EXPECT_EQ(row.unit->parentId, 0u) << Name(row.unit);
}

TEST_F(CommandsTest, RemoveOthersKeepsAFolderMovedIntoALaterFolderInsideIt) {
    Open(0);
    Load({MakeLibrary()});
    // A came before B, so its unit is older than the folder it now lies in.
    Select({"A"});
    ASSERT_EQ(View().MoveSelection(Row("b0"), 3), 1);
    WaitSettled();
    Select({"B"});
    Command(36005);
    WaitSettled();
    Command(36034);
    WaitSettled();
    // Inside B still, folders before files as keeping always orders them.
    EXPECT_EQ(Outline(), (Strings{"B", " A", "  a0", "  a1", "  a2", " b0", " b1"}));
    ExpectConsistent();
}

TEST_F(CommandsTest, DeletingFilesAsksFirstAndSendsThemAway) {
    Open(1);
    Load({MakeLibrary()});
    ASSERT_TRUE(CRecycleBin::HasBinFor(base::ToWide(folder_))) << "the test run's home has a recycle bin";
    const std::string a1 = Tree().RowUnit(Row("a1"))->path;
    const std::string b0 = Tree().RowUnit(Row("b0"))->path;
    Select({"a1", "b0"});

    TestQueueMsgBoxAnswer(2);  // not confirmed: nothing changes
    Command(36010);
    WaitSettled();
    EXPECT_EQ(MsgBoxTexts(), Strings{String(4010)});
    EXPECT_EQ(TestGetMsgBoxes()[0].buttons, 2);
    EXPECT_EQ(Outline().size(), 6u);
    EXPECT_NE(::GetFileAttributesA(a1.c_str()), INVALID_FILE_ATTRIBUTES);

    TestClearMsgBoxes();
    TestQueueMsgBoxAnswer(1);
    Command(36010);
    WaitSettled();
    EXPECT_EQ(MsgBoxTexts(), Strings{String(4010)});
    EXPECT_EQ(Outline(), (Strings{"a0", "a2", "b1", "loose"}));
    EXPECT_EQ(::GetFileAttributesA(a1.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(::GetFileAttributesA(b0.c_str()), INVALID_FILE_ATTRIBUTES);
    // In the recycle bin, not gone for good.
    EXPECT_EQ(InRecycleBin("a1.wav"), 1);
    EXPECT_EQ(InRecycleBin("b0.wav"), 1);
    EXPECT_EQ(InRecycleBin("a0.wav"), 0);
    ExpectConsistent();
}

// A folder row stands for the files of it that the list holds: those go to the bin, files the
// list never held stay, and a folder goes only once nothing is left in it.
TEST_F(CommandsTest, DeletingAFolderRowTakesOnlyTheFilesTheListHolds) {
    Open(0);
    Load({MakeLibrary()});
    // Put into the folder after the list was made: the list never held them.
    const std::string late = File("Lib\\A\\late.wav");
    Track(late, "late");
    const std::string cover = File("Lib\\A\\cover.jpg");
    ::CloseHandle(::CreateFileA(cover.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    Select({"A", "B"});
    TestQueueMsgBoxAnswer(1);
    KeyUp(VK_DELETE, {VK_SHIFT});
    WaitSettled();
    EXPECT_EQ(MsgBoxTexts(), Strings{String(IDS_CONFIRM_DELETE_FILES)});
    EXPECT_EQ(Outline(), (Strings{"Lib", " loose"}));
    for (const char* name : {"A\\a0.wav", "A\\a1.wav", "A\\a2.wav", "B\\b0.wav", "B\\b1.wav"})
        EXPECT_EQ(::GetFileAttributesA(File(std::string("Lib\\") + name).c_str()), INVALID_FILE_ATTRIBUTES) << name;
    EXPECT_EQ(InRecycleBin("a0.wav"), 1);
    EXPECT_EQ(InRecycleBin("b1.wav"), 1);
    // A keeps what the list never held; B, left empty, went to the bin after its files.
    EXPECT_NE(::GetFileAttributesA(late.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(::GetFileAttributesA(cover.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(InRecycleBin("A"), 0);
    EXPECT_EQ(::GetFileAttributesA(File("Lib\\B").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(InRecycleBin("B"), 1);
    EXPECT_NE(::GetFileAttributesA(File("Lib\\loose.wav").c_str()), INVALID_FILE_ATTRIBUTES);
    ExpectConsistent();
}

TEST_F(CommandsTest, SelectAllThenShiftDeleteDeletesEveryFileAndEmptiesTheList) {
    Open(0);
    Load({MakeLibrary()});
    std::vector<std::string> files;
    for (const TREE_ROW_SNAPSHOT& row : Tree().SnapshotRows())
        if (row.unit->nodeKind == kNodeFile) files.push_back(row.unit->path);
    ASSERT_EQ(files.size(), 6u);
    KeyDown('A', {VK_CONTROL});
    KeyUp(VK_DELETE, {VK_SHIFT});
    WaitSettled();
    EXPECT_EQ(MsgBoxTexts(), Strings{String(4010)});
    for (const std::string& file : files) EXPECT_EQ(::GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES) << file;
    EXPECT_EQ(Tree().RowCount(), 0);
    EXPECT_EQ(GetUnitFactory()->GetUnitCount(), 0u);
    EXPECT_EQ(View().UnitCount(), 0u);
}

TEST_F(CommandsTest, AFileInUseIsReportedAndItsEntryRemovedAnyway) {
    Open(1);
    Load({MakeLibrary()});
    const std::string a2 = Tree().RowUnit(Row("a2"))->path;
    HANDLE held = ::CreateFileA(a2.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Select({"a0", "a2"});
    KeyUp(VK_DELETE, {VK_SHIFT});
    WaitSettled();
    ::CloseHandle(held);
    EXPECT_EQ(MsgBoxTexts(), (Strings{String(4010), String(4039)}));
    EXPECT_EQ(Outline(), (Strings{"a1", "b0", "b1", "loose"}));
    EXPECT_NE(::GetFileAttributesA(a2.c_str()), INVALID_FILE_ATTRIBUTES);
    ExpectConsistent();
}

// One row added to the library's list, then Shift+Delete on it alone.
struct MissingFileCase {
    enum Kind { kGoneFromDisk, kRelativePath, kFavouriteFolder } kind;
    const char* name;  // the row (UTF-8)
    bool notFound;     // reported after the confirmation
};

class CommandsMissingFileTest : public CommandsTest, public testing::WithParamInterface<MissingFileCase> {};

TEST_P(CommandsMissingFileTest, AFileThatIsNotThereIsReportedAsNotFoundAndAFavouriteFolderHasNone) {
    const MissingFileCase& c = GetParam();
    Open(0);
    Load({MakeLibrary()});
    const std::string name = base::ToAnsi(base::ToWide(c.name, CP_UTF8));
    if (c.kind == MissingFileCase::kGoneFromDisk) {
        ASSERT_TRUE(::DeleteFileA(Tree().RowUnit(Row(name))->path.c_str()));
    } else if (c.kind == MissingFileCase::kRelativePath) {
        // As a hand-written list may hold.
        FACTORY_UNIT_INFO unit;
        unit.nodeKind = kNodeFile;
        unit.path = name + ".wav";
        unit.title = name;
        ASSERT_NE(GetUnitFactory()->PushUnit(unit), 0u);
        View().StartLoad(0, 0);
    } else {
        ASSERT_TRUE(GetUnitFactoryMgr()->OpenForceUnits(name.c_str(), kNodeFolder));
    }
    ASSERT_TRUE(PumpUntil([&] { return Settled() && Row(name); }));
    TestClearMsgBoxes();
    Select({name});
    KeyUp(VK_DELETE, {VK_SHIFT});
    WaitSettled();
    Strings expected{String(IDS_CONFIRM_DELETE_FILES)};
    if (c.notFound) expected.push_back(String(IDS_FILE_NOT_FOUND));
    EXPECT_EQ(MsgBoxTexts(), expected);
    EXPECT_EQ(Row(name), nullptr) << "the entry goes all the same";
    ExpectConsistent();
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandsMissingFileTest,
                         testing::Values(MissingFileCase{MissingFileCase::kGoneFromDisk, "loose", true},
                                         MissingFileCase{MissingFileCase::kRelativePath, "노래", true},
                                         MissingFileCase{MissingFileCase::kFavouriteFolder, "Fav", false}));

TEST_F(CommandsTest, DeletingAnAlbumMemberLeavesTheAlbumFile) {
    Open(1);
    Load({MakeLibrary()});
    // The member's path is the album itself.
    FACTORY_UNIT_INFO* member = Tree().RowUnit(Row("a1"));
    const std::string album = File("Best.sab");
    Track(album, "album");
    Select({"a1"});
    member->path = album;
    member->sourceKind = kSourceArchive;
    KeyUp(VK_DELETE, {VK_SHIFT});
    WaitSettled();
    EXPECT_EQ(MsgBoxTexts(), Strings{String(4010)});
    EXPECT_NE(::GetFileAttributesA(album.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Outline(), (Strings{"a0", "a2", "b0", "b1", "loose"}));
    ExpectConsistent();
}

TEST_F(CommandsTest, DeletingThePlayingFileStopsPlaybackFirst) {
    Open(1);
    Load({MakeLibrary()});
    FACTORY_UNIT_INFO* b1 = Tree().RowUnit(Row("b1"));
    const std::string path = b1->path;
    ASSERT_TRUE(GetAudio()->Play(b1));
    WaitSettled();
    ASSERT_EQ(GetUnitFactory()->GetActiveUnit(), b1);
    Select({"b1"});
    KeyUp(VK_DELETE, {VK_SHIFT});
    WaitSettled();
    EXPECT_EQ(GetUnitFactory()->GetActiveUnit(), nullptr);
    EXPECT_EQ(::GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Outline().size(), 5u);
    ExpectConsistent();
}

// Where the shell has no recycle bin (these cases run in a home without one), the files are not
// deleted for good unasked: one question names them, and the answer decides.
class CommandsWithoutRecycleBinTest : public CommandsTest {};

struct ForGoodCase {
    Strings selected;
    int answer;  // to the question about deleting for good: 1 yes, 2 no
};

class CommandsWithoutRecycleBinAnswerTest : public CommandsWithoutRecycleBinTest,
                                            public testing::WithParamInterface<ForGoodCase> {};

TEST_P(CommandsWithoutRecycleBinAnswerTest, FilesNoBinTakesAreDeletedForGoodOnlyWhenTheUserAgrees) {
    const ForGoodCase& c = GetParam();
    Open(1);
    Load({MakeLibrary()});
    ASSERT_FALSE(CRecycleBin::HasBinFor(base::ToWide(folder_)));
    std::vector<std::string> paths;
    for (const std::string& name : c.selected) paths.push_back(Tree().RowUnit(Row(name))->path);
    Select(c.selected);

    TestQueueMsgBoxAnswer(1);  // the selected entries and their files go
    TestQueueMsgBoxAnswer(c.answer);
    KeyUp(VK_DELETE, {VK_SHIFT});
    WaitSettled();

    const std::string question =
        paths.size() == 1
            ? base::Format(String(IDS_CONFIRM_DELETE_FOR_GOOD).c_str(), paths[0].c_str())
            : base::Format(String(IDS_CONFIRM_DELETE_MANY_FOR_GOOD).c_str(), static_cast<int>(paths.size()),
                           paths[0].c_str());
    EXPECT_EQ(MsgBoxTexts(), (Strings{String(IDS_CONFIRM_DELETE_FILES), question}));
    EXPECT_EQ(TestGetMsgBoxes().back().buttons, 2);
    // The entries go either way; the files only when the user agreed.
    EXPECT_EQ(Outline().size(), 6u - paths.size());
    for (const std::string& path : paths)
        EXPECT_EQ(::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES, c.answer == 1) << path;
    EXPECT_NE(::GetFileAttributesA(File("Lib\\A\\a0.wav").c_str()), INVALID_FILE_ATTRIBUTES);
    ExpectConsistent();
}

INSTANTIATE_TEST_SUITE_P(Answers, CommandsWithoutRecycleBinAnswerTest,
                         testing::Values(ForGoodCase{{"a1"}, 1}, ForGoodCase{{"a1"}, 2},
                                         ForGoodCase{{"a1", "b0"}, 1}, ForGoodCase{{"a1", "b0"}, 2}));

// Where no bin takes them, the question names only the files the list holds; the answer yes
// deletes those, a file the list never held keeps its folder, and a folder left empty goes
// without a second question (it holds nothing).
TEST_F(CommandsWithoutRecycleBinTest, AFolderRowAsksOnlyAboutTheFilesTheListHolds) {
    Open(0);
    Load({MakeLibrary()});
    const std::string late = File("Lib\\A\\late.wav");
    Track(late, "late");
    const std::string a0 = Tree().RowUnit(Row("a0"))->path;
    Select({"A", "B"});
    TestQueueMsgBoxAnswer(1);
    TestQueueMsgBoxAnswer(1);
    KeyUp(VK_DELETE, {VK_SHIFT});
    WaitSettled();
    EXPECT_EQ(MsgBoxTexts(), (Strings{String(IDS_CONFIRM_DELETE_FILES),
                                      base::Format(String(IDS_CONFIRM_DELETE_MANY_FOR_GOOD).c_str(), 5, a0.c_str())}));
    EXPECT_EQ(Outline(), (Strings{"Lib", " loose"}));
    EXPECT_EQ(::GetFileAttributesA(a0.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(::GetFileAttributesA(late.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(::GetFileAttributesA(File("Lib\\B").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(::GetFileAttributesA(File("Lib").c_str()), INVALID_FILE_ATTRIBUTES);
    ExpectConsistent();
}

TEST_F(CommandsWithoutRecycleBinTest, AFileInUseIsLeftOutOfTheQuestionAndReported) {
    Open(1);
    Load({MakeLibrary()});
    const std::string a0 = Tree().RowUnit(Row("a0"))->path;
    const std::string a2 = Tree().RowUnit(Row("a2"))->path;
    HANDLE held = ::CreateFileA(a2.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Select({"a0", "a2"});
    TestQueueMsgBoxAnswer(1);
    TestQueueMsgBoxAnswer(1);
    KeyUp(VK_DELETE, {VK_SHIFT});
    WaitSettled();
    ::CloseHandle(held);
    EXPECT_EQ(MsgBoxTexts(), (Strings{String(IDS_CONFIRM_DELETE_FILES),
                                      base::Format(String(IDS_CONFIRM_DELETE_FOR_GOOD).c_str(), a0.c_str()),
                                      String(IDS_FILE_IN_USE)}));
    EXPECT_EQ(::GetFileAttributesA(a0.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(::GetFileAttributesA(a2.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Outline(), (Strings{"a1", "b0", "b1", "loose"}));
    ExpectConsistent();
}

}  // namespace
