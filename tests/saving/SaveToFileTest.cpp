// SaveToFile on a real view fed by the host's unit factory: which units each format gets, in
// which order and form, and that a save that cannot finish leaves the previous file whole.
#include <gtest/gtest.h>

#include <set>

#include "SavingSupport.h"
#include "ViewFixture.h"
#include "base/Text.h"
#include "formats/M3uFile.h"
#include "formats/MvlFile.h"
#include "formats/PlsFile.h"
#include "roDivuziTestHooks.h"

using saving_test::ReadWholeFile;

namespace {

// Fills the unit factory with hand-made units, lets the view load and number them, saves, and
// reads the result back as bytes, through the format classes or through the host's loader. The
// order of calls matters: push the units, wait in ShowAll until the view and the generator are
// idle, then save. A result of 1 from SaveToFile does not mean that a file was written: it is also
// returned when the format cannot hold a name or the target is locked. The tests therefore ask
// LastSaveResult or LastSaveSucceeded for the outcome.
constexpr char kHostPattern[] = "%artist% - %title%";

class SaveToFile : public ::testing::Test {
protected:
    void SetUp() override {
        TestResetConfig();
        GetConfig()->SetString(mavrin_config::kTitlePattern, kHostPattern);
        GetUnitFactory()->RemoveAllUnits();
        lib_ = saving_test::MakeLibraryFolder("saving_lib");
        skin_ = view_test::MakeTempFolder("saving_skin");
        ASSERT_TRUE(host_.Open(view_test::WriteSkin(skin_, "<Int name=\"UnitBoxHeight\" value=\"18\"/>\n"), 360));
        host_.view.SetViewModeValue(1);
    }
    // The window closes first, then the running workers are waited for, so that none is still at
    // work when the units and the folders are removed.
    void TearDown() override {
        host_.Close();
        view_test::PumpUntil([] { return playlist_view::Shared().runningWorkers.load() == 0; });
        GetUnitFactory()->RemoveAllUnits();
        view_test::RemoveTree(lib_);
        view_test::RemoveTree(skin_);
    }

    // A unit as the host would make it; returns its ID.
    UINT Push(int nodeKind, int sourceKind, const std::string& path, const std::string& title, UINT parent,
              int imageKind = kImageWav, UINT duration = 0) {
        FACTORY_UNIT_INFO unit;
        unit.nodeKind = nodeKind;
        unit.sourceKind = sourceKind;
        unit.path = path;
        unit.title = title;
        // 0 is the top level. Any other value is the ID PushUnit gave for the folder, so a folder
        // has to be pushed before what lies in it.
        unit.parentId = parent;
        unit.imageKind = imageKind;
        unit.duration = duration;
        // The same text as the configured title pattern, so the unit counts as titled with the
        // current setting and its duration is saved. The test of older patterns changes this field
        // to get the other outcome.
        unit.pattern = kHostPattern;
        unit.expanded = nodeKind == kNodeFolder;
        return GetUnitFactory()->PushUnit(unit);
    }
    FACTORY_UNIT_INFO* Unit(UINT id) { return GetUnitFactory()->FindUnit(id); }
    // ASSERT_TRUE needs a function returning void, so a failed write is recorded with EXPECT_TRUE
    // and the path is returned all the same.
    std::string Wav(const std::string& name, int seconds = 1) {
        const std::string path = base::JoinPath(lib_, name);
        EXPECT_TRUE(view_test::WriteWav(path, name, "Band", seconds));
        return path;
    }

    // Shows every unit of the factory and waits for the numbering pass to publish the order.
    void ShowAll(size_t fileUnits) {
        // The count is of file units without folders: the mixed list pushes 16 units, 5 of them
        // folders, and waits for 11. A wrong count runs into the timeout. The assertion then
        // leaves this helper but not the test that called it.
        host_.view.StartLoad(1, 0);
        ASSERT_TRUE(view_test::PumpUntil([&] {
            return host_.view.WorkersIdle() && !IsGeneratorWorking() && host_.view.UnitCount() == fileUnits;
        }));
    }

