#include "window/CPlaylistWnd.h"

#include "base/Text.h"
#include "core/FileSystem.h"
#include "core/PluginModule.h"
#include "core/WheelHook.h"
#include "roDivuzi.h"

namespace {

constexpr char kWindowClass[] = "MavrinPlaylistWindow";
constexpr char kSkinFile[] = "Playlist.xml";
constexpr DWORD kWindowStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

}  // namespace

// Window messages and the kernel messages addressed to "playlist".
BEGIN_MESSAGE_TABLE(CPlaylistWnd, CSkinFrameWnd)
    ON_MESSAGE(WM_QUERYENDSESSION, OnQueryEndSession)
    ON_MESSAGE(WM_ENDSESSION, OnEndSession)
    ON_MESSAGE(0x8515, OnUnitsReady)
    ON_MESSAGE(0x8520, OnRefreshRows)
    ON_MESSAGE(0x8522, OnRefreshRowsFrom)
    ON_MESSAGE(0x853C, OnDurationsRead)
    ON_MESSAGE(0x8535, OnStoreResumeIndex)
    ON_MESSAGE(0x8456, OnStreamTitle)
    ON_MESSAGE(0x852A, OnToggleSearchBar)
    // Window events and play order.
    ON_MESSAGE(WM_SIZE, OnWindowSize)
    ON_MESSAGE(WM_MOVE, OnWindowMove)
    ON_MESSAGE(WM_SHOWWINDOW, OnShowWindowMessage)
    ON_MESSAGE(WM_SETCURSOR, OnSetCursorMessage)
    ON_MESSAGE(0x8455, OnSkinChanged)
    ON_MESSAGE(0x8516, OnStartUnit)
    ON_MESSAGE(0x8517, OnPreviousUnit)
    ON_MESSAGE(0x8518, OnNextUnit)
    ON_MESSAGE(0x8519, OnApplyViewMode)
    ON_MESSAGE(0x851A, OnOpenUrl)
    ON_MESSAGE(0x851C, OnFirstSelected)
    ON_MESSAGE(0x8524, OnNeighbours)
    ON_MESSAGE(0x8529, OnRedrawView)
    ON_MESSAGE(0x852D, OnCloseAllFolders)
    ON_MESSAGE(0x852E, OnOpenAllFolders)
    ON_MESSAGE(0x8530, OnRebuildOrder)
    ON_MESSAGE(0x8531, OnAutomaticNext)
    ON_MESSAGE(0x8532, OnCollectAll)
    ON_MESSAGE(0x8533, OnCollectSelected)
    ON_MESSAGE(0x8534, OnReplaceList)
    ON_MESSAGE(0x8537, OnFindAndPlay)
    ON_MESSAGE(0x853A, OnLastSelected)
    ON_MESSAGE(0x853B, OnPlayFirstNewUnit)
    ON_MESSAGE(0x8523, OnFileInformation)
    ON_MESSAGE(0x852F, OnAlbumRequest)
    // Saving and start-up parameters.
    ON_MESSAGE(0x851D, OnOpenPlaylistDialog)
    ON_MESSAGE(0x851E, OnSavePlaylistDialog)
    ON_MESSAGE(0x8527, OnAutomaticSave)
    ON_MESSAGE(0x851F, OnStartupParams)
    ON_MESSAGE(WM_TIMER, OnTimer)
    // Tag batch dialog
    ON_MESSAGE(0x852C, OnTagBatchDialog)
    // Unit commands
    ON_MESSAGE(0x851B, OnRemoveUnitAndPlay)
    ON_MESSAGE(0x8525, OnRemoveAllUnits)
    ON_MESSAGE(0x8528, OnInsertDropped)
    ON_MESSAGE(0x852B, OnPlaySelected)
END_MESSAGE_TABLE()

int CPlaylistWnd::InitializeFrame(const char* pluginName) {
    // 1. Colour theme of this window.
    SelectColorTheme(pluginName);
    // 2. The skinned top-level window, owned by the kernel window.
    if (!Create(kWindowClass, GetKernelWnd(), kSkinFile, kWindowStyle, TRUE)) return 0;
    RegisterPlugin(playlist::kPluginName, hwnd());
    // 3. The playlist view.
    if (!CreateView()) return 0;
    // 4. View mode, normalised to 0 or 1.
    ApplyViewMode();
    // 5. The notice window.
    if (!CreateNoticeWindow()) return 0;
    // 6. Skin items.
    if (!BindSkinItems()) return 0;
    // 7.
    pluginName_ = pluginName ? pluginName : "";
    // 8. Where the automatic playlist lives; whether it can be made is found out on saving.
    PrepareAppDataFolder();
    // 9. The search window.
    if (!CreateSearchWindow()) return 0;
    // 10. The wheel hook; the playlist is usable without it.
    playlist::wheel_hook::RecordWindows(hwnd(), viewWindow());
    playlist::wheel_hook::Install();
    // 11. Snapping, the "MainFrame" item and the saved place.
    return CSkinFrameWnd::InitializeFrame(pluginName);
}

void CPlaylistWnd::Finalize() {
    playlist::wheel_hook::Remove();
    DestroySearchWindow();
    ReleaseSkin();
    UnregisterPlugin(playlist::kPluginName);
    UnregisterOwnClass();
}

BOOL CPlaylistWnd::CreateView() {
    return view_.Create(CPlaylistView::kTreeStyle, RECT{0, 0, 0, 0}, hwnd(), CPlaylistView::kControlId);
}

void CPlaylistWnd::ApplyViewMode() {
    CConfig* config = GetConfig();
    if (!config) return;
    int mode = config->GetInt(mavrin_config::kViewMode, 0) ? 1 : 0;
    config->SetInt(mavrin_config::kViewMode, mode);
    view_.SetViewModeValue(mode);
}

LRESULT CPlaylistWnd::OnQueryEndSession(WPARAM, LPARAM) {
    if (!Default()) return 0;
    // Another program may still cancel the end of the session, so the view lives on; the list
    // is saved now in case the session ends without the host's own save.
    SaveAutomaticPlaylist();
    return 1;
}

LRESULT CPlaylistWnd::OnEndSession(WPARAM wp, LPARAM) {
    if (wp) view_.TeardownView();  // the session really ends
    return 0;
}

void CPlaylistWnd::PrepareAppDataFolder() {
    // Made through the wide path: a user folder the code page cannot spell is made all the same.
    appDataFolderWide_ = playlist::AppDataFolderWide();
    if (!appDataFolderWide_.empty()) playlist::CreateFolderTree(appDataFolderWide_);
    appDataFolder_ = playlist::AppDataFolder();
    view_.AutoSave().SetPath(AutomaticPlaylistPathWide());
}
