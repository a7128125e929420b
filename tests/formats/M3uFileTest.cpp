/*
 * Checks CM3uFile from both sides: the exact bytes it writes, and the entries it reads from its
 * own lists and from hand-made ones in other layouts and encodings. Tests that write do so in an
 * inner block, so the writer is gone before the file is compared or opened again, mostly through
 * ReadEntries. A narrow .m3u holds system code page text and an .m3u8 holds UTF-8, and several
 * tests turn on that difference. The expected bytes assume that the system code page is 949.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "formats/M3uFile.h"

namespace {

// Reads the whole list with a new reader. A refused file and an empty one both give no entries, so
// a caller that must tell them apart passes opened. The cap of 100000 ends the loop if the reader
// never does.
std::vector<M3U_ENTRY_INFO> ReadEntries(const std::string& path, int* opened = nullptr) {
    CM3uFile file;
    std::vector<M3U_ENTRY_INFO> entries;
    int result = file.OpenForRead(path);
    if (opened) *opened = result;
    M3U_ENTRY_INFO entry;
    while (result && entries.size() < 100000 && file.ReadEntry(entry)) entries.push_back(entry);
    return entries;
}

class M3uFileTest : public ::testing::Test {
protected:
    TempFolder folder;
    // Declared after folder because its initialiser uses it; members are built in that order. The
    // Hangul name also puts non-ASCII file names through every test.
    std::string path = folder.File("목록.m3u");
};

}  // namespace

TEST_F(M3uFileTest, TwoUnitsMakeFiveLines) {
    {
        CM3uFile file;
        ASSERT_EQ(file.WriteHeader(path), 1);
        // The result matches the length of the path, 8 for "C:\a.mp3", without the title or the
        // line end. 0 means that nothing was written.
        EXPECT_EQ(file.WriteEntry(0, "One", "C:\\a.mp3"), 8);
        EXPECT_EQ(file.WriteEntry(0, "None", ""), 0);  // a path-less unit: no lines
        EXPECT_EQ(file.WriteEntry(0, "Two", "C:\\b.mp3"), 8);
        EXPECT_EQ(file.WriteEntry(-1, "Hidden", "C:\\c.mp3"), 8);  // negative duration: no info line
    }
    // One header, two lines for each of the first two units and a lone path for the third: six
    // lines. The text is plain ASCII, so no #EXTENC line appears.
    EXPECT_EQ(ReadBytes(path), "#EXTM3U\r\n#EXTINF:0,One\r\nC:\\a.mp3\r\n#EXTINF:0,Two\r\nC:\\b.mp3\r\nC:\\c.mp3\r\n");
    // Only the list itself may remain, with no helper file beside it.
    EXPECT_EQ(folder.CountFiles(), 1);
    EXPECT_EQ(CM3uFile().WriteHeader(folder.File("no such folder\\a.m3u")), 0);
}

TEST_F(M3uFileTest, KoreanEntriesRoundTrip) {
    // The comma inside the first title must survive: only the one after the duration separates.
    // The last entry gets no info line, and the reader's defaults, -1 and an empty title, make it
    // come back equal.
    const std::vector<M3U_ENTRY_INFO> written = {
        {0, L"노래, 하나", L"C:\\음악\\노래 하나.mp3"},
        {215, L"둘", L"D:\\음악\\둘.ogg"},
        {-1, L"", L"http://radio.example/stream"},
    };
    {
        CM3uFile file;
        ASSERT_EQ(file.WriteHeader(path), 1);
        for (const auto& e : written) file.WriteEntry(e.duration, base::ToAnsi(e.title), base::ToAnsi(e.path));
    }
    auto entries = ReadEntries(path);
    ASSERT_EQ(entries.size(), written.size());
    for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(entries[i].duration, written[i].duration) << i;
        EXPECT_EQ(entries[i].title, written[i].title) << i;
        EXPECT_EQ(entries[i].path, written[i].path) << i;
    }
}

TEST_F(M3uFileTest, ReadsFilesOfOtherPlayers) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<M3U_ENTRY_INFO> expected;
    };
    // An info line waits for the next path, across blank lines and other directives, and is then
    // used up. In the mixed case 5 and "A" go to C:\a.mp3, while C:\b.mp3 gets -1 and no title. An
    // info line with no path after it makes no entry. In the last case the comma in quotes does
    // not end the attributes, the title and path are trimmed, and a lone CR ends a line.
    const std::vector<Case> cases = {
        {"line feeds only, no final line end",
         "#EXTM3U\n#EXTINF:123,Alpha\nC:\\a.mp3\n#EXTINF:-1,Beta\nC:\\b.mp3",
         {{123, L"Alpha", L"C:\\a.mp3"}, {-1, L"Beta", L"C:\\b.mp3"}}},
        {"path without info line", "#EXTM3U\r\nC:\\a.mp3\r\n", {{-1, L"", L"C:\\a.mp3"}}},
        {"mixed line ends and blank lines",
         "#EXTM3U\r\n\r\n#EXTINF:5,A\n\r\nC:\\a.mp3\r\n\n\nC:\\b.mp3\r\n",
         {{5, L"A", L"C:\\a.mp3"}, {-1, L"", L"C:\\b.mp3"}}},
        {"info line without comma", "#EXTM3U\n#EXTINF:7\nC:\\a.mp3\n", {{7, L"", L"C:\\a.mp3"}}},
        {"info line without a path after it", "#EXTM3U\r\nC:\\a.mp3\r\n#EXTINF:3,Lost\r\n", {{-1, L"", L"C:\\a.mp3"}}},
        {"header only", "#EXTM3U", {}},
        {"no header: a plain list of paths", "C:\\a.mp3\r\nsub/b.ogg\n", {{-1, L"", L"C:\\a.mp3"}, {-1, L"", L"sub/b.ogg"}}},
        {"UTF-8 byte-order mark before the header", "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:1,\xED\x95\x9C\r\na.mp3\r\n",
         {{1, L"한", L"a.mp3"}}},
        {"UTF-8 without a mark, Vietnamese", "#EXTM3U\n#EXTINF:2,Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t\nb\xC3\xA0i.mp3\n",
         {{2, L"Tiếng Việt", L"bài.mp3"}}},
        {"system code page Hangul", "#EXTM3U\r\n#EXTINF:3," + Ansi("노래") + "\r\n" + Ansi("노래.mp3") + "\r\n",
         {{3, L"노래", L"노래.mp3"}}},
        {"comments and other directives are skipped",
         "#EXTM3U\n# a comment\n#EXTINF:4,Kept\n#EXTVLCOPT:x=1\n#EXTGRP:g\nc.mp3\n#PLAYLIST:name\nd.mp3\n",
         {{4, L"Kept", L"c.mp3"}, {-1, L"", L"d.mp3"}}},
        {"old Mac line ends, padding and attributes", "#EXTM3U\r#extinf:-1 tvg-name=\"a,b\" , Radio \r  http://r.example/s  \r",
         {{-1, L"Radio", L"http://r.example/s"}}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        int opened = 0;
        auto entries = ReadEntries(path, &opened);
        EXPECT_EQ(opened, 1) << c.name;
        // Asserted, because the loop below indexes both lists with the same i.
        ASSERT_EQ(entries.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].duration, c.expected[i].duration) << c.name;
            EXPECT_EQ(entries[i].title, c.expected[i].title) << c.name;
            EXPECT_EQ(entries[i].path, c.expected[i].path) << c.name;
        }
    }
}

TEST_F(M3uFileTest, M3u8IsUtf8WhateverItHoldsAndWritesLengthsAndTitles) {
    const std::wstring m3u8 = folder.Path() + L"\\목록.m3u8";
    const std::wstring vietnamese = L"C:\\Nhạc\\Việt Nam.mp3";
    {
        CM3uFile file;
        ASSERT_EQ(file.WriteHeader(m3u8, true), 1);
        EXPECT_GT(file.WriteEntry(215, Ansi("노래"), vietnamese), 0);
        // Here a duration of -1 is written along with its title. The narrow .m3u in
        // TwoUnitsMakeFiveLines drops the info line for a negative duration, and the title with
        // it.
        EXPECT_GT(file.WriteEntry(-1, "Radio", std::wstring(L"http://r.example/s")), 0);
        EXPECT_GT(file.WriteEntry(-1, "", std::wstring(L"C:\\x.mp3")), 0);
    }
    const std::string bytes = ReadBytes(base::ToAnsi(m3u8));
    // No byte-order mark is expected. The literal is split before "c" because a hex escape takes
    // every hex digit that follows, so \xA1c would be read as one value.
    EXPECT_EQ(bytes, "#EXTM3U\r\n#EXTINF:215,\xEB\x85\xB8\xEB\x9E\x98\r\nC:\\Nh\xE1\xBA\xA1" "c\\Vi\xE1\xBB\x87t Nam.mp3\r\n"
                     "#EXTINF:-1,Radio\r\nhttp://r.example/s\r\nC:\\x.mp3\r\n");
    CM3uFile reader;
    ASSERT_EQ(reader.OpenForRead(m3u8), 1);
    M3U_ENTRY_INFO entry;
    ASSERT_EQ(reader.ReadEntry(entry), 1);
    EXPECT_EQ(entry.path, vietnamese);
    EXPECT_EQ(entry.title, L"노래");
    EXPECT_EQ(entry.duration, 215);

    // Plain ASCII bytes in an .m3u8 are UTF-8 all the same; an .m3u of the same bytes is the
    // system code page, and the system code page cannot take the Vietnamese name.
    ASSERT_TRUE(WriteBytes(base::ToAnsi(m3u8), "a.mp3\n"));
    // The same reader is opened a second time, on new content; the encoding it reports must belong
    // to this file.
    ASSERT_EQ(reader.OpenForRead(m3u8), 1);
    EXPECT_EQ(reader.Encoding(), formats::TextEncoding::kUtf8);
    CM3uFile m3u;
    ASSERT_EQ(m3u.WriteHeader(path), 1);
    // A path that the code page cannot express is left out and counted in LostEntries, so a caller
    // can tell the user that the list is incomplete.
    EXPECT_EQ(m3u.WriteEntry(0, "t", vietnamese), 0);
    EXPECT_EQ(m3u.LostEntries(), 1);
}

TEST_F(M3uFileTest, ReadsAnyTextButRefusesWhatIsNotThere) {
    // A cut-off header starts with '#' and so passes as a comment; an empty file and a bare mark
    // hold no lines. All three open with result 1 and give no entries.
    for (const char* bytes : {"#EXTM3", "", "\xEF\xBB\xBF"}) {
        ASSERT_TRUE(WriteBytes(path, bytes));
        int opened = 0;
        EXPECT_TRUE(ReadEntries(path, &opened).empty());
        EXPECT_EQ(opened, 1) << bytes;
    }
    // Only a file that cannot be opened gives 0, whether it is missing or is really a folder.
    EXPECT_EQ(CM3uFile().OpenForRead(folder.File("missing.m3u")), 0);
    EXPECT_EQ(CM3uFile().OpenForRead(folder.Path()), 0);
}

// System code page bytes that are valid UTF-8 as well ("징" is C2 A1, "¡" in UTF-8): our own
// list says which it is, and lists of other players that say so are read so.
TEST_F(M3uFileTest, AListThatCouldBeReadEitherWaySaysItsEncoding) {
    const std::wstring ambiguous = L"C:\\징.mp3";
    {
        CM3uFile file;
        ASSERT_EQ(file.WriteHeader(path), 1);
        file.WriteEntry(0, Ansi("짜"), base::ToAnsi(ambiguous));
    }
    // The #EXTENC line follows the header and comes before the entries it describes. Without it
    // the reader would take C2 A1 for UTF-8 and look for "¡.mp3", as the last case below shows.
    EXPECT_EQ(ReadBytes(path), "#EXTM3U\r\n#EXTENC:CP949\r\n#EXTINF:0," + Ansi("짜") + "\r\nC:\\" + Ansi("징") + ".mp3\r\n");
    auto entries = ReadEntries(path);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, ambiguous);
    EXPECT_EQ(entries[0].title, L"짜");

    struct Case {
        std::string bytes;
        std::wstring path;
    };
    // A stated encoding wins over the guess. The name may follow a space, code page 949 goes by
    // several names, and the directive also counts in a list with no #EXTM3U line.
    for (const Case& c : std::vector<Case>{
             {"#EXTM3U\n#EXTENC: EUC-KR\n\xC2\xA1.mp3\n", L"징.mp3"},
             {"#EXTENC:windows-949\r\n\xC2\xA1.mp3\r\n", L"징.mp3"},
             {"#EXTM3U\n#EXTENC:UTF-8\n\xC2\xA1.mp3\n", L"¡.mp3"},
             {"#EXTM3U\n\xC2\xA1.mp3\n", L"¡.mp3"},  // valid UTF-8 and nothing said: UTF-8
         }) {
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        auto read = ReadEntries(path);
        ASSERT_EQ(read.size(), 1u) << c.bytes;
        EXPECT_EQ(read[0].path, c.path) << c.bytes;
    }
}
