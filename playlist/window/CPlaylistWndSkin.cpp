// The playlist window's skin items.
#include "window/CPlaylistWnd.h"

namespace {

// Presses on these never drag the window.
constexpr const char* kNoDragItems[] = {
    "Playlist",        "SliderPlaylist", "Button_Viewmode", "Button_MakeAlbum", "Button_Addlist",
    "Button_Remlist",  "Button_Savelist", "Button_Sortlist", "TogSearch",       "ButtonExit",
};

}  // namespace

BOOL CPlaylistWnd::BindSkinItems() {
    // 1. The view binds itself to the list area and takes its settings.
    view_.ApplySkin(&skin(), "PlayList");
    if (!view_.skinItem().IsBound()) return FALSE;
    const SearchBarSkin& bar = view_.searchBarSkin();
    searchWnd_.SetSkin(bar.leftBar, bar.rightBar, bar.bar, bar.button, bar.buttonHover, bar.buttonPressed, bar.left,
                       bar.top, bar.width, bar.height);
    // 2. The items around the list; a skin without one simply lacks its behaviour.
    sliderItem_.Bind(&skin(), "SliderPlaylist");
    totalTimeItem_.Bind(&skin(), "TotalTime");
    searchToggleItem_.Bind(&skin(), "TogSearch");
    // 3. The notice banner.
    noticeWnd_.ApplySkin(&skin());
    // 4.
    for (const char* name : kNoDragItems) AddNoDragItem(name);
    return TRUE;
}
