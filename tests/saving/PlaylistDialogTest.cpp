// The open and save dialogs of the view: answered through the dialog seam as the user would,
// and once through the platform's own dialog, found and answered from inside its loop.
#include <gtest/gtest.h>

#include <functional>

#include "FileDialog.h"
#include "SavingSupport.h"
#include "ViewFixture.h"
#include "base/Text.h"
#include "formats/M3uFile.h"
#include "resource.h"
#include "roDivuziTestHooks.h"

namespace {

// What the fake dialog was given and what it answers.
struct DialogScript {
    int shown = 0;
    bool save = false;
    DWORD flags = 0;
    std::wstring filter;
    std::wstring defaultExtension;
    std::wstring initialFolder;
    bool ok = true;
    std::wstring answer;  // as the dialog returns it: one path, or folder \0 name \0 name \0
    DWORD filterIndex = 1;  // the filter the user leaves chosen
    std::function<void()> whileOpen;  // what happens while the dialog stands open
};
DialogScript g_script;

BOOL FakeDialog(OPENFILENAMEW* info, bool save) {
    ++g_script.shown;
    g_script.save = save;
    g_script.flags = info->Flags;
    const wchar_t* filter = info->lpstrFilter;
    g_script.filter.clear();
    while (filter && *filter) {
        g_script.filter.append(filter).push_back(L'|');
        filter += wcslen(filter) + 1;
    }
    g_script.defaultExtension = info->lpstrDefExt ? info->lpstrDefExt : L"";
    g_script.initialFolder = info->lpstrInitialDir ? info->lpstrInitialDir : L"";
    if (g_script.whileOpen) g_script.whileOpen();
    if (!g_script.ok) return FALSE;
    if (g_script.answer.size() + 2 > info->nMaxFile) return FALSE;
    info->nFilterIndex = g_script.filterIndex;
    std::copy(g_script.answer.begin(), g_script.answer.end(), info->lpstrFile);
    info->lpstrFile[g_script.answer.size()] = L'\0';
    info->lpstrFile[g_script.answer.size() + 1] = L'\0';
    return TRUE;
}

class PlaylistDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        TestResetConfig();
        TestScriptMsgBoxes(TRUE, 0);
        TestClearMsgBoxes();
        GetUnitFactory()->RemoveAllUnits();
        g_script = DialogScript{};
        previous_ = playlist_view::SetFileDialog(&FakeDialog);
        lib_ = saving_test::MakeLibraryFolder("saving_dialogs");
        skin_ = view_test::MakeTempFolder("saving_dialog_skin");
        ASSERT_TRUE(host_.Open(view_test::WriteSkin(skin_, "<Int name=\"UnitBoxHeight\" value=\"18\"/>\n"), 360));
        host_.view.SetViewModeValue(1);
    }
    void TearDown() override {
        TestScriptMsgBoxes(FALSE, 0);
        TestClearMsgBoxes();
        playlist_view::SetFileDialog(previous_);
        host_.Close();
        view_test::PumpUntil([] { return playlist_view::Shared().runningWorkers.load() == 0; });
        GetUnitFactory()->RemoveAllUnits();
        view_test::RemoveTree(lib_);
        view_test::RemoveTree(skin_);
    }
    bool Settled() { return !IsGeneratorWorking() && host_.view.WorkersIdle(); }
    void OpenStreams(const std::vector<std::string>& urls) {
        for (const std::string& url : urls) ASSERT_TRUE(GetUnitFactoryMgr()->OpenUrl(url.c_str(), FALSE, 0, 0));
        ASSERT_TRUE(view_test::PumpUntil([&] { return Settled() && host_.view.UnitCount() == urls.size(); }));
    }
    std::vector<std::string> ShownPaths() {
        std::vector<std::string> paths;
        auto order = host_.view.DisplayOrder();
        if (order)
            for (FACTORY_UNIT_INFO* unit : *order) paths.push_back(unit->path);
        return paths;
    }
    std::string Path(const std::string& name) { return base::JoinPath(lib_, name); }
    std::wstring WidePath(const std::wstring& name) { return base::JoinPath(base::ToWide(lib_), name); }
    // The texts of the message boxes shown since the last call, in the system code page.
    std::vector<std::string> TakeMessages() {
        std::vector<std::string> texts;
        for (const MsgBoxRecord& box : TestGetMsgBoxes()) texts.push_back(box.text);
        TestClearMsgBoxes();
        return texts;
    }
    std::string PluginText(UINT id) { return GetResourceString(::GetModuleHandleW(nullptr), id); }

    playlist_view::FileDialogFn previous_ = nullptr;
    std::string lib_;
    std::string skin_;
    view_test::HostWindow host_;
};

