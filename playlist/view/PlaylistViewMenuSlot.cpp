// Operations the playlist window calls that belong to the menus and the unit commands; each is
// replaced by its own topic's version when that arrives.
#include "PlaylistView.h"

using playlist_view::Shared;

void CPlaylistView::ShowContextMenu(int, const char*) {
    // The menus (sub-menus 0 to 5 of menu 4001) come with the menu topic.
}

void CPlaylistView::RemoveAll(int clearTree) {
    CUnitFactory* factory = GetUnitFactory();
    if (!factory || IsBusy()) return;
    {
        playlist_view::FlagScope removing(Shared().removing);
        {
            base::ScopedCriticalSection hold(publishLock_);
            visibleRows_.reset();
            displayOrder_.reset();
        }
        lastRowItem_.store(nullptr);
        playOrder_.Clear();
        totalSeconds_.store(0);
        if (clearTree) DeleteRowsSafely([&] { Tree().DeleteAllRows(); });
        factory->RemoveAllUnits();
    }
    RaiseSkinEvent("OnRecalcSliderRange", 0, 0);
    AnnounceTotalTime(0);
    WriteResumeIndex(1, 0);
}
