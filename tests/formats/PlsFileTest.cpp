/*
 * Exercises the saving and loading of PLS lists through CPlsFile, with the Windows profile
 * functions as an independent judge of the result. Saving goes from SetFileName through numbered
 * WriteEntry calls to WriteCount, which is what puts the new list in place; without it the old
 * file stays. Loading calls ReadCount first, then ReadEntry for positions starting at 1. The short
 * form of WriteEntry gives a list of file keys and a count, while the form with title and length
 * gives a version 2 list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "formats/PlsFile.h"

namespace {

std::string Value(const std::string& path, const char* section, const char* key) {
    char value[1024] = {};
    ::GetPrivateProfileStringA(section, key, "<none>", value, sizeof value, path.c_str());
    return value;
}

// One entry as given to the writer. An empty title produces no Title key, and a negative length is
// written as -1.
struct Written {
    std::wstring path;
    std::string title;  // system code page
    int length;
};

class PlsFileTest : public ::testing::Test {
protected:
    TempFolder folder;
    std::string path = folder.File("목록.pls");

    // Uses the short form of WriteEntry, so the file gets no Title, Length or Version keys. An
    // empty vector still goes through WriteCount(0), which saves an empty list.
    void Save(const std::vector<std::string>& paths) {
        CPlsFile file;
        file.SetFileName(path);
        int number = 0;
        for (const auto& p : paths) file.WriteEntry(++number, p);
        file.WriteCount(number);
    }
    // systemPaths: each path handed over in the system code page, as units without a UTF-16 path are.
    bool SaveVersion2(const std::string& to, const std::vector<Written>& entries, bool systemPaths = false) {
        CPlsFile file;
        file.SetFileName(to);
        int number = 0;
        for (const Written& e : entries) {
            // The converted path is a temporary that ends with this statement, so WriteEntry must
            // not hold on to the view after it returns.
            if (systemPaths)
                file.WriteEntry(++number, std::string_view(base::ToAnsi(e.path)), e.title, e.length);
            else
                file.WriteEntry(++number, e.path, e.title, e.length);
        }
        return file.WriteCount(number);
    }
    // ReadCount loads the file and has to come first. Entries are asked for by position from 1,
    // not by the number in their key: with keys File1, File3 and File10, position 2 is File3.
    std::vector<M3U_ENTRY_INFO> Read(const std::string& from) {
        CPlsFile reader;
        std::vector<M3U_ENTRY_INFO> entries(static_cast<size_t>(reader.ReadCount(from)));
        for (size_t i = 0; i < entries.size(); ++i) reader.ReadEntry(static_cast<int>(i + 1), entries[i]);
        return entries;
    }
};

}  // namespace

TEST_F(PlsFileTest, WritesFileKeysAndTheCountOnly) {
    Save({Ansi("C:\\음악\\하나.mp3"), "http://radio.example/stream"});
    EXPECT_EQ(Value(path, "playlist", "File1"), Ansi("C:\\음악\\하나.mp3"));
    EXPECT_EQ(Value(path, "playlist", "File2"), "http://radio.example/stream");
    EXPECT_EQ(Value(path, "playlist", "NumberOfEntries"), "2");
    EXPECT_EQ(Value(path, "playlist", "Length1"), "<none>");
    EXPECT_EQ(Value(path, "playlist", "Version"), "<none>");
    EXPECT_EQ(folder.CountFiles(), 1);

    auto entries = Read(path);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].path, L"C:\\음악\\하나.mp3");
    EXPECT_EQ(entries[0].title, L"");
    // A missing Length key reads as -1, the same as a stream of unknown length, and a missing
    // title as empty text.
    EXPECT_EQ(entries[0].duration, -1);
}

TEST_F(PlsFileTest, SavingOverALongerListLeavesNoStaleKeys) {
    // The old section has more keys than the new list needs, and a Title1 the short form would not
    // overwrite. The section therefore has to be replaced as a whole, with its neighbour left
    // alone.
    ASSERT_TRUE(WriteBytes(path,
                           "[other]\r\nkeep=yes\r\n[playlist]\r\nFile1=C:\\old1.mp3\r\nTitle1=Old One\r\n"
                           "File2=C:\\old2.mp3\r\nTitle2=Old Two\r\nFile3=C:\\old3.mp3\r\nNumberOfEntries=3\r\n"));
    Save({"C:\\new.mp3"});
    EXPECT_EQ(Value(path, "playlist", "File1"), "C:\\new.mp3");
    EXPECT_EQ(Value(path, "playlist", "Title1"), "<none>");  // would name the new entry wrongly
    EXPECT_EQ(Value(path, "playlist", "File2"), "<none>");
    EXPECT_EQ(Value(path, "playlist", "File3"), "<none>");
    EXPECT_EQ(Value(path, "playlist", "NumberOfEntries"), "1");
    EXPECT_EQ(Value(path, "other", "keep"), "yes");
    EXPECT_EQ(folder.CountFiles(), 1);

    Save({});  // an empty list empties the section as well
    EXPECT_EQ(Value(path, "playlist", "File1"), "<none>");
    EXPECT_EQ(Value(path, "playlist", "NumberOfEntries"), "0");
    EXPECT_EQ(Value(path, "other", "keep"), "yes");
}

// The file the platform's profile functions make of the same save (delete the section, then
// write each key), byte for byte.
TEST_F(PlsFileTest, WritesTheBytesOfTheProfileFunctionsInOnePass) {
    // The rows cover a title with a length, an unknown length, and an entry without a title whose
    // length of 0 is still written.
    const std::vector<Written> entries = {
        {L"C:\\음악\\하나.mp3", Ansi("하나"), 215},
        {L"http://radio.example/stream", "Radio", -1},
        {L"D:\\b.ogg", "", 0},
    };
    const std::string oracle = folder.File("oracle.pls");
    // The starting contents are no file, another section alone, the list's section in front of
    // another, the section name in different case, and a last line without a line end. They decide
    // where the new section goes and whether a line end has to be supplied first.
    for (const char* before : {"", "[other]\r\nkeep=yes\r\n",
                               "[playlist]\r\nFile1=old\r\nNumberOfEntries=1\r\n[later]\r\nx=1\r\n",
                               "[Playlist]\r\nFile9=old\r\n", "[a]\r\nb=c"})
    for (bool systemPaths : {false, true}) {
        SCOPED_TRACE(before);
        SCOPED_TRACE(systemPaths ? "paths in the system code page" : "UTF-16 paths");
        ::DeleteFileA(path.c_str());
        ::DeleteFileA(oracle.c_str());
        if (*before) {
            ASSERT_TRUE(WriteBytes(path, before));
            ASSERT_TRUE(WriteBytes(oracle, before));
        }
        ASSERT_TRUE(SaveVersion2(path, entries, systemPaths));

        ::WritePrivateProfileStringA("playlist", nullptr, nullptr, oracle.c_str());
        // The call above passes a null key, which removes the whole section; the loop then
        // rebuilds it key by key in the order CPlsFile is expected to use.
        int number = 0;
        for (const Written& e : entries) {
            ++number;
            // Captures number by reference, so each turn builds keys such as "File2" from its
            // current value.
            auto key = [&](const char* name) { return base::Format("%s%d", name, number); };
            ::WritePrivateProfileStringA("playlist", key("File").c_str(), base::ToAnsi(e.path).c_str(), oracle.c_str());
            if (!e.title.empty())
                ::WritePrivateProfileStringA("playlist", key("Title").c_str(), e.title.c_str(), oracle.c_str());
            ::WritePrivateProfileStringA("playlist", key("Length").c_str(),
                                         base::Format("%d", e.length < 0 ? -1 : e.length).c_str(), oracle.c_str());
        }
        ::WritePrivateProfileStringA("playlist", "NumberOfEntries", "3", oracle.c_str());
        ::WritePrivateProfileStringA("playlist", "Version", "2", oracle.c_str());
        ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, oracle.c_str());  // flush the cache
        // Comparing whole files also checks key order, line ends and the position of the section,
        // which lookups by key would not show.
        EXPECT_EQ(ReadBytes(path), ReadBytes(oracle));
    }
}

// A line break inside a name would start a bogus key: it is written as a space, in the path and
// the title alike, whether the values are handed over or copied.
TEST_F(PlsFileTest, LineBreaksInsideNamesBecomeSpaces) {
    CPlsFile file;
    file.SetFileName(path);
    // This entry hands over temporary strings and the next one passes views, so both kinds of
    // overload are covered.
    file.WriteEntry(1, std::wstring(L"C:\\a\r\nb.mp3"), std::string("one\rtwo\nthree"), 5);
    const std::wstring second = L"C:\\c\n.mp3";
    file.WriteEntry(2, std::wstring_view(second), std::string_view("x\r\n"), -1);
    ASSERT_TRUE(file.WriteCount(2));
    // Each CR and each LF becomes its own space, so a CR LF leaves two, even at the end of the
    // title "x".
    EXPECT_EQ(ReadBytes(path), "[playlist]\r\nFile1=C:\\a  b.mp3\r\nTitle1=one two three\r\nLength1=5\r\n"
                               "File2=C:\\c .mp3\r\nTitle2=x  \r\nLength2=-1\r\nNumberOfEntries=2\r\nVersion=2\r\n");
    EXPECT_EQ(Read(path).size(), 2u);
}

// A list is written in a single encoding: one name that the system code page cannot hold turns
// every value in the file into UTF-8, titles given in the code page included.
TEST_F(PlsFileTest, NamesBeyondTheSystemCodePageMakeTheFileUtf8AndComeBack) {
    const std::vector<Written> entries = {
        {L"C:\\Nhạc\\Tiếng Việt.mp3", Ansi("노래"), 100},
        {L"C:\\음악\\\x0D7C\x0A0D.mp3", "", -1},  // UTF-16 units holding 0x7C, 0x0D and 0x0A
        {L"C:\\음악\\둘.mp3", Ansi("둘"), 5},
    };
    ASSERT_TRUE(SaveVersion2(path, entries));
    const std::string bytes = ReadBytes(path);
    // The literal is split in front of "c" because that letter is a hexadecimal digit and would
    // otherwise be read as part of the escape \xA1.
    EXPECT_NE(bytes.find("File1=C:\\Nh\xE1\xBA\xA1" "c\\Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t.mp3\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("Title1=\xEB\x85\xB8\xEB\x9E\x98\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("Length2=-1\r\nFile3="), std::string::npos);
    auto read = Read(path);
    ASSERT_EQ(read.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].path, entries[i].path);
        // Written keeps titles in the system code page, so the title read back is converted before
        // comparing.
        EXPECT_EQ(base::ToAnsi(read[i].title), entries[i].title);
        EXPECT_EQ(read[i].duration, entries[i].length);
    }
    // A name the code page cannot hold after names it does (handed over in it): all come back.
    {
        CPlsFile file;
        file.SetFileName(path);
        file.WriteEntry(1, std::string_view(Ansi("C:\\음악\\하나.mp3")), Ansi("하나"), 3);
        // The need for UTF-8 shows only at this second entry, after the first was accepted in the
        // code page. The earlier values have to be converted too, or the file would mix two
        // encodings.
        file.WriteEntry(2, std::wstring_view(entries[0].path), entries[0].title, 100);
        file.WriteEntry(3, std::string_view(Ansi("C:\\음악\\둘.mp3")), Ansi("둘"), -1);
        ASSERT_TRUE(file.WriteCount(3));
        read = Read(path);
        ASSERT_EQ(read.size(), 3u);
        EXPECT_EQ(read[0].path, L"C:\\음악\\하나.mp3");
        EXPECT_EQ(read[0].title, L"하나");
        EXPECT_EQ(read[1].path, entries[0].path);
        EXPECT_EQ(read[2].path, L"C:\\음악\\둘.mp3");
        EXPECT_EQ(read[2].title, L"둘");
    }
    // Names the system code page holds keep the file in it, as the profile functions wrote it,
    // unless those bytes would read as UTF-8 ("징" is C2 A1, "¡" in UTF-8).
    ASSERT_TRUE(SaveVersion2(path, {entries[2]}));
    // With nothing left that needs UTF-8 the bytes are in the system code page again, so the
    // choice is made anew for each save and not taken from the file being replaced.
    EXPECT_NE(ReadBytes(path).find("File1=C:\\" + Ansi("음악\\둘.mp3") + "\r\n"), std::string::npos);
    ASSERT_TRUE(SaveVersion2(path, {{L"C:\\징.mp3", Ansi("징"), 1}}));
    // These three bytes are the UTF-8 form of U+C9D5. In the code page the same name would be two
    // bytes that also form valid UTF-8, and a reader would have no way to tell which was meant.
    EXPECT_NE(ReadBytes(path).find("File1=C:\\\xEC\xA7\x95.mp3\r\n"), std::string::npos);
    read = Read(path);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].path, L"C:\\징.mp3");
}

TEST_F(PlsFileTest, ReadsEveryFileKeyInNumberOrderWithTheProfileRules) {
    // Each expected entry lists duration, title and path, in that order.
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<M3U_ENTRY_INFO> expected;
    };
    // The list is built from the File keys found, not from NumberOfEntries, so a count that is too
    // low, missing or huge changes nothing. Keys are ordered by numeric value, which puts 10 after
    // 3, and gaps are closed. Titles and lengths attach by number, so Title9 without a File9
    // creates no entry. File01 and File1 are the same number, of which the first in the file
    // counts.
    const std::vector<Case> cases = {
        {"a low count drops nothing", "[playlist]\r\nFile1=a\r\nFile2=b\r\nFile3=c\r\nNumberOfEntries=1\r\n",
         {{-1, L"", L"a"}, {-1, L"", L"b"}, {-1, L"", L"c"}}},
        {"no count at all", "[playlist]\r\nFile1=C:\\a.mp3\r\n", {{-1, L"", L"C:\\a.mp3"}}},
        {"a huge count and one key", "[playlist]\nNumberOfEntries=2147483647\nFile2147483647=x\n", {{-1, L"", L"x"}}},
        {"number order, gaps, titles and lengths by number",
         "[playlist]\r\nFile3=c\r\nTitle3=C\r\nFile1=a\r\nLength1=61\r\nFile10=j\r\nLength3=-1\r\nTitle9=none\r\n",
         {{61, L"", L"a"}, {-1, L"C", L"c"}, {-1, L"", L"j"}}},
        {"case, white space and quotes",
         "; comment\r\n [ PlayList ] \r\n  file1 = \"C:\\a b.mp3\" \r\nTITLE1= 'Quoted' \r\n",
         {{-1, L"Quoted", L"C:\\a b.mp3"}}},
        {"the first of two equal keys wins", "[playlist]\r\nFile1=first\r\nFile01=second\r\nFile1=third\r\n",
         {{-1, L"", L"first"}}},
        {"other sections are not the list", "[other]\r\nFile1=no\r\n[playlist]\r\nFile1=yes\r\n[more]\r\nFile2=no\r\n",
         {{-1, L"", L"yes"}}},
        {"UTF-8 with a mark", "\xEF\xBB\xBF[playlist]\r\nFile1=\xED\x95\x9C.mp3\r\nTitle1=\xED\x95\x9C\r\n",
         {{-1, L"한", L"한.mp3"}}},
        {"not an ini file at all", "not an ini file at all", {}},
        {"keys that only look like entries", "[playlist]\r\nFile=a\r\nFilex1=b\r\nFile-1=c\r\nFile 1=d\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        auto read = Read(path);
        ASSERT_EQ(read.size(), c.expected.size());
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].path, c.expected[i].path);
            EXPECT_EQ(read[i].title, c.expected[i].title);
            EXPECT_EQ(read[i].duration, c.expected[i].duration);
        }
    }
    CPlsFile reader;
    EXPECT_EQ(reader.ReadCount(folder.File("missing.pls")), 0);
    M3U_ENTRY_INFO entry;
    // Asking for a position beyond the list still returns 1 and gives an empty entry. Callers have
    // to rely on ReadCount to know how many there are.
    EXPECT_EQ(reader.ReadEntry(1, entry), 1);
    EXPECT_EQ(entry.path, L"");
}

TEST_F(PlsFileTest, UnfinishedSaveLeavesTheOldFile) {
    ASSERT_TRUE(WriteBytes(path, "[playlist]\r\nFile1=C:\\old.mp3\r\nNumberOfEntries=1\r\n"));
    {
        // WriteCount is left out on purpose. Destroying the object then drops the new entries, and
        // neither the target nor its folder shows a trace of them.
        CPlsFile file;
        file.SetFileName(path);
        file.WriteEntry(1, "C:\\new.mp3");
    }
    EXPECT_EQ(Value(path, "playlist", "File1"), "C:\\old.mp3");
    EXPECT_EQ(folder.CountFiles(), 1);
}
