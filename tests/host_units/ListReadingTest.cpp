// The reading rules for lists written by other players and by hand, through the host's own
// loader: each list a small file, each case the units it must give.
#include <filesystem>
#include <fstream>

#include "UnitsTestSupport.h"
#include "base/Text.h"

namespace units_test {
namespace {

// A case may leave off the last members: path and title alone mean a duration of 0 and a local
// file, so a stream has to spell out the 0 to reach its source kind.
struct Expected {
    std::wstring path;   // exactly, wide
    std::wstring title;  // compared in the system code page (units hold 8-bit titles)
    UINT duration = 0;
    int sourceKind = kSourceLocal;
};

class ListReading : public UnitsTest {
protected:
    // The base runs first, since the folder is made in its tree. The drive, such as C:, is what a
    // path like /music/b.mp3 must be given.
    void SetUp() override {
        UnitsTest::SetUp();
        lists = tree.Folder(L"lists");
        drive = tree.root().substr(0, 2);
    }
    // Binary mode keeps the line ends as the case spells them. The stream is a temporary, closed
    // before the function returns, so the loader finds the whole file.
    void WriteList(const std::wstring& name, const std::string& bytes) {
        std::ofstream(std::filesystem::path(base::JoinPath(lists, name)), std::ios::binary)
            .write(bytes.data(), std::streamsize(bytes.size()));
    }
    // Loads the list in place of the list shown; the units it gave, or none after the deadline.
    bool Load(const std::wstring& name, std::vector<FACTORY_UNIT_INFO*>& units) {
        // Counted before the load is asked for, so that a message left from the list before cannot
        // end the wait.
        size_t before = probe.Count(0x8515);
        if (!GetUnitFactoryMgr()->LoadPlaylistFileUnicode(base::JoinPath(lists, name).c_str(), FALSE, TRUE))
            return false;
        // A new 0x8515 alone is not enough: the generator must be idle too before the units are
        // collected.
        if (!PumpUntil([&] { return probe.Count(0x8515) > before && !IsGeneratorWorking(); }, 10000)) return false;
        units = AllUnits();
        return true;
    }
    static std::wstring PathOf(const FACTORY_UNIT_INFO& unit) {
        return unit.hasWidePath ? unit.widePath : base::ToWide(unit.path);
    }
    std::wstring In(const std::wstring& relative) { return base::JoinPath(lists, relative); }

