// The tag batch dialog on a real view: rows come from the view, the playlist, the file dialog
// and a folder walk; the job writes the ticked fields through the tag parser, numbers tracks
// by list position, marks rows done, names the files for the view's refresh and reports
// through the host's message boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CTagBatchDlg.h"
#include "DropDataObjects.h"
#include "ViewFixture.h"
#include "ViewShared.h"
#include "base/Text.h"
#include "resource.h"
#include "roDivuziTestHooks.h"
#include "vaZuvevi.h"

using namespace view_test;

namespace {

std::string Utf8(const char* text) { return base::Utf8ToAnsi(text); }

std::string Fixture(const char* name) { return base::JoinPath(TAGBATCH_FIXTURE_DIR, name); }

std::string ReadField(const std::string& path, int field) {
    TagParserHandle handle = TagParserOpenFile(path.c_str());
    if (!handle) return "<no file>";
    std::string value = TagParserGetData(handle, field);
    TagParserCloseFile(handle);
    return value;
}

// Stands in for the playlist window as "playlist": records 0x8522 with the status column the
// dialog shows at that moment, and hands everything else to the view's host.
struct PlaylistProbe {
    static PlaylistProbe* current;
    HWND window = nullptr;
    HWND host = nullptr;
    CTagBatchDlg* dialog = nullptr;
    int refreshes = 0;
    std::vector<std::string> statusAtRefresh;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        PlaylistProbe* self = current;
        if (self && hwnd == self->window && msg >= 0x8000 && msg < 0xC000) {
            if (msg == 0x8522) {
                ++self->refreshes;
                for (int row = 0; self->dialog && row < self->dialog->RowCount(); ++row)
                    self->statusAtRefresh.push_back(self->dialog->CellText(row, 2));
                return 0;
            }
            return ::SendMessageW(self->host, msg, wp, lp);
        }
        return ::DefWindowProcW(hwnd, msg, wp, lp);
    }
    void Open(HWND hostWindow) {
        static ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &PlaylistProbe::Proc;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.lpszClassName = L"TagBatchProbe";
            return ::RegisterClassW(&wc);
        }();
        (void)atom;
        host = hostWindow;
        current = this;
        window = ::CreateWindowW(L"TagBatchProbe", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        RegisterPlugin("playlist", window);
    }
    void Close() {
        RegisterPlugin("playlist", host);
        if (window) ::DestroyWindow(window);
        window = nullptr;
        current = nullptr;
    }
};
PlaylistProbe* PlaylistProbe::current = nullptr;

class TagBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestResetConfig();
        GetUnitFactory()->RemoveAllUnits();
        TestClearMsgBoxes();
        TestClearKernelMessages();
        TestScriptMsgBoxes(TRUE, 1);
        folder_ = MakeTempFolder("tagbatch_files");
        skinFolder_ = MakeTempFolder("tagbatch_skin");
        ASSERT_TRUE(host_.Open(WriteSkin(skinFolder_, "<Int name=\"UnitBoxHeight\" value=\"18\"/>\n"), 180));
        host_.view.SetViewModeValue(1);
        dialog_ = CTagBatchDlg::Open(host_.view);
        ASSERT_NE(dialog_, nullptr);
        probe_.dialog = dialog_;
        probe_.Open(host_.hwnd());
    }
    void TearDown() override {
        TestSetMsgBoxOpenHook(nullptr, nullptr);
        probe_.Close();
        CTagBatchDlg::SetOpenFilesDialog(nullptr);
        TestScriptSelectDirectory(FALSE, "");
        host_.Close();
        PumpUntil([] { return playlist_view::Shared().runningWorkers.load() == 0; });
        TestScriptMsgBoxes(FALSE, 1);
        GetUnitFactory()->RemoveAllUnits();
        RemoveTree(folder_);
        RemoveTree(skinFolder_);
    }

    // A copy of a fixture under a name of our own.
    std::string Copy(const char* fixture, const std::string& name) {
        const std::string path = base::JoinPath(folder_, name);
        EXPECT_TRUE(::CopyFileA(Fixture(fixture).c_str(), path.c_str(), FALSE)) << path;
        return path;
    }
    void Type(int id, const std::string& text) { ::SetDlgItemTextA(dialog_->hwnd(), id, text.c_str()); }
    void Tick(int id) { ::CheckDlgButton(dialog_->hwnd(), id, BST_CHECKED); }
    bool Ticked(int id) { return ::IsDlgButtonChecked(dialog_->hwnd(), id) == BST_CHECKED; }
    void Press(int id) { ::SendMessageW(dialog_->hwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    std::vector<std::string> MsgBoxTexts() {
        std::vector<std::string> texts;
        for (const MsgBoxRecord& box : TestGetMsgBoxes()) texts.push_back(box.text);
        return texts;
    }
    std::string PluginString(UINT id) { return GetResourceString(::GetModuleHandleW(nullptr), id); }
    // Runs the job to its end: the closing message box has been shown.
    void RunJob() {
        Press(IDOK);
        ASSERT_TRUE(PumpUntil([&] { return !dialog_->Busy() && MsgBoxTexts().size() > boxesBefore_; }));
    }
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int row = 0; row < dialog_->RowCount(); ++row)
            rows.push_back(dialog_->CellText(row, 0) + "|" + dialog_->CellText(row, 1) + "|" + dialog_->CellText(row, 2));
        return rows;
    }

    HostWindow host_;
    CTagBatchDlg* dialog_ = nullptr;
    PlaylistProbe probe_;
    std::string folder_;
    std::string skinFolder_;
    size_t boxesBefore_ = 0;
};

