#pragma once
// The playlist window: the plug-in's top-level window and the plug-in object itself.
#include <windows.h>

#include <string>

#include "CNoticeWnd.h"
#include "CSearchUnitWnd.h"
#include "PlaylistView.h"
#include "window/CSkinFrameWnd.h"
#include "window/CSkinItem.h"

class CPlaylistWnd : public CSkinFrameWnd, public ISearchBarOwner, public INoticeOwner {
    DECLARE_MESSAGE_TABLE()

public:
    // The plug-in's initialisation, in its fixed order; the first failing step ends it and
    // leaves what earlier steps built in place.
    int InitializeFrame(const char* pluginName) override;
    // Takes down what initialisation built, tolerating every missing piece.
    void Finalize();

    // Binds the view and the items around it; also run again when the skin changes.
    BOOL BindSkinItems();

    const std::string& pluginName() const { return pluginName_; }
    const std::string& appDataFolder() const { return appDataFolder_; }
    // The view's window, null until the view exists.
    HWND viewWindow() const { return view_.hwnd(); }
    CPlaylistView& view() { return view_; }

    // The skin event table: the view's events, the slider, the buttons and the search toggle.
    int OnSkinEvent(const char* itemName, SKIN_EVENT_INFO* info) override;
    // The host's active unit changed.
    int OnKernel844F(WPARAM wp, LPARAM lp) override;

    // Search bar (CPlaylistWndSearch.cpp).
    void ShowSearchBar(int explicitValue, int value) override;
    void Search(const char* text) override;
    HWND SearchBarOwnerWindow() override { return hwnd(); }
    CSearchUnitWnd& searchWindow() { return searchWnd_; }
    // After the window moved or was resized: the toggle and the bar follow the shown flag.
    void FollowSearchBar();
    // The window is hidden or closed: the bar goes with it.
    void HideSearchBar() { SetSearchShown(0, false); }
    int searchShown() const { return searchShown_; }

    // --- Window events and play order (CPlaylistWndEvents.cpp, CPlaylistWndKernel.cpp) ---
    int OnKernel8450(WPARAM wp, LPARAM lp) override;
    int OnKernel8453(WPARAM wp, LPARAM lp) override;
    // The list area and its slider give way to the notice banner, or take its room back.
    void LayoutForNotice(int showing);
    CSkinItem& sliderItem() { return sliderItem_; }
    CSkinItem& searchToggleItem() { return searchToggleItem_; }
    // --- end window events ---

    // Notice banner (CPlaylistWndNotice.cpp).
    CNoticeWnd& noticeWindow() { return noticeWnd_; }

private:
    BOOL CreateView();
    void ApplyViewMode();
    BOOL CreateNoticeWindow();
    BOOL CreateSearchWindow();
    void DestroySearchWindow();
    void PrepareAppDataFolder();
    // Kernel messages that go straight to the view.
    LRESULT OnUnitsReady(WPARAM wp, LPARAM lp);
    LRESULT OnRefreshRows(WPARAM wp, LPARAM lp);
    LRESULT OnRefreshRowsFrom(WPARAM wp, LPARAM lp);
    // The host read more durations in the background (0x853C; wParam: how many are still to come).
    LRESULT OnDurationsRead(WPARAM, LPARAM);
    LRESULT OnStoreResumeIndex(WPARAM wp, LPARAM lp);
    LRESULT OnStreamTitle(WPARAM wp, LPARAM lp);
    void UpdateSliderRange();
    // Kernel messages of the unit commands (CPlaylistWndCommands.cpp).
    LRESULT OnRemoveUnitAndPlay(WPARAM wp, LPARAM lp);
    LRESULT OnRemoveAllUnits(WPARAM wp, LPARAM lp);
    LRESULT OnInsertDropped(WPARAM wp, LPARAM lp);
    LRESULT OnPlaySelected(WPARAM wp, LPARAM lp);
    LRESULT OnQueryEndSession(WPARAM wp, LPARAM lp);
    LRESULT OnEndSession(WPARAM wp, LPARAM lp);
    // Search bar: the shown flag, the toggle item and the bar follow value.
    void SetSearchShown(int value, bool focus);
    LRESULT OnToggleSearchBar(WPARAM wp, LPARAM lp);
    // Tag batch dialog (CPlaylistWndTagBatch.cpp).
    LRESULT OnTagBatchDialog(WPARAM wp, LPARAM lp);

