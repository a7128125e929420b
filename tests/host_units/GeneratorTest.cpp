// Opening files, folders and URLs as units on the generator thread.
#include <shlobj.h>

#include <cstring>
#include <set>

#include "UnitsTestSupport.h"

namespace units_test {
namespace {

using Generator = UnitsTest;

// One row for each unit expected, in list order.
struct Expected {
    const char* title;
    int nodeKind;
    int imageKind;
    int depth;  // 0 = the opened folder
};

// Follows parentId upwards and counts the steps until a unit has parent 0. For z in the first test
// the steps are inner, Sub1 and Lib, which gives 3. The null check ends the walk if a parent
// cannot be found.
int Depth(FACTORY_UNIT_INFO* unit) {
    int depth = 0;
    while (unit && unit->parentId) {
        unit = GetUnitFactory()->FindUnit(unit->parentId);
        ++depth;
    }
    return depth;
}

TEST_F(Generator, FolderGivesNestedFolderUnitsAndFilesInNameOrder) {
    tree.Touch(L"Lib\\b.mp3");
    tree.Wav(L"Lib\\A.wav");
    tree.Touch(L"Lib\\c.ogg");
    tree.Touch(L"Lib\\notes.txt");
    ::SetFileAttributesW(tree.Touch(L"Lib\\hidden.mp3").c_str(), FILE_ATTRIBUTE_HIDDEN);
    ::SetFileAttributesW(tree.Folder(L"Lib\\HiddenDir").c_str(), FILE_ATTRIBUTE_HIDDEN);
    // h.mp3 is not hidden itself; it is left out because the folder above it is.
    tree.Touch(L"Lib\\HiddenDir\\h.mp3");
    tree.Touch(L"Lib\\sub2\\x.wma");
    tree.Touch(L"Lib\\Sub1\\y.flac");
    tree.Touch(L"Lib\\Sub1\\inner\\z.asf");
    tree.Folder(L"Lib\\empty");
    // Neither the empty folder nor this one, which holds only text, gets a row below: a folder
    // without music gives no unit.
    tree.Touch(L"Lib\\onlytext\\readme.txt");

    std::vector<FACTORY_UNIT_INFO*> units = Open({tree.Path(L"Lib")});
    // The order is depth first, and at each level subfolders come before files. So Sub1 is
    // followed by inner and z before its own file y, and A, b and c come only after everything in
    // Sub1 and sub2.
    const Expected expected[] = {
        {"Lib", kNodeFolder, kImageFolderClosed, 0}, {"Sub1", kNodeFolder, kImageFolderClosed, 1},
        {"inner", kNodeFolder, kImageFolderClosed, 2}, {"z", kNodeFile, kImageAsf, 3},
        {"y", kNodeFile, 8, 2},  // FLAC has no icon of its own
        {"sub2", kNodeFolder, kImageFolderClosed, 1}, {"x", kNodeFile, kImageWma, 2},
        {"A", kNodeFile, kImageWav, 1}, {"b", kNodeFile, kImageMp3, 1}, {"c", kNodeFile, kImageOgg, 1},
    };
    ASSERT_EQ(units.size(), std::size(expected));
    EXPECT_EQ(AllUnits(), units);
    for (size_t i = 0; i < units.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(units[i]->title, expected[i].title);
        EXPECT_EQ(units[i]->nodeKind, expected[i].nodeKind);
        EXPECT_EQ(units[i]->imageKind, expected[i].imageKind);
        EXPECT_EQ(Depth(units[i]), expected[i].depth);
        EXPECT_EQ(units[i]->sourceKind, kSourceLocal);
        // 0 means not known yet; the generator hands over even the WAV file without its length,
        // which is read later in the background.
        EXPECT_EQ(units[i]->duration, 0u);
        EXPECT_EQ(units[i]->insertAfter, kInsertLast);
        EXPECT_EQ(units[i]->hItem, nullptr);
    }
    // Parents: each unit hangs under the nearest folder before it at the level above.
    EXPECT_EQ(units[0]->parentId, 0u);
    // The indexes follow the table above: 0 Lib, 1 Sub1, 2 inner, 3 z, 4 y, 5 sub2, 6 x, 7 A, 8 b,
    // 9 c.
    EXPECT_EQ(units[1]->parentId, units[0]->unitId);
    EXPECT_EQ(units[3]->parentId, units[2]->unitId);
    EXPECT_EQ(units[4]->parentId, units[1]->unitId);
    EXPECT_EQ(units[6]->parentId, units[5]->unitId);
    EXPECT_EQ(units[9]->parentId, units[0]->unitId);
    EXPECT_EQ(units[9]->path, Ansi(tree.Path(L"Lib\\c.ogg")));
    EXPECT_EQ(units[0]->path, Ansi(tree.Path(L"Lib")));

    // The generator counts as working until the view has taken the message (the list must not
    // look settled while units are on their way), and no longer once it has.
    const Seen* done = probe.Last(0x8515);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->wParam, 0u);
    EXPECT_EQ(done->lParam, 0);
    EXPECT_TRUE(done->generatorWorking);
    EXPECT_FALSE(IsGeneratorWorking());
}

TEST_F(Generator, NumbersInNamesSortByValueAndCaseIsIgnored) {
    for (const wchar_t* name : {L"D\\track10.mp3", L"D\\Track2.mp3", L"D\\track1.mp3", L"D\\b.mp3", L"D\\B2.mp3"})
        tree.Touch(name);
    // The path ends in a backslash here, and the folder's title must still come out as "D".
    std::vector<FACTORY_UNIT_INFO*> units = Open({tree.Path(L"D\\")});
    std::vector<std::string> titles;
    for (FACTORY_UNIT_INFO* unit : units) titles.push_back(unit->title);
    // Digits compare as whole numbers, so 2 comes before 10; compared character by character,
    // track10 would precede Track2. The names with b come first, and the capital letters in B2 and
    // Track2 change nothing.
    EXPECT_EQ(titles, (std::vector<std::string>{"D", "b", "B2", "track1", "Track2", "track10"}));
}

TEST_F(Generator, RequestsRunInOrderAndCountAsWorkUntilAnnounced) {
    for (int i = 0; i < 200; ++i) tree.Touch(L"Big\\" + std::to_wstring(i) + L".mp3");
    std::wstring single = tree.Touch(L"single.wav");
    size_t before = probe.Count(0x8515);
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnitsUnicode({tree.Path(L"Big")}, FALSE));
    // No message has been pumped since the request, so its announcement cannot have been taken
    // yet. The check therefore does not depend on how fast the generator is.
    EXPECT_TRUE(IsGeneratorWorking());  // from the moment the request is queued
    EXPECT_TRUE(GetUnitFactoryMgr()->IsGeneratorWorking());
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnitsUnicode({single}, FALSE));
    // Each request sends its own announcement, so two are awaited beyond the count taken at the
    // start.
    ASSERT_TRUE(WaitForUnits(probe, before + 2));
    std::vector<FACTORY_UNIT_INFO*> units = AllUnits();
    // The folder Big, its 200 files and single.wav make 202. The second request was queued while
    // the first still counted as work, yet its unit comes last.
    ASSERT_EQ(units.size(), 202u);
    EXPECT_EQ(units.front()->title, "Big");
    EXPECT_EQ(units[1]->title, "0");
    EXPECT_EQ(units.back()->title, "single");
    // Each announcement is still work (its units are on their way); after the last, none is left.
    EXPECT_TRUE(probe.Last(0x8515)->generatorWorking);
    EXPECT_FALSE(IsGeneratorWorking());
}

