// Reading playlist files into units: .mvl with its folder structure, M3U and PLS.
#include <shlobj.h>

#include <filesystem>
#include <fstream>

#include "UnitsTestSupport.h"
#include "base/Text.h"
#include "formats/MvlFile.h"
#include "formats/PlsFile.h"

namespace units_test {
namespace {

using PlaylistLoad = UnitsTest;

// Binary, so that a \r\n reaches the file as spelled instead of gaining a second \r.
void WriteBytes(const std::wstring& path, const std::string& bytes) {
    std::ofstream(std::filesystem::path(path), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Writes nine entries, loads them over an open list and compares the units in the order written. A
// stored parent is an ID of the file, so it must be turned into the new one: the song's base + 100
// has to become the ID its album was given.
TEST_F(PlaylistLoad, MvlKeepsStructureWithFreshIds) {
    std::string album = Ansi(tree.Folder(L"Album"));
    std::string song = Ansi(tree.Path(L"Album\\s.mp3"));
    std::wstring wide = tree.Path(L"Album\\\u0628.mp3");
    std::string favourite = Ansi(L"즐겨듣기");
    std::string ogg = Ansi(tree.Path(L"x.ogg"));
    std::string zip = Ansi(tree.Path(L"pack.zip"));
    std::wstring file = tree.Path(L"list.mvl");
    Open({tree.Touch(L"old.mp3")});  // replaced by the load
    ASSERT_EQ(AllUnits().size(), 1u);
    // IDs rise for the whole process, and earlier cases may have used any range: the stored ones
    // are far above the next, so a kept one shows whatever ran before.
    const UINT lastBefore = AllUnits()[0]->unitId;
    // With a last ID of 7 the base is 100007 and the stored IDs start at 100107; the nine new ones
    // must then lie from 8 to 100006.
    const UINT base = lastBefore + 100000;
    {
        CMvlFile mvl;
        ASSERT_TRUE(mvl.WriteHeader(Ansi(file)));
        mvl.WriteFileEntry(0, "", album, base + 100, 0, 1, 2, 0);
        mvl.WriteFileEntry(215, "Song", song, base + 101, base + 100, 0, 1, 0);
        mvl.WriteWideEntry(0, "", wide, base + 102, base + 100, 0, 1);
        mvl.WriteFileEntry(0, "", favourite, base + 200, 0, 0, 2, 5);
        mvl.WriteFileEntry(0, "", ogg, base + 201, base + 200, 0, 1, 0);
        // The fields are split at the asterisks and the bar ends the record, so index 1 is Artist,
        // 4 the address and 5 is e without the bar.
        std::string online = "T1*Artist*Song*Album*http://s.example/1*e|";
        mvl.WriteOnlineEntry(online, "online", base + 300, 0, 0, 4, 3);
        mvl.WriteFileEntry(0, "", "http://radio.example.com/live", base + 400, 0, 0, 3, 0);
        // Written with the same 2 as the two folders, yet it must come back as a file unit with an
        // archive source.
        mvl.WriteFileEntry(0, "", zip, base + 500, 0, 0, 2, 0);
        mvl.WriteFileEntry(0, "", song, base + 600, base + 999, 0, 1, 0);  // its folder is not in the file
        ASSERT_TRUE(mvl.Close());
    }
    size_t before = probe.Count(0x8515);
    ASSERT_TRUE(GetUnitFactoryMgr()->LoadPlaylistFile(Ansi(file).c_str(), FALSE, TRUE));
    ASSERT_TRUE(WaitNext(before));
    EXPECT_EQ(probe.Last(0x8515)->wParam, 1u);  // a full rebuild

    std::vector<FACTORY_UNIT_INFO*> units = AllUnits();
    // The nine entries alone: the unit of old.mp3 is gone.
    ASSERT_EQ(units.size(), 9u);
    for (FACTORY_UNIT_INFO* unit : units) {
        EXPECT_GT(unit->unitId, lastBefore);
        EXPECT_LT(unit->unitId, base);
    }
    FACTORY_UNIT_INFO *folder = units[0], *songUnit = units[1], *wideUnit = units[2], *fav = units[3],
                      *oggUnit = units[4], *onlineUnit = units[5], *stream = units[6], *archive = units[7],
                      *orphan = units[8];
    EXPECT_EQ(folder->nodeKind, kNodeFolder);
    EXPECT_EQ(folder->imageKind, kImageFolderOpen);  // stored open
    EXPECT_TRUE(folder->expanded);
    EXPECT_EQ(folder->title, "Album");
    EXPECT_EQ(songUnit->parentId, folder->unitId);
    EXPECT_EQ(songUnit->duration, 215u);
    EXPECT_EQ(songUnit->title, "Song");
    EXPECT_EQ(wideUnit->parentId, folder->unitId);
    EXPECT_TRUE(wideUnit->hasWidePath);
    EXPECT_EQ(wideUnit->widePath, wide);
    EXPECT_EQ(wideUnit->title, Ansi(L"\u0628"));  // the file name until tags are read
    EXPECT_EQ(fav->nodeKind, kNodeFolder);
    EXPECT_EQ(fav->imageKind, kImageFavouriteClosed);
    EXPECT_EQ(fav->title, favourite);
    EXPECT_EQ(oggUnit->parentId, fav->unitId);
    EXPECT_EQ(oggUnit->imageKind, kImageOgg);
    EXPECT_EQ(oggUnit->title, "x");
    EXPECT_EQ(onlineUnit->sourceKind, kSourceOnlineMusic);
    EXPECT_EQ(onlineUnit->online[1], "Artist");
    EXPECT_EQ(onlineUnit->online[4], "http://s.example/1");
    EXPECT_EQ(onlineUnit->online[5], "e");
    EXPECT_EQ(onlineUnit->path, "http://s.example/1");
    EXPECT_EQ(stream->sourceKind, kSourceStream);
    EXPECT_EQ(stream->secondText, "URL");
    EXPECT_EQ(archive->nodeKind, kNodeFile);
    EXPECT_EQ(archive->sourceKind, kSourceArchive);
    EXPECT_EQ(archive->imageKind, kImageArchive);
    // The stored parent base + 999 matches no entry, so the unit goes to the top level instead of
    // being dropped.
    EXPECT_EQ(orphan->parentId, 0u);
    EXPECT_EQ(orphan->insertAfter, kInsertLast);
}

// A file entry's kind, title and duration: whether its path is ASCII (taken as it is) or in the
// code page (converted), with or without the title and duration of its info line.
TEST_F(PlaylistLoad, MvlFileEntriesGetTheirKindTitleAndDuration) {
    const struct Case {
        std::wstring name;
        int duration;  // written as the info line; 0 with no title: no info line
        std::string title;
        // Empty in one row, the .wma of 61 seconds, where the title must be the file name; the
        // check below puts that name in.
        std::string wantTitle;
        UINT wantDuration;
        int wantImage;
        int wantSource;
    } cases[] = {
        {L"a.mp3", 215, "Song", "Song", 215, kImageMp3, kSourceLocal},
        {L"b.MP3", 0, "", "b", 0, kImageMp3, kSourceLocal},
        {L"c.xyz", 0, "Named", "Named", 0, 8, kSourceLocal},  // a name kept until tags are read
        {L"d.ogg", -5, "Ignored", "d", 0, kImageOgg, kSourceLocal},
        {L"pack.zip", 0, "", "pack.zip", 0, kImageArchive, kSourceArchive},
        {L"\ub178\ub798.wma", 61, "", "", 61, kImageWma, kSourceLocal},
        {L"\ub178\ub798 \ud558\ub098.flac", 0, "", Ansi(L"\ub178\ub798 \ud558\ub098"), 0, 8, kSourceLocal},
        {L"e.wav", 30, Ansi(L"\uc81c\ubaa9"), Ansi(L"\uc81c\ubaa9"), 30, kImageWav, kSourceLocal},
    };
    const std::wstring file = tree.Path(L"kinds.mvl");
    {
        CMvlFile mvl;
        ASSERT_TRUE(mvl.WriteHeader(Ansi(file)));
        int id = 10;
        // The last argument is true when the row has a title. For d.ogg it is true, but with a
        // length of -5 both title and length must be passed over, giving the title d and a
        // duration of 0.
        for (const Case& c : cases)
            mvl.WriteFileEntry(c.duration, c.title, Ansi(tree.Path(c.name)), id++, 0, 0, 1, 0, !c.title.empty());
        ASSERT_TRUE(mvl.Close());
    }
    size_t before = probe.Count(0x8515);
    ASSERT_TRUE(GetUnitFactoryMgr()->LoadPlaylistFile(Ansi(file).c_str(), FALSE, TRUE));
    ASSERT_TRUE(WaitNext(before));
    std::vector<FACTORY_UNIT_INFO*> units = AllUnits();
    ASSERT_EQ(units.size(), std::size(cases));
    for (size_t i = 0; i < units.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(Ansi(c.name));
        EXPECT_EQ(units[i]->nodeKind, kNodeFile);
        EXPECT_EQ(units[i]->path, Ansi(tree.Path(c.name)));
        EXPECT_FALSE(units[i]->hasWidePath);
        // No title of its own: the file name without the extension (an archive keeps it).
        EXPECT_EQ(units[i]->title, c.wantTitle.empty() ? Ansi(L"\ub178\ub798") : c.wantTitle);
        EXPECT_EQ(units[i]->duration, c.wantDuration);
        EXPECT_EQ(units[i]->imageKind, c.wantImage);
        EXPECT_EQ(units[i]->sourceKind, c.wantSource);
    }
}

TEST_F(PlaylistLoad, M3uAndPlsResolveRelativeEntries) {
    std::wstring m3u = tree.Path(L"lists\\a.m3u");
    tree.Folder(L"lists");
    // An info line serves the entry right after it: abs.wav has none, so its title is its file
    // name and not Radio.
    WriteBytes(m3u, "#EXTM3U\r\n#EXTINF:0,Title One\r\nmusic\\one.mp3\r\n#EXTINF:42,Radio\r\n"
                    "http://x.example/stream\r\n" + Ansi(tree.Path(L"abs.wav")) + "\r\n");
    size_t before = probe.Count(0x8515);
    ASSERT_TRUE(GetUnitFactoryMgr()->LoadPlaylistFile(Ansi(m3u).c_str(), FALSE, FALSE));
    ASSERT_TRUE(WaitNext(before));
    // The last argument was FALSE here, where the .mvl load above passed TRUE and got 1.
    EXPECT_EQ(probe.Last(0x8515)->wParam, 0u);
    std::vector<FACTORY_UNIT_INFO*> units = AllUnits();
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0]->path, Ansi(tree.Path(L"lists\\music\\one.mp3")));
    EXPECT_EQ(units[0]->title, "Title One");
    EXPECT_EQ(units[1]->sourceKind, kSourceStream);
    EXPECT_EQ(units[1]->title, "Radio");
    EXPECT_EQ(units[1]->duration, 42u);
    EXPECT_EQ(units[2]->imageKind, kImageWav);
    EXPECT_EQ(units[2]->title, "abs");

    std::wstring pls = tree.Path(L"lists\\b.pls");
    {
        CPlsFile writer;
        writer.SetFileName(Ansi(pls));
        writer.WriteEntry(1, "two.ogg");
        writer.WriteEntry(2, Ansi(tree.Path(L"three.wma")));
        writer.WriteCount(2);
    }
    // A playlist named among files adds its entries in place.
    std::vector<FACTORY_UNIT_INFO*> added = Open({pls, tree.Touch(L"four.mp3")});
    // Two entries of the list and four.mp3; the list itself gets no unit.
    ASSERT_EQ(added.size(), 3u);
    EXPECT_EQ(added[0]->path, Ansi(tree.Path(L"lists\\two.ogg")));
    EXPECT_EQ(added[1]->imageKind, kImageWma);
    EXPECT_EQ(added[2]->title, "four");
}

// An empty path makes the loader pick its own file under the user's application data, so the test
// has to put one there and move a real one aside first.
TEST_F(PlaylistLoad, EmptyPathLoadsTheAutomaticPlaylist) {
    wchar_t appData[MAX_PATH] = {};
    ASSERT_HRESULT_SUCCEEDED(::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData));
    std::filesystem::path folder = std::filesystem::path(appData) / L"Orvanta" / L"Mavrin";
    // Needed where the folder does not exist yet; one already there is no error.
    std::filesystem::create_directories(folder);
    std::filesystem::path automatic = folder / L"Mavrin.mvl";
    std::filesystem::path kept = folder / L"Mavrin.mvl.units-test";
    // Without a playlist of the user's own the renames fail, which does not matter here; given an
    // error code, they report it instead of throwing.
    std::error_code ignored;
    std::filesystem::rename(automatic, kept, ignored);  // put back afterwards
    {
        CMvlFile mvl;
        ASSERT_TRUE(mvl.WriteHeader(Ansi(automatic.wstring())));
        mvl.WriteFileEntry(60, "Remembered", Ansi(tree.Path(L"r.mp3")), 1, 0, 0, 1, 0);
        ASSERT_TRUE(mvl.Close());
    }
    size_t before = probe.Count(0x8515);
    BOOL queued = GetUnitFactoryMgr()->LoadPlaylistFile("", TRUE, TRUE);
    // The outcome is kept rather than asserted at once: a failed ASSERT returns from the test, and
    // the user's file has to be put back before that. The wait is skipped when the load was
    // refused; otherwise the file stays in place until the wait is over.
    bool arrived = queued && WaitNext(before);
    // Removed apart from the rename: with no kept file to put back, the test's list would
    // otherwise stay behind as the user's own.
    std::filesystem::remove(automatic, ignored);
    std::filesystem::rename(kept, automatic, ignored);
    ASSERT_TRUE(arrived);
    std::vector<FACTORY_UNIT_INFO*> units = AllUnits();
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0]->title, "Remembered");
    EXPECT_EQ(units[0]->duration, 60u);
    // With the play flag the first unit plays.
    ASSERT_TRUE(PumpUntil([&] { return probe.Count(0x844F) >= 1; }));
    EXPECT_EQ(GetUnitFactory()->GetActiveUnit(), units[0]);
}

