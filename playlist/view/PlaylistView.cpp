/*
 * Joins the playlist window's child view to its tree, the skin and the host, and owns the view's
 * start and end. Create builds the columns and what the workers share, ApplySkin and the header
 * layout shape it, and the message table and tree hooks route events into row, folder and stream
 * updates. Workers reach the window's thread by posted messages or through RunOnViewThread. They
 * share published lists, read as whole snapshots under a short lock, and a set of rows being
 * removed. TeardownView ends it all: it stops new work, dispatches messages while workers finish,
 * and then frees the shared state.
 */
#include "PlaylistView.h"

#include <windowsx.h>

#include <algorithm>

#include "ViewRegistry.h"
#include "base/Text.h"
#include "res/resource.h"
#include "vaZuvevi.h"

using playlist_view::Shared;

namespace {

// The module this code is linked into (playlist.dll in the product); its string table holds
// the labels.
HINSTANCE OwnModule() {
    // The function's own address names the module, so this works whatever file the code is linked
    // into. The reference count is left unchanged, so no FreeLibrary is owed. If the lookup fails
    // the handle stays null and Create returns FALSE.
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&OwnModule), &module);
    return module;
}

// Process-wide: one set per process, shared by every worker that may still hold a lock.
std::shared_ptr<playlist_view::WorkerLocks>& ProcessLocks() {
    // Held outside any view so that a set still used by a late worker outlives the view that made
    // it. Create fills it when empty; TeardownView empties it once the workers are idle.
    static std::shared_ptr<playlist_view::WorkerLocks> locks;
    return locks;
}

// In pixels. The time column keeps this width at every window size; the middle column takes up the
// changes.
constexpr int kTimeColumnWidth = 40;

}  // namespace

BEGIN_MESSAGE_TABLE(CPlaylistView, CHeaderTreeWnd)
    ON_MESSAGE(WM_SIZE, OnViewSize)
    ON_MESSAGE(WM_PAINT, OnPaint)
    ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
    ON_MESSAGE(WM_SETCURSOR, OnSetCursor)
    ON_MESSAGE(WM_MOUSEWHEEL, OnMouseWheel)
    ON_MESSAGE(WM_SYSKEYDOWN, OnSysKeyDown)
    ON_MESSAGE(WM_NOTIFY, OnViewNotify)
    ON_MESSAGE(WM_DESTROY, OnDestroy)
    ON_MESSAGE(kMsgFollowNumberWidth, OnFollowNumberWidth)
    ON_MESSAGE(kMsgNumberingOwed, OnNumberingOwed)
    ON_MESSAGE(kMsgRunOnViewThread, OnRunOnViewThread)
    ON_MESSAGE(kMsgUnitTagsRead, OnUnitTagsRead)
    ON_MESSAGE(kMsgRecountTotal, OnRecountTotal)
    ON_MESSAGE(kMsgSearchFound, OnSearchFound)
    ON_MESSAGE(kMsgSearchNotFound, OnSearchNotFound)
    ON_MESSAGE(WM_TIMER, OnViewTimer)
    ON_MESSAGE(kMsgListChanged, OnListChanged)
    ON_MESSAGE(CAutoSave::kMsgSaved, OnAutoSaved)
    ON_MESSAGE(kMsgScanDone, OnScanDone)
    ON_MESSAGE(kMsgArrangeStep, OnArrangeStep)
    // Unit commands, menus and keys
    ON_COMMAND_RANGE(ID_FIRST_COMMAND, ID_LAST_COMMAND, OnCommand)
    ON_MESSAGE(WM_INITMENUPOPUP, OnInitMenuPopup)
END_MESSAGE_TABLE()

CPlaylistView::CPlaylistView() = default;

// Does no waiting for workers: that is TeardownView's part, which OnDestroy runs while the window
// can still dispatch their messages.
CPlaylistView::~CPlaylistView() = default;