TEST_F(Generator, FolderWithoutMusicGivesNoUnit) {
    // Neither a file of another type nor nested empty folders may bring in the folder that holds
    // them.
    tree.Touch(L"Quiet\\a.txt");
    tree.Folder(L"Quiet\\deeper\\still");
    EXPECT_TRUE(Open({tree.Path(L"Quiet")}).empty());
    EXPECT_EQ(GetUnitFactory()->GetUnitCount(), 0u);
}

TEST_F(Generator, FilesGetKindsByExtension) {
    // The table covers three rules: extensions match whatever their case, audio files lose the
    // extension in the title while archives and .sab files keep it, and only the last extension is
    // cut, so two.dots.mp3 becomes "two.dots".
    struct Case {
        const wchar_t* name;
        const char* title;
        int imageKind;
        int sourceKind;
    } cases[] = {
        {L"a.mp3", "a", kImageMp3, kSourceLocal},      {L"b.MP2", "b", kImageMp3, kSourceLocal},
        {L"c.mpga", "c", kImageMp3, kSourceLocal},     {L"d.wav", "d", kImageWav, kSourceLocal},
        {L"e.Ogg", "e", kImageOgg, kSourceLocal},      {L"f.wma", "f", kImageWma, kSourceLocal},
        {L"g.asf", "g", kImageAsf, kSourceLocal},      {L"h.flac", "h", 8, kSourceLocal},
        {L"Track01.cda", "Track01", kImageAudioCd, kSourceLocal},
        {L"pack.zip", "pack.zip", kImageArchive, kSourceArchive},
        {L"pack.rar", "pack.rar", kImageArchive, kSourceArchive},
        {L"Best.sab", "Best.sab", kImageAlbum, kSourceArchive},
        {L"two.dots.mp3", "two.dots", kImageMp3, kSourceLocal},
    };
    std::vector<std::wstring> paths;
    for (const Case& c : cases) paths.push_back(tree.Touch(c.name));
    paths.push_back(tree.Touch(L"readme.txt"));      // not music: no unit
    paths.push_back(tree.Path(L"missing.mp3"));     // not there: no unit
    std::vector<FACTORY_UNIT_INFO*> units = Open(paths);
    // The two extra paths are dropped without failing the request or shifting the others, so unit
    // i still belongs to case i.
    ASSERT_EQ(units.size(), std::size(cases));
    for (size_t i = 0; i < units.size(); ++i) {
        SCOPED_TRACE(cases[i].title);
        EXPECT_EQ(units[i]->title, cases[i].title);
        EXPECT_EQ(units[i]->imageKind, cases[i].imageKind);
        EXPECT_EQ(units[i]->sourceKind, cases[i].sourceKind);
        EXPECT_EQ(units[i]->nodeKind, kNodeFile);
        EXPECT_EQ(units[i]->parentId, 0u);
    }
}

