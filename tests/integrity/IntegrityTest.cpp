// The list never loses, duplicates or corrupts an entry when work overlaps: each case is a
// fault that overlapping work once caused.
#include <functional>
#include <set>

#include "CTagBatchDlg.h"
#include "IntegrityFixture.h"
#include "LockProbe.h"

using namespace integrity_test;
using Strings = std::vector<std::string>;

namespace {

// Rows deleted by a removal whose numbering pass was overtaken left their handles in the
// removal set; new rows given those handles were skipped by every pass (no number, not saved).
TEST_F(IntegrityTest, RowsOfAnOvertakenRemovalLeaveNoTraceForNewRows) {
    Open(1);
    Load(Tracks("old", 40));
    std::vector<HTREEITEM> deleted;
    std::vector<std::string> names;
    for (int i = 0; i < 40; i += 2) names.push_back(base::Format("old%02d", i));
    Select(names);
    for (const std::string& name : names) deleted.push_back(Row(name));
    KeyUp(VK_DELETE);
    // Before the removal's numbering pass has run, a move overtakes it.
    Select({"old01"});
    ASSERT_EQ(View().MoveSelection(Row("old39"), 3), 1);
    WaitSettled();
    for (HTREEITEM row : deleted) EXPECT_FALSE(View().InRemovalSet(row));

    // New rows (which may be given the deleted rows' handles) are numbered, listed and saved.
    const std::vector<std::string> added = Tracks("new", 20);
    Load(added);
    ExpectConsistent();
    const std::vector<std::string> rows = RowPaths();
    ASSERT_EQ(rows.size(), 40u);
    EXPECT_EQ(SavedPaths(), rows);
    ASSERT_TRUE(View().DisplayOrder());
    EXPECT_EQ(View().DisplayOrder()->size(), 40u);
}

// Ctrl+A set the select-all flag; a load then added unselected rows, and Delete still emptied
// the whole list.
TEST_F(IntegrityTest, SelectAllDoesNotReachRowsAddedAfterIt) {
    Open(1);
    Load(Tracks("a", 6));
    KeyDown('A', {VK_CONTROL});
    ASSERT_TRUE(View().SelectAllFlag());
    Load(Tracks("b", 1));
    KeyUp(VK_DELETE);
    WaitSettled();
    EXPECT_EQ(Outline(), (Strings{"b00"}));
    ExpectConsistent();
}

// After a removal, until the next numbering pass, the published display order still pointed at
// the removed (freed) units; readers that do not wait for that pass read them.
TEST_F(IntegrityTest, ReadersRightAfterARemovalSeeOnlyWhatStays) {
    Open(1);
    Load(Tracks("t", 30, ".mp3"));
    Select({"t03", "t04", "t10", "t11", "t29"});
    KeyUp(VK_DELETE);
    // No message has been handled since: no numbering pass can have published yet.
    const std::vector<std::string> rows = RowPaths();
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(SavedPaths(), rows);
    auto order = View().DisplayOrder();
    ASSERT_TRUE(order);
    std::vector<std::string> published;
    for (FACTORY_UNIT_INFO* unit : *order) published.push_back(unit->path);
    EXPECT_EQ(published, rows);
    for (FACTORY_UNIT_INFO* unit : View().PlayOrder().ShuffledList()) EXPECT_FALSE(unit->IsRemoved());

    // The tag batch dialog's import button.
    CTagBatchDlg* dialog = CTagBatchDlg::Open(View());
    ASSERT_NE(dialog, nullptr);
    const int before = dialog->RowCount();
    dialog->TakeFromPlaylist();
    std::vector<std::string> imported;
    for (int i = before; i < dialog->RowCount(); ++i) imported.push_back(dialog->RowPath(i));
    EXPECT_EQ(imported, rows);
    WaitSettled();
    ExpectConsistent();
}

// Unit texts are shared by the tag refresh worker and the user-interface thread; each side
// writes them only while it holds the units' lock, and reads them under it.
TEST_F(IntegrityTest, TagRefreshWritesTheTitleOnlyUnderTheUnitsLock) {
    Open(1);
    Load(Tracks("x", 3));
    FACTORY_UNIT_INFO* unit = UnitNamed("x00");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->title.get(), "Band - x00");
    GetConfig()->SetInt(mavrin_config::kTitleStyle, 0);
    // The refresh takes the lock to compare patterns, reads the file, and takes it again to
    // write. The probe lets the first taker through and takes the lock back; when it has it
    // again before the write, the writer must wait for it. A worker that wrote before the probe
    // was back tells nothing, and the refresh is asked again, with another pattern so that it
    // writes another title.
    int decided = 0;
    for (int attempt = 0; attempt < 8 && !decided; ++attempt) {
        SCOPED_TRACE(base::Format("attempt %d", attempt));
        GetConfig()->SetString(mavrin_config::kTitlePattern, base::Format("%%title%% [probe %d]", attempt).c_str());
        const std::string before = unit->title;
        bool backInTime = false;
        bool waiterSeen = false;
        std::string whileHeld;
        LockProbe probe(unit->lock, {LockProbe::WaitForWaiter(), LockProbe::LetOneThrough(), LockProbe::Call([&] {
                                         backInTime = unit->title.get() == before;
                                         if (!backInTime) return;
                                         const DWORD start = ::GetTickCount();
                                         while (!LockProbe::HasWaiter(unit->lock) && ::GetTickCount() - start < 10000)
                                             ::Sleep(1);
                                         waiterSeen = LockProbe::HasWaiter(unit->lock);
                                         whileHeld = unit->title.get();
                                     }),
                                     LockProbe::Release()});
        ASSERT_TRUE(probe.Start());
        View().RefreshVisible(0, 1);
        ASSERT_TRUE(commands_test::PumpUntil([&] { return probe.Finished(); }));
        WaitSettled();
        EXPECT_NE(unit->title.get(), before) << "the refresh wrote no new title";
        if (!backInTime) continue;
        ++decided;
        EXPECT_EQ(probe.WaitersSeen(), 1);
        EXPECT_TRUE(waiterSeen);
        EXPECT_EQ(whileHeld, before) << "written while another thread held the units' lock";
    }
    EXPECT_EQ(decided, 1) << "the refresh always wrote before the probe had the lock back";
}