// The order matters: the tree exists only after the container's Create, and the module must be
// known before HostString can read a label. The first step that fails ends the set-up with FALSE.
BOOL CPlaylistView::Create(DWORD treeStyle, const RECT& rect, HWND parent, UINT id) {
    if (!CHeaderTreeWnd::Create(treeStyle, rect, parent, id)) return FALSE;
    Tree().SetOwner(this);
    Tree().Initialize(this);
    // Hook 8 only clears the select-all flag: once for a whole range is enough.
    Tree().SetSelectionNotify(CMultiTree::SelectionNotify::kPerRange);
    ownerWindow_ = parent;
    owner_ = base::Window::FromHandle(parent);
    module_ = OwnModule();
    if (!module_) return FALSE;
    Tree().SetModule(module_);
    // A set left by an earlier view whose workers had not ended is taken over, so old and new
    // workers exclude each other through the same locks.
    if (!ProcessLocks()) ProcessLocks() = std::make_shared<playlist_view::WorkerLocks>();
    locks_ = ProcessLocks();
    if (!locks_) return FALSE;
    // Columns go in by index, 0 to 2. The middle one's 100 is provisional: ApplyHeaderLayout at
    // the end computes it from the client width.
    if (InsertColumn(0, "No", 0, numberColumnWidth_.load()) < 0) return FALSE;
    if (InsertColumn(1, HostString(IDS_COLUMN_MUSIC_INFO).c_str(), 0, 100) < 0) return FALSE;
    if (InsertColumn(2, HostString(IDS_COLUMN_TIME).c_str(), 1, kTimeColumnWidth) < 0) return FALSE;
    // The result is remembered because TeardownView calls TagParserFinalize just for a parser that
    // did start.
    tagParserInitialized_ = TagParserInitialize(GetAudio()) != 0;
    if (!tagParserInitialized_) return FALSE;
    playOrder_.SetTree(&Tree());
    // Records the mode the play order starts from, so that a later change of the repeat setting
    // can be told apart from it.
    if (CConfig* config = GetConfig()) playOrder_.SetBuiltForMode(config->GetInt(mavrin_config::kRepeatMode, 0));
    musicLabel_ = HostString(IDS_MUSIC_LABEL);
    musicVideoLabel_ = HostString(IDS_MUSIC_VIDEO_LABEL);
    archiveLabels_[0] = HostString(IDS_ARCHIVE_LABEL_1);
    archiveLabels_[1] = HostString(IDS_ARCHIVE_LABEL_2);
    archiveLabels_[2] = HostString(IDS_ARCHIVE_LABEL_3);
    ApplyHeaderLayout();
    return TRUE;
}

std::string CPlaylistView::HostString(UINT id) const { return GetResourceString(module_, id); }

// ---------------------------------------------------------------------------------------------
// Skin