    // The list of the edge cases: folders three deep, a favourite folder, album and archive
    // members, online units with and without their info, a file played from the temporary
    // folder, a stream and a wide path.
    struct Ids {
        UINT f1, f2, f3, a, b, top, fav, inFav, albumFolder, albumSong, zipMember, online, bareOnline, temp, stream, wide;
    };
    Ids MakeMixedList() {
        Ids ids{};
        ids.f1 = Push(kNodeFolder, kSourceLocal, base::JoinPath(lib_, "F1"), "F1", 0, kImageFolderClosed);
        ids.f2 = Push(kNodeFolder, kSourceLocal, base::JoinPath(lib_, "F1\\F2"), "F2", ids.f1, kImageFolderClosed);
        ids.f3 = Push(kNodeFolder, kSourceLocal, base::JoinPath(lib_, "F1\\F2\\F3"), "F3", ids.f2, kImageFolderClosed);
        ids.a = Push(kNodeFile, kSourceLocal, Wav("a.wav"), "a", ids.f3);
        ids.b = Push(kNodeFile, kSourceLocal, Wav("b.wav"), "b", ids.f3);
        ids.top = Push(kNodeFile, kSourceLocal, Wav("top.wav"), "top", 0);
        ids.fav = Push(kNodeFolder, kSourceLocal, base::JoinPath(lib_, "Fav"), "Fav", 0, kImageFavouriteClosed);
        ids.inFav = Push(kNodeFile, kSourceLocal, Wav("fav.wav"), "fav", ids.fav);
        ids.albumFolder = Push(kNodeFolder, kSourceArchive, base::JoinPath(lib_, "best.sab"), "best.sab", 0, kImageAlbum);
        // An archive member carries the path of the archive itself, and its own name stands in the
        // title. This song is left out of the saved lists while the zip member below is kept.
        ids.albumSong = Push(kNodeFile, kSourceArchive, base::JoinPath(lib_, "best.sab"), "봄날", ids.albumFolder, kImageAlbum);
        ids.zipMember = Push(kNodeFile, kSourceArchive, base::JoinPath(lib_, "outer.zip"), "inner.ZIP", 0, kImageArchive);
        ids.online = Push(kNodeFile, kSourceOnlineMusic, "mvonline://1234", "Online song", 0, kImageMp3);
        // The six strings become the entry's text in the .mvl file. The next unit has none of
        // them, and that is why it is left out there.
        for (int i = 0; i < 6; ++i) Unit(ids.online)->online[i] = "s" + std::to_string(i);
        ids.bareOnline = Push(kNodeFile, kSourceOnlineVideo, "mvonline://5678", "Bare video", 0, kImageMp3);
        char temp[MAX_PATH] = {};
        ::GetTempPathA(MAX_PATH, temp);
        // The source kind is local as for a.wav, so the path inside the temporary folder is what
        // keeps this unit out of the saved lists.
        ids.temp = Push(kNodeFile, kSourceLocal, base::JoinPath(temp, "unpacked.wav"), "unpacked", 0);
        ids.stream = Push(kNodeFile, kSourceStream, "http://radio.example/live", "Radio", 0, kImageBroadcast);
        // The narrow path has question marks in place of the letters it lost, and the real name is
        // in widePath. Neither file exists on disk, since saving works from the unit's fields.
        ids.wide = Push(kNodeFile, kSourceLocal, base::JoinPath(lib_, "?t?.wav"), "wide", 0);
        Unit(ids.wide)->hasWidePath = TRUE;
        Unit(ids.wide)->widePath = base::ToWide(lib_) + L"\\\u00e9t\u00e9.wav";
        ShowAll(11);
        return ids;
    }

    // Entries with neither text nor wide path are dropped, so the size of the result is the number
    // of units saved, and an empty playlist gives 0.
    std::vector<MVL_ENTRY_INFO> ReadMvl(const std::string& path) {
        std::vector<MVL_ENTRY_INFO> entries;
        CMvlFile file;
        EXPECT_EQ(file.OpenForRead(path), 1) << path;
        MVL_ENTRY_INFO entry;
        while (file.ReadEntry(entry))
            if (!entry.text.empty() || !entry.widePath.empty()) entries.push_back(entry);  // the header's line end reads as an empty entry
        return entries;
    }