TEST(TagBatchRules, MusicFileTestIsASubstringTestOfTheExtension) {
    struct Case {
        const char* path;
        bool music;
    } cases[] = {
        {"C:\\m\\a.mp3", true},  {"C:\\m\\A.MP3", true},  {"C:\\m\\a.ogg", true},  {"C:\\m\\a.wma", true},
        {"C:\\m\\a.asf", true},  {"C:\\m\\a.mpga", true}, {"C:\\m\\a.mp", true},   {"C:\\m\\a.wm", true},
        {"C:\\m\\a.mpg", true},  {"C:\\m\\a.wav", false}, {"C:\\m\\a.flac", false}, {"C:\\m\\song", false},
        {"C:\\m\\song.", false}, {"C:\\m.mp3\\song", false}, {"C:\\m\\a.p3", true}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(CTagBatchDlg::IsMusicFile(c.path), c.music) << c.path;
    EXPECT_TRUE(CTagBatchDlg::IsArchiveName("album.ZIP"));
    EXPECT_FALSE(CTagBatchDlg::IsArchiveName("album.mp3"));
    EXPECT_EQ(CTagBatchDlg::DisplayTitle("C:\\m\\Song.Name.mp3"), "Song.Name");
    EXPECT_EQ(CTagBatchDlg::DisplayTitle("C:/m/Song"), "Song");
}

TEST_F(TagBatchTest, TickedFieldsAreWrittenAndTracksFollowListPosition) {
    std::vector<std::string> paths;
    for (const char* name : {"one.mp3", "two.mp3", "three.mp3", "four.mp3"}) paths.push_back(Copy("plain.mp3", name));
    dialog_->AddPaths(paths);
    ASSERT_EQ(dialog_->RowCount(), 4);
    EXPECT_EQ(dialog_->CellText(1, 2), PluginString(IDS_READY));
    Type(IDC_TB_EDIT_ARTIST, Utf8("가수 이름"));
    Type(IDC_TB_EDIT_COMPOSER, "Composer X");
    Type(IDC_TB_EDIT_YEAR, "2024");
    EXPECT_TRUE(Ticked(IDC_TB_CHECK_ARTIST));  // typing ticks the paired box
    EXPECT_FALSE(Ticked(IDC_TB_CHECK_ALBUM));
    ::CheckDlgButton(dialog_->hwnd(), IDC_TB_CHECK_YEAR, BST_UNCHECKED);  // typed, then unticked: not written
    Tick(IDC_TB_CHECK_TRACK);

    // "two" goes: the others keep their "#" text but are numbered by position, and what the
    // user typed and ticked stays.
    ListView_SetItemState(::GetDlgItem(dialog_->hwnd(), IDC_TB_LIST), 1, LVIS_SELECTED, LVIS_SELECTED);
    Press(IDC_TB_REMOVE);
    ASSERT_EQ(dialog_->RowCount(), 3);
    EXPECT_EQ(dialog_->CellText(2, 0), "4");
    char typed[64] = {};
    ::GetDlgItemTextA(dialog_->hwnd(), IDC_TB_EDIT_COMPOSER, typed, sizeof(typed));
    EXPECT_STREQ(typed, "Composer X");
    EXPECT_TRUE(Ticked(IDC_TB_CHECK_ARTIST));
    EXPECT_TRUE(Ticked(IDC_TB_CHECK_TRACK));
    EXPECT_FALSE(Ticked(IDC_TB_CHECK_YEAR));
    HWND genre = ::GetDlgItem(dialog_->hwnd(), IDC_TB_COMBO_GENRE);
    EXPECT_EQ(::SendMessageA(genre, CB_GETCOUNT, 0, 0), 148);
    ::SendMessageA(genre, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Jazz"));
    ::SendMessageW(dialog_->hwnd(), WM_COMMAND, MAKEWPARAM(IDC_TB_COMBO_GENRE, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(genre));
    EXPECT_TRUE(Ticked(IDC_TB_CHECK_GENRE));

    RunJob();
    const std::vector<std::string> kept = {paths[0], paths[2], paths[3]};
    for (size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(kept[i]);
        EXPECT_EQ(ReadField(kept[i], kTagTrack), std::to_string(i + 1));
        EXPECT_EQ(ReadField(kept[i], kId3Track), std::to_string(i + 1));
        EXPECT_EQ(ReadField(kept[i], kTagArtist), Utf8("가수 이름"));
        EXPECT_EQ(ReadField(kept[i], kId3Artist), Utf8("가수 이름"));
        EXPECT_EQ(ReadField(kept[i], kId3Composer), "Composer X");
        EXPECT_EQ(ReadField(kept[i], kTagGenre), "Jazz");
        EXPECT_EQ(ReadField(kept[i], kTagYear), "");
        EXPECT_EQ(ReadField(kept[i], kTagAlbum), "");
        EXPECT_TRUE(host_.view.IsRetagged(std::string(base::FileNamePart(kept[i]))));
    }
    EXPECT_EQ(ReadField(paths[1], kTagArtist), "");
    EXPECT_FALSE(host_.view.IsRetagged("two.mp3"));
    // Every row was done when the playlist was asked to refresh; then the dialog emptied itself.
    EXPECT_EQ(probe_.refreshes, 1);
    EXPECT_EQ(probe_.statusAtRefresh, std::vector<std::string>(3, PluginString(IDS_DONE)));
    EXPECT_EQ(dialog_->RowCount(), 0);
    EXPECT_FALSE(::IsWindowVisible(dialog_->hwnd()));
    EXPECT_FALSE(Ticked(IDC_TB_CHECK_ARTIST));
    const std::vector<MsgBoxRecord> boxes = TestGetMsgBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, PluginString(IDS_TAGGING_DONE));
    EXPECT_EQ(boxes[0].iconKind, kMsgIconInfo);
}

TEST_F(TagBatchTest, NothingToDoIsReportedAndNothingIsWritten) {
    // Ticked field, no rows.
    Type(IDC_TB_EDIT_ALBUM, "Album");
    Press(IDOK);
    // Rows, nothing ticked.
    const std::string path = Copy("plain.mp3", "song.mp3");
    dialog_->AddPaths({path});
    ::CheckDlgButton(dialog_->hwnd(), IDC_TB_CHECK_ALBUM, BST_UNCHECKED);
    Press(IDOK);
    EXPECT_FALSE(dialog_->Busy());
    EXPECT_EQ(MsgBoxTexts(), (std::vector<std::string>{PluginString(IDS_NO_FILES_TO_TAG), PluginString(IDS_TICK_FIELDS)}));
    for (const MsgBoxRecord& box : TestGetMsgBoxes()) EXPECT_EQ(box.iconKind, kMsgIconQuestion);
    EXPECT_EQ(ReadField(path, kTagAlbum), "");
    EXPECT_EQ(dialog_->RowCount(), 1);
    EXPECT_EQ(probe_.refreshes, 0);
}

TEST_F(TagBatchTest, OggKeepsItsTitleAndUntickedFields) {
    const std::string ogg = Copy("tagged.ogg", "tagged.ogg");
    dialog_->AddPaths({ogg});
    Type(IDC_TB_EDIT_ARTIST, "New Artist");
    Type(IDC_TB_EDIT_COMPOSER, "Ignored");  // only MP3 files take the ID3v2 fields
    RunJob();
    EXPECT_EQ(ReadField(ogg, kTagArtist), "New Artist");
    EXPECT_EQ(ReadField(ogg, kTagTitle), "Keep Title");
    EXPECT_EQ(ReadField(ogg, kTagAlbum), "Old Album");
    EXPECT_EQ(ReadField(ogg, kId3Composer), "");
}

// A write that fails twice and a file the parser cannot open are told as failures: they stay in
// the list with their status and the same fields, and the closing box says how many failed.
TEST_F(TagBatchTest, FailedFilesStayListedAndTheSummarySaysHowMany) {
    const std::string path = Copy("plain.mp3", "held.mp3");
    const std::string gone = Copy("plain.mp3", "gone.mp3");
    const std::string good = Copy("plain.mp3", "good.mp3");
    dialog_->AddPaths({path, gone, good});
    ASSERT_TRUE(::DeleteFileA(gone.c_str()));  // removed after it was listed
    Type(IDC_TB_EDIT_ALBUM, "Album");
    // Held open without sharing deletion: the parser cannot move its new file over it.
    HANDLE held = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    RunJob();
    ::CloseHandle(held);
    std::vector<UINT> kernel;
    for (const KernelMessageRecord& record : TestGetKernelMessages())
        if (record.target == "_kernel" && (record.message == 0x83F8 || record.message == 0x83F7))
            kernel.push_back(record.message);
    EXPECT_EQ(kernel, (std::vector<UINT>{0x83F8, 0x83F7}));
    const std::string notSaved = PluginString(IDS_STATUS_NOT_SAVED);
    const std::string notOpened = PluginString(IDS_STATUS_NOT_OPENED);
    EXPECT_EQ(probe_.statusAtRefresh, (std::vector<std::string>{notSaved, notOpened, PluginString(IDS_DONE)}));
    EXPECT_EQ(ReadField(path, kTagAlbum), "");
    EXPECT_EQ(ReadField(good, kTagAlbum), "Album");
    EXPECT_FALSE(host_.view.IsRetagged("held.mp3"));
    EXPECT_TRUE(host_.view.IsRetagged("good.mp3"));

    // The written file went; the failed ones stay, shown, with the fields to try again.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1|held|" + notSaved, "2|gone|" + notOpened}));
    EXPECT_TRUE(::IsWindowVisible(dialog_->hwnd()));
    EXPECT_TRUE(Ticked(IDC_TB_CHECK_ALBUM));
    const std::vector<MsgBoxRecord> boxes = TestGetMsgBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, base::Format(PluginString(IDS_TAGGING_FAILED).c_str(), 2));
    EXPECT_EQ(boxes[0].iconKind, kMsgIconWarning);
    EXPECT_EQ(boxes[0].owner, dialog_->hwnd());
    EXPECT_EQ(boxes[0].threadId, ::GetCurrentThreadId()) << "a worker showed the box";

    // Once the file is free, the same fields written again: all done, the dialog empties.
    TestClearMsgBoxes();
    probe_.statusAtRefresh.clear();
    ListView_SetItemState(::GetDlgItem(dialog_->hwnd(), IDC_TB_LIST), 1, LVIS_SELECTED, LVIS_SELECTED);
    Press(IDC_TB_REMOVE);
    boxesBefore_ = 0;
    RunJob();
    EXPECT_EQ(ReadField(path, kTagAlbum), "Album");
    EXPECT_EQ(dialog_->RowCount(), 0);
    EXPECT_FALSE(::IsWindowVisible(dialog_->hwnd()));
    EXPECT_EQ(MsgBoxTexts(), std::vector<std::string>{PluginString(IDS_TAGGING_DONE)});
}

TEST_F(TagBatchTest, FilesComeFromTheFileDialogAFolderWalkAndThePlaylist) {
    const std::string a = Copy("plain.mp3", "a.mp3");
    const std::string wav = base::JoinPath(folder_, "b.wav");
    ASSERT_TRUE(WriteWav(wav, "Wave", "Band", 1));
    std::string filterSeen;
    CTagBatchDlg::SetOpenFilesDialog([&](HWND, const std::string& filter, std::vector<std::string>& paths) {
        filterSeen = filter;
        paths = {a, wav, a};
        return true;
    });
    Press(IDC_TB_OPEN_FILES);
    EXPECT_NE(filterSeen.find("|*.mp3;*.ogg;*.wma;*.mpga;*.asf;||"), std::string::npos) << filterSeen;
    const std::string ready = PluginString(IDS_READY);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1|a|" + ready, "2|a|" + ready}));

    // A folder with a sub-folder, walked depth first.
    const std::string sub = base::JoinPath(folder_, "sub");
    ASSERT_TRUE(::CreateDirectoryA(sub.c_str(), nullptr));
    ::CopyFileA(Fixture("tagged.ogg").c_str(), base::JoinPath(sub, "deep.ogg").c_str(), FALSE);
    TestScriptSelectDirectory(TRUE, folder_.c_str());
    Press(IDC_TB_OPEN_FOLDER);
    std::vector<std::string> titles;
    for (int row = 2; row < dialog_->RowCount(); ++row) titles.push_back(dialog_->CellText(row, 1));
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"a", "deep"}));
    EXPECT_EQ(GetConfig()->GetString("TagBatchFolder"), folder_);

    // Cancel with no job: emptied and hidden without asking.
    Press(IDCANCEL);
    EXPECT_EQ(dialog_->RowCount(), 0);
    EXPECT_FALSE(::IsWindowVisible(dialog_->hwnd()));
    EXPECT_TRUE(TestGetMsgBoxes().empty());

    // The playlist: every music file unit with its title, except files in the temporary folder;
    // opening adds the selection.
    const std::string work = base::JoinPath(TAGBATCH_FIXTURE_DIR, "..\\playlist_files");
    ::CreateDirectoryA(work.c_str(), nullptr);
    const std::string c = base::JoinPath(work, "c.mp3");
    const std::string d = base::JoinPath(work, "d.mp3");
    ASSERT_TRUE(::CopyFileA(Fixture("plain.mp3").c_str(), c.c_str(), FALSE));
    ASSERT_TRUE(::CopyFileA(Fixture("plain.mp3").c_str(), d.c_str(), FALSE));
    const int before = host_.loadsReceived;
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnits({c, a, wav, d}, FALSE, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return host_.loadsReceived > before && !IsGeneratorWorking() && host_.view.WorkersIdle(); }));
    Press(IDC_TB_FROM_PLAYLIST);
    ASSERT_EQ(dialog_->RowCount(), 2);
    EXPECT_EQ(dialog_->RowPath(0), c);
    EXPECT_EQ(dialog_->RowPath(1), d);
    EXPECT_EQ(dialog_->CellText(1, 1), GetUnitFactory()->GetAllUnits().back()->title);

    // The selection: a temporary file is fine here, the wave file is not a music file.
    host_.view.Tree().SelectRange(host_.view.ItemAtRow(1), host_.view.ItemAtRow(2), TRUE, FALSE);
    ASSERT_EQ(CTagBatchDlg::Open(host_.view), dialog_);
    ASSERT_EQ(dialog_->RowCount(), 3);
    EXPECT_EQ(dialog_->RowPath(2), a);
    EXPECT_TRUE(::IsWindowVisible(dialog_->hwnd()));
    RemoveTree(work);
}