int CPlaylistView::ApplySkin(CSkinInstance* skin, const char* name) {
    skin_ = skin;
    skinItem_.Bind(skin, name);
    skinItem_.Command("SetWindow", reinterpret_cast<INT_PTR>(hwnd()));

    // The three readers start from zero and ignore the command's result, so a key for which the
    // skin writes nothing reads as 0, black or a null bitmap.
    auto getInt = [this](const char* key) {
        int value = 0;
        skinItem_.Command("GetValueInt", reinterpret_cast<INT_PTR>(key), reinterpret_cast<INT_PTR>(&value));
        return value;
    };
    // Colours are kept per theme: theme 2 turns "TextColor[%d]" into the key "TextColor[2]". The
    // key string must outlive the command, which gets a pointer into it.
    auto getColor = [this](const char* format, int theme) {
        COLORREF value = 0;
        const std::string key = base::Format(format, theme);
        skinItem_.Command("GetValueColor", reinterpret_cast<INT_PTR>(key.c_str()), reinterpret_cast<INT_PTR>(&value));
        return value;
    };
    auto getBitmap = [this](const char* key) {
        HBITMAP value = nullptr;
        skinItem_.Command("GetValueBitmap", reinterpret_cast<INT_PTR>(key), reinterpret_cast<INT_PTR>(&value));
        return value;
    };

    const int iconWidth = getInt("UnitImageListWeight");  // the skin spells it this way
    const int iconHeight = getInt("UnitImageListHeight");
    const int innerBarUse = getInt("InnerBarUse");
    const int rowHeight = getInt("UnitBoxHeight");
    const int unitImageUse = getInt("UnitimgExtUse");
    const int searchLeft = getInt("searchBarLeft");
    const int searchTop = getInt("searchBarTop");
    const int searchWidth = getInt("searchBarWidth");
    const int searchHeight = getInt("searchBarHeight");

    CConfig* config = GetConfig();
    int theme = config ? config->GetInt(mavrin_config::kColorTheme, 0) : 0;
    CColorThemeMgr* themes = GetColorThemeMgr();
    const int themeCount = themes ? themes->GetThemeCount() : 0;
    // The count itself is accepted as an index: with three themes, 0 to 3 pass and 4 falls back to
    // 0. Without a theme manager the count is 0, so theme 0 is used.
    if (theme < 0 || theme > themeCount) theme = 0;

    const COLORREF highlight = getColor("HighlightColor[%d]", theme);
    const COLORREF text = getColor("TextColor[%d]", theme);
    const COLORREF active = getColor("ActiveColor[%d]", theme);
    const COLORREF background = getColor("Bgcolor[%d]", theme);
    const COLORREF innerBar1 = getColor("PlaylistInnerBar1[%d]", theme);
    const COLORREF innerBar2 = getColor("PlaylistInnerBar2[%d]", theme);

    HBITMAP unitDown = getBitmap("BitmapSearchUnitDown");
    HBITMAP unitOver = getBitmap("BitmapSearchUnitOver");
    HBITMAP unit = getBitmap("BitmapSearchUnit");
    HBITMAP bar = getBitmap("BitmapSearchBar");
    HBITMAP rightBar = getBitmap("BitmapSearchRightBar");
    HBITMAP leftBar = getBitmap("BitmapSearchLeftBar");

    // The skin's text colour becomes the configured one unless the user has set a colour of their
    // own, which a change of skin must not overwrite.
    if (config && config->GetInt(mavrin_config::kTextColorByUser, 0) == 0)
        config->SetInt(mavrin_config::kPlaylistTextColor, static_cast<int>(text));

    const std::string skinPath = GetRealSkinPath();
    Tree().ApplyTreeSkin(highlight, background, text, active, 0, innerBar1, innerBar2, iconWidth, iconHeight,
                         rowHeight, skinPath.c_str());
    // Just -1 switches these off. A skin that does not give the value reads as 0 and so has them
    // on.
    Tree().SetInnerBarsOn(innerBarUse != -1);
    Tree().SetUnitIconsOn(unitImageUse != -1);

    // The search bar is the owner's; its artwork and placement join with the search window.
    searchBar_ = SearchBarSkin{leftBar,    rightBar,  bar,         unit,        unitOver,    unitDown,
                               background, searchLeft, searchTop, searchWidth, searchHeight};
    // Runs last, because the row height and icon size given to the tree above may change how the
    // children fit.
    LayoutChildren();
    return 1;
}

