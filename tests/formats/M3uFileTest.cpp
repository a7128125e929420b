#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "formats/M3uFile.h"

namespace {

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
    std::string path = folder.File("목록.m3u");
};

}  // namespace

TEST_F(M3uFileTest, TwoUnitsMakeFiveLines) {
    {
        CM3uFile file;
        ASSERT_EQ(file.WriteHeader(path), 1);
        EXPECT_EQ(file.WriteEntry(0, "One", "C:\\a.mp3"), 8);
        EXPECT_EQ(file.WriteEntry(0, "None", ""), 0);  // a path-less unit: no lines
        EXPECT_EQ(file.WriteEntry(0, "Two", "C:\\b.mp3"), 8);
        EXPECT_EQ(file.WriteEntry(-1, "Hidden", "C:\\c.mp3"), 8);  // negative duration: no info line
    }
    EXPECT_EQ(ReadBytes(path), "#EXTM3U\r\n#EXTINF:0,One\r\nC:\\a.mp3\r\n#EXTINF:0,Two\r\nC:\\b.mp3\r\nC:\\c.mp3\r\n");
    EXPECT_EQ(folder.CountFiles(), 1);
    EXPECT_EQ(CM3uFile().WriteHeader(folder.File("no such folder\\a.m3u")), 0);
}

TEST_F(M3uFileTest, KoreanEntriesRoundTrip) {
    const std::vector<M3U_ENTRY_INFO> written = {
        {0, Ansi("노래, 하나"), Ansi("C:\\음악\\노래 하나.mp3")},
        {215, Ansi("둘"), Ansi("D:\\음악\\둘.ogg")},
        {-1, "", "http://radio.example/stream"},
    };
    {
        CM3uFile file;
        ASSERT_EQ(file.WriteHeader(path), 1);
        for (const auto& e : written) file.WriteEntry(e.duration, e.title, e.path);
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
    const std::vector<Case> cases = {
        {"line feeds only, no final line end",
         "#EXTM3U\n#EXTINF:123,Alpha\nC:\\a.mp3\n#EXTINF:-1,Beta\nC:\\b.mp3",
         {{123, "Alpha", "C:\\a.mp3"}, {-1, "Beta", "C:\\b.mp3"}}},
        {"path without info line", "#EXTM3U\r\nC:\\a.mp3\r\n", {{-1, "", "C:\\a.mp3"}}},
        {"mixed line ends and blank lines",
         "#EXTM3U\r\n\r\n#EXTINF:5,A\n\r\nC:\\a.mp3\r\n\n\nC:\\b.mp3\r\n",
         {{5, "A", "C:\\a.mp3"}, {-1, "", "C:\\b.mp3"}}},
        {"info line without comma", "#EXTM3U\n#EXTINF:7\nC:\\a.mp3\n", {{7, "", "C:\\a.mp3"}}},
        {"info line without a path after it", "#EXTM3U\r\nC:\\a.mp3\r\n#EXTINF:3,Lost\r\n", {{-1, "", "C:\\a.mp3"}}},
        {"header only", "#EXTM3U", {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        int opened = 0;
        auto entries = ReadEntries(path, &opened);
        EXPECT_EQ(opened, 1) << c.name;
        ASSERT_EQ(entries.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].duration, c.expected[i].duration) << c.name;
            EXPECT_EQ(entries[i].title, c.expected[i].title) << c.name;
            EXPECT_EQ(entries[i].path, c.expected[i].path) << c.name;
        }
    }
}

TEST_F(M3uFileTest, RefusesFilesWithoutTheHeader) {
    for (const char* bytes : {"C:\\a.mp3\r\n", "#EXTM3", "", "<MAVRIN_PL> <VERSION=1.2>\r\n"}) {
        ASSERT_TRUE(WriteBytes(path, bytes));
        int opened = 1;
        EXPECT_TRUE(ReadEntries(path, &opened).empty());
        EXPECT_EQ(opened, 0) << bytes;
    }
    EXPECT_EQ(CM3uFile().OpenForRead(folder.File("missing.m3u")), 0);
}
