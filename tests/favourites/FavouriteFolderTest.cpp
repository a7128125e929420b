// Favourite folders on a real view with the real host: command 36037 asks for a name in the
// favourite folder dialog, the host makes the folder unit and the view's load shows it; rows
// dragged onto it go in, and it keeps its kind through "keep only the selection" and a save.
#include <gtest/gtest.h>

#include "CommandsFixture.h"
#include "SavingSupport.h"
#include "dialogs/CVirtualFolderDlg.h"
#include "resource.h"

using Strings = std::vector<std::string>;
using view_test::PumpUntil;

namespace {

constexpr char kCaption[] = "즐겨듣기 폴더추가";

class FavouriteFolder : public commands_test::CommandsTest {
protected:
    // The units the host holds as favourite folders, by title.
    Strings Favourites() {
        Strings titles;
        for (FACTORY_UNIT_INFO* unit : GetUnitFactory()->GetAllUnits())
            if (unit->nodeKind == kNodeFolder &&
                (unit->imageKind == kImageFavouriteClosed || unit->imageKind == kImageFavouriteOpen))
                titles.push_back(unit->title);
        return titles;
    }

    static void Type(HWND dialog, const std::string& text) {
        ::SetDlgItemTextW(dialog, CVirtualFolderDlg::kNameId, base::ToWide(text, CP_UTF8).c_str());
    }

    // Command 36037 with a dialog answered by `answer`; waits for the host and the view when a
    // folder is expected.
    int AddFavourite(const std::function<void(HWND)>& answer, bool expectFolder) {
        const size_t before = Favourites().size();
        saving_test::DialogAnswerer answerer(kCaption, answer);
        Command(36037);
        if (expectFolder) {
            EXPECT_TRUE(PumpUntil([&] { return Favourites().size() > before && Settled() && Row(Favourites().back()); }));
        }
        WaitSettled();
        return answerer.answered();
    }

    // Types the name and presses OK.
    int AddFavourite(const std::string& name) {
        return AddFavourite(
            [&](HWND dialog) {
                Type(dialog, name);
                ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            },
            true);
    }