TEST_F(IntegrityTest, UserInterfaceThreadTakesTheUnitsLockForItsTexts) {
    Open(1);
    Load(Tracks("y", 3));
    Load(Tracks("z", 3, ".mp3"));
    FACTORY_UNIT_INFO* unit = UnitNamed("y01");
    ASSERT_NE(unit, nullptr);
    GetConfig()->SetInt(mavrin_config::kTitleStyle, 0);
    GetConfig()->SetString(mavrin_config::kTitlePattern, "%title% [probe]");

    // A writer: the previous/current/next title refresh of host message 0x8524. The tag worker
    // reads the stored pattern (first waiter), then this thread stores what it read (second).
    {
        const std::string before = unit->title;
        std::string whileHeld;
        LockProbe probe(unit->lock, {LockProbe::WaitForWaiter(), LockProbe::LetOneThrough(), LockProbe::WaitForWaiter(),
                                      LockProbe::Call([&] { whileHeld = unit->title.get(); }), LockProbe::Release()},
                        10000);
        ASSERT_TRUE(probe.Start());
        View().ReadUnitTags(unit);
        ASSERT_TRUE(commands_test::PumpUntil([&] { return probe.Finished(); }));
        EXPECT_EQ(probe.WaitersSeen(), 2) << "0x8524 wrote the title without the unit's lock";
        EXPECT_EQ(whileHeld, before);
        EXPECT_NE(unit->title.get(), before);
    }
    // A reader: the tag batch dialog's import takes the title as the lock's holder leaves it.
    {
        CTagBatchDlg* dialog = CTagBatchDlg::Open(View());
        ASSERT_NE(dialog, nullptr);
        FACTORY_UNIT_INFO* music = UnitNamed("z01");
        ASSERT_NE(music, nullptr);
        const int first = dialog->RowCount();
        LockProbe probe(music->lock, {LockProbe::WaitForWaiter(), LockProbe::Call([&] { music->title = "written last"; }),
                                       LockProbe::Release()},
                        10000);
        ASSERT_TRUE(probe.Start());
        dialog->TakeFromPlaylist();
        ASSERT_TRUE(commands_test::PumpUntil([&] { return probe.Finished(); }));
        ASSERT_EQ(dialog->RowCount(), first + 3);
        EXPECT_EQ(dialog->CellText(first + 1, 1), "written last") << "read while another thread held the unit's lock";
    }
    WaitSettled();
}

