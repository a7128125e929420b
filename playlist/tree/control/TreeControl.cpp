// The window class and the message dispatch.
#include "treecontrol/TreeControl.h"

#include <windowsx.h>

namespace {

constexpr wchar_t kClassName[] = L"MavrinTree";

// Finds the module holding this code, program or library, from the function's own address. The
// reference count is left alone, so nothing has to be released.
HMODULE ThisModule() {
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

// Sets a field and answers its previous value, as the platform's setters do.
template <typename T>
LRESULT Exchange(T& field, T value) {
    const T previous = field;
    field = value;
    return static_cast<LRESULT>(previous);
}

// The 8-bit and UTF-16 item structures share their layout but for the text's type.
const TVITEMEXW* AsItem(LPARAM lp) { return reinterpret_cast<const TVITEMEXW*>(lp); }

}  // namespace

// The static initialiser registers the class once, even with several threads calling. A failure is
// not reported here and not tried again; it shows when a window of the class can't be created.
const wchar_t* CTreeControl::ClassName() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &CTreeControl::WindowProc;
        // Room for the object's pointer, which WindowProc keeps at offset 0 of the window's extra
        // bytes.
        wc.cbWndExtra = sizeof(CTreeControl*);
        wc.hInstance = ThisModule();
        wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
        wc.lpszClassName = kClassName;
        return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    (void)registered;
    return kClassName;
}

// Registers the class first, so that a caller can create the window with the handle it gets.
HINSTANCE CTreeControl::Module() {
    ClassName();
    return ThisModule();
}

CTreeControl::CTreeControl(HWND hwnd) : hwnd_(hwnd) {
    // The root is always open: its children are the top-level rows.
    N(treecontrol::kRoot).state = TVIS_EXPANDED;
}

CTreeControl::~CTreeControl() = default;

// Ties the object's life to the window's: made at WM_NCCREATE, let go at WM_NCDESTROY. In between,
// messages go through Dispatch, which may be entered again while a handler is sending a
// notification.
LRESULT CALLBACK CTreeControl::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<CTreeControl*>(::GetWindowLongPtrW(hwnd, 0));
    if (!self) {
        // Some messages, such as WM_GETMINMAXINFO, arrive before WM_NCCREATE, and others may come
        // after the pointer is cleared; both get the default handling.
        if (msg != WM_NCCREATE) return ::DefWindowProcW(hwnd, msg, wp, lp);
        try {
            self = new CTreeControl(hwnd);
        } catch (...) {
            // FALSE from WM_NCCREATE makes the creation of the window fail.
            return FALSE;
        }
        ::SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(self));
    }
    if (msg == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hwnd, 0, 0);
        // A handler further up (a notification's receiver destroyed the window) still runs on
        // the object: it goes when the outermost one returns.
        if (self->depth_ > 0)
            self->dead_ = true;
        else
            delete self;
        return ::DefWindowProcW(hwnd, msg, wp, lp);
    }
    LRESULT result = 0;
    ++self->depth_;
    try {
        result = self->Dispatch(msg, wp, lp);
    } catch (...) {
        // No exception may cross into the platform; the message is refused.
        result = 0;
    }
    // If a click's notification destroys the window, WM_NCDESTROY finds depth_ at 1 and sets
    // dead_; the click's own call then brings depth_ to 0 and deletes the object here. The result
    // is a local, so it outlives the object.
    if (--self->depth_ == 0 && self->dead_) delete self;
    return result;
}

// The number is given by the system at run time; a sender gets the same one by registering the
// same string.
UINT CTreeControl::ReorderMessage() {
    static const UINT message = ::RegisterWindowMessageW(L"MavrinTree.ReorderChildren");
    return message;
}