    // --- Window events and play order ---
    void CloseFromButton();
    void ScrollFromSlider(int position, int dragging);
    void SendTransport(UINT command);
    // What the layout asks of the notice window.
    bool NoticeBound() const;
    bool NoticeVisible() const;
    void HideNotice();
    int NoticeHeight() const;
    int ShowNotice(int showing);
    LRESULT OnWindowSize(WPARAM wp, LPARAM lp);
    LRESULT OnWindowMove(WPARAM wp, LPARAM lp);
    LRESULT OnShowWindowMessage(WPARAM wp, LPARAM lp);
    LRESULT OnSetCursorMessage(WPARAM wp, LPARAM lp);
    // The next unit by repeat mode (display order, or the active unit again for repeat one).
    FACTORY_UNIT_INFO* NextByRepeatMode();
    LRESULT OnSkinChanged(WPARAM wp, LPARAM lp);
    LRESULT OnStartUnit(WPARAM wp, LPARAM lp);
    LRESULT OnPreviousUnit(WPARAM wp, LPARAM lp);
    LRESULT OnNextUnit(WPARAM wp, LPARAM lp);
    LRESULT OnApplyViewMode(WPARAM wp, LPARAM lp);
    LRESULT OnOpenUrl(WPARAM wp, LPARAM lp);
    LRESULT OnFirstSelected(WPARAM wp, LPARAM lp);
    LRESULT OnNeighbours(WPARAM wp, LPARAM lp);
    LRESULT OnRedrawView(WPARAM wp, LPARAM lp);
    LRESULT OnCloseAllFolders(WPARAM wp, LPARAM lp);
    LRESULT OnOpenAllFolders(WPARAM wp, LPARAM lp);
    LRESULT OnRebuildOrder(WPARAM wp, LPARAM lp);
    LRESULT OnAutomaticNext(WPARAM wp, LPARAM lp);
    LRESULT OnCollectAll(WPARAM wp, LPARAM lp);
    LRESULT OnCollectSelected(WPARAM wp, LPARAM lp);
    LRESULT OnReplaceList(WPARAM wp, LPARAM lp);
    LRESULT OnFindAndPlay(WPARAM wp, LPARAM lp);
    LRESULT OnLastSelected(WPARAM wp, LPARAM lp);
    LRESULT OnPlayFirstNewUnit(WPARAM wp, LPARAM lp);
    LRESULT OnFileInformation(WPARAM wp, LPARAM lp);
    LRESULT OnAlbumRequest(WPARAM wp, LPARAM lp);
    // --- end window events ---

    // Saving and start-up parameters.
public:
    static constexpr UINT_PTR kStartupTimer = 0xF001;
    static constexpr UINT kStartupRetryMs = 50;  // the start-up step's next try while the list is busy
    // The automatic playlist, "Mavrin.mvl" in the application-data folder; the wide path is the
    // one saved to, as the 8-bit one may be a short form or missing.
    std::string AutomaticPlaylistPath() const;
    std::wstring AutomaticPlaylistPathWide() const;
    void SaveAutomaticPlaylist();
    // The start-up step; also what the timer runs. It never runs inside itself: a request that
    // arrives while it runs (its alert's loop dispatches messages) is run after it.
    void RunStartupStep();
    bool StartupParamsPending() const { return startupParamsPending_ != 0; }

private:
    LRESULT OnOpenPlaylistDialog(WPARAM wp, LPARAM lp);
    LRESULT OnSavePlaylistDialog(WPARAM wp, LPARAM lp);
    LRESULT OnAutomaticSave(WPARAM wp, LPARAM lp);
    LRESULT OnStartupParams(WPARAM wp, LPARAM lp);
    LRESULT OnTimer(WPARAM wp, LPARAM lp);
    void RunStartupStepOnce();
    // 1 when the request built the list itself, 0 otherwise.
    int ReadStartupParams();
    int ReadStartupParamsWide();
    // Saves the list, shows the alert, backs the automatic playlist up and empties the list.
    // False when the current list could not be saved: it is then kept, not emptied.
    bool ReplaceListForPlay();

    // Members after the frame's, in this order.
    CPlaylistView view_;
    CSkinItem sliderItem_;
    CSkinItem totalTimeItem_;
    CSkinItem searchToggleItem_;
    std::string pluginName_;
    std::string appDataFolder_;
    std::wstring appDataFolderWide_;
    int searchShown_ = 0;
    int startupParamsPending_ = 0;
    int firstShow_ = 1;
    bool startupRunning_ = false;
    bool startupQueued_ = false;  // a 0x851F came while the step ran; its flag is queuedPending_
    int queuedPending_ = 0;
    CSearchUnitWnd searchWnd_;
    CNoticeWnd noticeWnd_;
};

// The record of kernel message 0x8524: the neighbours of the active unit.
struct PLAYLIST_NEIGHBOURS {
    FACTORY_UNIT_INFO* previous = nullptr;
    FACTORY_UNIT_INFO* active = nullptr;
    FACTORY_UNIT_INFO* next = nullptr;
};

// The one plug-in object of the library.
CPlaylistWnd& ThePlaylistWnd();