// Keeping only the selection used to free and push units on a worker while this thread's
// handlers could hold unit pointers; it changes the host's units before the command returns.
TEST_F(IntegrityTest, RemoveOthersIsDoneBeforeTheCommandReturns) {
    Open(1);
    Load(Tracks("k", 6));
    Select({"k01", "k04"});
    KeyUp(VK_DELETE, {VK_CONTROL});
    std::vector<std::string> kept;
    for (FACTORY_UNIT_INFO* unit : GetUnitFactory()->GetAllUnits()) kept.push_back(std::string(base::FileNamePart(unit->path)));
    EXPECT_EQ(kept, (Strings{"k01.wav", "k04.wav"}));
    WaitSettled();
    EXPECT_EQ(Outline(), (Strings{"k01", "k04"}));
    ExpectConsistent();
}

// A load asked for while a removal holds the list used to start at once and insert rows into
// the half-removed list; it waits for the removal's end.
TEST_F(IntegrityTest, LoadAskedForDuringARemovalWaitsForItsEnd) {
    Open(1);
    host_.autoLoad = false;
    const int before = host_.loadsReceived;
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnits(Tracks("w", 3), FALSE, 0, 0));
    ASSERT_TRUE(commands_test::PumpUntil([&] { return host_.loadsReceived > before && !IsGeneratorWorking(); }));
    auto& shared = playlist_view::Shared();
    shared.removing.store(true);
    View().StartLoad(0, 0);
    ASSERT_TRUE(commands_test::PumpUntil([&] { return shared.runningWorkers.load() == 0 && !shared.loading.load(); }));
    EXPECT_EQ(Tree().RowCount(), 0) << "rows inserted while a removal held the list";
    shared.removing.store(false);
    WaitSettled();
    EXPECT_EQ(Outline(), (Strings{"w00", "w01", "w02"}));
    ExpectConsistent();
}

// The host's remove-and-play request (0x851B) had no busy test.
TEST_F(IntegrityTest, RemoveAndPlayIsRefusedWhileTheListChanges) {
    Open(1);
    Load(Tracks("r", 3));
    FACTORY_UNIT_INFO* unit = UnitNamed("r01");
    ASSERT_NE(unit, nullptr);
    auto& shared = playlist_view::Shared();
    shared.removing.store(true);
    View().RemoveUnitAndPlay(unit, nullptr);
    shared.removing.store(false);
    EXPECT_EQ(GetUnitFactory()->FindUnit(unit->unitId), unit);
    EXPECT_EQ(Outline(), (Strings{"r00", "r01", "r02"}));
    WaitSettled();
    View().RemoveUnitAndPlay(unit, nullptr);
    WaitSettled();
    EXPECT_EQ(Outline(), (Strings{"r00", "r02"}));
    ExpectConsistent();
}

// Removing rows while a tag refresh ran used to pump every message (for up to 5 s) with the
// removal half done; nothing else runs until the removal is complete.
TEST_F(IntegrityTest, RemovalDispatchesNothingWhileHalfDone) {
    Open(1);
    Load(Tracks("p", 4));
    FACTORY_UNIT_INFO* unit = UnitNamed("p00");
    ASSERT_NE(unit, nullptr);
    Gate go;
    // The refresh worker is held at the first row's unit, so that it is still running.
    LockProbe probe(unit->lock, {LockProbe::WaitForWaiter(), LockProbe::Call([&] { go.Wait(); }), LockProbe::Release()});
    ASSERT_TRUE(probe.Start());
    View().RefreshVisible(0, 1);
    ASSERT_TRUE(commands_test::PumpUntil([&] { return probe.WaitersSeen() == 1; }));

    struct Marker : base::Window {
        bool seen = false;
        bool seenWhileRemoving = false;
        LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
            if (msg == WM_APP + 7) {
                seen = true;
                seenWhileRemoving = playlist_view::Shared().removing.load();
                return 0;
            }
            return base::Window::WindowProc(msg, wp, lp);
        }
    } marker;
    static ATOM atom = base::Window::RegisterWindowClass(L"IntegrityMarker", 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(atom);
    ASSERT_TRUE(marker.Create(0, L"IntegrityMarker", L"", WS_POPUP, RECT{0, 0, 1, 1}, nullptr, 0));
    ::PostMessageW(marker.hwnd(), WM_APP + 7, 0, 0);
    Select({"p02"});
    KeyUp(VK_DELETE);
    go.Open();
    ASSERT_TRUE(commands_test::PumpUntil([&] { return marker.seen && probe.Finished(); }));
    EXPECT_FALSE(marker.seenWhileRemoving);
    marker.Destroy();
    WaitSettled();
    EXPECT_EQ(Outline(), (Strings{"p00", "p01", "p03"}));
    ExpectConsistent();
}

