// Kernel messages to "playlist" about what to play: next and previous units, the end of a
// unit, the neighbours of the active unit, and the list requests that go with them.
#include "core/PluginModule.h"
#include "window/CPlaylistWnd.h"

namespace {

constexpr UINT kCmdStopAtExit = 0x10;

CConfig* Config() { return GetConfig(); }
// A missing configuration reads as 0, the same as a setting that was never stored, so shuffle is
// then off and the repeat mode is 0.
int ConfigInt(const char* name) {
    CConfig* config = Config();
    return config ? config->GetInt(name, 0) : 0;
}
bool ShuffleOn() { return ConfigInt(mavrin_config::kShuffle) != 0; }
int RepeatMode() { return ConfigInt(mavrin_config::kRepeatMode); }

// Display-order rule of a repeat mode: repeat one walks the list like repeat all.
int RuleFor(int repeatMode) {
    // Modes 0, 1, 2, 3 give rules 0, 1, 1, 3; a value outside that range falls back to rule 0.
    if (repeatMode == 3) return 3;
    return (repeatMode == 1 || repeatMode == 2) ? 1 : 0;
}

// Without an audio object this is 0, so OnPreviousUnit and OnNextUnit then take their "state 0"
// branch and set the active unit themselves.
int AdvanceState() {
    CAudio* audio = GetAudio();
    return audio ? audio->GetAdvanceState() : 0;
}

void PlayUnit(FACTORY_UNIT_INFO* unit) {
    if (!unit) return;
    if (CAudio* audio = GetAudio()) audio->Play(unit);
}

// The message parameter carries the address of the caller's pointer variable. A null address is
// skipped, but a null value is still written, so the caller can tell that there is no such unit.
template <typename T>
void Fill(WPARAM out, T* value) {
    if (out) *reinterpret_cast<T**>(out) = value;
}

void RedrawWindowAndChildren(HWND window) {
    if (window) ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

}  // namespace

// Null means there is nothing to go on to: PlayUnit ignores it, so an unknown mode starts nothing.
FACTORY_UNIT_INFO* CPlaylistWnd::NextByRepeatMode() {
    const int mode = RepeatMode();
    switch (mode) {
    case 0:
    case 1:
    case 3:
        return view_.NextUnit(nullptr, mode);
    case 2:
        if (CUnitFactoryMgr* manager = GetUnitFactoryMgr()) return manager->GetActiveUnit(TRUE);
        return nullptr;
    default:
        return nullptr;
    }
}

int CPlaylistWnd::OnKernel8450(WPARAM, LPARAM) {
    PlayUnit(ShuffleOn() ? view_.PlayOrder().StepForward(0, 0) : NextByRepeatMode());
    return 1;
}

int CPlaylistWnd::OnKernel8453(WPARAM, LPARAM) {
    // Let what is queued run first; a close among it ends playback instead of moving on.
    int emptyPolls = 0;
    // Each pass handles one message or counts one empty poll, then sleeps 2 ms. Messages do not
    // reset the count: 101 empty polls are slept through and the 102nd leaves the loop, so the
    // wait is at least about 200 ms and grows with the messages handled. The null window filter
    // takes messages for every window of this thread, and dispatching them can re-enter this
    // window's own handlers.
    for (;;) {
        MSG msg;
        if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_DESTROY || msg.message == WM_CLOSE || msg.message == WM_QUIT) {
                if (CAudio* audio = GetAudio()) audio->Stop();
                SendCallFunction("_kernel", 0x83ED, kCmdStopAtExit, 0);
                // The close is the loop's and its window's, not ours: it goes back to be carried
                // out once this handler has returned.
                if (msg.message == WM_QUIT)
                    ::PostQuitMessage(static_cast<int>(msg.wParam));
                else if (msg.hwnd)
                    ::PostMessageW(msg.hwnd, msg.message, msg.wParam, msg.lParam);
                else
                    ::PostThreadMessageW(::GetCurrentThreadId(), msg.message, msg.wParam, msg.lParam);
                return 0;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        } else {
            if (emptyPolls >= 101) break;
            ++emptyPolls;
        }
        ::Sleep(2);
    }
    // Read only after the loop, since a handler dispatched there may have changed the state or the
    // list.
    if (AdvanceState() == 1) PlayUnit(NextByRepeatMode());
    RedrawWindowAndChildren(view_.hwnd());
    return 1;
}