TEST_F(TagBatchTest, DroppedFileListsAndPlaylistUnitsAreAdded) {
    IDropTarget* target = dialog_->DropTarget();
    ASSERT_NE(target, nullptr);
    const std::string sub = base::JoinPath(folder_, "dropped");
    ASSERT_TRUE(::CreateDirectoryA(sub.c_str(), nullptr));
    ::CopyFileA(Fixture("plain.mp3").c_str(), base::JoinPath(sub, "inner.mp3").c_str(), FALSE);
    const std::string loose = Copy("plain.mp3", "loose.MP3");
    const std::string wav = base::JoinPath(folder_, "w.wav");
    ASSERT_TRUE(WriteWav(wav, "Wave", "Band", 1));
    EXPECT_EQ(drop_test::DropAt(target, drop_test::FileListData({sub, wav, loose}).get(), dialog_->hwnd(), POINT{20, 80}),
              static_cast<DWORD>(DROPEFFECT_COPY));
    ASSERT_EQ(dialog_->RowCount(), 2);
    EXPECT_EQ(dialog_->CellText(0, 1), "inner");
    EXPECT_EQ(dialog_->RowPath(1), loose);

    // Units from the playlist: the view's selection is what comes.
    const int before = host_.loadsReceived;
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnits({loose, wav}, FALSE, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return host_.loadsReceived > before && !IsGeneratorWorking() && host_.view.WorkersIdle(); }));
    host_.view.Tree().SelectAll(TRUE);
    drop_test::DropAt(target, drop_test::InternalData().get(), dialog_->hwnd(), POINT{20, 80});
    ASSERT_EQ(dialog_->RowCount(), 3);
    EXPECT_EQ(dialog_->RowPath(2), loose);
}