LRESULT CTreeControl::Dispatch(UINT msg, WPARAM wp, LPARAM lp) {
    // Registered messages start at 0xC000, so the comparison spares lower ones the call. The
    // number is no constant and can't be a case label.
    if (msg >= 0xC000 && msg == ReorderMessage())
        return Reorder(reinterpret_cast<HTREEITEM>(wp), reinterpret_cast<const Order*>(lp));
    switch (msg) {
    case WM_CREATE: return OnCreate(reinterpret_cast<const CREATESTRUCTW*>(lp));
    case WM_DESTROY: OnDestroy(); return 0;

    // Both text forms share one handler; the flag says how pszText is to be read.
    case TVM_INSERTITEMA: return InsertItem(reinterpret_cast<const TVINSERTSTRUCTW*>(lp), false);
    case TVM_INSERTITEMW: return InsertItem(reinterpret_cast<const TVINSERTSTRUCTW*>(lp), true);
    case TVM_DELETEITEM: return DeleteItem(reinterpret_cast<HTREEITEM>(lp));
    case TVM_EXPAND: return Expand(reinterpret_cast<HTREEITEM>(lp), static_cast<UINT>(wp));
    case TVM_GETITEMRECT: return GetItemRect(static_cast<BOOL>(wp), reinterpret_cast<RECT*>(lp));
    case TVM_GETCOUNT: return static_cast<LRESULT>(nodes_.Count());
    case TVM_GETINDENT: return static_cast<LRESULT>(indent_);
    case TVM_SETINDENT: return SetIndent(static_cast<UINT>(wp));
    case TVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(wp == TVSIL_NORMAL ? normalList_ : wp == TVSIL_STATE ? stateList_ : nullptr);
    case TVM_SETIMAGELIST: return SetImageList(wp, reinterpret_cast<HIMAGELIST>(lp));
    case TVM_GETNEXTITEM: return GetNextItem(static_cast<UINT>(wp), reinterpret_cast<HTREEITEM>(lp));
    case TVM_SELECTITEM: return SelectItem(static_cast<UINT>(wp), reinterpret_cast<HTREEITEM>(lp));
    case TVM_GETITEMA: return GetItem(reinterpret_cast<TVITEMEXW*>(lp), false);
    case TVM_GETITEMW: return GetItem(reinterpret_cast<TVITEMEXW*>(lp), true);
    case TVM_SETITEMA: return SetItem(AsItem(lp), false);
    case TVM_SETITEMW: return SetItem(AsItem(lp), true);
    case TVM_GETVISIBLECOUNT: return VisibleCount();
    case TVM_HITTEST: return HitTest(reinterpret_cast<TVHITTESTINFO*>(lp));
    case TVM_CREATEDRAGIMAGE: return CreateDragImage(reinterpret_cast<HTREEITEM>(lp));
    case TVM_SORTCHILDREN: return SortChildren(reinterpret_cast<HTREEITEM>(lp), nullptr, 0, true);
    case TVM_SORTCHILDRENCB: {
        const auto* sort = reinterpret_cast<const TVSORTCB*>(lp);
        // The structure carries the parent, the callback and its data, so without it there is
        // nothing to sort.
        if (!sort) return FALSE;
        return SortChildren(sort->hParent, sort->lpfnCompare, sort->lParam, false);
    }
    case TVM_ENSUREVISIBLE: {
        const Index i = Find(reinterpret_cast<HTREEITEM>(lp));
        return i == treecontrol::kNone ? FALSE : EnsureVisible(i, true);
    }
    case TVM_ENDEDITLABELNOW: return FALSE;
    case TVM_EDITLABELA:
    case TVM_EDITLABELW:
    case TVM_GETEDITCONTROL:
    case TVM_GETTOOLTIPS:
    case TVM_SETTOOLTIPS:
        return 0;  // no label editing and no tooltips: as the platform's control without them
    case TVM_GETISEARCHSTRINGA:
    case TVM_GETISEARCHSTRINGW:
        return 0;
    case TVM_SETINSERTMARK: {
        const HTREEITEM item = reinterpret_cast<HTREEITEM>(lp);
        const Index i = Find(item);
        // A null handle is let through; a handle that names no item is refused and leaves the
        // present mark alone.
        if (item && i == treecontrol::kNone) return FALSE;
        insertMark_ = i;
        insertMarkAfter_ = wp != 0;
        Invalidate();
        return TRUE;
    }
    case TVM_SETUNICODEFORMAT: return Exchange(unicodeFormat_, wp != 0);
    case TVM_GETUNICODEFORMAT: return unicodeFormat_;
    // The height is a signed 16-bit value: 0xFFFF must arrive as -1, not as 65535.
    case TVM_SETITEMHEIGHT: return SetItemHeight(static_cast<int>(static_cast<short>(LOWORD(wp))));
    case TVM_GETITEMHEIGHT: return itemHeight_;
    case TVM_SETBKCOLOR: {
        const LRESULT previous = Exchange(background_, static_cast<COLORREF>(lp));
        Invalidate();
        return previous;
    }
    case TVM_GETBKCOLOR: return static_cast<LRESULT>(background_);
    case TVM_SETTEXTCOLOR: {
        const LRESULT previous = Exchange(textColour_, static_cast<COLORREF>(lp));
        Invalidate();
        return previous;
    }
    case TVM_GETTEXTCOLOR: return static_cast<LRESULT>(textColour_);
    case TVM_SETLINECOLOR: return Exchange(lineColour_, static_cast<COLORREF>(lp));
    case TVM_GETLINECOLOR: return static_cast<LRESULT>(lineColour_);
    case TVM_SETINSERTMARKCOLOR: return Exchange(insertMarkColour_, static_cast<COLORREF>(lp));
    case TVM_GETINSERTMARKCOLOR: return static_cast<LRESULT>(insertMarkColour_);
    case TVM_SETSCROLLTIME: return Exchange(scrollTime_, static_cast<UINT>(wp));
    case TVM_GETSCROLLTIME: return scrollTime_;
    case TVM_SETEXTENDEDSTYLE: {
        const DWORD previous = extendedStyle_;
        // wp is the mask of bits to change, lp their new values. With style 0101, mask 0011 and
        // value 0010 the result is 0110; a mask of 0 changes nothing.
        extendedStyle_ = (extendedStyle_ & ~static_cast<DWORD>(wp)) | (static_cast<DWORD>(lp) & static_cast<DWORD>(wp));
        return previous;
    }
    case TVM_GETEXTENDEDSTYLE: return extendedStyle_;
    case TVM_GETITEMSTATE: {
        const Index i = Find(reinterpret_cast<HTREEITEM>(wp));
        return i == treecontrol::kNone ? 0 : static_cast<LRESULT>(N(i).state & static_cast<UINT>(lp));
    }
    case TVM_MAPACCIDTOHTREEITEM: {
        // An accessible id is the item's slot.
        const Index i = static_cast<Index>(wp);
        // The slot must be live, and the root is refused because it stands for no item of the
        // caller's.
        return nodes_.Live(i) && i != treecontrol::kRoot ? reinterpret_cast<LRESULT>(H(i)) : 0;
    }
    case TVM_MAPHTREEITEMTOACCID: {
        const Index i = Find(reinterpret_cast<HTREEITEM>(wp));
        return i == treecontrol::kNone ? 0 : static_cast<LRESULT>(i);
    }
    case TVM_GETITEMPARTRECT: return FALSE;  // no parts beyond the row and its label
    case TVM_SHOWINFOTIP: return 0;

    case WM_SETREDRAW:
        // Turning redraw back on marks the row order as changed and lays out once, which makes up
        // for work put off meanwhile, such as ExpandItem's layout.
        redraw_ = wp != 0;
        if (redraw_) {
            Changed();
            Relayout();
            Invalidate();
        }
        return 0;
    case WM_SETFONT: return SetFont(reinterpret_cast<HFONT>(wp), static_cast<BOOL>(LOWORD(lp)));
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case WM_SIZE: return OnSize(wp, lp);
    case WM_PAINT:
    case WM_PRINTCLIENT: {
        // A device context in wp means the caller wants the whole client area drawn there;
        // BeginPaint is left out, as it would give the window's own context and update region.
        if (wp) {
            RECT client{};
            ::GetClientRect(hwnd_, &client);
            Paint(reinterpret_cast<HDC>(wp), client);
            return 0;
        }
        base::PaintDc dc(hwnd_);
        if (dc.get()) Paint(dc.get(), dc.paint().rcPaint);
        return 0;
    }
    case WM_ERASEBKGND: return 1;  // painted with the rows
    case WM_VSCROLL: return VScroll(wp);
    case WM_HSCROLL: return HScroll(wp);
    case WM_MOUSEWHEEL: return MouseWheel(wp, lp);
    case WM_KEYDOWN: return KeyDown(wp);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN: return LButtonDown(lp);
    case WM_LBUTTONDBLCLK: return LButtonDoubleClick(lp);
    case WM_RBUTTONDOWN: return RButtonDown(lp);
    case WM_SETFOCUS: return OnSetFocus();
    case WM_KILLFOCUS: return OnKillFocus();
    case WM_STYLECHANGED:
        if (wp == static_cast<WPARAM>(GWL_STYLE) && lp) {
            // The handlers test this copy of the style, so it has to follow before the layout
            // below.
            style_ = reinterpret_cast<const STYLESTRUCT*>(lp)->styleNew;
            Changed();  // the rows' offsets follow the style
            Relayout();
            Invalidate();
        }
        return 0;
    case WM_NOTIFYFORMAT:
        // NF_REQUERY makes the control ask its parent again; another query is answered with the
        // format already known.
        if (lp == NF_REQUERY) unicodeNotify_ = QueryNotifyFormat() == NFR_UNICODE;
        return unicodeNotify_ ? NFR_UNICODE : NFR_ANSI;
    case WM_SYSCOLORCHANGE:
    case WM_ENABLE:
        Invalidate();
        return 0;
    default:
        return ::DefWindowProcW(hwnd_, msg, wp, lp);
    }
}