TEST_F(PlaylistDialogs, SaveDialogAppendsMvlToANameWithoutExtensionAndWritesOtherFormatsAsTyped) {
    OpenStreams({"http://a.example/1", "http://a.example/2"});
    struct Case {
        std::string typed;
        DWORD filterIndex;
        std::string written;
        const char* starts;
    } cases[] = {
        {"mine", 1, "mine.mvl", "<MAVRIN_PL>"},
        {"Other.M3U", 1, "Other.M3U", "#EXTM3U"},
        {"tune", 3, "tune.m3u8", "#EXTM3U\r\n#EXTINF:-1,http://a.example/1\r\n"},  // the chosen filter's extension
        {"radio", 4, "radio.pls", "[playlist]\r\nFile1=http://a.example/1\r\n"},
        {"notes.txt", 2, "", nullptr},
    };
    for (const Case& c : cases) {
        g_script.answer = base::ToWide(Path(c.typed));
        g_script.filterIndex = c.filterIndex;
        host_.view.SavePlaylistDialog();
        if (c.starts) {
            EXPECT_EQ(saving_test::ReadWholeFile(Path(c.written)).rfind(c.starts, 0), 0u) << c.typed;
            EXPECT_TRUE(TakeMessages().empty()) << c.typed;
        } else {
            EXPECT_FALSE(saving_test::FileExists(Path(c.typed))) << "another extension saves nothing";
            EXPECT_EQ(TakeMessages(), std::vector<std::string>{PluginText(IDS_SAVE_UNSUPPORTED)}) << "but says so";
        }
    }
    EXPECT_TRUE(g_script.save);
    EXPECT_EQ(g_script.flags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT), DWORD(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
    EXPECT_EQ(g_script.defaultExtension, L"mvl");
    EXPECT_EQ(base::ToAnsi(g_script.filter),
              base::Utf8ToAnsi("마브린 재생 목록(*.mvl)|*.mvl|M3U 목록(*.m3u)|*.m3u|M3U8 목록(UTF-8)(*.m3u8)|*.m3u8|"
                               "PLS 목록(*.pls)|*.pls|"));
}

// A save that cannot be made is told, never silent; a name or an entry outside the system code
// page is saved all the same.
TEST_F(PlaylistDialogs, SavingTellsTheUserWhatWentWrongAndKeepsWideNames) {
    OpenStreams({"http://a.example/1"});
    // A name the system code page cannot hold goes through the wide file functions.
    const std::wstring vietnamese = WidePath(L"Danh sách nhạc.mvl");
    g_script.answer = vietnamese;
    host_.view.SavePlaylistDialog();
    EXPECT_NE(::GetFileAttributesW(vietnamese.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(TakeMessages().empty());

    // A file another program holds without sharing.
    const std::string held = Path("held.pls");
    ASSERT_TRUE(saving_test::WriteWholeFile(held, "[playlist]\r\nFile1=old\r\n"));
    {
        base::UniqueHandle holder(::CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder);
        g_script.answer = base::ToWide(held);
        host_.view.SavePlaylistDialog();
    }
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{PluginText(IDS_SAVE_IN_USE)});
    EXPECT_EQ(saving_test::ReadWholeFile(held), "[playlist]\r\nFile1=old\r\n");

    // An entry .m3u cannot hold: the user is offered .m3u8 under the same name.
    const std::wstring song = WidePath(L"Tiếng Việt.wav");
    ASSERT_TRUE(base::UniqueHandle(::CreateFileW(song.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr)));
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnitsUnicode({song}, FALSE, 0, 0));
    ASSERT_TRUE(view_test::PumpUntil([&] { return Settled() && host_.view.UnitCount() == 2; }));
    for (int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        TestQueueMsgBoxAnswer(answer);
        g_script.answer = base::ToWide(Path("wide.m3u"));
        host_.view.SavePlaylistDialog();
        EXPECT_EQ(TakeMessages(), std::vector<std::string>{PluginText(IDS_SAVE_AS_M3U8)});
        EXPECT_FALSE(saving_test::FileExists(Path("wide.m3u")));
        EXPECT_EQ(saving_test::FileExists(Path("wide.m3u8")), answer == 1);
    }
    CM3uFile reader;
    ASSERT_EQ(reader.OpenForRead(WidePath(L"wide.m3u8")), 1);
    M3U_ENTRY_INFO entry;
    ASSERT_EQ(reader.ReadEntry(entry), 1);
    ASSERT_EQ(reader.ReadEntry(entry), 1);
    EXPECT_EQ(entry.path, song);
}

TEST_F(PlaylistDialogs, OpenDialogReplacesTheListWithEveryChosenFileInOrderAndRemembersTheFolder) {
    OpenStreams({"http://old.example/1"});
    ASSERT_TRUE(saving_test::WriteWholeFile(Path("one.m3u"), "#EXTM3U\r\nhttp://one.example/a\r\n"));
    ASSERT_TRUE(saving_test::WriteWholeFile(Path("two.m3u"), "#EXTM3U\r\nhttp://two.example/b\r\nhttp://two.example/c\r\n"));
    GetConfig()->SetString(mavrin_config::kLastPlaylistFolder, "C:\\before");
    std::wstring answer = base::ToWide(lib_);
    answer.push_back(L'\0');
    answer += L"one.m3u";
    answer.push_back(L'\0');
    answer += L"two.m3u";
    g_script.answer = answer;
    host_.view.OpenPlaylistDialog();
    ASSERT_TRUE(view_test::PumpUntil([&] { return Settled() && host_.view.UnitCount() == 3; }));
    EXPECT_EQ(ShownPaths(), (std::vector<std::string>{"http://one.example/a", "http://two.example/b", "http://two.example/c"}));
    EXPECT_EQ(g_script.initialFolder, L"C:\\before");
    EXPECT_EQ(g_script.flags & (OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST), DWORD(OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST));
    EXPECT_EQ(GetConfig()->GetString(mavrin_config::kLastPlaylistFolder, ""), lib_);

    // One file comes back as its full path.
    g_script.answer = base::ToWide(Path("one.m3u"));
    host_.view.OpenPlaylistDialog();
    ASSERT_TRUE(view_test::PumpUntil([&] { return Settled() && host_.view.UnitCount() == 1; }));
    EXPECT_EQ(ShownPaths(), (std::vector<std::string>{"http://one.example/a"}));
}

// The list begins to change while the dialog stands open (files dropped meanwhile): the change is
// waited for and the chosen list still replaces everything; one that does not end in time leaves
// the list as it is and the user is told. The chosen list is never added to the old one.
TEST_F(PlaylistDialogs, OpenDialogWaitsForAChangeBegunWhileItStoodOpenAndNeverAppends) {
    OpenStreams({"http://old.example/1"});
    ASSERT_TRUE(saving_test::WriteWholeFile(Path("one.m3u"), "#EXTM3U\r\nhttp://one.example/a\r\n"));
    g_script.answer = base::ToWide(Path("one.m3u"));
    g_script.whileOpen = [] { GetUnitFactoryMgr()->OpenUrl("http://dropped.example/2", FALSE, 0, 0); };
    host_.view.OpenPlaylistDialog();
    const std::vector<std::string> chosen{"http://one.example/a"};
    ASSERT_TRUE(view_test::PumpUntil([&] { return Settled() && !host_.view.IsBusy() && ShownPaths() == chosen; }))
        << ::testing::PrintToString(ShownPaths());
    EXPECT_TRUE(TakeMessages().empty());

    // Units the host made wait for a load that never comes: the list stays busy past the wait.
    host_.autoLoad = false;
    g_script.whileOpen = [] { GetUnitFactoryMgr()->OpenUrl("http://stuck.example/3", FALSE, 0, 0); };
    host_.view.OpenPlaylistDialog();
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{PluginText(IDS_OPEN_WHILE_BUSY)});
    ASSERT_TRUE(view_test::PumpUntil([&] { return !IsGeneratorWorking(); }));
    std::vector<std::string> units;
    for (FACTORY_UNIT_INFO* unit : GetUnitFactory()->GetAllUnits()) units.push_back(unit->path);
    EXPECT_EQ(units, (std::vector<std::string>{"http://one.example/a", "http://stuck.example/3"}));
    EXPECT_EQ(ShownPaths(), chosen);
}