TEST_F(Generator, IdsStayUniqueAcrossOpensAndTwiceNamedFilesGiveTwoUnits) {
    std::wstring a = tree.Touch(L"a.mp3");
    std::vector<FACTORY_UNIT_INFO*> first = Open({a, a});
    ASSERT_EQ(first.size(), 2u);
    // The ID is copied before the removal, so that the later comparison does not read a removed
    // unit.
    UINT removedId = first[1]->unitId;
    GetUnitFactory()->RemoveUnit(first[1]);
    std::vector<FACTORY_UNIT_INFO*> second = Open({a});
    std::set<UINT> ids;
    for (FACTORY_UNIT_INFO* unit : AllUnits()) {
        EXPECT_NE(unit->unitId, 0u);
        EXPECT_TRUE(ids.insert(unit->unitId).second);
        EXPECT_NE(unit->unitId, removedId);  // an ID is never given twice
    }
    // Two units from the first call, less the one removed, plus one from the second call.
    EXPECT_EQ(ids.size(), 2u);
}

TEST_F(Generator, InsertAfterChainsNewTopLevelUnits) {
    std::vector<FACTORY_UNIT_INFO*> base = Open({tree.Touch(L"a.mp3"), tree.Touch(L"b.mp3")});
    ASSERT_EQ(base.size(), 2u);
    tree.Touch(L"F\\f1.mp3");
    std::vector<FACTORY_UNIT_INFO*> added = Open({tree.Touch(L"c.mp3"), tree.Path(L"F")}, FALSE, base[0]->unitId);
    ASSERT_EQ(added.size(), 3u);  // c, F, f1
    // Only the first new unit names the caller's anchor; the next one at top level names the unit
    // before it. If c and F both named a, inserting them in turn would put F ahead of c.
    EXPECT_EQ(added[0]->insertAfter, base[0]->unitId);
    EXPECT_EQ(added[1]->insertAfter, added[0]->unitId);
    EXPECT_EQ(added[2]->insertAfter, kInsertLast);  // inside its folder
    EXPECT_EQ(added[2]->parentId, added[1]->unitId);
    // In titles the list reads a, c, F, f1, b: the folder's content goes in with the folder, ahead
    // of the old b.
    EXPECT_EQ(AllUnits(), (std::vector<FACTORY_UNIT_INFO*>{base[0], added[0], added[1], added[2], base[1]}));

    // First in the list.
    std::vector<FACTORY_UNIT_INFO*> front = Open({tree.Touch(L"d.mp3"), tree.Touch(L"e.mp3")}, FALSE, kInsertFirst);
    ASSERT_EQ(front.size(), 2u);
    EXPECT_EQ(front[0]->insertAfter, kInsertFirst);
    EXPECT_EQ(front[1]->insertAfter, front[0]->unitId);
    EXPECT_EQ(AllUnits().front(), front[0]);
    EXPECT_EQ(AllUnits()[1], front[1]);

    // After a unit inside a folder: the new units join that folder, just after it.
    std::vector<FACTORY_UNIT_INFO*> inside = Open({tree.Touch(L"g.mp3")}, FALSE, added[2]->unitId);
    ASSERT_EQ(inside.size(), 1u);
    // The caller gave only the ID of f1, so the parent F is derived from the anchor.
    EXPECT_EQ(inside[0]->parentId, added[1]->unitId);
    EXPECT_EQ(inside[0]->insertAfter, added[2]->unitId);

    // An anchor that no longer exists puts them at the end.
    UINT gone = base[1]->unitId;
    GetUnitFactory()->RemoveUnit(base[1]);
    std::vector<FACTORY_UNIT_INFO*> last = Open({tree.Touch(L"h.mp3")}, FALSE, gone);
    ASSERT_EQ(last.size(), 1u);
    // The ID that leads nowhere is replaced in the unit itself, so the view is not told to insert
    // after something it cannot find.
    EXPECT_EQ(last[0]->insertAfter, kInsertLast);
    EXPECT_EQ(AllUnits().back(), last[0]);
}