// The items are bound again before the later steps because LayoutForNotice works from the slider's
// current rectangle. A nonzero wParam leaves out fitting the saved window rectangle.
LRESULT CPlaylistWnd::OnSkinChanged(WPARAM wp, LPARAM) {
    SelectColorTheme(playlist::kPluginName);
    ResetSavedWidthToSkinMinimum();
    BindSkinItems();
    view_.FitToSkin();
    if (searchWnd_.IsWindow()) ::RedrawWindow(searchWnd_.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    if (!wp) FitSavedRectToSkin();
    if (NoticeVisible()) LayoutForNotice(1);
    return 1;
}

LRESULT CPlaylistWnd::OnStartUnit(WPARAM wp, LPARAM) {
    FACTORY_UNIT_INFO* unit = nullptr;
    // The remembered row counts only when its setting is on and automatic play is off; otherwise
    // the active unit is handed back.
    if (!ConfigInt(mavrin_config::kStartFromRemembered) || ConfigInt(mavrin_config::kAutoPlay)) {
        if (CUnitFactoryMgr* manager = GetUnitFactoryMgr()) unit = manager->GetActiveUnit(TRUE);
    } else {
        // The stored value is the file number the row showed (counting from 1), so it is looked
        // up in display order rather than as a visible row index.
        const DWORD number = view_.WriteResumeIndex(0, 0);
        auto order = view_.DisplayOrder();
        // With five units, a stored 3 picks element 2, while 0 or 6 leaves the unit null, which
        // the caller receives as "none".
        if (order && number >= 1 && number <= order->size()) unit = (*order)[number - 1];
    }
    Fill(wp, unit);
    return 1;
}

// lParam matters only under shuffle, where nonzero peeks at the play order instead of stepping it.
// Without shuffle the display order decides.
LRESULT CPlaylistWnd::OnPreviousUnit(WPARAM wp, LPARAM lp) {
    FACTORY_UNIT_INFO* unit = nullptr;
    if (ShuffleOn())
        unit = lp ? view_.PlayOrder().PeekPrevious(1) : view_.PlayOrder().StepBack(1);
    else
        unit = view_.PrevUnit(nullptr, RuleFor(RepeatMode()));
    Fill(wp, unit);
    if (AdvanceState() == 0) {
        // No previous unit leaves the host without an active one.
        if (CUnitFactory* factory = GetUnitFactory()) factory->SetActiveUnit(unit);
        RedrawWindowAndChildren(view_.hwnd());
    }
    return 1;
}

LRESULT CPlaylistWnd::OnNextUnit(WPARAM wp, LPARAM lp) {
    FACTORY_UNIT_INFO* unit = nullptr;
    if (ShuffleOn())
        unit = lp ? view_.PlayOrder().PeekNext(1) : view_.PlayOrder().StepForward(1, 0);
    else
        unit = view_.NextUnit(nullptr, RuleFor(RepeatMode()));
    Fill(wp, unit);
    // Unlike OnPreviousUnit, a null result at the end of the list keeps the current active unit.
    if (unit && AdvanceState() == 0) {
        if (CUnitFactory* factory = GetUnitFactory()) factory->SetActiveUnit(unit);
        RedrawWindowAndChildren(view_.hwnd());
    }
    return 1;
}

LRESULT CPlaylistWnd::OnApplyViewMode(WPARAM, LPARAM) {
    // Any nonzero setting counts as 1, so 5 becomes 1. Unlike ApplyViewMode, this does not write
    // the normalised value back.
    const int mode = ConfigInt(mavrin_config::kViewMode) ? 1 : 0;
    view_.SetViewMode(mode);
    view_.SetViewModeValue(mode);
    return 1;
}

LRESULT CPlaylistWnd::OnOpenUrl(WPARAM wp, LPARAM lp) {
    const char* url = reinterpret_cast<const char*>(wp);
    if (CUnitFactoryMgr* manager = GetUnitFactoryMgr(); manager && url) manager->OpenUrl(url, static_cast<BOOL>(lp), 0, 0);
    return 1;
}

LRESULT CPlaylistWnd::OnFirstSelected(WPARAM wp, LPARAM) {
    Fill(wp, view_.FirstSelectedUnit());
    return 1;
}

// With shuffle off and a repeat mode outside 0 to 3, previous and next keep what the caller put
// there, and the loop below still reads them. The caller must therefore pass them as null or as
// valid units.
LRESULT CPlaylistWnd::OnNeighbours(WPARAM wp, LPARAM) {
    auto* record = reinterpret_cast<PLAYLIST_NEIGHBOURS*>(wp);
    if (!record) return 0;
    const int mode = RepeatMode();
    if (ShuffleOn()) {
        record->previous = view_.PlayOrder().PeekPrevious(1);
        record->next = view_.PlayOrder().PeekNext(1);
    } else if (mode >= 0 && mode <= 3) {
        record->previous = view_.PrevUnit(nullptr, RuleFor(mode));
        record->next = view_.NextUnit(nullptr, RuleFor(mode));
    }
    CUnitFactory* factory = GetUnitFactory();
    record->active = factory ? factory->GetActiveUnit() : nullptr;
    // Only units without a known duration are read, and streams are left out. The test runs afresh
    // for each entry, as one unit can fill several places.
    for (FACTORY_UNIT_INFO* unit : {record->previous, record->active, record->next})
        if (unit && unit->duration == 0 && unit->sourceKind != kSourceStream) view_.ReadUnitTags(unit);
    return 1;
}

LRESULT CPlaylistWnd::OnRedrawView(WPARAM, LPARAM) {
    RedrawWindowAndChildren(view_.hwnd());
    return 1;
}

LRESULT CPlaylistWnd::OnCloseAllFolders(WPARAM, LPARAM) {
    view_.ExpandAll(false);
    return 1;
}

LRESULT CPlaylistWnd::OnOpenAllFolders(WPARAM, LPARAM) {
    view_.ExpandAll(true);
    return 1;
}

LRESULT CPlaylistWnd::OnRebuildOrder(WPARAM, LPARAM) {
    view_.PlayOrder().RebuildOrder(0);
    return 1;
}

LRESULT CPlaylistWnd::OnAutomaticNext(WPARAM wp, LPARAM) {
    Fill(wp, view_.PlayOrder().StepForward(0, 1));
    return 1;
}

LRESULT CPlaylistWnd::OnCollectAll(WPARAM wp, LPARAM) {
    // wParam is the address of the caller's own vector, so both sides must be built with the same
    // vector layout and runtime.
    if (auto* list = reinterpret_cast<std::vector<FACTORY_UNIT_INFO*>*>(wp)) view_.CollectAllUnits(*list);
    return 1;
}

LRESULT CPlaylistWnd::OnCollectSelected(WPARAM wp, LPARAM) {
    if (auto* list = reinterpret_cast<std::vector<FACTORY_UNIT_INFO*>*>(wp)) view_.CollectSelectedUnits(*list);
    return 1;
}

LRESULT CPlaylistWnd::OnReplaceList(WPARAM wp, LPARAM) {
    // Refused before anything is touched: a busy view keeps its list and the caller gets E_FAIL.
    if (view_.IsBusy()) return static_cast<LRESULT>(E_FAIL);
    const auto* files = reinterpret_cast<const std::vector<std::string>*>(wp);
    // A null pointer leaves the list alone and still returns 0, whereas an empty vector does go on
    // to RemoveAll.
    if (files) {
        view_.RemoveAll(1);
        if (CUnitFactoryMgr* manager = GetUnitFactoryMgr()) manager->OpenUnits(*files, TRUE, 0, 0);
    }
    return 0;
}

LRESULT CPlaylistWnd::OnFindAndPlay(WPARAM wp, LPARAM lp) {
    if (CUnitFactoryMgr* manager = GetUnitFactoryMgr())
        manager->FindUnitPlayUnit(reinterpret_cast<const char*>(wp), reinterpret_cast<const char*>(lp));
    return 1;
}

// The result address comes in lParam here, not in wParam as for OnFirstSelected.
LRESULT CPlaylistWnd::OnLastSelected(WPARAM, LPARAM lp) {
    Fill(static_cast<WPARAM>(lp), view_.LastSelectedUnit());
    return 1;
}

LRESULT CPlaylistWnd::OnPlayFirstNewUnit(WPARAM, LPARAM) {
    view_.SetPlayFirstNewUnit();
    if (CUnitFactory* factory = GetUnitFactory()) factory->ReadyFirstUnit();
    return 1;
}

LRESULT CPlaylistWnd::OnFileInformation(WPARAM, LPARAM) {
    view_.ShowFileInfo();
    return 1;
}

// Makes the same view call as a click on the "Button_MakeAlbum" item.
LRESULT CPlaylistWnd::OnAlbumRequest(WPARAM, LPARAM) {
    view_.RequestAlbum();
    return 1;
}