// The search worker walked row handles while rows were deleted, and trusted the row it found: a
// removal during a search made it report "no results" while the matching row stayed.
struct SearchInterruption {
    HWND tree = nullptr;
    int calls = 0;
    bool removed = false;
    std::function<void()> remove;
    HHOOK hook = nullptr;
};
SearchInterruption* g_interruption = nullptr;

// After the search's seventh call to the tree (part-way down the list), or after the call that
// takes all rows at once, the removal runs, before the search can ask anything more.
LRESULT CALLBACK AfterTreeCall(int code, WPARAM wp, LPARAM lp) {
    SearchInterruption* state = g_interruption;
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lp);
    if (code == HC_ACTION && state && !state->removed && call->hwnd == state->tree && (InSendMessageEx(nullptr) & ISMEX_SEND)) {
        ++state->calls;
        if (state->calls == 7 || call->message == WM_APP + 0x101) {
            state->removed = true;
            state->remove();
        }
    }
    return ::CallNextHookEx(state ? state->hook : nullptr, code, wp, lp);
}

TEST_F(IntegrityTest, SearchDuringARemovalStillFindsTheRowThatStays) {
    Open(1);
    Load(Tracks("s", 30));
    const HTREEITEM target = Row("s25");
    ASSERT_NE(target, nullptr);
    std::vector<std::string> doomed;
    for (int i = 1; i <= 20; ++i) doomed.push_back(base::Format("s%02d", i));
    TestClearMsgBoxes();
    SearchInterruption state;
    state.tree = Tree().hwnd();
    state.remove = [&] {
        Select(doomed);
        KeyUp(VK_DELETE);
    };
    state.hook = ::SetWindowsHookExW(WH_CALLWNDPROCRET, &AfterTreeCall, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(state.hook, nullptr);
    g_interruption = &state;
    View().SearchUnits("s25");
    const bool ended = commands_test::PumpUntil([&] {
        std::vector<HTREEITEM> selected;
        Tree().GetSelectedList(selected);
        return state.removed && ((selected.size() == 1 && selected[0] == target) || !TestGetMsgBoxes().empty());
    });
    g_interruption = nullptr;
    ::UnhookWindowsHookEx(state.hook);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(MsgBoxTexts().empty()) << "reported no results while s25 stayed";
    WaitSettled();
    EXPECT_EQ(Tree().RowCount(), 10);
    ExpectConsistent();
}

}  // namespace

namespace {

// Rows moved to the front of a folder kept a first-in-folder marker, so every rebuild (a view
// mode change, a sort) put them first again, in reverse, and first of the whole list in file
// view.
TEST_F(IntegrityTest, RowsMovedToTheFrontOfAFolderKeepTheirPlaceAtTheNextRebuild) {
    Open(0);
    Load({MakeLibrary()});
    ASSERT_EQ(View().MoveSelection(Row("a0"), 1), 0) << "nothing selected yet";
    Select({"b0"});
    ASSERT_EQ(View().MoveSelection(Row("a0"), 1), 1);
    WaitSettled();
    Select({"b1"});
    ASSERT_EQ(View().MoveSelection(Row("b0"), 1), 1);
    WaitSettled();
    const Strings moved{"Lib", " A", "  b1", "  b0", "  a0", "  a1", "  a2", " B", " loose"};
    EXPECT_EQ(Outline(), moved);
    View().SetViewMode(1);
    WaitSettled();
    EXPECT_EQ(Outline(), (Strings{"b1", "b0", "a0", "a1", "a2", "loose"}));
    View().SetViewMode(0);
    WaitSettled();
    Command(36034);
    WaitSettled();
    EXPECT_EQ(Outline(), moved);
    ExpectConsistent();
}

}  // namespace