// When the skin gives no rectangle for this control, the window stays where it is.
void CPlaylistView::FitToSkin() {
    RECT rect{};
    if (!skinItem_.GetRect(&rect)) return;
    ::MoveWindow(hwnd(), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

// Formats the announced total rather than the latest count, so the text agrees with the number the
// last event carried.
std::string CPlaylistView::TotalTimeText() { return TotalText(announcedTotal_.load()); }

std::string CPlaylistView::TotalText(unsigned seconds) {
    std::string text = GetUnitTime(seconds);
    if (GetPendingDurationCount() > 0) text += kPartialTotalMark;
    return text;
}

void CPlaylistView::AnnounceTotalTime(unsigned seconds) {
    // Stored before the event is raised: a receiver that calls TotalTimeText from its handler must
    // already find the new total.
    announcedTotal_.store(seconds);
    RaiseSkinEvent("OnRecalcTotalTime", 0, static_cast<int>(seconds));
}

void CPlaylistView::RaiseSkinEvent(const char* event, int a, int b) {
    // The skin hears of the event first. The comparison ignores case, and a null name skips the
    // refresh.
    skinItem_.RaiseEvent(event, a, b);
    // The tree scrolled: the rows now on screen get their tags.
    if (event && base::EqualsNoCase(event, "OnPosChanged")) RefreshVisible(0, 0);
}

// ---------------------------------------------------------------------------------------------
// Header layout

void CPlaylistView::ApplyHeaderLayout() {
    if (!Header().hwnd()) return;
    const int number = numberColumnWidth_.load();
    const RECT client = ClientRect();
    SetColumnWidth(0, number);
    SetColumnWidth(2, kTimeColumnWidth);
    // The middle column gets what is left: a client width of 300 with a number width of 18 gives
    // 300 - 18 - 40 = 242. In a very narrow window, say 50, the rest would be -8 and is held at 0.
    SetColumnWidth(1, std::max(0, static_cast<int>(client.right - client.left) - number - kTimeColumnWidth));
}

void CPlaylistView::FollowNumberColumnWidth() {
    const int number = numberColumnWidth_.load();
    // The exchange records the new width and returns the one last applied in a single step, so
    // several posted requests for the same width cause one layout and one repaint.
    if (appliedNumberWidth_.exchange(number) == number) return;
    ApplyHeaderLayout();
    // The cached background was drawn for the old column widths, so it has to go before the
    // repaint.
    Tree().ClearBackgroundCache();
    Invalidate(false);
}

LRESULT CPlaylistView::OnFollowNumberWidth(WPARAM, LPARAM) {
    FollowNumberColumnWidth();
    return 0;
}

void CPlaylistView::RunOnViewThread(const std::function<void()>& fn) {
    // On the window's own thread, or when there is no window to send to, fn runs directly in the
    // caller.
    if (!hwnd() || ::GetWindowThreadProcessId(hwnd(), nullptr) == ::GetCurrentThreadId()) {
        fn();
        return;
    }
    // Sending blocks until the handler has returned, which is why a pointer to the caller's
    // function is enough. A worker must not hold a lock here that the window's thread may wait
    // for, or both would stand still.
    Send(kMsgRunOnViewThread, 0, reinterpret_cast<LPARAM>(&fn));
}

LRESULT CPlaylistView::OnRunOnViewThread(WPARAM, LPARAM lp) {
    if (lp) (*reinterpret_cast<const std::function<void()>*>(lp))();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Window messages

LRESULT CPlaylistView::OnViewSize(WPARAM wp, LPARAM lp) {
    LRESULT result = CHeaderTreeWnd::OnSize(wp, lp);
    // A size message can arrive while the container is still being created, before there is a
    // tree. The base class has already placed the children, so the columns are fitted to the new
    // width, and rows that came into view get their tags.
    if (Tree().hwnd()) {
        ApplyHeaderLayout();
        RefreshVisible(0, 0);
        RaiseSkinEvent("OnRecalcSliderRange", 0, 0);
    }
    return result;
}

// The window must still be validated: with its update region left in place, Windows would keep
// sending WM_PAINT.
LRESULT CPlaylistView::OnPaint(WPARAM, LPARAM) {
    ::ValidateRect(hwnd(), nullptr);  // the tree paints itself
    return 0;
}

// Erases nothing, which avoids flicker behind the tree, and uses the occasion to hide the
// horizontal scroll bar again.
LRESULT CPlaylistView::OnEraseBkgnd(WPARAM, LPARAM) {
    ::ShowScrollBar(hwnd(), SB_HORZ, FALSE);
    return 0;
}

LRESULT CPlaylistView::OnSetCursor(WPARAM, LPARAM) {
    if (IsBusy()) {
        ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
        // TRUE ends the cursor handling here, so default processing does not put the arrow back
        // while the list is changing.
        return TRUE;
    }
    return Default();
}

LRESULT CPlaylistView::OnMouseWheel(WPARAM wp, LPARAM) {
    // With Shift held the tree is not scrolled here. The message goes on to the default handling
    // in both cases.
    if (!(GET_KEYSTATE_WPARAM(wp) & MK_SHIFT) && Tree().hwnd()) Tree().ScrollByWheel(GET_WHEEL_DELTA_WPARAM(wp));
    return Default();
}

LRESULT CPlaylistView::OnSysKeyDown(WPARAM, LPARAM) {
    // Posted, not sent, so the parent handles it after this key message. The message by itself
    // moves no focus.
    if (ownerWindow_) ::PostMessageW(ownerWindow_, WM_KILLFOCUS, 0, 0);
    return Default();
}

LRESULT CPlaylistView::OnViewNotify(WPARAM wp, LPARAM lp) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lp);
    // The header may report in its ANSI or its Unicode form, so both codes are tested. The base
    // class gets the notification in any case.
    if (header && Header().hwnd() && header->hwndFrom == Header().hwnd() &&
        (header->code == HDN_BEGINTRACKA || header->code == HDN_BEGINTRACKW))
        Tree().ClearBackgroundCache();  // the tree rebuilds its striped background on the next paint
    return CHeaderTreeWnd::OnNotify(wp, lp);
}

LRESULT CPlaylistView::OnDestroy(WPARAM, LPARAM) {
    // The child windows still exist during WM_DESTROY, so the teardown that follows can still
    // dispatch messages workers send to this window.
    LRESULT result = Default();
    TeardownView();
    return result;
}

// ---------------------------------------------------------------------------------------------
// Hooks (1, 3, 5 and 6 are with the menus and keys)

int CPlaylistView::OnTreeRButtonDown(WPARAM, LPARAM) { return 0; }

int CPlaylistView::OnTreeHook4(WPARAM, LPARAM) { return 0; }

int CPlaylistView::OnTreeClick(const NMHDR*, LRESULT*) { return 0; }

int CPlaylistView::OnTreeSelChanged(const NMTREEVIEWA*, LRESULT*) {
    // The select-all state lasts just until the next change of selection.
    selectAll_ = 0;
    return 0;
}

int CPlaylistView::OnTreeItemExpanded(const NMTREEVIEWA* info, LRESULT*) {
    if (!info) return 0;
    // The action is TVE_EXPAND or TVE_COLLAPSE once the row has changed; anything but an expand is
    // treated as closed.
    ApplyFolderState(info->itemNew.hItem, info->action == TVE_EXPAND);
    return 0;
}

int CPlaylistView::OnTreeGetDispInfo(NMTVDISPINFOA*, LRESULT*) { return 0; }

// The expanded flag is kept for every unit passed in, while images change for local folders alone.
// Since the exchange returns the old flag, setting a folder to the state it already has does not
// mark the list as changed.
void CPlaylistView::SetFolderImage(FACTORY_UNIT_INFO* unit, bool open) {
    CUnitFactory* factory = GetUnitFactory();
    if (!factory || !unit) return;
    // The saved list keeps each folder open or closed; a load notes its own change when it ends.
    if (unit->expanded.exchange(open ? TRUE : FALSE) != (open ? TRUE : FALSE) && !Shared().loading.load())
        NoteListChanged();
    if (unit->nodeKind != kNodeFolder || unit->sourceKind != kSourceLocal) return;
    // Each pair swaps within itself, so a favourite folder keeps its favourite look. A folder with
    // another image keeps that image.
    const int image = factory->GetUnitImageIndex(unit);
    if (image == kImageFolderOpen || image == kImageFolderClosed)
        factory->SetUnitImageIndex(unit, open ? kImageFolderOpen : kImageFolderClosed);
    else if (image == kImageFavouriteOpen || image == kImageFavouriteClosed)
        factory->SetUnitImageIndex(unit, open ? kImageFavouriteOpen : kImageFavouriteClosed);
}

void CPlaylistView::ApplyFolderState(HTREEITEM row, bool open) {
    if (!GetUnitFactory() || !row) return;
    SetFolderImage(Tree().RowUnit(row), open);
    // The tree draws unit images itself.
    TVITEMA item{};
    item.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = row;
    Tree().Send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    // ExpandAll refreshes once for all its folders.
    if (!Shared().loading.load() && !expandingAll_.load()) {
        // Opening or closing a folder changes how many rows are shown, so the slider range and the
        // map from row number to row are both out of date.
        RaiseSkinEvent("OnRecalcSliderRange", 0, 0);
        RequestReindex(1, 0, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Active unit and streams

void CPlaylistView::OnActiveUnitChanged() {
    CUnitFactoryMgr* manager = GetUnitFactoryMgr();
    const UnitRef unit = manager ? manager->GetActiveUnitRef(TRUE) : UnitRef();
    if (!unit) return;
    // The unit may have no row, for example before its load has reached the tree; the stream and
    // total updates below go on without one.
    const HTREEITEM row = playlist_view::RowOf(Tree(), unit);
    // A unit the user picked is merely kept in sight, so the list does not jump under the mouse. A
    // change from elsewhere, such as the next song, centres the row.
    if (userActivation_) {
        if (row) Tree().Send(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(row));
    } else {
        CentreOnItem(row);
    }
    // The mark serves one change of the active unit and is then spent.
    userActivation_ = 0;
    if (unit->sourceKind == kSourceStream) {
        // Made on the first activation and kept with the unit. SetStreamTitle does nothing for a
        // stream that has none.
        if (!unit->streamInfo) unit->streamInfo = new STREAM_INFO();
        if (CAudio* audio = GetAudio()) audio->GetMetadataInfo(unit, unit->streamInfo);
    }
    RefreshVisible(0, 0);
    AnnounceTotalTime(totalSeconds_.load());
    Invalidate(false);
}

void CPlaylistView::SetStreamTitle(const char* text) {
    CUnitFactoryMgr* manager = GetUnitFactoryMgr();
    const UnitRef unit = manager ? manager->GetActiveUnitRef(TRUE) : UnitRef();
    if (!unit || unit->sourceKind != kSourceStream || !unit->streamInfo) return;
    unit->streamInfo->text[8] = text ? text : "";
    // The stream's current title comes first, then its text 2 in brackets: "Song" and "Radio" give
    // "Song(Radio)". A null title gives "(Radio)".
    const std::string title = unit->streamInfo->text[8] + "(" + unit->streamInfo->text[2] + ")";
    unit->title = title;
    unit->secondText = "URL";
    // The unit already holds the new texts; the row keeps its own copy and is updated when there
    // is one.
    if (const HTREEITEM row = playlist_view::RowOf(Tree(), unit)) {
        Tree().SetRowText(row, 2, "URL");
        Tree().SetRowText(row, 1, title.c_str());
    }
    if (CAudio* audio = GetAudio()) audio->SetCurrentTitle(title.c_str());
    SendCallFunction("control", 0x84B1, 0, 0);
    SendCallFunction("remote", 0x8644, 0, 0);
    SendCallFunction("control", 0x84B2, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Selection and units

FACTORY_UNIT_INFO* CPlaylistView::FirstSelectedUnit() {
    HTREEITEM item = Tree().hwnd() ? Tree().GetFirstSelectedItem() : nullptr;
    return item ? Tree().RowUnit(item) : nullptr;
}

FACTORY_UNIT_INFO* CPlaylistView::LastSelectedUnit() {
    if (!Tree().hwnd()) return nullptr;
    HTREEITEM last = nullptr;
    // The last one is found by walking the whole selection, so the cost grows with the number of
    // selected rows.
    for (HTREEITEM item = Tree().GetFirstSelectedItem(); item; item = Tree().GetNextSelectedItem(item)) last = item;
    return last ? Tree().RowUnit(last) : nullptr;
}

// Appends without clearing, so entries already in the vector stay. The plain pointers hold no
// reference: use them before anything can remove the units.
void CPlaylistView::CollectSelectedUnits(std::vector<FACTORY_UNIT_INFO*>& units) {
    if (!Tree().hwnd()) return;
    for (HTREEITEM item = Tree().GetFirstSelectedItem(); item; item = Tree().GetNextSelectedItem(item))
        if (FACTORY_UNIT_INFO* unit = Tree().RowUnit(item)) units.push_back(unit);
}

void CPlaylistView::CollectAllUnits(std::vector<FACTORY_UNIT_INFO*>& units) {
    if (!Tree().hwnd()) return;
    // The snapshot is the tree's pre-order (first child, else next sibling, else the next
    // sibling of the nearest ancestor that has one).
    for (const TREE_ROW_SNAPSHOT& row : Tree().SnapshotRows()) units.push_back(row.unit);
}

void CPlaylistView::CollectSelectedPaths(const std::function<void(const std::string&)>& receiver) {
    if (!Tree().hwnd() || !receiver) return;
    // The receiver runs in the middle of the walk, so it must not change the selection or delete
    // rows.
    for (HTREEITEM item = Tree().GetFirstSelectedItem(); item; item = Tree().GetNextSelectedItem(item))
        if (FACTORY_UNIT_INFO* unit = Tree().RowUnit(item)) receiver(unit->path);
}

// Counts the published list, not the rows: rows a load has just added are missing until the next
// numbering pass publishes them.
size_t CPlaylistView::UnitCount() {
    auto order = DisplayOrder();
    return order ? order->size() : 0;
}

std::shared_ptr<const UNIT_LIST> CPlaylistView::DisplayOrder() {
    // The lock covers just the copy of the pointer. The caller then reads an unchanging list
    // without it, even if a newer one is published meanwhile. The result is null when nothing is
    // published.
    base::ScopedCriticalSection hold(publishLock_);
    return displayOrder_;
}

UNIT_LIST CPlaylistView::CurrentFileUnits() {
    UNIT_LIST units;
    if (!Tree().hwnd()) return units;
    std::vector<TREE_ROW_SNAPSHOT> rows = Tree().SnapshotRows();
    units.reserve(rows.size());
    int skipBelow = -1;  // rows being removed are not part of the list, nor is what lies below them
    // One copy for the whole walk, so the lock is not taken again for each row.
    const std::set<HTREEITEM> removal = RemovalSetCopy();
    for (TREE_ROW_SNAPSHOT& row : rows) {
        // Pre-order puts a row's descendants right after it with greater depth. If a row at depth
        // 1 is being removed, following rows at depth 2 and 3 are skipped; the next one at depth 1
        // ends the skip and is then tested itself.
        if (skipBelow >= 0) {
            if (row.depth > skipBelow) continue;
            skipBelow = -1;
        }
        if (!removal.empty() && removal.count(row.item)) {
            skipBelow = row.depth;
            continue;
        }
        // The reference is moved out of the snapshot, which is thrown away afterwards, so the unit
        // stays held without another count up and down.
        if (row.unit && row.unit->nodeKind == kNodeFile && !row.unit->IsRemoved()) units.push_back(std::move(row.unit));
    }
    return units;
}

std::shared_ptr<const std::vector<HTREEITEM>> CPlaylistView::VisibleRows() {
    base::ScopedCriticalSection hold(publishLock_);
    return visibleRows_;
}

// ---------------------------------------------------------------------------------------------
// Busy rule, removal set, retagged names

bool CPlaylistView::IsBusy() {
    // A running numbering pass or tag refresh does not make the list busy. The deferred source is
    // tested against 0 because -1 stands for none, so source 0 counts as waiting.
    const auto& shared = Shared();
    if (shared.loading.load() || shared.loadsAhead.load() > 0 || shared.removing.load() ||
        deferredLoadSource_.load() >= 0 || IsGeneratorWorking())
        return true;
    // Units made but not shown yet: their load is on its way (the generator's working flag drops
    // before it announces them).
    CUnitFactory* factory = GetUnitFactory();
    return factory && factory->GetWaitUnitCount() > 0;
}

// A deferred load or an owed numbering pass counts as work even though no thread runs for it yet.
bool CPlaylistView::WorkersIdle() const {
    const auto& shared = Shared();
    return shared.runningWorkers.load() == 0 && !shared.loading.load() && !shared.reindexing.load() &&
           !shared.refreshing.load() && !shared.removing.load() && deferredLoadSource_.load() < 0 && SearchIdle() &&
           !numberingOwed_;
}

void CPlaylistView::AddToRemovalSet(HTREEITEM row) {
    base::ScopedCriticalSection hold(removalLock_);
    removalSet_.insert(row);
}

void CPlaylistView::ClearRemovalSet() {
    base::ScopedCriticalSection hold(removalLock_);
    removalSet_.clear();
}

bool CPlaylistView::InRemovalSet(HTREEITEM row) {
    base::ScopedCriticalSection hold(removalLock_);
    return removalSet_.count(row) != 0;
}

// A copy lets a caller test many rows without holding the lock; rows added to the set afterwards
// are not in it.
std::set<HTREEITEM> CPlaylistView::RemovalSetCopy() {
    base::ScopedCriticalSection hold(removalLock_);
    return removalSet_;
}

void CPlaylistView::AddRetaggedFileName(const std::string& fileName) {
    base::ScopedCriticalSection hold(retaggedLock_);
    retaggedFileNames_.insert(fileName);
}

// The match is exact, including case, so a caller has to pass the name in the form
// AddRetaggedFileName was given.
bool CPlaylistView::IsRetagged(const std::string& fileName) {
    base::ScopedCriticalSection hold(retaggedLock_);
    return retaggedFileNames_.count(fileName) != 0;
}

// ---------------------------------------------------------------------------------------------
// Teardown

void CPlaylistView::TeardownView() {
    if (tornDown_) return;
    autoSave_.Stop();
    // An undo's rows still coming stay as they are: the view goes, and the list with it.
    if (arranging_) {
        // The arrangement held the removing flag, and no further step will release it. Left set,
        // it would keep WorkersIdle false for the whole wait below.
        arranging_.reset();
        Shared().removing.store(false);
    }
    CancelSearch();
    // What waited for the list to settle is dropped with the view.
    if (hwnd()) {
        ::KillTimer(hwnd(), kDeferredLoadTimer);
        ::KillTimer(hwnd(), kNumberingOwedTimer);
        ::KillTimer(hwnd(), kRecordEditTimer);
    }
    // Their timers are gone, so nothing would settle these any more. Both count in WorkersIdle and
    // must be cleared before the wait.
    deferredLoadSource_.store(-1);
    numberingOwed_.store(false);
    // A scan running stops; its outcome, dispatched in the wait below, only ends the removal.
    CancelScan();
    tagRequests_.Clear();
    // A worker still running when the wait below gives up keeps this module loaded until it ends
    // (its thread pins the module), so the host may unload the library without cutting it off.
    // Keep dispatching while the workers finish (they send to this thread); give up at an empty
    // poll once more than a hundred empty polls have been counted over the whole wait.
    int emptyPolls = 0;
    while (!WorkersIdle()) {
        MSG msg;
        // The call also delivers messages sent by other threads, even when it returns none from
        // the queue. That is what lets a worker blocked in RunOnViewThread go on and finish.
        if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        } else {
            // The first 101 empty polls raise the count to 101, and the next empty one gives up.
            // Each round sleeps at least a millisecond, and rounds that dispatch a message are not
            // counted.
            if (emptyPolls > 100) break;
            ++emptyPolls;
        }
        ::Sleep(1);
    }
    // A scan whose outcome never came leaves the list to the next view as it found it.
    DropScan();
    // A worker still running keeps its own reference to the locks, so they live until it ends.
    locks_.reset();
    // With a worker still running the process keeps the set, so that the next view shares its
    // locks with that worker.
    if (WorkersIdle()) ProcessLocks().reset();
    tagBatchDialog_.reset();
    if (tagParserInitialized_) {
        TagParserFinalize();
        tagParserInitialized_ = false;
    }
    {
        // Readers that already took a copy of either pointer keep their list; later calls get
        // null.
        base::ScopedCriticalSection hold(publishLock_);
        visibleRows_.reset();
        displayOrder_.reset();
    }
    playOrder_.Clear();
    // The history holds removed units; they go while the host that frees them is still there.
    undo_.Rebase({});
    selectAfterRebuild_.clear();
    {
        // Declared before the lock holder and so destroyed after it: the readings and their unit
        // references are let go once the lock has been released.
        std::vector<UnitReading> dropped;
        base::ScopedCriticalSection hold(unitReadingsLock_);
        dropped.swap(unitReadings_);
    }
    // Set last, so TornDown reports true only after everything above has been let go.
    tornDown_ = 1;
}
