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

    // The view's own skin events (the rest of the event table comes with the main window).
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

    // Notice banner (CPlaylistWndNotice.cpp).
    // The list, its slider and the slider's end piece give the banner's height at the bottom
    // while it is shown and take it back when it goes.
    void LayoutForNotice(int showing) override;
    // After a skin change: a visible banner takes its room in the new layout again.
    void FollowNoticeAfterSkinChange();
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
    LRESULT OnStoreResumeIndex(WPARAM wp, LPARAM lp);
    LRESULT OnStreamTitle(WPARAM wp, LPARAM lp);
    void UpdateSliderRange();
    LRESULT OnQueryEndSession(WPARAM wp, LPARAM lp);
    // Search bar: the shown flag, the toggle item and the bar follow value.
    void SetSearchShown(int value, bool focus);
    LRESULT OnToggleSearchBar(WPARAM wp, LPARAM lp);
    // Notice banner: the first show lays the window out with it.
    LRESULT OnShowWindowNotice(WPARAM wp, LPARAM lp);

    // Members after the frame's, in this order. The search window and the notice window join
    // them as their classes are built.
    CPlaylistView view_;
    CSkinItem sliderItem_;
    CSkinItem totalTimeItem_;
    CSkinItem searchToggleItem_;
    std::string pluginName_;
    std::string appDataFolder_;
    int searchShown_ = 0;
    int startupParamsPending_ = 0;
    int firstShow_ = 1;
    CSearchUnitWnd searchWnd_;
    CNoticeWnd noticeWnd_;
};

// The one plug-in object of the library.
CPlaylistWnd& ThePlaylistWnd();
