/*
 * Handles the playlist tree's window messages, skin, tooltip and scrolling. The message table
 * routes input and reflected notifications to small handlers, many of which tell the owner first
 * and then let the base class or the control carry on. Initialize stores the view and creates the
 * tooltip, so the window has to exist by then. ApplyTreeSkin sets the colours, row height and
 * icons that painting uses and drops the cached background. The owner and the view are tested for
 * null before use, so the tree also works without them.
 */
#include "tree/PlaylistTree.h"

#include <windowsx.h>

#include "base/BitmapFile.h"
#include "base/Text.h"
#include "playlist/res/resource.h"
#include "roDivuzi.h"
#include "tree/HeaderTreeWnd.h"
#include "tree/PlaylistTreeOwner.h"

namespace {

// Finds the module that contains this code by the address of the function itself, so strings load
// from there even when another executable is the host. The reference count is left alone, so
// nothing has to be released.
HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

// Open and closed variants of a folder share a label. 0 means the kind has none, and
// ImageKindLabel then returns an empty string.
UINT LabelStringId(int imageKind) {
    switch (imageKind) {
    case kImageMp3: return IDS_MP3_FILE;
    case kImageWav: return IDS_WAV_FILE;
    case kImageOgg: return IDS_OGG_FILE;
    case kImageAudioCd: return IDS_AUDIO_CD;
    case kImageWma: return IDS_WMA_FILE;
    case kImageAsf: return IDS_ASF_FILE;
    case kImageFolderOpen:
    case kImageFolderClosed: return IDS_FOLDER;
    case kImageArchive: return IDS_ARCHIVE_FILE;
    case kImageAlbum: return IDS_ALBUM_FILE;
    case kImageBroadcast: return IDS_BROADCAST;
    case kImageFavouriteClosed:
    case kImageFavouriteOpen: return IDS_FAVOURITE_FOLDER;
    default: return 0;
    }
}

}  // namespace

// Each ANSI and wide pair shares a handler: the parent's notification format decides which one
// arrives, and the structures differ only in the type of the text pointer.
BEGIN_MESSAGE_TABLE(CPlaylistTree, CMultiTree)
    ON_MESSAGE(WM_PAINT, OnPaint)
    ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
    ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
    ON_MESSAGE(WM_DESTROY, OnDestroy)
    ON_MESSAGE(WM_LBUTTONUP, OnLButtonUp)
    ON_MESSAGE(WM_RBUTTONDOWN, OnTreeRButtonDown)
    ON_MESSAGE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
    ON_MESSAGE(WM_KEYDOWN, OnTreeKeyDown)
    ON_MESSAGE(WM_KEYUP, OnKeyUp)
    ON_MESSAGE(WM_NCCALCSIZE, OnNcCalcSize)
    ON_MESSAGE(WM_SETCURSOR, OnSetCursor)
    ON_MESSAGE(WM_MOUSEMOVE, OnMouseMove)
    ON_MESSAGE(kFlushRowsMessage, OnFlushRows)
    ON_REFLECTED_NOTIFY(NM_CLICK, OnNmClick)
    ON_REFLECTED_NOTIFY(NM_RCLICK, OnNmRClick)
    ON_REFLECTED_NOTIFY(TVN_SELCHANGEDA, OnSelChanged)
    ON_REFLECTED_NOTIFY(TVN_SELCHANGEDW, OnSelChanged)
    ON_REFLECTED_NOTIFY(TVN_ITEMEXPANDEDA, OnTreeItemExpanded)
    ON_REFLECTED_NOTIFY(TVN_ITEMEXPANDEDW, OnTreeItemExpanded)
    ON_REFLECTED_NOTIFY(TVN_GETDISPINFOA, OnGetDispInfo)
    ON_REFLECTED_NOTIFY(TVN_GETDISPINFOW, OnGetDispInfo)
    ON_REFLECTED_NOTIFY(TVN_BEGINDRAGA, BeginDrag)
    ON_REFLECTED_NOTIFY(TVN_BEGINDRAGW, BeginDrag)
END_MESSAGE_TABLE()

CPlaylistTree::CPlaylistTree() : module_(ThisModule()) {}

// The tooltip is owned by the tree's window and is destroyed along with it, so it may already be
// gone here.
CPlaylistTree::~CPlaylistTree() {
    if (tooltip_ && ::IsWindow(tooltip_)) ::DestroyWindow(tooltip_);
    // GDI does not delete a bitmap that is still selected into a device context, so the original
    // goes back before the members release theirs.
    if (cacheDc_ && cachePrevBitmap_) ::SelectObject(cacheDc_.get(), cachePrevBitmap_);
}