    std::string lib_;
    std::string skin_;
    view_test::HostWindow host_;
};

TEST_F(SaveToFile, MvlWritesFolderChainsOnceOutermostFirstAndLeavesOutWhatCannotBeOpenedAgain) {
    const Ids ids = MakeMixedList();
    const std::string path = base::JoinPath(lib_, "all.mvl");
    ASSERT_EQ(host_.view.SaveToFile(path), 1);

    struct Expected {
        UINT id;
        UINT parent;
        // The kinds add up: a local file is 1, a folder is one more, and an archive adds one, so
        // the album folder is 2 + 1 = 3. A sum alone is ambiguous: 2 is a local folder or an
        // archive member, 3 an album folder or a stream.
        int kindSum;
        // Tells apart what the sum does not: 5 for a favourite folder, 3 for an online unit with
        // its info, 1 for a wide path, and 0 for the others in this list.
        int formMarker;
    };
    // 13 of the 16 units, in display order. Missing are the album song, the online unit without
    // info and the temporary file. A parent stands before its children, and F1, F2 and F3 come
    // once although two songs lie below them.
    const std::vector<Expected> expected = {
        {ids.f1, 0, 2, 0},           {ids.f2, ids.f1, 2, 0},  {ids.f3, ids.f2, 2, 0}, {ids.a, ids.f3, 1, 0},
        {ids.b, ids.f3, 1, 0},       {ids.top, 0, 1, 0},      {ids.fav, 0, 2, 5},     {ids.inFav, ids.fav, 1, 0},
        // The album folder comes before its only song, which is left out.
        {ids.albumFolder, 0, 3, 0},  {ids.zipMember, 0, 2, 0}, {ids.online, 0, 4, 3},  {ids.stream, 0, 3, 0},
        {ids.wide, 0, 1, 1},
    };
    const auto entries = ReadMvl(path);
    // Stops here on a wrong size, because the loop and the fixed indices below would read past the
    // end.
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(static_cast<UINT>(entries[i].unitId), expected[i].id);
        EXPECT_EQ(static_cast<UINT>(entries[i].parentId), expected[i].parent);
        EXPECT_EQ(entries[i].kindSum, expected[i].kindSum);
        EXPECT_EQ(entries[i].formMarker, expected[i].formMarker);
    }
    // Rows 10, 12 and 3 of the table are the online unit, the wide one and a.wav. The online
    // strings are joined with asterisks and closed by a bar.
    EXPECT_EQ(entries[10].text, "s0*s1*s2*s3*s4*s5|");
    EXPECT_EQ(entries[12].widePath, base::ToWide(lib_) + L"\\\u00e9t\u00e9.wav");
    EXPECT_EQ(entries[3].text, Unit(ids.a)->path);
}

TEST_F(SaveToFile, M3uAndPlsGetOnlyFilesThatCanBePlayedAgainNumberedFromOne) {
    const Ids ids = MakeMixedList();
    // Set after the load, so that 215 and not the one second of the wave file is what the saves
    // see.
    Unit(ids.a)->duration = 215;
    // 7 of the 11 file units, in display order. The folders, the album song, both online units and
    // the temporary file have no place in these formats.
    const std::vector<UINT> kept = {ids.a, ids.b, ids.top, ids.inFav, ids.zipMember, ids.stream, ids.wide};
    std::vector<std::wstring> paths;
    std::vector<std::wstring> titles;
    for (UINT id : kept) {
        FACTORY_UNIT_INFO* unit = Unit(id);
        paths.push_back(unit->hasWidePath ? unit->widePath : base::ToWide(unit->path));
        // Read from the unit and not from the literals above, since loading may have rebuilt the
        // title from the tags of the wave file.
        titles.push_back(base::ToWide(unit->title.get()));
    }

    // .m3u cannot hold the wide name: nothing is written, and the caller is told.
    const std::string m3u = base::JoinPath(lib_, "LIST.M3U");
    ASSERT_EQ(host_.view.SaveToFile(m3u), 1);
    EXPECT_EQ(host_.view.LastSaveResult(), CPlaylistView::SaveResult::kNeedsUtf8);
    EXPECT_FALSE(saving_test::FileExists(m3u));

    // Without the wide unit it is written as before: duration 0, every line in the code page.
    const std::string narrow = base::JoinPath(lib_, "NARROW.M3U");
    // With the flag off the unit is saved under its narrow path, question marks included. The flag
    // has to be back on before the loop below, which expects the wide name.
    Unit(ids.wide)->hasWidePath = FALSE;
    ASSERT_EQ(host_.view.SaveToFile(narrow), 1);
    Unit(ids.wide)->hasWidePath = TRUE;
    EXPECT_TRUE(host_.view.LastSaveSucceeded());
    const std::string narrowBytes = ReadWholeFile(narrow);
    // rfind with position 0 looks at the start of the text and nowhere else, so 0 means the file
    // begins with these bytes. The duration written is 0 although the unit holds 215.
    EXPECT_EQ(narrowBytes.rfind("#EXTM3U\r\n#EXTINF:0," + Unit(ids.a)->title.get() + "\r\n" + Unit(ids.a)->path + "\r\n", 0), 0u)
        << "an extension in capitals is still M3U";
    EXPECT_NE(narrowBytes.find("\r\n" + Unit(ids.wide)->path + "\r\n"), std::string::npos);

    for (const char* name : {"list.m3u8", "list.pls"}) {
        SCOPED_TRACE(name);
        const std::string path = base::JoinPath(lib_, name);
        ASSERT_EQ(host_.view.SaveToFile(path), 1);
        EXPECT_TRUE(host_.view.LastSaveSucceeded());
        std::vector<M3U_ENTRY_INFO> entries;
        if (std::string(name).ends_with("pls")) {
            CPlsFile reader;
            // The count comes from the file and the entries are numbered from one, so entry i + 1
            // fills element i.
            entries.resize(static_cast<size_t>(reader.ReadCount(path)));
            for (size_t i = 0; i < entries.size(); ++i) reader.ReadEntry(static_cast<int>(i + 1), entries[i]);
            EXPECT_NE(ReadWholeFile(path).find("NumberOfEntries=7\r\nVersion=2\r\n"), std::string::npos);
        } else {
            CM3uFile reader;
            ASSERT_EQ(reader.OpenForRead(path), 1);
            for (M3U_ENTRY_INFO entry; reader.ReadEntry(entry);) entries.push_back(entry);
        }
        ASSERT_EQ(entries.size(), paths.size());
        for (size_t i = 0; i < paths.size(); ++i) {
            EXPECT_EQ(entries[i].path, paths[i]) << i;
            EXPECT_EQ(entries[i].title, titles[i]) << i;
        }
        EXPECT_EQ(entries[0].duration, 215);
        // Element 5 is the stream: a, b, top, fav and the zip member come before it.
        EXPECT_EQ(entries[5].duration, -1) << "a stream has none";
    }
}