TEST_F(Generator, UrlGivesStreamUnit) {
    // Must be read before the request: WaitNext waits for an announcement beyond this count, and a
    // later reading might already include the one awaited.
    size_t before = probe.Count(0x8515);
    const char* url = "http://radio.example.com:8000/live/stream.mp3";
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUrl(url, FALSE));
    ASSERT_TRUE(WaitNext(before));
    std::vector<FACTORY_UNIT_INFO*> units = AllUnits();
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0]->sourceKind, kSourceStream);
    EXPECT_EQ(units[0]->imageKind, kImageBroadcast);
    EXPECT_EQ(units[0]->path, url);
    EXPECT_EQ(units[0]->title, url);
    EXPECT_EQ(units[0]->secondText, "URL");

    STREAM_INFO info;
    ASSERT_TRUE(GetAudio()->GetMetadataInfo(units[0], &info));
    // Both texts can be taken from the URL itself: the host without its port 8000, and the last
    // part of the path.
    EXPECT_EQ(info.text[2], "radio.example.com");
    EXPECT_EQ(info.text[8], "stream.mp3");

    // A local path and a null pointer are refused by the call itself, so there is no announcement
    // to wait for.
    EXPECT_FALSE(GetUnitFactoryMgr()->OpenUrl("C:\\music\\a.mp3", FALSE));
    EXPECT_FALSE(GetUnitFactoryMgr()->OpenUrl(nullptr, FALSE));
}

