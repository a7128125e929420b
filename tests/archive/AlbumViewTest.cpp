// The view's album flow against the real archive library: which entries of an album come out,
// where they go, and what the album plug-in and the host are told.
#include <gtest/gtest.h>

#include <algorithm>

#include "AlbumRules.h"
#include "ArchiveTestSupport.h"
#include "PlaylistView.h"
#include "base/Window.h"
#include "roDivuziTestHooks.h"

namespace {

// One message as it arrived, kept so that a test can check it after the call has returned.
struct Received {
    UINT message = 0;
    std::string first;  // 0x870A: the two texts
    std::string second;
    WPARAM wParam = 0;
    bool withAnswer = false;
};

// Stands in for the album plug-in and the kernel: keeps what they are sent.
class Receiver : public base::Window {
    DECLARE_MESSAGE_TABLE()

public:
    std::vector<Received> received;
    DWORD answer = 0;  // what 0x83F3 puts into the caller's answer word

    bool Open(const char* name) {
        // Static because a class name can be registered only once for the module, while each test
        // opens two receivers.
        static ATOM registered = RegisterWindowClass(L"AlbumTestReceiver", 0, nullptr, nullptr, nullptr, nullptr);
        if (!registered || !Create(0, L"AlbumTestReceiver", L"", WS_POPUP, RECT{0, 0, 0, 0}, nullptr, 0)) return false;
        return RegisterPlugin(name, hwnd()) != FALSE;
    }

private:
    LRESULT OnPage(WPARAM w, LPARAM l) {
        // Both parameters are text pointers that belong to the sender, so the texts are copied
        // while the message is being handled.
        received.push_back({0x870A, reinterpret_cast<const char*>(w), reinterpret_cast<const char*>(l), w, false});
        return 1;
    }
    LRESULT OnFileInfo(WPARAM w, LPARAM l) {
        received.push_back({0x83F3, "", "", w, l != 0});
        // A null lParam means the sender wants no answer; withAnswer records which kind of request
        // came.
        if (l) *reinterpret_cast<DWORD*>(l) = answer;
        return 1;
    }
    LRESULT OnMakeAlbum(WPARAM w, LPARAM) {
        received.push_back({0x8709, "", "", w, false});
        return 1;
    }
};

BEGIN_MESSAGE_TABLE(Receiver, base::Window)
    ON_MESSAGE(0x870A, OnPage)
    ON_MESSAGE(0x83F3, OnFileInfo)
    ON_MESSAGE(0x8709, OnMakeAlbum)
END_MESSAGE_TABLE()

std::string TempPath() {
    char temp[MAX_PATH + 1] = {};
    // GetTempPathA fills the buffer before the string is constructed from it, and returns the
    // length without the final null.
    return std::string(temp, ::GetTempPathA(MAX_PATH, temp));
}

TEST(AlbumRules, ListingEntriesAndTargetFolder) {
    using playlist_view::AlbumPageEntries;
    // song.MP3, list.m3u and x.Flac are left out whatever their case; the two files under pages
    // give one entry for the folder; README stays although it has no extension; a.b.gif is judged
    // by its last one; tail.htm is lost because no bar ends it.
    EXPECT_EQ((std::vector<std::string>{"index.htm", "pages", "README", "a.b.gif"}),
              AlbumPageEntries("index.htm|song.MP3|pages/one.htm|pages/two.htm|README|list.m3u|a.b.gif|x.Flac|tail.htm"));
    // A substring test on the list of kept kinds: "mp" and "m" are kept, "htm" is not.
    EXPECT_EQ((std::vector<std::string>{"c.htm"}), AlbumPageEntries("a.mp|b.m|c.htm|"));
    // Only text ended by a bar counts as an entry, so a listing without bars gives none.
    EXPECT_TRUE(AlbumPageEntries("").empty());
    EXPECT_TRUE(AlbumPageEntries("no bar at all").empty());

    // The folder takes the album file's name without its path, last extension and spaces; the
    // temporary folder may come with or without its closing backslash.
    EXPECT_EQ("C:\\temp\\MavrinAlbum\\MyAlbum", playlist_view::AlbumTargetFolder("C:\\temp\\", "D:\\m\\My Album.sab"));
    // The temporary folder keeps its spaces: it is a folder that exists, not a name to make.
    EXPECT_EQ("C:\\My Temp\\MavrinAlbum\\a.b", playlist_view::AlbumTargetFolder("C:\\My Temp", "a.b.sab"));
    EXPECT_EQ("C:\\My Temp\\MavrinAlbum\\MyAlbum",
              playlist_view::AlbumTargetFolder("C:\\My Temp\\", "E:\\My Music\\ My  Album .sab"));
}

class AlbumViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here keeps the test body from running without its receivers.
        ASSERT_TRUE(album_.Open("album"));
        ASSERT_TRUE(kernel_.Open("_kernel"));
        TestClearKernelMessages();
    }
    void TearDown() override {
        // The names go first, so none is left registered for a window that has been destroyed.
        UnregisterPlugin("album");
        UnregisterPlugin("_kernel");
        album_.Destroy();
        kernel_.Destroy();
    }

    CPlaylistView view_;
    Receiver album_;
    Receiver kernel_;
};