TEST_F(SaveToFile, AUnitTitledWithAnOlderPatternIsSavedWithoutItsDuration) {
    const UINT current = Push(kNodeFile, kSourceStream, "http://a.example/1", "current", 0, kImageBroadcast, 200);
    const UINT older = Push(kNodeFile, kSourceStream, "http://a.example/2", "older", 0, kImageBroadcast, 300);
    // The patterns are changed after this load, when the view already knows both units, so the
    // changes below take the unit's lock.
    ShowAll(2);
    {
        FACTORY_UNIT_INFO* unit = Unit(older);
        base::ScopedCriticalSection hold(unit->lock);
        unit->pattern = "%title%";
    }
    {
        FACTORY_UNIT_INFO* unit = Unit(current);
        base::ScopedCriticalSection hold(unit->lock);
        unit->pattern = "%ARTIST% - %TITLE%";  // the same pattern, in other letters
    }
    // The file does not exist, so there are no tags that could replace the title or the 215
    // seconds.
    const UINT listed = Push(kNodeFile, kSourceLocal, base::JoinPath(lib_, "missing.mp3"), "From a list", 0, kImageMp3, 215);
    Unit(listed)->pattern = "";  // never titled from tags: the time came with the list
    ShowAll(3);
    const std::string path = base::JoinPath(lib_, "durations.mvl");
    ASSERT_EQ(host_.view.SaveToFile(path), 1);
    const auto entries = ReadMvl(path);
    ASSERT_EQ(entries.size(), 3u);
    // Three cases in list order: the same pattern in other letters keeps its 200, another pattern
    // turns 300 into 0, and an empty pattern keeps 215.
    EXPECT_EQ(entries[0].duration, "200");
    EXPECT_EQ(entries[1].duration, "0") << "read again after loading";
    EXPECT_EQ(entries[1].title, "older") << "but named until then";
    EXPECT_EQ(entries[2].duration, "215");
    EXPECT_EQ(entries[2].title, "From a list");
}