    std::wstring lists;
    std::wstring drive;
};

std::string Utf8(const std::wstring& text) { return base::ToAnsi(text, CP_UTF8); }

TEST_F(ListReading, ListsOfOtherPlayersAndHandWrittenOnesGiveTheUnitsTheirUsersExpect) {
    // The folder case needs real files: the entry album must give the folder's own unit and then
    // these two. The other cases name files that are not created here.
    tree.Wav(L"lists\\album\\1.wav");
    tree.Wav(L"lists\\album\\2.wav");
    const std::wstring parent = tree.root();
    struct Case {
        std::wstring name;
        std::string bytes;
        std::vector<Expected> units;
    };
    // In little-endian bytes the name is 7C 0D 0D 0A 7C AC, so a reader looking for line ends or
    // bars byte by byte would cut it apart. The expected title is its first three characters,
    // without .mp3.
    const std::wstring malayalam = L"\x0D7C\x0A0D\xAC7C.mp3";  // UTF-16 holding 0x7C, 0x0D and 0x0A
    // In dots.m3u the first .. cancels sub and the second leaves the lists folder, so
    // sub\..\..\lib/a.mp3 gives lib\a.mp3 under the parent. A length of -1 must give a duration of
    // 0, and low.pls must give three units although it states one.
    const std::vector<Case> cases = {
        {L"plain.m3u", "a.mp3\r\nsub/b.ogg\r\n..\\c.wav\r\n",
         {{In(L"a.mp3"), L"a"}, {In(L"sub\\b.ogg"), L"b"}, {base::JoinPath(parent, L"c.wav"), L"c"}}},
        {L"bom.m3u", "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:215," + Utf8(L"한국 노래") + "\r\n" + Utf8(L"노래.mp3") + "\r\n",
         {{In(L"노래.mp3"), L"한국 노래", 215}}},
        {L"linux.m3u", "#EXTM3U\n#EXTINF:10," + Utf8(L"가수 - 제목") + "\n" + Utf8(L"/home/u/음악/곡.mp3") + "\n",
         {{drive + L"\\home\\u\\음악\\곡.mp3", L"가수 - 제목", 10}}},
        {L"cp949.m3u", "#EXTM3U\r\n#EXTINF:0," + Ansi(L"제목") + "\r\n" + Ansi(In(L"곡.mp3")) + "\r\n",
         {{In(L"곡.mp3"), L"제목"}}},
        {L"vietnamese.m3u8", "#EXTM3U\n#EXTINF:-1," + Utf8(L"Bài hát") + "\n" + Utf8(L"Nhạc/Bài hát.mp3") + "\n",
         {{In(L"Nhạc\\Bài hát.mp3"), L"Bài hát"}}},
        {L"ascii.m3u8", "a.mp3\n", {{In(L"a.mp3"), L"a"}}},
        {L"malayalam.m3u8", Utf8(malayalam) + "\n", {{In(malayalam), malayalam.substr(0, 3)}}},
        {L"comments.m3u", "#EXTM3U\n#PLAYLIST:x\n# note\n#EXTGRP:g\n#EXTINF:5,T\n#EXTVLCOPT:a=1\nd.mp3\n",
         {{In(L"d.mp3"), L"T", 5}}},
        {L"uri.m3u",
         "file:///" + Utf8(drive) + "/Music%20Box/a%20b.mp3\nfile://server/share/x.mp3\n"
         "file:///home/u/%ED%95%9C.mp3\nfile://localhost/" + Utf8(drive) + "/y.mp3\nfile:///" + Utf8(drive.substr(0, 1)) + "|/z.mp3\n",
         {{drive + L"\\Music Box\\a b.mp3", L"a b"}, {L"\\\\server\\share\\x.mp3", L"x"},
          {drive + L"\\home\\u\\한.mp3", L"한"}, {drive + L"\\y.mp3", L"y"}, {drive + L"\\z.mp3", L"z"}}},
        {L"rooted.m3u", "\\music\\a.mp3\r\n/music/b.mp3\r\n",
         {{drive + L"\\music\\a.mp3", L"a"}, {drive + L"\\music\\b.mp3", L"b"}}},
        {L"dots.m3u", "sub\\..\\..\\lib/a.mp3\r\n.\\x\\.\\\\y.mp3\r\n",
         {{base::JoinPath(parent, L"lib\\a.mp3"), L"a"}, {In(L"x\\y.mp3"), L"y"}}},
        {L"streams.m3u", "#EXTINF:-1,Radio One\nhttp://r.example/1\nhttps://r.example/2?x=1\n",
         {{L"http://r.example/1", L"Radio One", 0, kSourceStream},
          {L"https://r.example/2?x=1", L"https://r.example/2?x=1", 0, kSourceStream}}},
        {L"folder.m3u", "album\r\n",
         {{In(L"album"), L"album"}, {In(L"album\\1.wav"), L"1"}, {In(L"album\\2.wav"), L"2"}}},
        {L"low.pls", "[playlist]\r\nFile1=a.mp3\r\nTitle1=A\r\nFile2=b.mp3\r\nLength2=7\r\nFile3=c.mp3\r\nNumberOfEntries=1\r\n",
         {{In(L"a.mp3"), L"A"}, {In(L"b.mp3"), L"b", 7}, {In(L"c.mp3"), L"c"}}},
        {L"nocount.pls", "[playlist]\nFile1=http://r.example/3\nTitle1=Three\n",
         {{L"http://r.example/3", L"Three", 0, kSourceStream}}},
        {L"utf8.pls", "[playlist]\r\nFile1=" + Utf8(L"Nhạc\\Việt.mp3") + "\r\nTitle1=" + Utf8(L"노래") + "\r\nVersion=2\r\n",
         {{In(L"Nhạc\\Việt.mp3"), L"노래"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.name));
        WriteList(c.name, c.bytes);
        std::vector<FACTORY_UNIT_INFO*> units;
        ASSERT_TRUE(Load(c.name, units)) << "not read within its deadline";
        // Checked before the loop, which uses one index for both lists; a mismatch ends the whole
        // test.
        ASSERT_EQ(units.size(), c.units.size());
        for (size_t i = 0; i < units.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(PathOf(*units[i]), c.units[i].path);
            // The wide path must be there just when the path does not survive the trip to the
            // system code page and back. On a Korean system 노래.mp3 survives and needs none, while
            // Nhạc\Bài hát.mp3 loses letters and must have one.
            EXPECT_EQ(units[i]->hasWidePath != FALSE, base::ToWide(base::ToAnsi(c.units[i].path)) != c.units[i].path);
            EXPECT_EQ(units[i]->title, base::ToAnsi(c.units[i].title));
            EXPECT_EQ(units[i]->duration, c.units[i].duration);
            EXPECT_EQ(units[i]->sourceKind, c.units[i].sourceKind);
        }
    }
}

}  // namespace
}  // namespace units_test
