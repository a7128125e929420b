/*
 * Exercises the writing and reading of MVL lists through CMvlFile, comparing raw bytes as well as
 * decoded entries. A writing test calls WriteHeader first, adds entries, then lets the object go
 * out of scope, because the target file takes its new contents only at closing. A reading test
 * calls OpenForRead, then ReadEntry until it gives 0, or gathers views and decodes them later. The
 * header's own line end reads as an empty entry, so a unit written at position i comes back at
 * position i + 1.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "formats/MvlFile.h"

namespace {

using namespace std::string_literals;

// The exact bytes WriteHeader puts at the start of a list. Tests compare against them and also use
// them in front of handmade entry lines.
const std::string kHeader = "<MAVRIN_PL> <VERSION=1.2>\r\n";

// A refused file and a list without entries both give an empty vector, and version is set only
// when the file opens. Tests that must tell the two apart look at OpenForRead directly.
std::vector<MVL_ENTRY_INFO> ReadEntries(const std::string& path, std::string* version = nullptr) {
    CMvlFile file;
    std::vector<MVL_ENTRY_INFO> entries;
    if (!file.OpenForRead(path)) return entries;
    if (version) *version = file.GetVersion();
    // One object receives every entry, so a title or number that ReadEntry failed to clear would
    // show up in the next entry. The bound of 100000 ends the loop should the reader never report
    // the end.
    MVL_ENTRY_INFO entry;
    while (entries.size() < 100000 && file.ReadEntry(entry)) entries.push_back(entry);
    return entries;
}

// XORs even positions with the first key byte and odd positions with the second, counted from the
// start of the text. Doing it twice gives the text back, so this serves as the expected value for
// scrambled bytes.
std::string Scrambled(std::string text) {
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(text[i] ^ CMvlFile::kScrambleKey[i % 2]);
    return text;
}

class MvlFileTest : public ::testing::Test {
protected:
    // Has to be declared before path, whose initializer uses it.
    TempFolder folder;
    std::string path = folder.File("목록.mvl");
};

}  // namespace

// A nonzero duration puts an info line with duration and title in front of the record. The record
// holds unit id, parent id, expanded and kind sum, then the path, with a bar after each number.
TEST_F(MvlFileTest, WritesTheUnitWithId7AsInfoLineAndRecordLine) {
    {
        CMvlFile file;
        ASSERT_EQ(file.WriteHeader(path), 1);
        // The 14 returned is the length of the path "C:\Music\a.mp3"; the info line does not count
        // towards it.
        EXPECT_EQ(file.WriteFileEntry(215, "Song", "C:\\Music\\a.mp3", 7, 0, 0, 1, 0), 14);
        // Duration 0: no info line, the title is not kept.
        EXPECT_EQ(file.WriteFileEntry(0, "Lost", "C:\\Music\\b.mp3", 8, 0, 0, 1, 0), 14);
        // A path-less unit writes nothing.
        EXPECT_EQ(file.WriteFileEntry(100, "None", "", 9, 0, 0, 1, 0), 0);
        EXPECT_EQ(file.WriteWideEntry(100, "None", L"", 9, 0, 0, 1), 0);
    }
    EXPECT_EQ(ReadBytes(path), kHeader +
                                   "<MAVRIN_INF>215,Song\r\n7|0|0|1|C:\\Music\\a.mp3\r\n"
                                   "8|0|0|1|C:\\Music\\b.mp3\r\n");
}

// The last argument is the marker. A nonzero one, here 5, becomes a fifth number before the path,
// while 0 leaves the field out instead of writing "0|".
TEST_F(MvlFileTest, FavouriteFolderCarriesFiveNumbersAndOrdinaryFolderFour) {
    {
        CMvlFile file;
        ASSERT_EQ(file.WriteHeader(path), 1);
        file.WriteFileEntry(0, "", "C:\\Fav", 3, 0, 1, 2, 5);
        file.WriteFileEntry(0, "", "C:\\Plain", 4, 0, 0, 2, 0);
    }
    EXPECT_EQ(ReadBytes(path), kHeader + "3|0|1|2|5|C:\\Fav\r\n4|0|0|2|C:\\Plain\r\n");
}

// WriteWideEntry takes no marker argument: it writes 1 as the fifth number itself, which tells the
// reader that UTF-16 follows.
TEST_F(MvlFileTest, WideEntryIsFiveNumbersThenUtf16BytesThenCrLf) {
    {
        CMvlFile file;
        ASSERT_EQ(file.WriteHeader(path), 1);
        // The result counts UTF-16 units, not bytes: "C", ":", "\" and U+AC00 make 4, though they
        // fill 8 bytes in the file.
        EXPECT_EQ(file.WriteWideEntry(61, "Wide", L"C:\\\xAC00", 9, 3, 0, 1), 4);
    }
    // Units are stored low byte first, so U+AC00 becomes 00 AC. The s suffix is needed because the
    // expected text holds zero bytes, at which a plain literal would be cut short.
    EXPECT_EQ(ReadBytes(path), kHeader + "<MAVRIN_INF>61,Wide\r\n9|3|0|1|1|C\0:\0\\\0\x00\xAC\r\n"s);
}

// The record ends in the text's length, padded with zeros to three digits, followed directly by
// the scrambled text. The path argument is not stored, but an empty one suppresses the entry.
TEST_F(MvlFileTest, OnlineEntryCarriesItsScrambledLengthAndNoPath) {
    std::string info = "100042*Title*Artist*Album*http://music/1*|";
    // The expected bytes below spell this length out as "042", so a change to the sample text has
    // to change both.
    ASSERT_EQ(info.size(), 42u);
    // Taken before the call, since WriteOnlineEntry overwrites its argument.
    const std::string original = info;
    {
        CMvlFile file;
        ASSERT_EQ(file.WriteHeader(path), 1);
        file.WriteOnlineEntry(info, "online://100042", 5, 0, 0, 4, 3);
        std::string untouched = "a*b*c*d*e*f|";
        file.WriteOnlineEntry(untouched, "", 6, 0, 0, 4, 3);  // no path: nothing written
    }
    EXPECT_EQ(info, Scrambled(original));  // the caller's text is scrambled in place
    EXPECT_EQ(ReadBytes(path), kHeader + "5|0|0|4|3|042" + Scrambled(original) + "\r\n");
    auto entries = ReadEntries(path);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].formMarker, 3);
    EXPECT_EQ(entries[1].text, original);
}

// Covers a header with a version, one without, and files that must be refused.
TEST_F(MvlFileTest, HeaderVersionsAndRefusedFiles) {
    std::string version;
    // A header that names no version reports "1.0". Unlike the longer header it produces no empty
    // entry in front, so the unit is at index 0 here.
    ASSERT_TRUE(WriteBytes(path, "<MAVRIN_PL>\r\n7|0|0|1|C:\\a.mp3\r\n"));
    auto entries = ReadEntries(path, &version);
    EXPECT_EQ(version, "1.0");
    ASSERT_EQ(entries.size(), 1u);  // the header's LF sits before the first number
    EXPECT_EQ(entries[0].unitId, 7);
    EXPECT_EQ(entries[0].text, "C:\\a.mp3");

    ASSERT_TRUE(WriteBytes(path, kHeader + "7|0|0|1|C:\\a.mp3\r\n"));
    CMvlFile file;
    ASSERT_EQ(file.OpenForRead(path), 1);
    EXPECT_EQ(file.GetVersion(), "1.2");
    EXPECT_DOUBLE_EQ(file.GetVersionValue(), 1.2);
    MVL_ENTRY_INFO entry;
    ASSERT_EQ(file.ReadEntry(entry), 1);  // the header's own CR LF: an empty entry
    EXPECT_EQ(entry.text, "");
    // An entry for which no numbers were read counts as expanded, so 1 and not 0 is the default of
    // this field.
    EXPECT_EQ(entry.expanded, 1);
    ASSERT_EQ(file.ReadEntry(entry), 1);
    EXPECT_EQ(entry.text, "C:\\a.mp3");
    EXPECT_EQ(file.ReadEntry(entry), 0);

    // In turn: a wrong tag of the right length, a tag cut short, an empty file and a list of
    // another format. Each is refused at opening, before any entry is read.
    for (const std::string& bytes : {"<MAVRIN_XX> <VERSION=1.2>\r\n1|0|0|1|a\r\n"s, "<MAVRIN_P"s, ""s, "#EXTM3U\r\n"s}) {
        ASSERT_TRUE(WriteBytes(path, bytes));
        EXPECT_EQ(CMvlFile().OpenForRead(path), 0) << bytes;
    }
    EXPECT_EQ(CMvlFile().OpenForRead(folder.File("missing.mvl")), 0);
}

TEST_F(MvlFileTest, IdsOf2To31AndAboveAreWrittenNegativeAndReadBackToTheSameBits) {
    // As a 32-bit int this is -2147483648, and 0xFFFFFFFE below is -2. Those are the decimal forms
    // expected in the file.
    const int high = static_cast<int>(0x80000000u);
    const int top = static_cast<int>(0xFFFFFFFEu);
    {
        CMvlFile file;
        ASSERT_EQ(file.WriteHeader(path), 1);
        file.WriteFileEntry(0, "", "C:\\a.mp3", high, top, 0, 1, 0);
    }
    EXPECT_EQ(ReadBytes(path), kHeader + "-2147483648|-2|0|1|C:\\a.mp3\r\n");
    auto entries = ReadEntries(path);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(static_cast<unsigned>(entries[1].unitId), 0x80000000u);
    EXPECT_EQ(static_cast<unsigned>(entries[1].parentId), 0xFFFFFFFEu);
    // Another writer's unsigned form reads to the same bits.
    ASSERT_TRUE(WriteBytes(path, kHeader + "4294967294|2147483648|0|1|C:\\a.mp3\r\n"));
    // 4294967294 is beyond the range of int. A parser that clamps would give 2147483647, whereas
    // the test wants the low 32 bits, 0xFFFFFFFE, which is -2.
    entries = ReadEntries(path);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].unitId, top);
    EXPECT_EQ(entries[1].parentId, high);
}

TEST_F(MvlFileTest, EveryEntryFormRoundTripsWithKoreanPathsAndTitles) {
    // One row holds the arguments for whichever of the three write calls form selects. Fields the
    // chosen call does not take are left empty or 0, and for wide rows marker is the value the
    // writer supplies by itself.
    struct Case {
        enum Form { kFile, kWide, kOnline } form;
        int duration;
        std::string title;
        std::string path;  // 8-bit path, or the online text
        std::wstring widePath;
        int unitId, parentId, expanded, kindSum, marker;
    };
    // The rows include separators inside values: a title with a bar and a comma, which must be
    // split from the duration at the first comma only, and a stream address with a bar. The -5 row
    // shows that a negative duration still gets an info line, since only 0 omits it. Rows without
    // a title follow rows with one, so leftovers from an earlier entry would be noticed.
    const std::vector<Case> cases = {
        {Case::kFile, 0, "", Ansi("C:\\음악"), L"", 1, 0, 1, 2, 0},
        {Case::kFile, 0, "", Ansi("C:\\음악\\즐겨찾기"), L"", 2, 1, 0, 2, 5},
        {Case::kFile, 243, Ansi("노래 | 하나, 둘"), Ansi("C:\\음악\\노래 하나.mp3"), L"", 3, 2, 0, 1, 0},
        {Case::kFile, -5, Ansi("음수"), "http://radio.example/stream|low", L"", 4, 0, 0, 3, 0},
        {Case::kWide, 180, Ansi("넓은 길"), "", base::ToWide("C:\\음악\\넓은 노래.mp3", CP_UTF8), 5, 2, 0, 1, 1},
        {Case::kWide, 0, "", "", L"C:\\\x0434\x0430\x4E2D\\\x00E9.ogg", 6, 0, 0, 1, 1},
        {Case::kOnline, 0, "", Ansi("77*노래*가수*앨범*http://m/77*") + "|", L"", 7, 0, 0, 4, 3},
        {Case::kOnline, 0, "", Ansi("78*뮤직비디오*가수*앨범*http://m/78*") + "|", L"", 8, 0, 0, 5, 4},
    };
    {
        CMvlFile file;
        ASSERT_EQ(file.WriteHeader(path), 1);
        for (const Case& c : cases) {
            if (c.form == Case::kFile)
                file.WriteFileEntry(c.duration, c.title, c.path, c.unitId, c.parentId, c.expanded, c.kindSum, c.marker);
            else if (c.form == Case::kWide)
                file.WriteWideEntry(c.duration, c.title, c.widePath, c.unitId, c.parentId, c.expanded, c.kindSum);
            else {
                // A copy is passed because the call scrambles it in place; the row must stay plain
                // for the comparison after reading. The "x" only has to be a non-empty path.
                std::string text = c.path;
                file.WriteOnlineEntry(text, "x", c.unitId, c.parentId, c.expanded, c.kindSum, c.marker);
            }
        }
    }
    auto entries = ReadEntries(path);
    ASSERT_EQ(entries.size(), cases.size() + 1);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const MVL_ENTRY_INFO& e = entries[i + 1];
        SCOPED_TRACE(i);
        EXPECT_EQ(e.unitId, c.unitId);
        EXPECT_EQ(e.parentId, c.parentId);
        EXPECT_EQ(e.expanded, c.expanded);
        EXPECT_EQ(e.kindSum, c.kindSum);
        // Every form reports its marker through the same field, and a plain record without a fifth
        // number reports 0.
        EXPECT_EQ(e.formMarker, c.form == Case::kWide ? 1 : c.marker);
        // Duration comes back as text, and as empty text where no info line was written: for
        // duration 0, and for the online form, whose write call takes neither duration nor title.
        EXPECT_EQ(e.duration, c.duration && c.form != Case::kOnline ? std::to_string(c.duration) : "");
        EXPECT_EQ(e.title, c.duration && c.form != Case::kOnline ? c.title : "");
        if (c.form == Case::kWide) {
            EXPECT_EQ(e.widePath, c.widePath);
            // For a wide entry the reader also fills the 8-bit text. That conversion can lose
            // characters the system code page lacks, so only widePath is compared with the
            // original units.
            EXPECT_EQ(e.text, base::ToAnsi(c.widePath));
        } else {
            EXPECT_EQ(e.text, c.path);
        }
    }

    // The same entries as views kept to the end of the reading (the host's loader keeps them for
    // a second pass), each decoded afterwards into what ReadEntry gave.
    CMvlFile file;
    ASSERT_EQ(file.OpenForRead(path), 1);
    std::vector<MVL_ENTRY_VIEW> views;
    // All views are gathered before the first is decoded. A view that relied on a buffer reused
    // for the next line would decode to the wrong entry here.
    for (MVL_ENTRY_VIEW view; file.ReadEntryView(view);) views.push_back(view);
    ASSERT_EQ(views.size(), entries.size());
    for (size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(i);
        MVL_ENTRY_INFO decoded;
        // DecodeEntry is static and gets nothing but the view, so the view must carry the info
        // line's values as well as the record.
        CMvlFile::DecodeEntry(views[i], decoded);
        const MVL_ENTRY_INFO& e = entries[i];
        EXPECT_EQ(decoded.unitId, e.unitId);
        EXPECT_EQ(decoded.parentId, e.parentId);
        EXPECT_EQ(decoded.expanded, e.expanded);
        EXPECT_EQ(decoded.kindSum, e.kindSum);
        EXPECT_EQ(decoded.formMarker, e.formMarker);
        EXPECT_EQ(decoded.duration, e.duration);
        EXPECT_EQ(decoded.title, e.title);
        EXPECT_EQ(decoded.text, e.text);
        EXPECT_EQ(decoded.widePath, e.widePath);
    }
}

// UTF-16 bytes can look like separators or a line end, so cutting the file at every CR LF would
// split such paths. In the third one U+0D15 and U+AC0A are stored as 15 0D 0A AC, with a CR LF in
// the middle. The last is stored as 0A 0D, right in front of the real 0D 0A.
TEST_F(MvlFileTest, WidePathsWhoseCodeUnitsHoldCrOrBarAreRecovered) {
    const std::vector<std::wstring> paths = {
        L"C:\\\xAC0D\xAC7C.mp3",          // 갍걼: bytes 0D AC, 7C AC
        L"C:\\\xB20D\\\xD07C\xC77C.flac",  // more Hangul with 0x0D and 0x7C low bytes
        L"C:\\\x0D15\xAC0A.mp3",          // 0D of one unit and 0A of the next form CR LF
        L"\x0D0A",                        // a whole unit that reads as LF CR
    };
    {
        CMvlFile file;
        ASSERT_EQ(file.WriteHeader(path), 1);
        int id = 1;
        for (const auto& wide : paths) file.WriteWideEntry(60, Ansi("제목"), wide, id++, 0, 0, 1);
        // A plain entry at the end shows that the reader is back in step after the difficult ones.
        file.WriteFileEntry(0, "", "C:\\after.mp3", id, 0, 0, 1, 0);
    }
    auto entries = ReadEntries(path);
    // Two more than the paths: the header's empty entry in front and the plain entry behind.
    ASSERT_EQ(entries.size(), paths.size() + 2);
    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(entries[i + 1].widePath, paths[i]) << i;
        EXPECT_EQ(entries[i + 1].unitId, static_cast<int>(i + 1));
        EXPECT_EQ(entries[i + 1].title, Ansi("제목"));
    }
    EXPECT_EQ(entries.back().text, "C:\\after.mp3");
}

// Scrambling can produce zero bytes, bars and line ends inside the stored text, so neither its end
// nor its fields can be found by looking for those bytes alone.
TEST_F(MvlFileTest, OnlineTextWithKeyBytesLineEndsAndBarsSurvives) {
    const unsigned char k0 = CMvlFile::kScrambleKey[0], k1 = CMvlFile::kScrambleKey[1];
    std::vector<std::string> texts = {
        // bytes equal to their key byte scramble to 0
        std::string{static_cast<char>(k0), static_cast<char>(k1), 'a', static_cast<char>(k1)} + "*b*c*d*e*f|",
        // bytes that scramble to CR LF, to "|", and to LF CR
        std::string{static_cast<char>('\r' ^ k0), static_cast<char>('\n' ^ k1), static_cast<char>('|' ^ k0),
                    static_cast<char>('\r' ^ k1), static_cast<char>('\n' ^ k0)} + "*x|",
        std::string(1500, 'L') + "*long|",  // more than three digits of length
        "",
    };
    {
        CMvlFile file;
        ASSERT_EQ(file.WriteHeader(path), 1);
        int id = 1;
        // The loop variable is a copy on purpose: the call scrambles it, and texts has to remain
        // plain for the comparison below.
        for (std::string text : texts) file.WriteOnlineEntry(text, "p", id++, 0, 0, 4, 3);
        file.WriteFileEntry(0, "", "C:\\after.mp3", id, 0, 0, 1, 0);
    }
    std::string bytes = ReadBytes(path);
    // The first text has 4 + 11 = 15 bytes, padded to "015". The third has 1500 + 6 = 1506, so
    // three digits are a minimum width and not a limit.
    EXPECT_NE(bytes.find("1|0|0|4|3|015"), std::string::npos);
    EXPECT_NE(bytes.find("3|0|0|4|3|1506"), std::string::npos);
    auto entries = ReadEntries(path);
    // The empty text counts as well: with a non-empty path it still makes an entry.
    ASSERT_EQ(entries.size(), texts.size() + 2);
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(entries[i + 1].text, texts[i]) << i;
        EXPECT_EQ(entries[i + 1].unitId, static_cast<int>(i + 1));
    }
    EXPECT_EQ(entries.back().text, "C:\\after.mp3");
}

TEST_F(MvlFileTest, LongPathsAndTitlesSurviveAndOnlyAbsurdLinesAreSkipped) {
    std::string longPath = "C:\\";
    while (longPath.size() < 700) longPath += Ansi("아주 긴 폴더 이름\\");
    longPath += "song.mp3";
    std::string longTitle(900, 't');
    // U+AC0D at the end puts a 0D byte close to the real line end: the line finishes with 0D AC 0D
    // 0A.
    std::wstring longWide = base::ToWide(longPath) + L"\xAC0D";
    {
        CMvlFile file;
        ASSERT_EQ(file.WriteHeader(path), 1);
        file.WriteFileEntry(300, longTitle, longPath, 1, 0, 0, 1, 0);
        file.WriteWideEntry(300, longTitle, longWide, 2, 0, 0, 1);
        // A title with a line break stays on its info line.
        file.WriteFileEntry(10, "two\r\nlines", "C:\\b.mp3", 3, 0, 0, 1, 0);
        file.WriteFileEntry(0, "", "http://a/\nb", 4, 0, 0, 3, 0);
    }
    auto entries = ReadEntries(path);
    ASSERT_EQ(entries.size(), 5u);
    // Line breaks in a path become spaces one for one, as they do in a title; left alone, this one
    // would start a new record in the middle of the path.
    EXPECT_EQ(entries[4].text, "http://a/ b");
    EXPECT_EQ(entries[1].text, longPath);
    EXPECT_EQ(entries[1].title, longTitle);
    EXPECT_EQ(entries[2].widePath, longWide);
    // CR and LF each become a space, hence two.
    EXPECT_EQ(entries[3].title, "two  lines");
    EXPECT_EQ(entries[3].text, "C:\\b.mp3");

    // Beyond the reader's bound a line is skipped whole, keeping the info line's values.
    std::string absurd = "<MAVRIN_INF>5,Big\r\n9|0|0|1|" + std::string(CMvlFile::kMaxLine, 'x') + "\r\n";
    // The record has 8 bytes of numbers and then kMaxLine characters, which puts it past the
    // limit.
    ASSERT_TRUE(WriteBytes(path, kHeader + absurd + "10|0|0|1|C:\\c.mp3\r\n"));
    entries = ReadEntries(path);
    // The oversized record still yields an entry, between the header's empty one and unit 10. Its
    // numbers and path are dropped, so the id is 0, but the title from its info line remains.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].unitId, 0);
    EXPECT_EQ(entries[1].text, "");
    EXPECT_EQ(entries[1].title, "Big");
    EXPECT_EQ(entries[2].unitId, 10);
}

TEST_F(MvlFileTest, ReaderToleratesOddLines) {
    ASSERT_TRUE(WriteBytes(path, kHeader +
                                     "<MAVRIN_INF>77\r\n1|0|0|1|C:\\no comma.mp3\r\n"  // info line without comma
                                     "\r\n"                                            // empty line
                                     "2|0\r\n"                                         // too few numbers
                                     "3|0|0|1|C:\\unfinished.mp3"));                   // no line end
    auto entries = ReadEntries(path);
    // These are the header's line end, the record after the info line, the empty line and "2|0".
    // The last record has no line end and is not returned.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[1].duration, "77");
    EXPECT_EQ(entries[1].title, "");
    EXPECT_EQ(entries[1].text, "C:\\no comma.mp3");
    EXPECT_EQ(entries[2].text, "");
    EXPECT_EQ(entries[3].unitId, 2);
    // Only a piece followed by a bar is taken as a number. In "2|0" that makes 2 the unit id and
    // leaves "0" as the text, with expanded at its default of 1.
    EXPECT_EQ(entries[3].text, "0");
    EXPECT_EQ(entries[3].expanded, 1);
}

TEST_F(MvlFileTest, SaveReplacesTheOldFileOnlyWhenClosedAndLeavesNothingBeside) {
    ASSERT_TRUE(WriteBytes(path, "old contents"));
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    {
        CMvlFile file;
        ASSERT_EQ(file.WriteHeader(path), 1);
        file.WriteFileEntry(0, "", "C:\\a.mp3", 1, 0, 0, 1, 0);
        // Nothing reaches the target before closing, so the old contents can still be read while
        // the object is alive.
        EXPECT_EQ(ReadBytes(path), "old contents");  // a save cut short keeps the old list
    }
    EXPECT_EQ(ReadBytes(path), kHeader + "1|0|0|1|C:\\a.mp3\r\n");
    // The old file was read-only and hidden. Neither attribute may block the replacement or be
    // carried over to the new file.
    EXPECT_EQ(::GetFileAttributesA(path.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), 0u);
    EXPECT_EQ(folder.CountFiles(), 1);

    // A target that cannot be replaced keeps what it was, and nothing is left beside it.
    std::string folderTarget = folder.File("폴더.mvl");
    // A folder occupying the target's name lets the header be written but makes the final
    // replacement fail, so the failure surfaces only in the result of Close.
    ASSERT_TRUE(::CreateDirectoryA(folderTarget.c_str(), nullptr));
    {
        CMvlFile file;
        ASSERT_EQ(file.WriteHeader(folderTarget), 1);
        file.WriteFileEntry(0, "", "C:\\a.mp3", 1, 0, 0, 1, 0);
        EXPECT_FALSE(file.Close());
    }
    EXPECT_NE(::GetFileAttributesA(folderTarget.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // The one file counted is the list saved in the first half; the folder itself is not counted.
    EXPECT_EQ(folder.CountFiles(), 1);
    ::RemoveDirectoryA(folderTarget.c_str());

    // When the folder does not exist or the path is empty, the failure is already reported by
    // WriteHeader.
    CMvlFile missing;
    EXPECT_EQ(missing.WriteHeader(folder.File("no such folder\\a.mvl")), 0);
    EXPECT_EQ(missing.WriteHeader(""), 0);
}
