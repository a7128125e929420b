// playlist.dll with the real host: the start-up step after 0x851F, the shell's requests, the
// automatic playlist saved at exit (0x8527) and loaded again at the next start.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <memory>

#include "PluginHarness.h"
#include "SavingSupport.h"
#include "ViewFixture.h"
#include "base/Handles.h"
#include "base/Text.h"
#include "formats/MvlFile.h"
#include "roDivuziTestHooks.h"
#include "system/ShellParam.h"

using saving_test::ReadWholeFile;

namespace {

constexpr char kAlertCaption[] = "이전 재생 목록 저장 알림";

std::string AppDataFolder() {
    char folder[MAX_PATH] = {};
    ::SHGetSpecialFolderPathA(nullptr, folder, CSIDL_APPDATA, TRUE);
    return base::JoinPath(folder, "Orvanta\\Mavrin");
}

HWND FindTree(HWND window) {
    HWND found = nullptr;
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM lp) -> BOOL {
            wchar_t name[64] = {};
            ::GetClassNameW(child, name, 64);
            if (std::wstring(name) != L"MavrinTree") return TRUE;
            *reinterpret_cast<HWND*>(lp) = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

class StartupFlow : public ::testing::Test {
protected:
    void SetUp() override {
        TestResetConfig();
        TestScriptMsgBoxes(TRUE, 1);
        TestSetOsVersion(5);
        GetUnitFactory()->RemoveAllUnits();
        ::RegDeleteTreeA(HKEY_CURRENT_USER, CShellParam::kKeyPath);
        automatic_ = base::JoinPath(AppDataFolder(), "Mavrin.mvl");
        backup_ = base::JoinPath(AppDataFolder(), "MavrinBackup.mvl");
        ::DeleteFileA(automatic_.c_str());
        ::DeleteFileA(backup_.c_str());
        lib_ = saving_test::MakeLibraryFolder("saving_startup");
        for (const char* name : {"a", "b", "c", "d"}) {
            files_.push_back(base::JoinPath(lib_, std::string(name) + ".wav"));
            ASSERT_TRUE(view_test::WriteWav(files_.back(), name, "Band", 2));
        }
        kernel_.swallowInput = true;
        ASSERT_TRUE(kernel_.Create(nullptr, RECT{0, 0, 10, 10}, WS_POPUP));
        GetConfig()->SetString(mavrin_config::kSkinFolder, playlist_test::DefaultSkinFolder().c_str());
        Initialise();
        TestClearKernelMessages();
    }
    void TearDown() override {
        if (initialised_) plugin_->Finalize();
        playlist_test::Pump();
        plugin_.reset();
        kernel_.Destroy();
        GetUnitFactory()->RemoveAllUnits();
        ::RegDeleteTreeA(HKEY_CURRENT_USER, CShellParam::kKeyPath);
        ::DeleteFileA(automatic_.c_str());
        ::DeleteFileA(backup_.c_str());
        TestSetOsVersion(0);
        TestScriptMsgBoxes(FALSE, 0);
        view_test::RemoveTree(lib_);
    }

    // A fresh load of the library each time, as each run of the player has.
    void Initialise() {
        plugin_ = std::make_unique<playlist_test::PluginLibrary>();
        ASSERT_TRUE(plugin_->loaded());
        ASSERT_NE(plugin_->Initialize(kernel_.hwnd()), nullptr);
        initialised_ = true;
        tree_ = FindTree(playlist_test::FindPlaylistWindow());
        ASSERT_NE(tree_, nullptr);
    }

    // The list as the view shows it matches the host's units and nothing is being produced.
    bool Settled() {
        CUnitFactory* factory = GetUnitFactory();
        return !IsGeneratorWorking() && factory->GetWaitUnits().empty() &&
               static_cast<size_t>(TreeView_GetCount(tree_)) == factory->GetUnitCount();
    }
    // Settled, and taking commands: 0x8534 without a list only answers whether the view is busy.
    bool Idle() { return Settled() && SendCallFunction("playlist", 0x8534, 0, 0) == 0; }
    // What Settled() looks at, for a failure message.
    std::string State() {
        CUnitFactory* factory = GetUnitFactory();
        std::string waiting;
        for (FACTORY_UNIT_INFO* unit : factory->GetWaitUnits())
            waiting += " [" + unit->path + " kind " + std::to_string(unit->nodeKind) + (unit->hItem ? " shown]" : "]");
        return "generator " + std::to_string(IsGeneratorWorking()) + ", rows " + std::to_string(TreeView_GetCount(tree_)) +
               ", units " + std::to_string(factory->GetUnitCount()) + ", waiting:" + waiting;
    }
    static bool ShellKeyExists() {
        HKEY key = nullptr;
        if (::RegOpenKeyExA(HKEY_CURRENT_USER, CShellParam::kKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        ::RegCloseKey(key);
        return true;
    }

    // 0x851F as the host sends it; returns once the step has run.
    void StartUp(int pending) {
        GetConfig()->SetInt(mavrin_config::kStartupHandled, 0);
        SendCallFunction("playlist", 0x851F, pending, 0);
        ASSERT_TRUE(view_test::PumpUntil([&] { return GetConfig()->GetInt(mavrin_config::kStartupHandled, 0) == 1; }));
        EXPECT_FALSE(ShellKeyExists()) << "a request is used once";
    }

    // The player's exit (the automatic playlist saved, the plug-in finalised, the units gone)
    // and its next start, with its start-up step.
    void ExitAndStartAgain() {
        SendCallFunction("playlist", 0x8527, 0, 0);
        ASSERT_TRUE(saving_test::FileExists(automatic_));
        plugin_->Finalize();
        initialised_ = false;
        playlist_test::Pump();
        plugin_.reset();
        GetUnitFactory()->RemoveAllUnits();
        Initialise();
        StartUp(1);
    }

    // Waits until the view shows exactly these files (in this order unless anyOrder).
    void ExpectList(std::vector<std::string> expected, bool anyOrder = false) {
        if (anyOrder) std::sort(expected.begin(), expected.end());
        auto current = [&] {
            std::vector<std::string> paths = Paths();
            if (anyOrder) std::sort(paths.begin(), paths.end());
            return paths;
        };
        const bool reached = view_test::PumpUntil([&] { return Settled() && current() == expected; }, 15000);
        EXPECT_TRUE(reached) << "shown: " << ::testing::PrintToString(Paths()) << "; " << State();
    }

    // Nothing more comes: a stream opened now is shown last, after anything queued before it.
    void ExpectNothingMore() {
        const std::vector<std::string> before = Paths();
        ASSERT_TRUE(GetUnitFactoryMgr()->OpenUrl(kMarker, FALSE, 0, 0));
        ASSERT_TRUE(view_test::PumpUntil([&] { return Settled() && !AllPaths().empty() && AllPaths().back() == kMarker; },
                                         15000))
            << State();
        EXPECT_EQ(Paths(), before);
    }
    static constexpr const char* kMarker = "http://end.example/marker";

    // The files of a saved list, without the end markers; empty when it cannot be read.
    static std::vector<std::string> SavedFiles(const std::wstring& path) {
        std::vector<std::string> paths;
        CMvlFile file;
        if (file.OpenForRead(path) != 1) return paths;
        MVL_ENTRY_INFO entry;
        while (file.ReadEntry(entry))
            if (!entry.text.empty() && entry.text != kMarker) paths.push_back(entry.text);
        return paths;
    }

    std::vector<std::string> AllPaths() {
        std::vector<std::string> paths;
        for (FACTORY_UNIT_INFO* unit : GetUnitFactory()->GetAllUnits())
            if (unit->nodeKind == kNodeFile) paths.push_back(unit->path);
        return paths;
    }
    std::vector<FACTORY_UNIT_INFO*> Units() {
        std::vector<FACTORY_UNIT_INFO*> units;
        for (FACTORY_UNIT_INFO* unit : GetUnitFactory()->GetAllUnits())
            if (unit->path != kMarker) units.push_back(unit);
        return units;
    }

    // The file units without the end markers.
    std::vector<std::string> Paths() {
        std::vector<std::string> paths;
        for (const std::string& path : AllPaths())
            if (path != kMarker) paths.push_back(path);
        return paths;
    }

    void Request(const std::string& options, const std::vector<std::string>& files) {
        CShellParam sender;
        std::string quoted;
        for (const std::string& file : files) quoted += "\"" + file + "\"";
        sender.AddFiles(quoted);
        for (const std::string& option : CShellParam::SplitOptions(options)) sender.AddOption(option);
        sender.WriteOptions();
    }

    // An automatic playlist of a and b, as a previous session left it.
    void PreviousSession() {
        CMvlFile file;
        ASSERT_EQ(file.WriteHeader(automatic_), 1);
        file.WriteFileEntry(0, "a", files_[0], 1, 0, 1, 1, 0);
        file.WriteFileEntry(0, "b", files_[1], 2, 0, 1, 1, 0);
        ASSERT_TRUE(file.Close());
    }

    bool KernelMessageSent(const char* target, UINT message, KernelMessageRecord* found = nullptr) {
        for (const KernelMessageRecord& record : TestGetKernelMessages())
            if (record.target == target && record.message == message) {
                if (found) *found = record;
                return true;
            }
        return false;
    }

    playlist_test::RecorderWindow kernel_;
    std::unique_ptr<playlist_test::PluginLibrary> plugin_;
    bool initialised_ = false;
    HWND tree_ = nullptr;
    std::string automatic_;
    std::string backup_;
    std::string lib_;
    std::vector<std::string> files_;
};

TEST_F(StartupFlow, ListSavedAtExitComesBackAtTheNextStart) {
    StartUp(1);
    ExpectNothingMore();
    EXPECT_TRUE(Paths().empty()) << "no last playlist yet";
    const std::string sub = base::JoinPath(lib_, "Disc");
    ::CreateDirectoryA(sub.c_str(), nullptr);
    ASSERT_TRUE(view_test::WriteWav(base::JoinPath(sub, "e.wav"), "e", "Band", 3));
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnits({sub, files_[2]}, FALSE, 0, 0));
    ASSERT_TRUE(view_test::PumpUntil([&] { return Settled() && Paths().size() == 2; })) << State();
    const std::vector<std::string> before = Paths();
    ASSERT_EQ(before.front(), base::JoinPath(sub, "e.wav"));

    ExitAndStartAgain();
    ExpectList(before);
    int folders = 0;
    for (FACTORY_UNIT_INFO* unit : Units()) folders += unit->nodeKind == kNodeFolder;
    EXPECT_EQ(folders, 1) << "the folder comes back with its file";
}

TEST_F(StartupFlow, AFavouriteFolderWithTwoRowsDraggedInComesBackAtTheNextStart) {
    StartUp(1);
    ExpectNothingMore();
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnits({files_[0], files_[1], files_[2]}, FALSE, 0, 0));
    ExpectList({files_[0], files_[1], files_[2]});
    ASSERT_TRUE(view_test::PumpUntil([&] { return Idle(); })) << State();
    HWND window = playlist_test::FindPlaylistWindow();
    ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    playlist_test::Pump();

    // The menu command asks for a name; the host makes the folder and the view shows it.
    const std::string name = base::ToAnsi(L"내 즐겨듣기");
    auto favourite = [&]() -> FACTORY_UNIT_INFO* {
        for (FACTORY_UNIT_INFO* unit : Units())
            if (unit->nodeKind == kNodeFolder && unit->title == name) return unit;
        return nullptr;
    };
    {
        saving_test::DialogAnswerer answerer("즐겨듣기 폴더추가", [](HWND dialog) {
            ::SetDlgItemTextW(dialog, 4034, L"내 즐겨듣기");
            ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        ::SendMessageW(::GetParent(tree_), WM_COMMAND, MAKEWPARAM(36037, 0), 0);
        EXPECT_EQ(answerer.answered(), 1);
    }
    ASSERT_TRUE(view_test::PumpUntil([&] { return Idle() && favourite() && favourite()->hItem; })) << State();
    EXPECT_EQ(GetUnitFactory()->GetUnitImageIndex(favourite()), kImageFavouriteClosed);

    // Click the first row, Ctrl+click the second, and drag them onto the folder.
    auto rowOf = [&](const std::string& path) -> HTREEITEM {
        for (FACTORY_UNIT_INFO* unit : Units())
            if (unit->path == path) return unit->hItem;
        return nullptr;
    };
    auto middle = [&](HTREEITEM row) {
        RECT r{};
        TreeView_GetItemRect(tree_, row, &r, TRUE);
        return POINT{r.left + 4, (r.top + r.bottom) / 2};
    };
    auto click = [&](HTREEITEM row, WPARAM keys) {
        const POINT p = middle(row);
        ::PostMessageW(tree_, WM_LBUTTONUP, keys, MAKELPARAM(p.x, p.y));
        ::SendMessageW(tree_, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(p.x, p.y));
        playlist_test::Pump();
    };
    click(rowOf(files_[0]), 0);
    click(rowOf(files_[1]), MK_CONTROL);
    const POINT from = middle(rowOf(files_[1]));
    const POINT to = middle(favourite()->hItem);
    POINT screen = to;
    ::ClientToScreen(tree_, &screen);
    ::SetCursorPos(screen.x, screen.y);
    ::PostMessageW(tree_, WM_MOUSEMOVE, MK_LBUTTON,
                   MAKELPARAM(from.x + 2 * ::GetSystemMetrics(SM_CXDRAG) + 4, from.y - 12));
    ::PostMessageW(tree_, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    ::SendMessageW(tree_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    auto members = [&] {
        std::vector<std::string> paths;
        FACTORY_UNIT_INFO* folder = favourite();
        for (FACTORY_UNIT_INFO* unit : Units())
            if (folder && unit->parentId == folder->unitId) paths.push_back(unit->path);
        return paths;
    };
    const std::vector<std::string> inside{files_[0], files_[1]};
    ASSERT_TRUE(view_test::PumpUntil([&] { return Settled() && members() == inside; }))
        << ::testing::PrintToString(members()) << "; " << State();
    {
        SCOPED_TRACE("after the drag");
        ExpectList({files_[2], files_[0], files_[1]});
    }

    // Exit and start again: the folder is there with its two rows.
    ExitAndStartAgain();
    {
        SCOPED_TRACE("after the restart");
        ExpectList({files_[2], files_[0], files_[1]});
    }
    ASSERT_NE(favourite(), nullptr);
    EXPECT_EQ(members(), inside);
    const int image = GetUnitFactory()->GetUnitImageIndex(favourite());
    EXPECT_TRUE(image == kImageFavouriteClosed || image == kImageFavouriteOpen) << image;
    ASSERT_NE(favourite()->hItem, nullptr);
    HTREEITEM child = TreeView_GetChild(tree_, favourite()->hItem);
    int rows = 0;
    for (; child; child = TreeView_GetNextSibling(tree_, child)) ++rows;
    EXPECT_EQ(rows, 2);
}

TEST_F(StartupFlow, AddInCapitalsWaitsForTheLastPlaylistAndLaterAddsAtOnceWithoutPlaying) {
    PreviousSession();
    Request("/ADD ", {files_[2]});
    StartUp(1);
    ExpectList({files_[0], files_[1], files_[2]});
    EXPECT_EQ(GetUnitFactory()->GetActiveUnit(), nullptr) << "auto-play is off";

    Request("/add ", {files_[3]});
    StartUp(0);
    ExpectList({files_[0], files_[1], files_[2], files_[3]});
    EXPECT_EQ(GetUnitFactory()->GetActiveUnit(), nullptr);
}

TEST_F(StartupFlow, AddAtAFirstStartWithoutALastPlaylistStillAddsTheFiles) {
    Request("/add ", {files_[2], files_[3]});
    StartUp(1);
    // The registry gives the files of one request in an order of its own.
    ExpectList({files_[2], files_[3]}, true);
}

TEST_F(StartupFlow, PlayBacksTheLastPlaylistUpAfterTheAlertAndReplacesTheList) {
    PreviousSession();
    const std::string previous = ReadWholeFile(automatic_);
    Request("/play ", {files_[2]});
    {
        saving_test::DialogAnswerer alert(kAlertCaption, [](HWND dialog) { ::PostMessageW(dialog, WM_COMMAND, IDOK, 0); });
        StartUp(1);
        EXPECT_EQ(alert.answered(), 1);
    }
    EXPECT_EQ(GetConfig()->GetInt(mavrin_config::kAlertSuppressed, 0), 1) << "the box starts ticked";
    EXPECT_EQ(ReadWholeFile(backup_), previous);
    EXPECT_EQ(ReadWholeFile(automatic_), previous) << "an empty list is not saved over it";
    ExpectList({files_[2]});
    ExpectNothingMore();  // the last playlist is not loaded
    ASSERT_TRUE(view_test::PumpUntil([] { return GetUnitFactory()->GetActiveUnit() != nullptr; }));
    EXPECT_EQ(GetUnitFactory()->GetActiveUnit()->path, files_[2]);
    GetAudio()->Stop();

    // Later, with the alert suppressed: the list shown is saved and backed up, then replaced.
    Request("/play ", {files_[3]});
    {
        saving_test::DialogAnswerer alert(kAlertCaption, [](HWND dialog) { ::PostMessageW(dialog, WM_COMMAND, IDOK, 0); });
        StartUp(0);
        EXPECT_EQ(alert.answered(), 0);
    }
    ExpectList({files_[3]});
    GetAudio()->Stop();
    const std::string backup = ReadWholeFile(backup_);
    EXPECT_NE(backup.find(files_[2]), std::string::npos);
    EXPECT_EQ(backup.find(files_[0]), std::string::npos);
}

// Files are added while the alert stands open: the replacement waits for them, so the saved list
// and its backup hold the whole list, and the new files replace all of it.
TEST_F(StartupFlow, PlayWaitsForALoadBegunUnderTheAlertAndBacksUpTheWholeList) {
    StartUp(1);
    ExpectNothingMore();
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnits({files_[0]}, FALSE, 0, 0));
    ASSERT_TRUE(view_test::PumpUntil([&] { return Settled() && Paths().size() == 1; })) << State();
    Request("/play ", {files_[2]});
    {
        const std::string added = files_[1];
        saving_test::DialogAnswerer alert(kAlertCaption, [added](HWND dialog) {
            GetUnitFactoryMgr()->OpenUnits({added}, FALSE, 0, 0);
            ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        StartUp(0);
        EXPECT_EQ(alert.answered(), 1);
    }
    ExpectList({files_[2]});
    const std::string backup = ReadWholeFile(backup_);
    EXPECT_NE(backup.find(files_[0]), std::string::npos);
    EXPECT_NE(backup.find(files_[1]), std::string::npos) << "the files added under the alert are backed up too";
    EXPECT_EQ(backup.find(files_[2]), std::string::npos);
    GetAudio()->Stop();
}

TEST_F(StartupFlow, ARequestThatComesWhileTheAlertWaitsRunsAfterTheFirstOnItsOwn) {
    Request("/play ", {files_[0], files_[1]});
    bool nested = false;
    {
        saving_test::DialogAnswerer alert(kAlertCaption, [&](HWND dialog) {
            // The player is started again while the alert waits, and its half second passes
            // (the start-up timer, 0xF001, as it would fire inside the alert's loop).
            Request("/add ", {files_[2]});
            SendCallFunction("playlist", 0x851F, 0, 0);
            ::PostMessageW(playlist_test::FindPlaylistWindow(), WM_TIMER, 0xF001, 0);
            playlist_test::Pump();
            nested = GetConfig()->GetInt(mavrin_config::kStartupHandled, 0) != 0;
            ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        GetConfig()->SetInt(mavrin_config::kStartupHandled, 0);
        SendCallFunction("playlist", 0x851F, 1, 0);
        ASSERT_TRUE(view_test::PumpUntil([&] { return GetConfig()->GetInt(mavrin_config::kStartupHandled, 0) == 1; }));
        EXPECT_EQ(alert.answered(), 1);
    }
    EXPECT_FALSE(nested) << "a second step ran inside the first";
    // The first request replaced the list (its two files in the registry's order); the second
    // then added its file, and was used up.
    ExpectList({files_[0], files_[1], files_[2]}, true);
    EXPECT_EQ(Paths().back(), files_[2]);
    EXPECT_TRUE(view_test::PumpUntil([&] { return !ShellKeyExists(); }));
    GetAudio()->Stop();
}

TEST_F(StartupFlow, PlayKeepsTheListWhenItCannotBeSavedAndAddsTheNewFiles) {
    GetConfig()->SetInt(mavrin_config::kAlertSuppressed, 1);
    Request("/add ", {files_[2]});
    StartUp(0);
    ExpectList({files_[2]});
    PreviousSession();
    const std::string previous = ReadWholeFile(automatic_);
    {
        // Another program holds the automatic playlist: the shown list exists nowhere else.
        base::UniqueHandle held(::CreateFileA(automatic_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        Request("/play ", {files_[3]});
        StartUp(0);
        ExpectList({files_[2], files_[3]});
    }
    GetAudio()->Stop();
    EXPECT_EQ(ReadWholeFile(automatic_), previous);
    EXPECT_NE(ReadWholeFile(backup_), previous) << "the older list did not become the backup";
}

TEST_F(StartupFlow, DozariInCapitalsMakesTheRequestIgnoredAndNothingLoaded) {
    PreviousSession();
    // One file: which file of a request comes first is the registry's order.
    Request("/add ", {base::JoinPath(lib_, "skin.DOZARI")});
    StartUp(1);
    ExpectNothingMore();
    EXPECT_TRUE(Paths().empty());
}

TEST_F(StartupFlow, AlbumAloneGoesToTheAlbumPlugInAndTheLastPlaylistStillLoads) {
    PreviousSession();
    Request("/album ", {files_[2], files_[3]});
    StartUp(1);
    EXPECT_TRUE(KernelMessageSent("album", 0x8709));
    ExpectList({files_[0], files_[1]});
}

TEST_F(StartupFlow, SongListThroughTheWideReaderReplacesTheListWithOnlineTracks) {
    PreviousSession();
    StartUp(1);
    ExpectList({files_[0], files_[1]});

    TestSetOsVersion(6);
    Request("/SetSongList ", {});
    const std::string info = "album info";
    {
        HKEY created = nullptr;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, CShellParam::kKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                    &created, nullptr),
                  ERROR_SUCCESS);
        base::UniqueRegKey key(created);
        const std::string inverted = CShellParam::Invert(info);
        ::RegSetValueExA(key.get(), "Info", 0, REG_BINARY, reinterpret_cast<const BYTE*>(inverted.data()),
                         static_cast<DWORD>(inverted.size()));
        // More than five "*": fields after the sixth are dropped; "$" is dropped everywhere.
        std::wstring entry = L"77*\ubd04\ub0a0*Singer*Album*$x$*img*extra*more";
        for (wchar_t& c : entry) c = static_cast<wchar_t>(~static_cast<unsigned>(c) & 0xFFFF);
        ::RegSetValueExW(key.get(), L"{0A1B2C3D-0000-1111-2222-333344445555}", 0, REG_SZ,
                         reinterpret_cast<const BYTE*>(entry.c_str()), static_cast<DWORD>((entry.size() + 1) * 2));
    }
    StartUp(0);
    KernelMessageRecord stream;
    ASSERT_TRUE(KernelMessageSent("stream", 0x87D5, &stream));
    EXPECT_EQ(stream.lParam, static_cast<LPARAM>(info.size()));
    ASSERT_TRUE(view_test::PumpUntil([&] { return Settled() && !Units().empty(); }));
    const auto units = Units();
    ASSERT_EQ(units.size(), 1u) << "the old list was removed first";
    EXPECT_EQ(units[0]->sourceKind, kSourceOnlineMusic);
    const std::string expected[6] = {"77", base::Utf8ToAnsi("봄날"), "Singer", "Album", "x", "img"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(units[0]->online[i], expected[i]) << i;
}

TEST_F(StartupFlow, SaveRequestOpensThePlatformDialogAndSavesWhatIsTyped) {
    StartUp(1);
    ExpectNothingMore();
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnits({files_[0], files_[1]}, FALSE, 0, 0));
    ExpectList({files_[0], files_[1]});
    const std::string target = base::JoinPath(lib_, "chosen.m3u");
    saving_test::DialogAnswerer answerer("", [&](HWND dialog) {
        const std::wstring name = base::ToWide(target);
        if (!::SetDlgItemTextW(dialog, 0x47c, name.c_str())) ::SetDlgItemTextW(dialog, 0x480, name.c_str());
        ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    // Until the numbering pass has published the list the dialog saves the one before; ask again.
    ASSERT_TRUE(view_test::PumpUntil([&] {
        SendCallFunction("playlist", 0x851E, 0, 0);
        const std::string text = ReadWholeFile(target);
        const bool both = text.find(files_[0]) != std::string::npos && text.find(files_[1]) != std::string::npos;
        if (!both) ::DeleteFileA(target.c_str());
        return both;
    }));
    EXPECT_GE(answerer.answered(), 1);
}

}  // namespace

namespace {

TEST_F(StartupFlow, SaveAtExitWhileTheListStillLoadsWaitsForTheWholeList) {
    StartUp(1);
    ExpectNothingMore();
    std::vector<PCUBEUNIT> records(3000);
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].text[0] = std::to_string(i);
        records[i].text[1] = "Song " + std::to_string(i);
    }
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnitsPcube(records, FALSE, kInsertLast));
    // At once, as a player that quits during a long load asks.
    SendCallFunction("playlist", 0x8527, 0, 0);
    CMvlFile file;
    ASSERT_EQ(file.OpenForRead(automatic_), 1);
    size_t online = 0;
    MVL_ENTRY_INFO entry;
    while (file.ReadEntry(entry)) online += entry.formMarker == kSourceOnlineMusic;
    EXPECT_EQ(online, records.size());
}

// Another program cancels the end of the session after the query: the player runs on, so the
// list stays alive and the next exit saves it whole. Only a session that really ends tears the
// view down, and a torn-down view never writes over the saved list.
TEST_F(StartupFlow, CancelledLogOffKeepsTheListAndOnlyARealEndTearsTheViewDown) {
    StartUp(1);
    ExpectNothingMore();
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnits({files_[0], files_[1]}, FALSE, 0, 0));
    ASSERT_TRUE(view_test::PumpUntil([&] { return Settled() && Paths().size() == 2; })) << State();
    auto savedFiles = [&] { return SavedFiles(base::ToWide(automatic_)); };
    const HWND window = playlist_test::FindPlaylistWindow();

    // The query saves at once: a session may end without the host's own save.
    EXPECT_EQ(::SendMessageW(window, WM_QUERYENDSESSION, 0, 0), 1);
    EXPECT_EQ(savedFiles(), (std::vector<std::string>{files_[0], files_[1]}));
    ::SendMessageW(window, WM_ENDSESSION, FALSE, 0);  // cancelled by another program

    // The player runs on: the list still takes new files and the exit saves all of them.
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnits({files_[2]}, FALSE, 0, 0));
    ASSERT_TRUE(view_test::PumpUntil([&] { return Settled() && Paths().size() == 3; })) << State();
    SendCallFunction("playlist", 0x8527, 0, 0);
    const std::vector<std::string> whole{files_[0], files_[1], files_[2]};
    EXPECT_EQ(savedFiles(), whole);

    // The session really ends: the view goes, and a late save leaves the file as it was.
    EXPECT_EQ(::SendMessageW(window, WM_QUERYENDSESSION, 0, 0), 1);
    ::SendMessageW(window, WM_ENDSESSION, TRUE, 0);
    SendCallFunction("playlist", 0x8527, 0, 0);
    EXPECT_EQ(savedFiles(), whole);
}

// While alive, this process's HKEY_CURRENT_USER is a copy of the player's settings in which the
// shell's application-data folder is `folder`; other processes see the registry as it is.
class AppDataElsewhere {
public:
    explicit AppDataElsewhere(const std::wstring& folder) {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, kShadow);
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, kShadow, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, shadow_.put(),
                              nullptr) != ERROR_SUCCESS)
            return;
        base::UniqueRegKey settings, copy, shell;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Orvanta", 0, KEY_READ, settings.put()) == ERROR_SUCCESS &&
            ::RegCreateKeyExW(shadow_.get(), L"Software\\Orvanta", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, copy.put(),
                              nullptr) == ERROR_SUCCESS)
            ::RegCopyTreeW(settings.get(), nullptr, copy.get());
        if (::RegCreateKeyExW(shadow_.get(), L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                              0, nullptr, 0, KEY_ALL_ACCESS, nullptr, shell.put(), nullptr) != ERROR_SUCCESS ||
            ::RegSetValueExW(shell.get(), L"AppData", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                             static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS)
            return;
        active_ = ::RegOverridePredefKey(HKEY_CURRENT_USER, shadow_.get()) == ERROR_SUCCESS;
    }
    ~AppDataElsewhere() {
        ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        shadow_.reset();
        ::RegDeleteTreeW(HKEY_CURRENT_USER, kShadow);
    }
    AppDataElsewhere(const AppDataElsewhere&) = delete;
    AppDataElsewhere& operator=(const AppDataElsewhere&) = delete;
    bool active() const { return active_; }

private:
    static constexpr const wchar_t* kShadow = L"Software\\MavrinTestShadowUser";
    base::UniqueRegKey shadow_;
    bool active_ = false;
};

// A user whose profile folder has a name code page 949 cannot spell (Thai): the application-data
// folder is made all the same, and the list saved at exit lands in it.
TEST_F(StartupFlow, ListIsSavedAtExitForAUserWhoseFolderTheCodePageCannotSpell) {
    plugin_->Finalize();
    initialised_ = false;
    playlist_test::Pump();
    plugin_.reset();
    const std::wstring profile = base::JoinPath(base::ToWide(lib_), L"\x0E17\x0E14\x0E2A\x0E2D\x0E1A");
    ASSERT_TRUE(::CreateDirectoryW(profile.c_str(), nullptr));
    {
        AppDataElsewhere elsewhere(profile);
        ASSERT_TRUE(elsewhere.active());
        wchar_t named[MAX_PATH] = {};
        ASSERT_HRESULT_SUCCEEDED(::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, named));
        ASSERT_EQ(std::wstring(named), profile);
        Initialise();  // the folder is found and made here
    }
    const std::wstring folder = profile + L"\\Orvanta\\Mavrin";
    EXPECT_NE(::GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);

    StartUp(1);
    ExpectNothingMore();
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnits({files_[0], files_[1]}, FALSE, 0, 0));
    ASSERT_TRUE(view_test::PumpUntil([&] { return Settled() && Paths().size() == 2; })) << State();
    SendCallFunction("playlist", 0x8527, 0, 0);
    EXPECT_EQ(SavedFiles(folder + L"\\Mavrin.mvl"), (std::vector<std::string>{files_[0], files_[1]}));
    EXPECT_FALSE(saving_test::FileExists(automatic_)) << "the usual folder is not the user's";
}

}  // namespace