TEST_F(TagBatchTest, AFileThatCannotBeOpenedIsSkippedUnlessItIsTheOnePlaying) {
    const std::string playing = Copy("plain.mp3", "playing.mp3");
    const std::string locked = Copy("plain.mp3", "locked.mp3");
    const std::string free = Copy("plain.mp3", "free.mp3");
    const int before = host_.loadsReceived;
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnits({playing}, FALSE, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return host_.loadsReceived > before && !IsGeneratorWorking() && host_.view.WorkersIdle(); }));
    GetUnitFactory()->SetActiveUnit(GetUnitFactory()->GetAllUnits().front());
    dialog_->AddPaths({locked, free, playing});
    Type(IDC_TB_EDIT_ALBUM, "Album");
    // Held without any sharing: it cannot be opened for writing, and it is not the file playing.
    HANDLE held = ::CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The player holds its file for reading only: the worker goes on with it.
    HANDLE player = ::CreateFileA(playing.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(player, INVALID_HANDLE_VALUE);
    RunJob();
    ::CloseHandle(held);
    ::CloseHandle(player);
    GetUnitFactory()->SetActiveUnit(nullptr);
    int letGo = 0;
    for (const KernelMessageRecord& record : TestGetKernelMessages())
        letGo += record.target == "_kernel" && record.message == 0x83F8 ? 1 : 0;
    EXPECT_EQ(letGo, 1);
    // The file playing is tried, and fails only because the stand-in host does not let go.
    EXPECT_EQ(probe_.statusAtRefresh, (std::vector<std::string>{PluginString(IDS_STATUS_NOT_OPENED), PluginString(IDS_DONE),
                                                                PluginString(IDS_STATUS_NOT_SAVED)}));
    EXPECT_EQ(ReadField(locked, kTagAlbum), "");
    EXPECT_EQ(ReadField(free, kTagAlbum), "Album");
    EXPECT_EQ(ReadField(playing, kTagAlbum), "");
    const std::vector<MsgBoxRecord> boxes = TestGetMsgBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, base::Format(PluginString(IDS_TAGGING_FAILED).c_str(), 2));
    EXPECT_EQ(boxes[0].iconKind, kMsgIconWarning);
    EXPECT_EQ(dialog_->RowCount(), 2);
}

