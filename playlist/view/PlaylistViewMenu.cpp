// Menus, keys and command routing of the playlist view: the popups of menu 4001, their
// check marks and disabled items, the keys the view handles itself, and the table that sends
// every command 36001-36045 to an operation of the view or to the host.
#include "PlaylistView.h"
#include "base/Handles.h"
#include "dialogs/CSearchUnitWnd.h"
#include "base/Text.h"
#include "res/resource.h"

namespace {

// GetKeyState sets the top bit while a key is down, which makes the SHORT negative. The toggle bit
// is left out of the test.
bool KeyHeld(int key) { return ::GetKeyState(key) < 0; }

// The search bar is the owner's, when the owner has one.
void ShowOwnerSearchBar(base::Window* owner, int explicitValue, int value) {
    // The cast gives null both for a missing owner and for an owner without a search bar, so in
    // either case nothing happens.
    if (auto* bar = dynamic_cast<ISearchBarOwner*>(owner)) bar->ShowSearchBar(explicitValue, value);
}

// What a command sends to the host: target, message and the first parameter; the second is
// the selected unit where sendsUnit (as first parameter for "lyric", second otherwise).
struct KernelRoute {
    UINT id;
    const char* target;
    UINT message;
    // Ignored for kUnitFirst, where the unit pointer takes this place.
    WPARAM first;
    enum { kNoUnit, kUnitFirst, kUnitSecond } unit;
};

// RouteCommand looks here before its switch, so an id listed in this table never reaches a case
// there. Several menu items may share one request, as the two ids for adding files do.
constexpr KernelRoute kKernelRoutes[] = {
    {ID_ADD_FILES, "_kernel", 0x83ED, 0x150, KernelRoute::kNoUnit},
    {ID_ADD_FILES_2, "_kernel", 0x83ED, 0x150, KernelRoute::kNoUnit},
    {ID_ADD_URL, "_kernel", 0x83ED, 0x152, KernelRoute::kNoUnit},
    {ID_ADD_URL_2, "_kernel", 0x83ED, 0x152, KernelRoute::kNoUnit},
    {ID_KERNEL_101, "_kernel", 0x83ED, 0x101, KernelRoute::kNoUnit},
    {ID_ADD_FOLDER, "_kernel", 0x83ED, 0x151, KernelRoute::kNoUnit},
    {ID_ADD_ONLINE_MUSIC, "_kernel", 0x83ED, 0x118, KernelRoute::kNoUnit},
    {ID_POPUP_ADD_FILES, "_kernel", 0x8401, 0, KernelRoute::kNoUnit},
    {ID_POPUP_ADD_FOLDER, "_kernel", 0x8402, 0, KernelRoute::kNoUnit},
    {ID_POPUP_ADD_URL, "_kernel", 0x8403, 0, KernelRoute::kNoUnit},
    {ID_RING_TONE, "_kernel", 0x83F6, 1, KernelRoute::kUnitSecond},
    {ID_RING_BACK_TONE, "_kernel", 0x83F6, 0, KernelRoute::kUnitSecond},
    {ID_SYNC_LYRICS, "lyric", 0x857B, 0, KernelRoute::kUnitFirst},
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Popups

void CPlaylistView::ShowContextMenu(int subMenu, const char* skinItemName) {
    if (IsBusy() || !hwnd()) return;
    // The popup is a part of this loaded menu, so the menu has to live until TrackPopupMenu
    // returns. Each call loads a fresh copy, which is why greyed items and changed texts don't
    // carry over to the next popup.
    base::UniqueMenu menu(::LoadMenuW(module_, MAKEINTRESOURCEW(IDR_PLAYLIST_MENU)));
    if (!menu) return;
    HMENU popup = ::GetSubMenu(menu.get(), subMenu);
    if (!popup) return;
    CConfig* config = GetConfig();
    if (config && config->IsWindowVisible("stream"))
        ::EnableMenuItem(popup, ID_ADD_ONLINE_MUSIC, MF_BYCOMMAND | MF_GRAYED);

    // With an item name the popup opens beside that skin item, otherwise at the cursor. If the
    // item can't be bound or has no rectangle, no menu appears.
    if (skinItemName && *skinItemName) {
        CSkinItem control;
        RECT rect{};
        // After mapping to the screen, x is the left edge less the item's width and 5 more pixels,
        // and y is the popup's bottom edge. An item with left 200, right 230 and top 400 gives x =
        // 400 - 230 - 5 = 165 and y = 360.
        if (!control.Bind(skin_, skinItemName) || !control.GetRect(&rect)) return;
        // Skin rectangles are in the skin window's client coordinates.
        HWND from = skin_ && skin_->owner() ? skin_->owner() : hwnd();
        ::MapWindowPoints(from, nullptr, reinterpret_cast<POINT*>(&rect), 2);
        ::TrackPopupMenu(popup, TPM_BOTTOMALIGN, 2 * rect.left - rect.right - 5, rect.top - 40, 0, hwnd(), nullptr);
        return;
    }
    POINT cursor{};
    ::GetCursorPos(&cursor);
    FACTORY_UNIT_INFO* unit = FirstSelectedUnit();
    // For a "sab" unit only the text of the info item changes. It keeps its id, so the command
    // still ends in ShowFileInfo.
    if (unit && base::EqualsNoCase(base::ExtensionPart(unit->path), "sab")) {
        const std::string text = HostString(IDS_VIEW_ALBUM_INFO);
        ::ModifyMenuW(popup, ID_FILE_INFO, MF_BYCOMMAND | MF_STRING, ID_FILE_INFO, base::ToWide(text).c_str());
    }
    ::TrackPopupMenu(popup, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, hwnd(), nullptr);
}

// Windows sends this before a popup is shown, nested ones included, so check marks and greyed
// items reflect the state at that moment. Ids that a popup lacks are simply not found by the menu
// calls.
LRESULT CPlaylistView::OnInitMenuPopup(WPARAM wp, LPARAM) {
    const LRESULT result = Default();
    HMENU popup = reinterpret_cast<HMENU>(wp);
    if (!popup) return result;
    if (viewMode_.load() == 1) {
        ::CheckMenuItem(popup, ID_FILE_VIEW, MF_BYCOMMAND | MF_CHECKED);
        ::CheckMenuItem(popup, ID_FOLDER_VIEW, MF_BYCOMMAND | MF_UNCHECKED);
        // These commands act on folders, so file view greys them. The other branch needn't enable
        // them again, because ShowContextMenu loads the menu anew.
        for (UINT id : {ID_ADD_FAVOURITE_FOLDER, ID_OPEN_ALL_FOLDERS, ID_CLOSE_ALL_FOLDERS})
            ::EnableMenuItem(popup, id, MF_BYCOMMAND | MF_GRAYED);
    } else {
        ::CheckMenuItem(popup, ID_FOLDER_VIEW, MF_BYCOMMAND | MF_CHECKED);
        ::CheckMenuItem(popup, ID_FILE_VIEW, MF_BYCOMMAND | MF_UNCHECKED);
    }
    // GetMenuState returns -1 for an id that isn't in the menu, so the undo state is asked for
    // only where the undo item exists.
    if (::GetMenuState(popup, ID_UNDO, MF_BYCOMMAND) != static_cast<UINT>(-1)) {
        ::EnableMenuItem(popup, ID_UNDO, MF_BYCOMMAND | (CanUndo() ? MF_ENABLED : MF_GRAYED));
        ::EnableMenuItem(popup, ID_REDO, MF_BYCOMMAND | (CanRedo() ? MF_ENABLED : MF_GRAYED));
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Routing

LRESULT CPlaylistView::OnCommand(WPARAM wp, LPARAM) {
    // The high word tells a menu from an accelerator; only the low word is the command id.
    RouteCommand(LOWORD(wp));
    return 0;
}

void CPlaylistView::RouteCommand(UINT id) {
    for (const KernelRoute& route : kKernelRoutes) {
        if (route.id != id) continue;
        // With nothing selected the unit is null, and the message still goes out with 0 in its
        // place.
        FACTORY_UNIT_INFO* unit = route.unit == KernelRoute::kNoUnit ? nullptr : FirstSelectedUnit();
        // For example, ID_RING_TONE sends 1 first and the unit second, while ID_SYNC_LYRICS sends
        // the unit first and 0 second.
        const WPARAM first = route.unit == KernelRoute::kUnitFirst ? reinterpret_cast<WPARAM>(unit) : route.first;
        const LPARAM second = route.unit == KernelRoute::kUnitSecond ? reinterpret_cast<LPARAM>(unit) : 0;
        SendCallFunction(route.target, route.message, first, second);
        return;
    }
    switch (id) {
    case ID_REMOVE_OTHERS: RemoveOthers(); break;
    case ID_PLAY_SELECTED: PlaySelected(); break;
    // The 1 asks for the tree rows to be deleted as well as the units.
    case ID_REMOVE_ALL: RemoveAll(1); break;
    case ID_REMOVE_SELECTED: RemoveSelectedFromMenu(0); break;
    case ID_DELETE_SELECTED_FILES: RemoveSelectedFromMenu(1); break;
    case ID_SELECT_CURRENT: SelectCurrent(); break;
    case ID_SELECT_ALL: SelectAll(); break;
    // The numbers are the sort keys that RequestSort hands on unchanged: 0 file name, 1 random, 2
    // title, 3 path. They don't follow the order of the cases.
    case ID_SORT_PATH: RequestSort(3); break;
    case ID_SORT_FILE_NAME: RequestSort(0); break;
    case ID_SORT_RANDOM: RequestSort(1); break;
    case ID_SORT_TITLE: RequestSort(2); break;
    // 1 is file view and 0 folder view, the same values that OnInitMenuPopup tests for its check
    // marks.
    case ID_FILE_VIEW: SetViewMode(1); break;
    case ID_FOLDER_VIEW: SetViewMode(0); break;
    case ID_OPEN_PLAYLIST: OpenPlaylistDialog(); break;
    case ID_SAVE_PLAYLIST: SavePlaylistDialog(); break;
    case ID_SEARCH: ShowOwnerSearchBar(owner_, 0, 0); break;
    case ID_CLOSE_ALL_FOLDERS: ExpandAll(false); break;
    case ID_OPEN_ALL_FOLDERS: ExpandAll(true); break;
    case ID_DOCK_BOTTOM:
    case ID_DOCK_LEFT:
    case ID_DOCK_NONE:
    case ID_DOCK_RIGHT:
    case ID_DOCK_TOP:
        break;  // accepted; the playlist window does not dock
    case ID_MAKE_ALBUM: RequestAlbum(); break;
    case ID_FILE_INFO: ShowFileInfo(); break;
    case ID_TAG_BATCH:
        // The dialog lives in the dialogs library, which builds on the view; the playlist
        // window opens it for the view, as it does for the host's request.
        if (owner_ && owner_->hwnd()) ::SendMessageW(owner_->hwnd(), 0x852C, 0, 0);
        break;
    case ID_ADD_FAVOURITE_FOLDER: AddFavouriteFolder(); break;
    case ID_UNDO: Undo(); break;
    case ID_REDO: Redo(); break;
    case ID_REMOVE_DUPLICATES: RemoveDuplicates(); break;
    case ID_REMOVE_DEAD_ENTRIES: RemoveDeadEntries(); break;
    // Unknown ids are dropped silently, and OnCommand reports them as handled all the same.
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Hooks of the tree

int CPlaylistView::OnTreeLButtonDblClk(WPARAM, LPARAM) { return ActivateSelected(); }

int CPlaylistView::OnTreeRClick(WPARAM, LPARAM, LRESULT*) {
    ShowContextMenu(5, nullptr);
    return 0;
}

// The tree's flag runs the other way round from this parameter: FALSE goes to the bottom, TRUE to
// the top.
void CPlaylistView::ScrollToEdge(bool bottom) { Tree().ScrollToEnd(bottom ? FALSE : TRUE); }

int CPlaylistView::OnTreeKeyDown(WPARAM key, LPARAM) {
    CPlaylistTree& tree = Tree();
    const bool shift = KeyHeld(VK_SHIFT);
    const bool ctrl = KeyHeld(VK_CONTROL);
    switch (key) {
    case VK_ESCAPE:
        ShowOwnerSearchBar(owner_, 1, 0);
        break;
    case VK_END:
        // Shift+End extends the selection from the caret to the last row. In an empty list there
        // is no last row, so only the scroll call is made.
        if (shift && !ctrl) {
            if (HTREEITEM last = LastRowItem()) tree.SelectRange(tree.GetCaretItem(), last, TRUE, FALSE);
            ScrollToEdge(true);
        }
        break;
    case VK_HOME:
        if (shift && !ctrl) {
            if (HTREEITEM top = tree.GetRootItem()) tree.SelectRange(tree.GetCaretItem(), top, TRUE, FALSE);
            ScrollToEdge(false);
        }
        break;
    // Letter keys arrive as virtual key codes, equal to the capital letters whatever the state of
    // Shift.
    case 'A':
        if (ctrl) SelectAll();
        break;
    case 'Z':
        // Ctrl+Z undoes and Ctrl+Shift+Z redoes; Ctrl+Y is a second way to redo, without Shift.
        if (ctrl) shift ? Redo() : Undo();
        break;
    case 'Y':
        if (ctrl && !shift) Redo();
        break;
    default:
        break;
    }
    return 0;
}

// Navigation and deletion act on release, so a key held down and repeating causes one refresh or
// one removal, not one for each repeat.
int CPlaylistView::OnTreeKeyUp(WPARAM key, LPARAM) {
    switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        // Moving may have brought other rows on screen, whose tags may still have to be read. The
        // zeros keep the total time and don't force a reading of fresh rows.
        RefreshVisible(0, 0);
        Invalidate(false);
        // Straight to the skin item: the view's own OnPosChanged path would refresh once more.
        skinItem_.RaiseEvent("OnPosChanged", ::GetScrollPos(Tree().hwnd(), SB_VERT), 0);
        break;
    case VK_DELETE:
        // The modifiers are read as Delete is released. Ctrl is tested first, so Ctrl+Shift+Delete
        // removes the others; Shift alone passes 1 to RemoveSelected.
        if (KeyHeld(VK_CONTROL))
            RemoveOthers();
        else
            RemoveSelected(KeyHeld(VK_SHIFT) ? 1 : 0);
        break;
    default:
        break;
    }
    return 0;
}