TEST_F(SaveToFile, OnlyThreeExtensionsAreFormatsAndTheNameIsKeptAsGiven) {
    Push(kNodeFile, kSourceStream, "http://a.example/1", "one", 0, kImageBroadcast);
    ShowAll(1);
    // A result of 0 means the name has no known format and nothing is written. In the last row the
    // dot belongs to the folder, so the extension has to come from the last part of the path.
    struct Case {
        std::string name;
        int result;
        const char* starts;  // the file's first bytes, null: no file
    } cases[] = {
        {"Saved.MVL", 1, "<MAVRIN_PL>"},
        {"saved.m3u", 1, "#EXTM3U"},
        {"Saved.Pls", 1, "["},
        {"saved.txt", 0, nullptr},
        {"saved", 0, nullptr},
        {"dot.mvl\\inside", 0, nullptr},
    };
    ::CreateDirectoryA(base::JoinPath(lib_, "dot.mvl").c_str(), nullptr);
    for (const Case& c : cases) {
        const std::string path = base::JoinPath(lib_, c.name);
        EXPECT_EQ(host_.view.SaveToFile(path), c.result) << c.name;
        if (c.starts) {
            EXPECT_EQ(ReadWholeFile(path).rfind(c.starts, 0), 0u) << c.name;
            WIN32_FIND_DATAA data{};
            HANDLE found = ::FindFirstFileA(path.c_str(), &data);
            ASSERT_NE(found, INVALID_HANDLE_VALUE);
            ::FindClose(found);
            // Opening a file ignores case, so reading it back would not notice a changed name.
            // FindFirstFile returns the name as it is stored.
            EXPECT_EQ(std::string(data.cFileName), std::string(base::FileNamePart(c.name))) << "name as typed";
        } else {
            EXPECT_FALSE(saving_test::FileExists(path)) << c.name;
        }
    }
    EXPECT_EQ(host_.view.SaveToFile(""), 0);
}