    int ImageOf(const std::string& name) {
        HTREEITEM row = Row(name);
        return row && Tree().RowUnit(row) ? GetUnitFactory()->GetUnitImageIndex(Tree().RowUnit(row)) : -1;
    }
};

TEST_F(FavouriteFolder, TheNameLosesTrailingSpacesOnlyAndAnEmptyOneIsRefused) {
    Open(0);
    Load({MakeLibrary()});
    const Strings before = Outline();
    struct Case {
        const char* what;
        const char* typed;
        UINT button;  // IDOK, IDCANCEL, or WM_CLOSE for the close box
        int refusals;
        const char* made;  // null: nothing made
    } cases[] = {
        {"three spaces are refused, then cancelled", "   ", IDCANCEL, 1, nullptr},
        {"a leading space stays, trailing spaces go", " 재즈 모음  ", IDOK, 0, " 재즈 모음"},
        {"cancel after typing makes nothing", "Rock", IDCANCEL, 0, nullptr},
        {"the close box makes nothing", "Rock", WM_CLOSE, 0, nullptr},
        {"empty, refused, then a name", "", IDOK, 1, "Blues"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestClearMsgBoxes();
        const Strings favouritesBefore = Favourites();
        bool stayedOpen = true;
        const int answered = AddFavourite(
            [&](HWND dialog) {
                Type(dialog, c.typed);
                // A refused name leaves the dialog up; then the case's way out.
                for (int i = 0; i < c.refusals; ++i) {
                    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                    stayedOpen = stayedOpen && ::IsWindowVisible(dialog);
                }
                if (c.made && c.refusals) Type(dialog, c.made);
                if (c.button == WM_CLOSE)
                    ::PostMessageW(dialog, WM_CLOSE, 0, 0);
                else
                    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
            },
            c.made != nullptr);
        EXPECT_EQ(answered, 1);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(MsgBoxTexts(), Strings(static_cast<size_t>(c.refusals), String(IDS_ENTER_FAVOURITE_NAME)));
        if (c.refusals && !TestGetMsgBoxes().empty()) {
            EXPECT_EQ(TestGetMsgBoxes()[0].iconKind, kMsgIconWarning);
        }
        Strings expected = favouritesBefore;
        if (c.made) expected.push_back(base::ToAnsi(base::ToWide(c.made, CP_UTF8)));
        EXPECT_EQ(Favourites(), expected);
    }
    // The new folders are rows at the end of the list, closed, with their favourite icon.
    Strings outline = before;
    outline.push_back(base::ToAnsi(base::ToWide(" 재즈 모음", CP_UTF8)));
    outline.push_back("Blues");
    EXPECT_EQ(Outline(), outline);
    EXPECT_EQ(ImageOf("Blues"), kImageFavouriteClosed);
    ExpectConsistent();
}

TEST_F(FavouriteFolder, FileViewShowsNoDialog) {
    Open(1);
    Load({MakeLibrary()});
    const int answered = AddFavourite([](HWND dialog) { ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); }, false);
    EXPECT_EQ(answered, 0);
    EXPECT_TRUE(Favourites().empty());
}

TEST_F(FavouriteFolder, RowsDraggedOntoItGoInAndItKeepsItsKindWhenOnlyItIsKept) {
    Open(0);
    Load({MakeLibrary()});
    ASSERT_EQ(AddFavourite("Fav"), 1);
    Select({"a2", "b0"});
    ASSERT_EQ(View().MoveSelection(Row("Fav"), 2), 1);
    WaitSettled();
    EXPECT_EQ(Outline(), (Strings{"Lib", " A", "  a0", "  a1", " B", "  b1", " loose", "Fav", " a2", " b0"}));
    ExpectConsistent();

    // Opening and closing it swaps its two icons; keeping only it, its icon still follows its
    // row, whether the rebuilt list opens its folders or not.
    struct Case {
        const char* what;
        bool open;
        int image;
        int openAfterLoad;
    } cases[] = {
        {"closed", false, kImageFavouriteClosed, 0},
        {"open", true, kImageFavouriteOpen, 0},
        {"closed, folders open after a load", false, kImageFavouriteClosed, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GetConfig()->SetInt(mavrin_config::kExpandAfterLoad, c.openAfterLoad);
        // A double click on its row opens or closes it.
        Select({"Fav"});
        const bool open = (Tree().GetItemState(Row("Fav"), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
        if (open != c.open) {
            EXPECT_EQ(View().ActivateSelected(), 1);
        }
        WaitSettled();
        ASSERT_EQ(ImageOf("Fav"), c.image);
        Command(36005);
        ASSERT_TRUE(PumpUntil([&] { return Settled() && GetUnitFactory()->GetUnitCount() == 3 && Row("Fav"); }));
        EXPECT_EQ(Outline(), (Strings{"Fav", " a2", " b0"}));
        EXPECT_EQ(Favourites(), Strings{"Fav"});
        const bool nowOpen = (Tree().GetItemState(Row("Fav"), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
        EXPECT_EQ(ImageOf("Fav"), nowOpen ? kImageFavouriteOpen : kImageFavouriteClosed) << nowOpen;
        ExpectConsistent();
    }
}

TEST_F(FavouriteFolder, AnEmptyOneIsSavedAndComesBack) {
    Open(0);
    Load({MakeLibrary()});
    ASSERT_EQ(AddFavourite("Empty"), 1);
    const std::string list = File("favourites.mvl");
    ASSERT_EQ(View().SaveToFile(list), 1);
    // Its entry has the favourite form: five numbers, the fifth 5, then its name.
    const std::string bytes = saving_test::ReadWholeFile(list);
    EXPECT_NE(bytes.find("|0|0|2|5|Empty\r\n"), std::string::npos) << bytes;

    View().RemoveAll(1);
    ASSERT_TRUE(GetUnitFactoryMgr()->LoadPlaylistFile(list.c_str(), FALSE, TRUE));
    ASSERT_TRUE(PumpUntil([&] { return Settled() && Row("Empty"); }));
    EXPECT_EQ(Favourites(), Strings{"Empty"});
    EXPECT_EQ(ImageOf("Empty"), kImageFavouriteClosed);
}

}  // namespace