int CPlaylistTree::Initialize(IPlaylistTreeOwner* view) {
    view_ = view;
    tooltipsOn_ = 1;
    CreateToolTip();
    CDragTree::Initialize(view);
    return 1;
}

void CPlaylistTree::CreateToolTip() {
    // Repeated calls keep the first tooltip, and without a window there is nothing to attach one
    // to.
    if (tooltip_ || !hwnd()) return;
    tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd(), nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
    if (!tooltip_) return;
    ::SendMessageW(tooltip_, TTM_ACTIVATE, TRUE, 0);
    ::SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, 1000);
    TTTOOLINFOA tool{};
    tool.cbSize = sizeof(tool);
    // The tool is identified by the tree's window handle in both hwnd and uId; UpdateToolTip has
    // to pass the same pair to change its text. TTF_SUBCLASS is not set, so mouse moves must be
    // relayed by hand.
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = hwnd();
    tool.uId = reinterpret_cast<UINT_PTR>(hwnd());
    tool.lpszText = const_cast<char*>("Playlist Tree");
    ::SendMessageW(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

void CPlaylistTree::ApplyTreeSkin(COLORREF highlight, COLORREF background, COLORREF text, COLORREF active,
                                  int headerHeight, COLORREF innerBar1, COLORREF innerBar2, int iconWidth,
                                  int iconHeight, int rowHeight, const char* skinPath) {
    highlightColor_ = highlight;
    backgroundColor_ = background;
    textColor_ = text;
    activeColor_ = active;
    innerBar1_ = innerBar1;
    innerBar2_ = innerBar2;
    // Compared before the new height is stored, since afterwards the two would be equal.
    const bool headerChanged = TreeHeaderHeight() != headerHeight;
    SetTreeHeaderHeight(headerHeight);
    Send(TVM_SETBKCOLOR, 0, static_cast<LPARAM>(background));
    // Zero or a negative height keeps the current row height.
    if (rowHeight > 0) rowHeight_ = rowHeight;
    // A new list each time, because the icon size is fixed when a list is created. The strip is
    // cut into pieces of iconWidth, so with 16-pixel icons image 3 comes from pixels 48 to 63, and
    // DrawCell uses the image kind as that index.
    iconStrip_.reset(::ImageList_Create(iconWidth, iconHeight, ILC_COLOR24 | ILC_MASK, 0, 4));
    std::string folder = skinPath ? skinPath : "";
#ifdef PLAYLIST_TREE_HAS_HOST
    if (folder.empty()) folder = GetRealSkinPath();  // the skin in use
#endif
    if (iconStrip_ && !folder.empty()) {
        const std::string file = base::JoinPath(folder, "UnitList.bmp");
        base::UniqueBitmap strip(base::LoadBitmapFile(base::ToWide(file)));
        // Magenta pixels become the transparent part of each icon.
        if (strip) ::ImageList_AddMasked(iconStrip_.get(), strip.get(), RGB(0xFF, 0x00, 0xFF));
    }
    // The cached stripes hold the old colours and row height, and DrawInnerBars would reuse them
    // for as long as the client area keeps its size.
    ClearBackgroundCache();
    Send(TVM_SETITEMHEIGHT, static_cast<WPARAM>(rowHeight_));
    if (headerChanged && owner_) owner_->LayoutChildren();
}

// ---------------------------------------------------------------------------------------------
// Tooltip

int CPlaylistTree::ImageKindOf(FACTORY_UNIT_INFO* unit) {
    // With a host the unit factory decides the image; without one, or without a factory, the kind
    // stored in the unit is used.
    if (!unit) return 0;
#ifdef PLAYLIST_TREE_HAS_HOST
    if (CUnitFactory* factory = GetUnitFactory()) return factory->GetUnitImageIndex(unit);
#endif
    return unit->imageKind;
}

std::string CPlaylistTree::ImageKindLabel(int imageKind) const {
    const UINT id = LabelStringId(imageKind);
    if (!id) return {};
    const wchar_t* text = nullptr;
    // With a buffer size of 0, LoadStringW stores a pointer to the resource itself instead of
    // copying it. That text need not end in a null character, so the returned length marks its
    // end.
    const int length = ::LoadStringW(module_, id, reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || !text) return {};
    return base::ToAnsi(std::wstring_view(text, static_cast<size_t>(length)));
}

std::string CPlaylistTree::ToolTipText(FACTORY_UNIT_INFO* unit) const {
    if (!unit) return {};
    return base::Format("%s\n%s", unit->title.get().c_str(), ImageKindLabel(ImageKindOf(unit)).c_str());
}

// Clearing the key makes the next hover set the text again, even over the same title.
void CPlaylistTree::HideToolTip() {
    if (tooltip_) ::SendMessageW(tooltip_, TTM_POP, 0, 0);
    tooltipKey_.clear();
}

// Returns true while the pointer stays on the title already shown, and OnMouseMove then stops
// there. False lets the control have the move as well, both after a text change and where no unit
// lies under the pointer.
bool CPlaylistTree::UpdateToolTip(WPARAM keys, LPARAM point) {
    if (!tooltipsOn_ || !tooltip_ || RowCount() <= 0) return false;
    const POINT pt{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    HTREEITEM row = HitTest(pt, nullptr);
    FACTORY_UNIT_INFO* unit = row ? RowUnit(row) : nullptr;
    if (!unit) {
        HideToolTip();
        return false;
    }
    const std::string title = unit->title;
    if (base::EqualsNoCase(title, tooltipKey_)) return true;

    const std::string text = ToolTipText(unit);
    TTTOOLINFOA tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = hwnd();
    tool.uId = reinterpret_cast<UINT_PTR>(hwnd());
    tool.lpszText = const_cast<char*>(text.c_str());
    ::SendMessageW(tooltip_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
    // The tooltip learns about the mouse from this relayed message, built from the parameters of
    // the move being handled.
    MSG relay{hwnd(), WM_MOUSEMOVE, keys, point, static_cast<DWORD>(::GetMessageTime()), {}};
    ::GetCursorPos(&relay.pt);
    ::SendMessageW(tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relay));
    tooltipKey_ = title;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Scrolling

void CPlaylistTree::ScrollToRow(int index) {
    HTREEITEM row = view_ ? view_->ItemAtRow(index) : nullptr;
    if (row) {
        Send(TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(row));
        view_->RefreshVisible(0, 0);
    } else if (index >= 0) {
        // SB_THUMBPOSITION carries 16 bits; the row at a position beyond 65,535 is found here.
        HTREEITEM target = nullptr;
        int position = 0;
        // Counts visible rows from the top. For index 2 the target becomes rows 0, 1 and 2, and
        // the loop ends at position 3; an index past the end leaves the last row as the target.
        for (HTREEITEM i = GetRootItem(); i && position <= index; i = GetNextVisibleItem(i), ++position) target = i;
        if (target) Send(TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(target));
    }
    // Puts the horizontal position back to the left edge, whether or not a row was found.
    Send(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0));
}

// Tells the skin the new position before the tree scrolls: 0 for the top, or the end of the scroll
// range, which then also serves as the row index.
void CPlaylistTree::ScrollToEnd(BOOL top) {
    if (top) {
        if (view_) view_->RaiseSkinEvent("OnPosChanged", 0, 0);
        ScrollToRow(0);
        return;
    }
    SCROLLINFO info{sizeof(info), SIF_RANGE};
    ::GetScrollInfo(hwnd(), SB_VERT, &info);
    if (view_) view_->RaiseSkinEvent("OnPosChanged", info.nMax, 0);
    ScrollToRow(info.nMax);
}

int CPlaylistTree::ScrollByWheel(int delta) {
    if (::GetKeyState(VK_CONTROL) < 0 || delta == 0) return 1;
    int pos = ::GetScrollPos(hwnd(), SB_VERT);
    // One notch is 120 and moves one row, with positive values going up: from position 10, a delta
    // of 120 aims at 9 and -240 at 12. A delta smaller than a notch leaves the target at the
    // current position.
    const int target = pos - delta / WHEEL_DELTA;
    if (target < 0) return 1;
    SCROLLINFO info{sizeof(info), SIF_RANGE};
    ::GetScrollInfo(hwnd(), SB_VERT, &info);
    const int visible = static_cast<int>(GetVisibleCount());
    // Stops short of targets beyond the end. With nMax 99 and 20 visible rows, a target up to 80
    // passes, and there the last row stands at the bottom.
    while (pos != target && info.nMax - visible >= target - 1) {
        Send(WM_VSCROLL, pos < target ? SB_LINEDOWN : SB_LINEUP);
        const int now = ::GetScrollPos(hwnd(), SB_VERT);
        if (now == pos) break;  // at an end of the list
        pos = now;
    }
    // Reports the position actually reached, which can differ from the target.
    if (view_) view_->RaiseSkinEvent("OnPosChanged", pos, 0);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Messages

LRESULT CPlaylistTree::OnEraseBkgnd(WPARAM, LPARAM) { return 1; }

// The drop target is registered for the window handle, so it is revoked while that handle is still
// valid.
LRESULT CPlaylistTree::OnDestroy(WPARAM, LPARAM) {
    RevokeDropTarget();
    // The records go in bulk, and then the control's items, without a message per row.
    FreeAllRecords();
    return Default();
}

// A row without a unit gives 0.
int CPlaylistTree::DropNodeKind(HTREEITEM row) const {
    FACTORY_UNIT_INFO* unit = RowUnit(row);
    return unit ? unit->nodeKind : 0;
}

LRESULT CPlaylistTree::OnLButtonUp(WPARAM, LPARAM) {
    SetDragging(false);
    return Default();
}

// The owner hears of the press before OnRButtonDown acts on it.
LRESULT CPlaylistTree::OnTreeRButtonDown(WPARAM wp, LPARAM lp) {
    if (owner_) owner_->OnTreeRButtonDown(wp, lp);
    return OnRButtonDown(wp, lp);
}

LRESULT CPlaylistTree::OnLButtonDblClk(WPARAM, LPARAM) {
    // A hook that opened or closed a folder itself keeps the control from toggling it back.
    if (owner_ && owner_->OnTreeLButtonDblClk(0, 0)) return 0;
    return Default();
}

LRESULT CPlaylistTree::OnTreeKeyDown(WPARAM wp, LPARAM lp) {
    if (owner_) owner_->OnTreeKeyDown(wp, lp);
    return OnKeyDown(wp, lp);
}

LRESULT CPlaylistTree::OnKeyUp(WPARAM wp, LPARAM lp) {
    if (owner_) owner_->OnTreeKeyUp(wp, lp);
    return Default();
}

// Hiding the bars changes the frame and brings this message back. The style bits are clear by
// then, so the test ends the repetition. The scroll range outlives the hidden bar, and the
// scrolling methods still read it.
LRESULT CPlaylistTree::OnNcCalcSize(WPARAM, LPARAM) {
    // The playlist window's skin slider shows the position instead.
    if (::GetWindowLongW(hwnd(), GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL)) ::ShowScrollBar(hwnd(), SB_BOTH, FALSE);
    return Default();
}

// TRUE stops further handling, which would otherwise replace the wait cursor.
LRESULT CPlaylistTree::OnSetCursor(WPARAM, LPARAM) {
    if (view_ && view_->IsBusy()) {
        ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
        return TRUE;
    }
    return Default();
}

LRESULT CPlaylistTree::OnMouseMove(WPARAM wp, LPARAM lp) {
    if (UpdateToolTip(wp, lp)) return 0;
    return Default();
}

// The owner's result is dropped; 0 lets the control continue with its own click handling.
LRESULT CPlaylistTree::OnNmClick(WPARAM, LPARAM lp) {
    LRESULT result = 0;
    if (owner_) owner_->OnTreeClick(reinterpret_cast<const NMHDR*>(lp), &result);
    return 0;
}

LRESULT CPlaylistTree::OnNmRClick(WPARAM, LPARAM) {
    if (owner_) owner_->OnTreeRClick(0, 0, nullptr);
    return 0;
}

// The caret is followed first, so the owner already finds the new selection in the record.
LRESULT CPlaylistTree::OnSelChanged(WPARAM, LPARAM lp) {
    SyncCaret();  // the control's own notification when its caret moved
    LRESULT result = 0;
    if (owner_) owner_->OnTreeSelChanged(reinterpret_cast<const NMTREEVIEWA*>(lp), &result);
    return 0;
}

// The record takes the new open state before the owner and OnItemExpanded run, so both can rely on
// it.
LRESULT CPlaylistTree::OnTreeItemExpanded(WPARAM wp, LPARAM lp) {
    if (const auto* nm = reinterpret_cast<const NMTREEVIEWA*>(lp)) NoteExpanded(nm->itemNew.hItem);
    LRESULT result = 0;
    if (owner_) owner_->OnTreeItemExpanded(reinterpret_cast<const NMTREEVIEWA*>(lp), &result);
    return OnItemExpanded(wp, lp);
}

// The owner fills the structure in place, and here its result is passed back.
LRESULT CPlaylistTree::OnGetDispInfo(WPARAM, LPARAM lp) {
    LRESULT result = 0;
    if (owner_) owner_->OnTreeGetDispInfo(reinterpret_cast<NMTVDISPINFOA*>(lp), &result);
    return result;
}