// Fills the copies of window state that the other handlers use: style, parent, client size, font
// and notification format.
LRESULT CTreeControl::OnCreate(const CREATESTRUCTW* create) {
    style_ = static_cast<DWORD>(::GetWindowLongW(hwnd_, GWL_STYLE));
    notify_ = create ? create->hwndParent : ::GetParent(hwnd_);
    RECT client{};
    ::GetClientRect(hwnd_, &client);
    // A client rectangle starts at 0,0, so right and bottom are the width and height.
    clientWidth_ = client.right;
    clientHeight_ = client.bottom;
    LOGFONTW logFont{};
    if (::SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(logFont), &logFont, 0))
        defaultFont_.reset(::CreateFontIndirectW(&logFont));
    // defaultFont_ owns a font made here; the stock font used in its place needs no deletion.
    font_ = defaultFont_ ? defaultFont_.get() : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    SetFont(nullptr, FALSE);
    unicodeNotify_ = QueryNotifyFormat() == NFR_UNICODE;
    return 0;
}

void CTreeControl::OnDestroy() {
    // Every item is announced as the platform's control does, then the storage goes in bulk.
    const HWND self = hwnd_;
    redraw_ = false;
    TreeNode& root = N(treecontrol::kRoot);
    for (Index child = root.first; child != treecontrol::kNone;) {
        // Read first, as RemoveItem frees the child's slot.
        const Index next = N(child).next;
        RemoveItem(child);
        // The parent hears of the deletion inside RemoveItem and may have finished off the window
        // there.
        if (!::IsWindow(self)) return;
        child = next;
    }
    nodes_.Clear();
    // These are slots in the storage just cleared, so none may be kept.
    caret_ = drop_ = firstVisible_ = insertMark_ = focused_ = treecontrol::kNone;
    rows_.clear();
    // clear() alone would keep the capacity.
    rows_.shrink_to_fit();
}

// Without a parent, or with an answer other than NFR_ANSI (0 from a parent that ignores the
// message, for instance), notifications are sent as Unicode.
LRESULT CTreeControl::QueryNotifyFormat() {
    if (!notify_) return NFR_UNICODE;
    const LRESULT format = ::SendMessageW(notify_, WM_NOTIFYFORMAT, reinterpret_cast<WPARAM>(hwnd_), NF_QUERY);
    return format == NFR_ANSI ? NFR_ANSI : NFR_UNICODE;
}
