// Hostile lists through the host's own loader, each a small fixture with its own deadline: a
// case that hung would fail here in seconds instead of stalling the suite.
#include <filesystem>
#include <fstream>

#include "UnitsTestSupport.h"
#include "base/Text.h"
#include "formats/MvlFile.h"

namespace units_test {
namespace {

constexpr DWORD kCaseDeadlineMs = 10000;

class HostileLists : public UnitsTest {
protected:
    void SetUp() override {
        UnitsTest::SetUp();
        TestScriptMsgBoxes(TRUE, 0);  // every question is declined unless a test queues an answer
        TestClearMsgBoxes();
    }
    void TearDown() override {
        TestSetFolderWalkLimits(0, 0);
        TestScriptMsgBoxes(FALSE, 0);
        TestClearMsgBoxes();
        UnitsTest::TearDown();
    }
    std::wstring Write(const std::wstring& name, const std::string& bytes) {
        std::wstring path = tree.Path(name);
        std::ofstream(std::filesystem::path(path), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }
    // The units of the list, read in place of the list shown; false after the deadline.
    bool Load(const std::wstring& path, std::vector<FACTORY_UNIT_INFO*>& units) {
        size_t before = probe.Count(0x8515);
        if (!GetUnitFactoryMgr()->LoadPlaylistFileUnicode(path.c_str(), FALSE, TRUE)) return false;
        if (!PumpUntil([&] { return probe.Count(0x8515) > before && !IsGeneratorWorking(); }, kCaseDeadlineMs))
            return false;
        units = AllUnits();
        return true;
    }
};

std::string MvlBytes(const std::wstring& scratch, const std::function<void(CMvlFile&)>& entries) {
    {
        CMvlFile file;
        file.WriteHeader(scratch);
        entries(file);
    }
    std::ifstream in(std::filesystem::path(scratch), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(HostileLists, EveryCaseEndsWithinItsDeadlineWithABoundedResult) {
    const std::wstring scratch = tree.Path(L"scratch.mvl");
    const std::wstring lineEndPath = tree.Path(L"\x0A0D\xFDD0 \xFDD1.mp3");  // U+0A0D is CR LF in UTF-16
    std::string binary;
    for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 7919) & 0xFF));
    struct Case {
        const wchar_t* name;
        std::string bytes;
        size_t units;
        size_t questions;
    };
    const std::vector<Case> cases = {
        {L"huge count.pls", "[playlist]\r\nNumberOfEntries=2147483647\r\nFile2147483647=x\r\n", 1, 0},
        {L"root.m3u", "\\\r\n", 0, 1},
        {L"climbs to the root.m3u", "..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\r\n", 0, 1},
        {L"file uri of the root.m3u", "file:///\r\n", 0, 1},
        {L"the root twice is asked once.m3u", "\\\r\n/\r\n" + Ansi(tree.root().substr(0, 3)) + "\r\n", 0, 1},
        {L"path no file system opens.m3u", "C:\\" + std::string(33000, 'p') + ".mp3\r\n", 0, 0},
        {L"name over 255 characters.m3u", "C:\\" + std::string(256, 'n') + ".mp3\r\nC:\\" + std::string(251, 'n') + ".mp3\r\n", 1, 0},
        {L"control characters.m3u", "a\x01" "b.mp3\r\nhttp://x\x02y/\r\n", 0, 0},
        {L"binary.m3u", binary, static_cast<size_t>(-1), 0},
        {L"huge duration.m3u", "#EXTINF:99999999999999,T\r\na.mp3\r\n", 1, 0},
        {L"empty.pls", "", 0, 0},
        {L"wide path holding CR LF.mvl", MvlBytes(scratch, [&](CMvlFile& f) {
             f.WriteWideEntry(0, "", lineEndPath, 1, 0, 0, 1);
             f.WriteFileEntry(60, "after", "C:\\after.mp3", 2, 0, 0, 1, 0);
         }), 2, 0},
        {L"online entry without info.mvl", MvlBytes(scratch, [&](CMvlFile& f) {
             std::string empty;
             f.WriteOnlineEntry(empty, "x", 1, 0, 0, 4, 3);
         }), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(base::ToAnsi(c.name));
        TestClearMsgBoxes();
        std::vector<FACTORY_UNIT_INFO*> units;
        ASSERT_TRUE(Load(Write(c.name, c.bytes), units)) << "not read within its deadline";
        if (c.units != static_cast<size_t>(-1)) {
            EXPECT_EQ(units.size(), c.units);
        }
        EXPECT_LE(units.size(), c.bytes.size());
        EXPECT_EQ(TestGetMsgBoxes().size(), c.questions);
    }
    // What the writer accepted reads back as written.
    std::vector<FACTORY_UNIT_INFO*> units;
    ASSERT_TRUE(Load(tree.Path(L"wide path holding CR LF.mvl"), units));
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0]->widePath, lineEndPath);
    EXPECT_EQ(units[1]->title, "after");
    ASSERT_TRUE(Load(tree.Path(L"online entry without info.mvl"), units));
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0]->sourceKind, kSourceOnlineMusic);
    ASSERT_TRUE(Load(tree.Path(L"huge duration.m3u"), units));
    EXPECT_EQ(units[0]->duration, static_cast<UINT>(INT_MAX));
}

// A folder named by a list is walked like a folder the user adds: beyond a size the user is
// asked once whether to go on, and the answer holds for the rest of the request.
TEST_F(HostileLists, AVeryLargeFolderWalkAsksOnceWhetherToGoOn) {
    TestSetFolderWalkLimits(5, 0);
    for (int i = 0; i < 12; ++i) tree.Touch(base::FormatW(L"big\\%02d.mp3", i));
    tree.Touch(L"big\\deeper\\x.mp3");
    const std::wstring list = Write(L"big.m3u", "big\r\nbig\\deeper\r\n");
    for (int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        TestClearMsgBoxes();
        TestQueueMsgBoxAnswer(answer);
        std::vector<FACTORY_UNIT_INFO*> units;
        ASSERT_TRUE(Load(list, units));
        EXPECT_EQ(TestGetMsgBoxes().size(), 1u);
        if (answer == 1)
            EXPECT_EQ(units.size(), 15u) << "two folders and thirteen files; the second entry was walked already";
        else
            EXPECT_LT(units.size(), 10u);
    }
    // The folder the user adds has the same limit.
    TestClearMsgBoxes();
    std::vector<FACTORY_UNIT_INFO*> added = Open({tree.Path(L"big")});
    EXPECT_EQ(TestGetMsgBoxes().size(), 1u);
    EXPECT_LT(added.size(), 10u);
}

}  // namespace
}  // namespace units_test