// A refusal is told by the return value, so there is nothing to wait for; a list that opens but
// holds no entries is accepted and still ends in a 0x8515.
TEST_F(PlaylistLoad, UnreadableFilesAreRefused) {
    EXPECT_FALSE(GetUnitFactoryMgr()->LoadPlaylistFile(Ansi(tree.Path(L"missing.mvl")).c_str(), FALSE, TRUE));
    EXPECT_FALSE(GetUnitFactoryMgr()->LoadPlaylistFile(Ansi(tree.Touch(L"notes.txt")).c_str(), FALSE, TRUE));
    // A file that is not an .mvl inside: read, nothing made, the list replaced by nothing.
    std::wstring bogus = tree.Path(L"bogus.mvl");
    WriteBytes(bogus, "not a playlist\r\n");
    Open({tree.Touch(L"kept.mp3")});
    size_t before = probe.Count(0x8515);
    ASSERT_TRUE(GetUnitFactoryMgr()->LoadPlaylistFile(Ansi(bogus).c_str(), FALSE, FALSE));
    ASSERT_TRUE(WaitNext(before));
    // The one unit is that of kept.mp3, opened before the load; the bogus list, loaded with FALSE,
    // added none.
    EXPECT_EQ(GetUnitFactory()->GetUnitCount(), 1u);
}

}  // namespace
}  // namespace units_test