TEST_F(Generator, KoreanNamesThroughUnicodeAndWidePathsOnlyWhereNeeded) {
    std::wstring korean = tree.Touch(L"음악\\노래.mp3");
    std::wstring arabic = tree.Touch(L"음악\\\u0628\u0627\u0628.mp3");  // not in code page 949
    std::vector<FACTORY_UNIT_INFO*> units = Open({tree.Path(L"음악")});
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0]->title, Ansi(L"음악"));
    // The flag tells the two files apart, so the test does not depend on which name sorts first.
    // If both or neither had a wide path, one of the two flag checks below would fail.
    FACTORY_UNIT_INFO* wide = units[1]->hasWidePath ? units[1] : units[2];
    FACTORY_UNIT_INFO* song = units[1]->hasWidePath ? units[2] : units[1];
    EXPECT_EQ(song->title, Ansi(L"노래"));
    EXPECT_EQ(song->path, Ansi(korean));
    // This name fits the 8-bit code page, so its path alone is enough to find the file; the wide
    // path is kept for names that would be lost in the conversion.
    EXPECT_FALSE(song->hasWidePath);
    EXPECT_TRUE(wide->hasWidePath);
    EXPECT_EQ(wide->widePath, arabic);

    // The 8-bit list reaches the same files through the system code page.
    size_t before = probe.Count(0x8515);
    // Empties the waiting units first, so that GetWaitUnits returns just those of the request that
    // follows.
    GetUnitFactory()->ClearWaitUnit();
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnits({Ansi(korean)}, FALSE));
    ASSERT_TRUE(WaitNext(before));
    std::vector<FACTORY_UNIT_INFO*> again = GetUnitFactory()->GetWaitUnits();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0]->title, Ansi(L"노래"));
    EXPECT_EQ(again[0]->path, Ansi(korean));
}

TEST_F(Generator, PlayFlagAndReadyFirstUnitPlayTheFirstNewFile) {
    tree.Touch(L"P\\one.mp3");
    tree.Touch(L"P\\two.mp3");
    std::vector<FACTORY_UNIT_INFO*> units = Open({tree.Path(L"P")}, TRUE);
    ASSERT_EQ(units.size(), 3u);
    ASSERT_TRUE(PumpUntil([&] { return probe.Count(0x844F) >= 1; }));
    // units[0] is the folder P, which cannot be played, so the first file after it becomes active.
    EXPECT_EQ(GetUnitFactory()->GetActiveUnit(), units[1]);
    EXPECT_EQ(GetAudio()->GetCurrentTitle(), "one");

    // Arms playing for the next request, which is then opened with its own play flag off.
    GetUnitFactory()->ReadyFirstUnit();
    std::vector<FACTORY_UNIT_INFO*> more = Open({tree.Touch(L"three.mp3")}, FALSE);
    ASSERT_EQ(more.size(), 1u);
    ASSERT_TRUE(PumpUntil([&] { return probe.Count(0x844F) >= 2; }));
    EXPECT_EQ(GetUnitFactory()->GetActiveUnit(), more[0]);

    // Without either, the active unit stays.
    Open({tree.Touch(L"four.mp3")}, FALSE);
    // This also shows that ReadyFirstUnit holds for one request: it was used up by three.mp3.
    EXPECT_EQ(GetUnitFactory()->GetActiveUnit(), more[0]);
    EXPECT_EQ(GetUnitFactoryMgr()->GetActiveUnit(FALSE), more[0]);
}

