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

class PlsFileTest : public ::testing::Test {
protected:
    TempFolder folder;
    std::string path = folder.File("목록.pls");

    void Save(const std::vector<std::string>& paths) {
        CPlsFile file;
        file.SetFileName(path);
        int number = 0;
        for (const auto& p : paths) file.WriteEntry(++number, p);
        file.WriteCount(number);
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

    CPlsFile reader;
    ASSERT_EQ(reader.ReadCount(path), 2);
    M3U_ENTRY_INFO entry;
    ASSERT_EQ(reader.ReadEntry(1, entry), 1);
    EXPECT_EQ(entry.path, Ansi("C:\\음악\\하나.mp3"));
    EXPECT_EQ(entry.title, "");
}

TEST_F(PlsFileTest, SavingOverALongerListLeavesNoStaleKeys) {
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

TEST_F(PlsFileTest, ReadsTitlesCountsAndLongValues) {
    std::string longPath = "C:\\" + std::string(600, 'p') + ".mp3";
    ASSERT_TRUE(WriteBytes(path, "[playlist]\r\nFile1=" + longPath + "\r\nTitle1=" + Ansi("제목") +
                                     "\r\nFile2=C:\\b.mp3\r\nNumberOfEntries=2\r\n"));
    CPlsFile reader;
    ASSERT_EQ(reader.ReadCount(path), 2);
    M3U_ENTRY_INFO entry;
    reader.ReadEntry(1, entry);
    EXPECT_EQ(entry.path, longPath);
    EXPECT_EQ(entry.title, Ansi("제목"));
    reader.ReadEntry(2, entry);
    EXPECT_EQ(entry.path, "C:\\b.mp3");
    EXPECT_EQ(entry.title, "");
    reader.ReadEntry(3, entry);
    EXPECT_EQ(entry.path, "");

    struct Case {
        std::string bytes;
        int count;
    };
    for (const Case& c : std::vector<Case>{
             {"[playlist]\r\nFile1=C:\\a.mp3\r\n", 0},                          // NumberOfEntries missing
             {"[playlist]\r\nFile1=a\r\nNumberOfEntries=-4\r\n", 0},
             {"[playlist]\r\nFile1=a\r\nFile3=c\r\nNumberOfEntries=2000000000\r\n", 3},  // no more than are there
             {"not an ini file at all", 0},
         }) {
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        EXPECT_EQ(CPlsFile().ReadCount(path), c.count) << c.bytes;
    }
    EXPECT_EQ(CPlsFile().ReadCount(folder.File("missing.pls")), 0);
}

TEST_F(PlsFileTest, UnfinishedSaveLeavesTheOldFile) {
    ASSERT_TRUE(WriteBytes(path, "[playlist]\r\nFile1=C:\\old.mp3\r\nNumberOfEntries=1\r\n"));
    {
        CPlsFile file;
        file.SetFileName(path);
        file.WriteEntry(1, "C:\\new.mp3");
    }
    EXPECT_EQ(Value(path, "playlist", "File1"), "C:\\old.mp3");
    EXPECT_EQ(folder.CountFiles(), 1);
}
