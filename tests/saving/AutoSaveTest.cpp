// The automatic playlist kept saved after every change: when the save comes (after a quiet
// spell, at the latest a bounded time after the first unsaved change), that it waits for a list
// in motion, that a failed save keeps the previous file and is tried again, and that the save
// at exit wins over an autosave in flight.
#include "CommandsFixture.h"
#include "SavingSupport.h"
#include "formats/MvlFile.h"
#include "formats/PlainFile.h"

using namespace commands_test;
using Strings = std::vector<std::string>;

namespace {

class AutoSaveTest : public CommandsTest {
protected:
    void SetUp() override {
        CommandsTest::SetUp();
        // Files in the temporary folder are never saved: the library lives beside the program.
        view_test::RemoveTree(folder_);
        folder_ = saving_test::MakeLibraryFolder("autosave_lib");
        GetConfig()->SetInt(mavrin_config::kAutoSaveQuietMs, 60);
        GetConfig()->SetInt(mavrin_config::kAutoSaveLatestMs, 300);
        saved_ = File("Automatic.mvl");
    }
    void TearDown() override {
        CPlainFile::SetFaultsForTest(false, 0);
        CommandsTest::TearDown();
    }

    // A view in file view keeping saved_ saved, with the library's six files.
    void OpenSaving() {
        Open(1);
        View().AutoSave().SetPath(base::ToWide(saved_));
        View().AutoSave().Enable();
        Load({MakeLibrary()});
    }

    CAutoSave& Saver() { return View().AutoSave(); }

    // The file names (without extension) of the entries of the saved file; "!" when it cannot
    // be read.
    Strings SavedNames() {
        CMvlFile file;
        if (!file.OpenForRead(saved_)) return {"!"};
        Strings names;
        MVL_ENTRY_INFO entry;
        while (file.ReadEntry(entry)) {
            if (entry.text.empty() || entry.kindSum != kSourceLocal + kNodeFile) continue;
            std::string name(base::FileNamePart(entry.text));
            names.push_back(name.substr(0, name.rfind('.')));
        }
        return names;
    }

    bool WaitSaved(unsigned saves) {
        return PumpUntil([&] { return Saver().SavesWritten() >= saves && !Saver().Pending(); }, 20000);
    }

    std::string saved_;
};

TEST_F(AutoSaveTest, EachChangeIsSavedSoonAfterAndEveryStepOfAStreamWithinTheBound) {
    OpenSaving();
    ASSERT_TRUE(WaitSaved(1));
    EXPECT_EQ(SavedNames(), (Strings{"a0", "a1", "a2", "b0", "b1", "loose"}));

    Select({"a1", "b0"});
    KeyUp(VK_DELETE);
    const unsigned before = Saver().SavesWritten();
    ASSERT_TRUE(WaitSaved(before + 1));
    EXPECT_EQ(SavedNames(), (Strings{"a0", "a2", "b1", "loose"}));

    // Changes that never pause for the quiet spell are saved all the same, at the latest bound.
    const unsigned streamStart = Saver().SavesWritten();
    ASSERT_TRUE(PumpUntil(
        [&] {
            View().NoteListChanged();
            return Saver().SavesWritten() >= streamStart + 2;
        },
        20000));
    EXPECT_EQ(SavedNames(), (Strings{"a0", "a2", "b1", "loose"}));
}

TEST_F(AutoSaveTest, ListInMotionIsNotSavedUntilItSettles) {
    OpenSaving();
    ASSERT_TRUE(WaitSaved(1));
    const unsigned saves = Saver().SavesWritten();
    const std::string before = saving_test::ReadWholeFile(saved_);

    auto& shared = playlist_view::Shared();
    shared.removing.store(true);
    View().NoteListChanged();
    // The save is due several times over while the list is held.
    ASSERT_FALSE(PumpUntil([&] { return Saver().SavesWritten() != saves; }, 700));
    EXPECT_EQ(saving_test::ReadWholeFile(saved_), before);
    EXPECT_TRUE(Saver().Pending());
    shared.removing.store(false);
    ASSERT_TRUE(WaitSaved(saves + 1));
}

TEST_F(AutoSaveTest, NothingIsSavedBeforeTheSavedListWasTakenUp) {
    Open(1);
    Saver().SetPath(base::ToWide(saved_));
    Load({MakeLibrary()});
    EXPECT_TRUE(Saver().Pending());
    ASSERT_FALSE(PumpUntil([&] { return saving_test::FileExists(saved_); }, 700));
    Saver().Enable();
    ASSERT_TRUE(WaitSaved(1));
    EXPECT_EQ(SavedNames().size(), 6u);
}

TEST_F(AutoSaveTest, FailedSaveKeepsThePreviousFileAndIsTriedAgain) {
    OpenSaving();
    ASSERT_TRUE(WaitSaved(1));
    const std::string before = saving_test::ReadWholeFile(saved_);
    const unsigned saves = Saver().SavesWritten();

    // A disk that fills after a few bytes: the save fails, the previous file stays whole.
    CPlainFile::SetFaultsForTest(false, 40);
    Select({"loose"});
    KeyUp(VK_DELETE);
    WaitSettled();
    ASSERT_TRUE(PumpUntil([&] { return Saver().SavesFailed() > 0 && !Saver().InFlight(); }, 20000));
    EXPECT_EQ(saving_test::ReadWholeFile(saved_), before);
    EXPECT_EQ(Saver().SavesWritten(), saves);
    CPlainFile::SetFaultsForTest(false, 0);
    ASSERT_TRUE(WaitSaved(saves + 1));
    EXPECT_EQ(SavedNames(), (Strings{"a0", "a1", "a2", "b0", "b1"}));
}

TEST_F(AutoSaveTest, SaveAtExitWinsOverAnAutosaveInFlight) {
    Open(1);
    Saver().SetPath(base::ToWide(saved_));
    Saver().Enable();
    // Enough entries that an autosave is still writing when the exit save comes, on some of the
    // rounds; on every round the file ends as the exit save wrote it.
    std::vector<std::string> paths;
    const std::string lib = MakeLibrary();
    for (int i = 0; i < 400; ++i) paths.push_back(base::JoinPath(lib, "loose.wav"));
    Load(paths);
    for (int round = 0; round < 6; ++round) {
        ASSERT_TRUE(PumpUntil([&] { return Saver().Pending(); }, 20000));
        // Wait for the autosave to begin, then change the list and save at once.
        ASSERT_TRUE(PumpUntil([&] { return Saver().InFlight(); }, 20000));
        for (int i = 0; i < round + 1; ++i) {
            Tree().SelectAll(FALSE);
            Tree().SetItemState(Tree().GetRootItem(), TVIS_SELECTED, TVIS_SELECTED);
            KeyUp(VK_DELETE);
        }
        WaitSettled();
        const size_t rows = static_cast<size_t>(Tree().RowCount());
        ASSERT_EQ(Saver().SaveNow(), 1);
        ASSERT_TRUE(PumpUntil([&] { return !Saver().InFlight(); }, 20000));
        // Whatever the autosave in flight did, the file holds the list as it was at the save.
        ASSERT_EQ(SavedNames().size(), rows) << round;
        View().NoteListChanged();
    }
}

}  // namespace