TEST_F(SaveToFile, ASaveThatCannotReplaceTheFileLeavesThePreviousOneWhole) {
    Push(kNodeFile, kSourceStream, "http://a.example/new", "new", 0, kImageBroadcast);
    ShowAll(1);
    for (const char* name : {"locked.mvl", "locked.m3u", "locked.pls"}) {
        SCOPED_TRACE(name);
        const std::string path = base::JoinPath(lib_, name);
        const std::string previous = "previous list, never to be lost\r\n";
        ASSERT_TRUE(saving_test::WriteWholeFile(path, previous));
        {
            // Another program holds the file without sharing it.
            base::UniqueHandle held(::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(held);
            // The format is known, so the result is 1 although the file could not be replaced.
            // LastSaveSucceeded is what reports the failure.
            EXPECT_EQ(host_.view.SaveToFile(path), 1);
            EXPECT_FALSE(host_.view.LastSaveSucceeded());
        }
        // Read after the block has closed the handle: with share mode 0 this read would be refused
        // as well.
        EXPECT_EQ(ReadWholeFile(path), previous);
        // Nothing written aside is left behind.
        WIN32_FIND_DATAA data{};
        // The search is expected to find nothing. If it does find a file, the message names it and
        // the handle is closed.
        HANDLE found = ::FindFirstFileA(base::JoinPath(lib_, "*.tmp").c_str(), &data);
        EXPECT_EQ(found, INVALID_HANDLE_VALUE) << data.cFileName;
        if (found != INVALID_HANDLE_VALUE) ::FindClose(found);
        // Once free, the same save goes through.
        EXPECT_EQ(host_.view.SaveToFile(path), 1);
        EXPECT_TRUE(host_.view.LastSaveSucceeded());
        EXPECT_NE(ReadWholeFile(path).find("http://a.example/new"), std::string::npos);
    }
}

TEST_F(SaveToFile, AnEmptyListWritesAnEmptyPlaylist) {
    // Nothing is pushed and ShowAll is not called, so the save has no units to work from.
    const std::string path = base::JoinPath(lib_, "empty.mvl");
    ASSERT_EQ(host_.view.SaveToFile(path), 1);
    EXPECT_EQ(ReadMvl(path).size(), 0u);
    // For a missing file GetFileAttributes returns a value with every bit set, so this check fails
    // then too, not just for a read-only file.
    EXPECT_EQ(::GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
}

}  // namespace

namespace {

// Lists saved in every format come back through the host's loader with every entry, and the
// names of streams and missing files survive (they have no tags to be rebuilt from).
TEST_F(SaveToFile, EveryFormatLoadsBackWithEveryEntryAndItsName) {
    struct Entry {
        std::wstring path;
        std::string title;
        int sourceKind;
    };
    const std::wstring lib = base::ToWide(lib_);
    // In memory the third name holds the bytes 7C 0D, 0D 0A and 7C AC. A reader of .mvl that
    // looked for the bar or the line end byte by byte would cut the path in the middle.
    const std::vector<Entry> entries = {
        {lib + L"\\노래.mp3", base::Utf8ToAnsi("노래 제목"), kSourceLocal},
        {lib + L"\\Tiếng Việt.mp3", "Tieng Viet", kSourceLocal},
        {lib + L"\\\x0D7C\x0A0D\xAC7C.mp3", "bytes 7C 0D", kSourceLocal},  // UTF-16 holding 0x7C, 0x0D, 0x0A
        {L"http://radio.example/live", "Radio Seoul", kSourceStream},
    };
    for (const Entry& e : entries) {
        const UINT id = Push(kNodeFile, e.sourceKind, base::ToAnsi(e.path), e.title, 0,
                             e.sourceKind == kSourceStream ? kImageBroadcast : kImageMp3);
        // A path needs the wide field when converting it to the system code page and back changes
        // it. This is worked out at run time, so the test suits whichever code page it runs under.
        if (base::ToWide(base::ToAnsi(e.path)) != e.path) {
            Unit(id)->hasWidePath = TRUE;
            Unit(id)->widePath = e.path;
        }
    }
    ShowAll(entries.size());
    // .m3u is not among them because it cannot hold the wide names. The units loaded from one
    // format are the ones saved in the next, so a loss in one round shows in those that follow.
    for (const char* name : {"back.m3u8", "back.pls", "back.mvl"}) {
        SCOPED_TRACE(name);
        const std::string path = base::JoinPath(lib_, name);
        ASSERT_EQ(host_.view.SaveToFile(path), 1);
        ASSERT_TRUE(host_.view.LastSaveSucceeded());
        // The list has to be empty before loading, or the old units would satisfy the count waited
        // for below.
        host_.view.RemoveAll(1);
        ASSERT_TRUE(GetUnitFactoryMgr()->LoadPlaylistFile(path.c_str(), FALSE, TRUE));
        ASSERT_TRUE(view_test::PumpUntil([&] {
            return host_.view.WorkersIdle() && !IsGeneratorWorking() && host_.view.UnitCount() == entries.size();
        }));
        std::vector<FACTORY_UNIT_INFO*> units = GetUnitFactory()->GetAllUnits();
        ASSERT_EQ(units.size(), entries.size());
        // Compared by position, so the order has to survive as well as the path, title and source
        // kind.
        for (size_t i = 0; i < entries.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(units[i]->hasWidePath ? units[i]->widePath : base::ToWide(units[i]->path), entries[i].path);
            EXPECT_EQ(units[i]->title, entries[i].title);
            EXPECT_EQ(units[i]->sourceKind, entries[i].sourceKind);
        }
    }
}

// A path far longer than any file system takes is written whole, without the platform's
// profile functions (which crashed on it), and refused when read back.
TEST_F(SaveToFile, APathNoFileSystemTakesIsSavedWholeAndRefusedOnLoading) {
    // 33007 characters, above the 32767 that Windows allows even for extended paths.
    const std::string longPath = "C:\\" + std::string(33000, 'p') + ".mp3";
    Push(kNodeFile, kSourceLocal, longPath, "long", 0, kImageMp3);
    Push(kNodeFile, kSourceStream, "http://a.example/1", "one", 0, kImageBroadcast);
    ShowAll(2);
    const std::string path = base::JoinPath(lib_, "long.pls");
    ASSERT_EQ(host_.view.SaveToFile(path), 1);
    EXPECT_TRUE(host_.view.LastSaveSucceeded());
    // The path and the title are searched as one piece, so a path cut short anywhere would not
    // match.
    EXPECT_NE(ReadWholeFile(path).find("File1=" + longPath + "\r\nTitle1=long\r\n"), std::string::npos);
    host_.view.RemoveAll(1);
    ASSERT_TRUE(GetUnitFactoryMgr()->LoadPlaylistFile(path.c_str(), FALSE, TRUE));
    // Two entries are in the file and one unit is waited for: the long path is dropped without
    // stopping the entry after it.
    ASSERT_TRUE(view_test::PumpUntil([&] { return host_.view.WorkersIdle() && !IsGeneratorWorking() && host_.view.UnitCount() == 1; }));
    EXPECT_EQ(GetUnitFactory()->GetAllUnits().front()->path, "http://a.example/1");
}

}  // namespace