TEST_F(Generator, OnlineRecordsAndFavouriteFolders) {
    PCUBEUNIT record;
    const char* texts[6] = {"T100", "Artist", "Song", "Album", "", "x"};
    for (int i = 0; i < 6; ++i) record.text[i] = texts[i];
    size_t before = probe.Count(0x8515);
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnitsPcube({record, record}, FALSE, 0));
    ASSERT_TRUE(WaitNext(before));
    std::string favourite = Ansi(L"즐겨듣기");
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenForceUnits(favourite.c_str(), kNodeFolder));
    // The second request since the count was taken, hence one more than before.
    ASSERT_TRUE(WaitNext(before + 1));
    std::vector<FACTORY_UNIT_INFO*> units = AllUnits();
    ASSERT_EQ(units.size(), 3u);
    for (int u = 0; u < 2; ++u) {
        EXPECT_EQ(units[u]->sourceKind, kSourceOnlineMusic);
        // The title joins the second and third text of the record; all six are also kept unchanged
        // in online.
        EXPECT_EQ(units[u]->title, "Artist - Song");
        EXPECT_FALSE(units[u]->path.empty());
        for (int i = 0; i < 6; ++i) EXPECT_EQ(units[u]->online[i], texts[i]);
    }
    // The same record given twice makes two separate units, each with its own ID.
    EXPECT_NE(units[0]->unitId, units[1]->unitId);
    // Unlike an opened folder, one made by OpenForceUnits gives a unit although it holds no music.
    EXPECT_EQ(units[2]->nodeKind, kNodeFolder);
    EXPECT_EQ(units[2]->imageKind, kImageFavouriteClosed);
    EXPECT_EQ(units[2]->title, favourite);
}

TEST_F(Generator, DroppedFilesGoIntoTheGivenFolder) {
    tree.Touch(L"F\\f1.mp3");
    std::vector<FACTORY_UNIT_INFO*> folder = Open({tree.Path(L"F")});
    ASSERT_EQ(folder.size(), 2u);
    std::wstring a = tree.Touch(L"da.mp3"), b = tree.Touch(L"db.wav");
    // A CF_HDROP block: DROPFILES, then the wide names, double-NUL-terminated.
    std::wstring names = a + L'\0' + b + L'\0' + L'\0';
    // GHND gives zeroed, movable memory: the DROPFILES fields not set below stay 0, and the block
    // has to be locked to get a pointer. names.size() includes the three NULs, and it counts
    // characters, so it is multiplied into bytes.
    HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
    // The offset in bytes from the start of the block to the first name; the names are copied
    // right behind the structure to match it.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    memcpy(drop + 1, names.data(), names.size() * sizeof(wchar_t));
    ::GlobalUnlock(memory);

    FACTORY_GENERATOR_INFO info;
    // An HDROP is the handle of the global block, not the pointer that GlobalLock returned.
    info.drop = static_cast<HDROP>(memory);
    info.parent = folder[0];
    // Applies within the given parent, so the files go to the top of F and not to the top of the
    // whole list.
    info.insertAfter = kInsertFirst;
    size_t before = probe.Count(0x8515);
    GetUnitFactory()->ClearWaitUnit();
    ASSERT_TRUE(GetUnitFactoryMgr()->InsertData(info));
    ::GlobalFree(memory);  // the names were read during the call
    ASSERT_TRUE(WaitNext(before));
    std::vector<FACTORY_UNIT_INFO*> units = GetUnitFactory()->GetWaitUnits();
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0]->parentId, folder[0]->unitId);
    EXPECT_EQ(units[1]->parentId, folder[0]->unitId);
    EXPECT_EQ(units[0]->insertAfter, kInsertFirst);
    EXPECT_EQ(units[1]->insertAfter, units[0]->unitId);
    // In titles: F, da, db, f1. db is chained to da, which keeps the dropped order, and f1 moves
    // behind both.
    EXPECT_EQ(AllUnits(), (std::vector<FACTORY_UNIT_INFO*>{folder[0], units[0], units[1], folder[1]}));
}

}  // namespace
}  // namespace units_test