namespace {

// Rows moved on their own level are put in place by reordering it: the rows keep their handles
// and folders their contents, and the host's list follows, so that a rebuild and the saved list
// show the same order.
TEST_F(IntegrityTest, RowsMovedOnTheirOwnLevelKeepTheirRowsAndTheHostFollows) {
    Open(0);
    Load({MakeLibrary()});
    const HTREEITEM b0 = Row("b0");
    Select({"B", "loose"});
    ASSERT_EQ(View().MoveSelection(Row("A"), 1), 1);
    WaitSettled();
    const Strings moved{"Lib", " B", "  b0", "  b1", " loose", " A", "  a0", "  a1", "  a2"};
    EXPECT_EQ(Outline(), moved);
    EXPECT_EQ(Row("b0"), b0) << "the folder's rows went with it, not copied";
    EXPECT_EQ(RowPaths(), SavedPaths());
    View().SetViewMode(1);
    WaitSettled();
    EXPECT_EQ(Outline(), (Strings{"b0", "b1", "loose", "a0", "a1", "a2"}));
    // In file view, rows moved after a later row and to the very end.
    Select({"b1", "a0"});
    ASSERT_EQ(View().MoveSelection(Row("a1"), 3), 1);
    WaitSettled();
    EXPECT_EQ(Outline(), (Strings{"b0", "loose", "a1", "b1", "a0", "a2"}));
    Select({"b0"});
    ASSERT_EQ(View().MoveSelection(Row("a2"), 3), 1);
    WaitSettled();
    EXPECT_EQ(Outline(), (Strings{"loose", "a1", "b1", "a0", "a2", "b0"}));
    EXPECT_EQ(RowPaths(), SavedPaths());
    View().SetViewMode(0);
    WaitSettled();
    Command(36034);
    WaitSettled();
    // Moved in file view, each took the folder of the row it followed.
    EXPECT_EQ(Outline(), (Strings{"Lib", " B", " loose", " A", "  a1", "  b1", "  a0", "  a2", "  b0"}));
    ExpectConsistent();
}

}  // namespace

namespace {

// Stops the running rebuild from the call that put back its first rows: at least this many,
// fewer than the tree held before. Any other message to the tree before the rebuild (a repaint,
// a tag result) finds the old rows; an abort then would come before the load and be dropped.
int g_stopAfterRows = 0;
LRESULT g_stopBelowRows = 0;
HWND g_stopTree = nullptr;
LRESULT CALLBACK StopLoadAfterRows(int code, WPARAM wp, LPARAM lp) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lp);
    if (code == HC_ACTION && g_stopAfterRows && call->hwnd == g_stopTree) {
        const LRESULT rows = ::SendMessageW(g_stopTree, TVM_GETCOUNT, 0, 0);
        if (rows >= g_stopAfterRows && rows < g_stopBelowRows) {
            g_stopAfterRows = 0;
            playlist_view::Shared().abortLoad.store(true);
        }
    }
    return ::CallNextHookEx(nullptr, code, wp, lp);
}