// The process's temporary folder for one test: the platform reads it from TMP.
class TempFolderOverride {
public:
    explicit TempFolderOverride(const std::string& folder) {
        char old[MAX_PATH + 1] = {};
        DWORD length = ::GetEnvironmentVariableA("TMP", old, MAX_PATH);
        had_ = length > 0 && length <= MAX_PATH;
        old_ = had_ ? std::string(old, length) : std::string();
        ::SetEnvironmentVariableA("TMP", folder.c_str());
    }
    // Null removes the variable, so one that was not set before is gone again instead of being
    // left empty.
    ~TempFolderOverride() { ::SetEnvironmentVariableA("TMP", had_ ? old_.c_str() : nullptr); }
    TempFolderOverride(const TempFolderOverride&) = delete;
    TempFolderOverride& operator=(const TempFolderOverride&) = delete;

private:
    bool had_ = false;
    std::string old_;
};

TEST_F(AlbumViewTest, OpensAnAlbumsPagesAndLeavesItsSongsInside) {
    ScratchFolder source;
    std::string albumPath = source.Sub("첫 번째 앨범.sab");
    ASSERT_TRUE(::CopyFileW(base::ToWide(Fixture("album.sab")).c_str(), base::ToWide(albumPath).c_str(), FALSE));
    // A temporary folder with a space in its name, as many users have.
    const std::string temp = source.Sub("My Temp");
    ASSERT_TRUE(::CreateDirectoryA(temp.c_str(), nullptr));
    // Declared after source, so TMP is put back before the scratch folder it points into is
    // removed.
    TempFolderOverride useTemp(temp);
    ASSERT_EQ(base::JoinPath(temp, ""), TempPath());
    std::string target = base::JoinPath(temp, Ansi("MavrinAlbum\\첫번째앨범"));

    FACTORY_UNIT_INFO unit;
    unit.path = albumPath;
    view_.OpenAlbum(&unit);
    // Taking the spaces out of the whole path, and not just the album's name, would turn My Temp
    // into MyTemp.
    EXPECT_FALSE((::GetFileAttributesA(source.Sub("MyTemp").c_str()) != INVALID_FILE_ATTRIBUTES)) << "pages went to a folder made up from the temporary one";

    // The test pumps no messages itself, so this holds only if the message is delivered before
    // OpenAlbum returns.
    ASSERT_EQ(1u, album_.received.size());
    EXPECT_EQ(0x870Au, album_.received[0].message);
    EXPECT_EQ(base::JoinPath(target, "index.htm"), album_.received[0].first);
    EXPECT_EQ(albumPath, album_.received[0].second);
    EXPECT_TRUE(kernel_.received.empty());
    std::vector<std::string> files;
    CollectFiles(base::ToWide(target), L"", files);
    // The file system promises no order, so the names are sorted before they are compared.
    std::sort(files.begin(), files.end());
    EXPECT_EQ((std::vector<std::string>{"dovidid.ini", "empty.txt", "index.htm", Ansi("그림/사진.bmp")}), files);
    EXPECT_TRUE(ReadBytes(Fixture("orig\\index.htm")) == ReadBytes(base::JoinPath(target, "index.htm")))
        << "the index page came out changed";
}

TEST_F(AlbumViewTest, AnArchiveWithoutTheMarkerGetsTheHostsInformation) {
    for (const char* archive : {"slip.zip", "none.sab"}) {
        kernel_.received.clear();
        FACTORY_UNIT_INFO unit;
        unit.path = Fixture(archive);
        view_.OpenAlbum(&unit);
        ASSERT_EQ(1u, kernel_.received.size()) << archive;
        // The message carries the address of the caller's own unit, compared here while that unit
        // is still in scope.
        EXPECT_EQ(reinterpret_cast<WPARAM>(&unit), kernel_.received[0].wParam);
        EXPECT_FALSE(kernel_.received[0].withAnswer);
        EXPECT_TRUE(album_.received.empty());
    }
    // The count of 1 is left over from the last archive, so a null unit must send nothing more.
    view_.OpenAlbum(nullptr);
    EXPECT_EQ(1u, kernel_.received.size());
}

TEST_F(AlbumViewTest, FileInformationWithNothingSelectedShowsThePlayingUnit) {
    view_.ShowFileInfo();
    ASSERT_EQ(1u, kernel_.received.size());
    // The expected unit comes from the factory itself, so the test holds for whichever unit is
    // active.
    EXPECT_EQ(reinterpret_cast<WPARAM>(GetUnitFactoryMgr()->GetActiveUnit(TRUE)), kernel_.received[0].wParam);
    EXPECT_FALSE(kernel_.received[0].withAnswer);
}

TEST_F(AlbumViewTest, AlbumRequestGoesToTheAlbumPlugIn) {
    view_.RequestAlbum();
    ASSERT_EQ(1u, album_.received.size());
    EXPECT_EQ(0x8709u, album_.received[0].message);
    EXPECT_EQ(0u, album_.received[0].wParam);
}

}  // namespace