TEST_F(PlaylistDialogs, CancelLeavesTheListAndABusyViewShowsNoDialog) {
    OpenStreams({"http://keep.example/1"});
    g_script.ok = false;
    host_.view.OpenPlaylistDialog();
    host_.view.SavePlaylistDialog();
    EXPECT_EQ(g_script.shown, 2);
    ASSERT_TRUE(view_test::PumpUntil([&] { return Settled(); }));
    EXPECT_EQ(ShownPaths(), (std::vector<std::string>{"http://keep.example/1"}));

    // While the host's generator works the view is busy: neither dialog opens.
    host_.autoLoad = false;
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUrl("http://later.example/2", FALSE, 0, 0));
    if (IsGeneratorWorking()) {
        host_.view.OpenPlaylistDialog();
        host_.view.SavePlaylistDialog();
        EXPECT_EQ(g_script.shown, 2);
    }
    view_test::PumpUntil([&] { return Settled(); });
}

TEST_F(PlaylistDialogs, ThePlatformSaveDialogIsAnsweredFromInsideItsLoop) {
    playlist_view::SetFileDialog(nullptr);
    OpenStreams({"http://real.example/1"});
    const std::string target = Path("typed");
    {
        saving_test::DialogAnswerer answerer("", [&](HWND dialog) {
            // The explorer-style dialog's file name box is a combo box (cmb13), older ones an edit (edt1).
            const std::wstring name = base::ToWide(target);
            if (!::SetDlgItemTextW(dialog, 0x47c, name.c_str())) ::SetDlgItemTextW(dialog, 0x480, name.c_str());
            ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        host_.view.SavePlaylistDialog();
        EXPECT_EQ(answerer.answered(), 1);
    }
    EXPECT_NE(saving_test::ReadWholeFile(target + ".mvl").find("http://real.example/1"), std::string::npos);

    // Cancelled, nothing is written and the guard is down again afterwards.
    saving_test::DialogAnswerer cancel("", [](HWND dialog) { ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
    host_.view.OpenPlaylistDialog();
    EXPECT_EQ(cancel.answered(), 1);
    EXPECT_EQ(host_.view.UnitCount(), 1u);
}

}  // namespace