// A rebuild deleted every row but left the units' handles: a unit placed after one not walked
// yet was inserted after a deleted row (on Windows the control reads freed memory; here it
// refused, and the rebuild stopped there), and after a stopped rebuild the playing unit's stale
// handle was scrolled to. The tree's checking mode fails the test on any such use.
TEST_F(IntegrityTest, RebuildNeverHandsTheTreeADeletedRowsHandle) {
    Open(1);
    Load(Tracks("x", 3));
    FACTORY_UNIT_INFO* first = UnitNamed("x00");
    ASSERT_NE(first, nullptr);
    // Two units placed after x00, then x00 moved below them: n00's place is "after x00", a unit
    // that comes later in the list.
    const int before = host_.loadsReceived;
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnits(Tracks("n", 2), FALSE, first->unitId, 0));
    ASSERT_TRUE(commands_test::PumpUntil([&] { return host_.loadsReceived > before && Settled(); }));
    Select({"x00"});
    ASSERT_EQ(View().MoveSelection(Row("n01"), 3), 1);
    WaitSettled();
    const Strings order{"n00", "n01", "x00", "x01", "x02"};
    ASSERT_EQ(Outline(), order);
    View().StartLoad(1, 0);
    WaitSettled();
    EXPECT_EQ(Outline(), order);

    // A rebuild stopped after its first batch (of several): the units it did not reach have no row.
    std::string m3u = "#EXTM3U\r\n";
    for (int i = 0; i < 10000; ++i) m3u += base::Format("C:\\rebuild\\t%04d.mp3\r\n", i);
    const std::string list = File("long.m3u");
    FILE* file = std::fopen(list.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(m3u.data(), 1, m3u.size(), file);
    std::fclose(file);
    const int loads = host_.loadsReceived;
    ASSERT_TRUE(GetUnitFactoryMgr()->LoadPlaylistFile(list.c_str(), FALSE, FALSE));
    ASSERT_TRUE(commands_test::PumpUntil([&] { return host_.loadsReceived > loads && Settled(); }));
    FACTORY_UNIT_INFO* late = GetUnitFactory()->GetAllUnits().back();
    GetUnitFactory()->SetActiveUnit(late);
    // Stopped from within its first batch's call to this thread, before it goes on.
    g_stopAfterRows = 1024;
    g_stopBelowRows = static_cast<LRESULT>(Tree().RowCount());
    g_stopTree = Tree().hwnd();
    HHOOK hook = ::SetWindowsHookExW(WH_CALLWNDPROCRET, &StopLoadAfterRows, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    View().StartLoad(1, 0);
    const bool stopped = commands_test::PumpUntil([&] { return !playlist_view::Shared().loading.load() && g_stopAfterRows == 0; });
    ::UnhookWindowsHookEx(hook);
    ASSERT_TRUE(stopped);
    ASSERT_LT(Tree().RowCount(), 10005) << "the rebuild was not stopped";
    View().OnActiveUnitChanged();
    View().SelectCurrent();
    TestClearMsgBoxes();
    // The next load finishes the rebuild.
    View().StartLoad(0, 0);
    WaitSettled();
    EXPECT_EQ(Tree().RowCount(), 10005);
    ExpectConsistent();
}

// A rebuild used to hold the row lock while it had this thread delete the rows; a removal here
// meanwhile waited for that lock, and neither went on. The two meet in a child process, which
// is ended when it does not finish in time.
TEST_F(IntegrityTest, RemovalDuringARebuildsDeletionDoesNotDeadlock) {
    wchar_t exe[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(exe) + L"\" --gtest_filter=IntegrityTest.DeadlockChild";
    ::SetEnvironmentVariableW(L"INTEGRITY_DEADLOCK_CHILD", L"1");
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                          &startup, &process);
    ::SetEnvironmentVariableW(L"INTEGRITY_DEADLOCK_CHILD", nullptr);
    ASSERT_TRUE(started);
    ::CloseHandle(process.hThread);
    const DWORD waited = ::WaitForSingleObject(process.hProcess, 20000);
    if (waited != WAIT_OBJECT_0) ::TerminateProcess(process.hProcess, 3);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hProcess);
    EXPECT_EQ(waited, WAIT_OBJECT_0) << "the rebuild and the removal waited for each other";
    EXPECT_EQ(code, 0u);
}

// Waits until another thread's sent message waits for this thread (it is not handled).
bool SentMessageWaiting(DWORD limitMs) {
    const DWORD start = ::GetTickCount();
    while (!(HIWORD(::GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE)) {
        if (::GetTickCount() - start > limitMs) return false;
        ::Sleep(1);
    }
    return true;
}

TEST_F(IntegrityTest, DeadlockChild) {
    if (!::GetEnvironmentVariableW(L"INTEGRITY_DEADLOCK_CHILD", nullptr, 0)) GTEST_SKIP() << "run by its parent test";
    Open(1);
    Load(Tracks("d", 3));
    View().StartLoad(1, 0);
    // The rebuild's first call to this thread switches redrawing off; the next one deletes the
    // rows.
    ASSERT_TRUE(SentMessageWaiting(20000));
    MSG msg;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    ASSERT_TRUE(SentMessageWaiting(20000));
    View().DeleteRowsSafely([] {});
    WaitSettled();
    EXPECT_EQ(Outline(), (Strings{"d00", "d01", "d02"}));
}

}  // namespace