TEST_F(TagBatchTest, ConfirmedCancelStopsAfterTheFileInHand) {
    std::vector<std::string> paths;
    for (int i = 0; i < 20; ++i) paths.push_back(Copy("plain.mp3", base::Format("f%02d.mp3", i)));
    dialog_->AddPaths(paths);
    Type(IDC_TB_EDIT_ARTIST, "Someone");
    // The first file done: the user presses "취소" and confirms.
    static HWND dialogWindow;
    dialogWindow = dialog_->hwnd();
    static bool posted;
    posted = false;
    HHOOK hook = ::SetWindowsHookExW(
        WH_CALLWNDPROC,
        [](int code, WPARAM wp, LPARAM lp) -> LRESULT {
            const auto* call = reinterpret_cast<const CWPSTRUCT*>(lp);
            if (code == HC_ACTION && !posted && call->message == LVM_ENSUREVISIBLE) {
                posted = true;
                ::PostMessageW(dialogWindow, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            }
            return ::CallNextHookEx(nullptr, code, wp, lp);
        },
        nullptr, ::GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    Press(IDOK);
    ASSERT_TRUE(PumpUntil([&] { return !dialog_->Busy() && dialog_->RowCount() == 0; }));
    ::UnhookWindowsHookEx(hook);
    const std::vector<MsgBoxRecord> boxes = TestGetMsgBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, PluginString(IDS_CONFIRM_CANCEL_JOB));
    EXPECT_EQ(boxes[0].buttons, 2);
    EXPECT_EQ(probe_.refreshes, 1);
    int written = 0;
    for (const std::string& path : paths) written += ReadField(path, kTagArtist) == "Someone" ? 1 : 0;
    EXPECT_GE(written, 1);
    EXPECT_LT(written, 20);
    EXPECT_FALSE(::IsWindowVisible(dialog_->hwnd()));
}

// The user asks to cancel just as the job ends: the end waits for the answer and is told as it
// went, and no box comes from the worker (the dialog's thread may be waiting on that thread).
TEST_F(TagBatchTest, ACancelAnsweredAfterTheJobEndedTellsTheEndAndNoWorkerShowsABox) {
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) paths.push_back(Copy("plain.mp3", base::Format("c%d.mp3", i)));
    dialog_->AddPaths(paths);
    Type(IDC_TB_EDIT_ARTIST, "Someone");
    // While the question stands the job runs to its end, as a real box's loop would let it.
    struct Context {
        CTagBatchDlg* dialog = nullptr;
        std::string question;
        bool ended = false;
    };
    static Context context;
    context = Context{dialog_, PluginString(IDS_CONFIRM_CANCEL_JOB), false};
    TestSetMsgBoxOpenHook(
        [](void* raw) {
            auto* c = static_cast<Context*>(raw);
            const std::vector<MsgBoxRecord> boxes = TestGetMsgBoxes();
            if (boxes.empty() || boxes.back().text != c->question) return;
            c->ended = PumpUntil([&] { return !c->dialog->WorkerRunning(); }, 30000);
            PumpUntil([] { return true; });  // its last word, posted before it ended
        },
        &context);
    Press(IDOK);
    Press(IDCANCEL);
    TestSetMsgBoxOpenHook(nullptr, nullptr);
    EXPECT_TRUE(context.ended);
    ASSERT_TRUE(PumpUntil([&] { return !dialog_->Busy(); }, 30000));

    for (const std::string& path : paths) EXPECT_EQ(ReadField(path, kTagArtist), "Someone") << path;
    EXPECT_EQ(dialog_->RowCount(), 0);
    EXPECT_FALSE(::IsWindowVisible(dialog_->hwnd()));
    const std::vector<MsgBoxRecord> boxes = TestGetMsgBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, PluginString(IDS_CONFIRM_CANCEL_JOB));
    EXPECT_EQ(boxes[1].text, PluginString(IDS_TAGGING_DONE));
    for (const MsgBoxRecord& box : boxes) {
        EXPECT_EQ(box.threadId, ::GetCurrentThreadId()) << box.text;
        EXPECT_EQ(box.owner, dialog_->hwnd()) << box.text;
    }
    // A later job starts and ends as usual.
    dialog_->AddPaths({paths[0]});
    Type(IDC_TB_EDIT_ARTIST, "Again");
    boxesBefore_ = boxes.size();
    RunJob();
    EXPECT_EQ(MsgBoxTexts().back(), PluginString(IDS_TAGGING_DONE));
    EXPECT_EQ(ReadField(paths[0], kTagArtist), "Again");
}

}  // namespace
