/*
 * Turns mouse input on a skinned window into moving and resizing, and keeps its rectangle in the
 * host configuration under the window's name. A press starts at most one drag by recording its
 * client point, and a nonzero point is what marks that drag as running. Moving shifts the real
 * window at each step, while resizing only draws a frame until the button is released. Button-up,
 * lost focus and lost capture all clear the start point before giving up the capture.
 * InitializeFrame has to run first, because placing and storing need the name and the bound main
 * frame item.
 */
#include "window/CSkinFrameWnd.h"

#include <windowsx.h>

#include <algorithm>

#include "base/Text.h"
#include "window/DragFrame.h"

namespace {

constexpr UINT kKernelContextMenu = 0x83EC;
constexpr UINT kKernelDoubleClick = 0x83EF;
constexpr UINT kKernelDropFiles = 0x8528;
constexpr int kMonitorNearestWorkArea = kMonitorNearest | kMonitorWorkArea;

// The macros keep the sign, which matters while the mouse is captured: 10 pixels left of the
// window arrives as 0xFFF6 and must read as -10, not 65526.
POINT ClientPoint(LPARAM lp) { return POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}; }

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// Without a taskbar, or when its rectangle can't be read, the answer is false and a drag simply
// goes on.
bool CursorOverTaskbar(POINT screenPoint) {
    HWND taskbar = ::FindWindowA("Shell_TrayWnd", "");
    if (!taskbar) return false;
    RECT bar{};
    return ::GetWindowRect(taskbar, &bar) && ::PtInRect(&bar, screenPoint);
}

}  // namespace

// The eight kernel messages land in private wrappers that call the virtual OnKernel844D to
// OnKernel8454, so a derived window answers one by overriding the virtual.
BEGIN_MESSAGE_TABLE(CSkinFrameWnd, CSkinWnd)
    ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDown)
    ON_MESSAGE(WM_MOUSEMOVE, OnMouseMove)
    ON_MESSAGE(WM_LBUTTONUP, OnLButtonUp)
    ON_MESSAGE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
    ON_MESSAGE(WM_KILLFOCUS, OnKillFocus)
    ON_MESSAGE(WM_CAPTURECHANGED, OnCaptureChanged)
    ON_MESSAGE(WM_MOVE, OnMove)
    ON_MESSAGE(WM_ACTIVATE, OnActivate)
    ON_MESSAGE(WM_CONTEXTMENU, OnContextMenu)
    ON_MESSAGE(WM_DROPFILES, OnDropFiles)
    ON_MESSAGE(0x844D, OnKernel844DMessage)
    ON_MESSAGE(0x844E, OnKernel844EMessage)
    ON_MESSAGE(0x844F, OnKernel844FMessage)
    ON_MESSAGE(0x8450, OnKernel8450Message)
    ON_MESSAGE(0x8451, OnKernel8451Message)
    ON_MESSAGE(0x8452, OnKernel8452Message)
    ON_MESSAGE(0x8453, OnKernel8453Message)
    ON_MESSAGE(0x8454, OnKernel8454Message)
END_MESSAGE_TABLE()

int CSkinFrameWnd::InitializeFrame(const char* windowName) {
    // Name and main frame come before PlaceWindow, which looks up the stored rectangle by the name
    // and asks the item for its sizes.
    magnetic_ = GetMagnetic(hwnd());
    windowName_ = windowName ? windowName : "";
    mainFrame_.Bind(&skin(), "MainFrame");
    PlaceWindow();
    return 1;
}

// A null or empty name is ignored, and names are compared without regard to case, so adding one
// again only rebinds its entry.
void CSkinFrameWnd::AddNoDragItem(const char* itemName) {
    if (!itemName || !*itemName) return;
    auto known = std::find_if(noDragItems_.begin(), noDragItems_.end(),
                              [&](const NoDragItem& entry) { return base::EqualsNoCase(entry.name, itemName); });
    if (known == noDragItems_.end()) {
        noDragItems_.push_back(NoDragItem{itemName, CSkinItem()});
        // push_back may have moved the vector's storage, so the iterator is taken afresh.
        known = noDragItems_.end() - 1;
    }
    // Added again after a skin change: bound to the new skin now.
    known->item.Bind(&skin(), itemName);
    noDragSkin_ = skin().handle();
}

// Until InitializeFrame has set a name, nothing is written, so an early WM_MOVE leaves no entry
// under an empty one.
void CSkinFrameWnd::StoreRect(const RECT& rect) {
    CConfig* config = GetConfig();
    if (config && !windowName_.empty()) config->SetWindowPos(windowName_.c_str(), rect);
}

void CSkinFrameWnd::PlaceWindow() {
    CConfig* config = GetConfig();
    RECT r{};
    if (config) config->GetWindowPos(windowName_.c_str(), &r);
    // An empty rectangle means there is no usable stored place, and the host then supplies a
    // default for the skin's design size.
    if (Width(r) < 1 || Height(r) < 1) {
        RECT design{};
        mainFrame_.GetRect(&design);
        if (config) r = config->GetDefaultWindowPos(windowName_.c_str(), SIZE{Width(design), Height(design)});
    }
    SIZE minimum{};
    if (mainFrame_.GetMinSize(&minimum)) {
        r.right = std::max<LONG>(r.right, r.left + minimum.cx);
        r.bottom = std::max<LONG>(r.bottom, r.top + minimum.cy);
    }
    // A fit size overrides both the stored size and the minimum. A stored 200x100 with a minimum
    // of 275x116 becomes 275x116, but with a fit size of 300x120 it becomes exactly that; left and
    // top stay.
    SIZE fit{};
    if (mainFrame_.GetFitSize(&fit) && fit.cx > 0 && fit.cy > 0) {
        r.right = r.left + fit.cx;
        r.bottom = r.top + fit.cy;
    }
    ::MoveWindow(hwnd(), r.left, r.top, Width(r), Height(r), TRUE);
}

void CSkinFrameWnd::FitSavedRectToSkin() {
    CConfig* config = GetConfig();
    if (!config) return;
    RECT saved{};
    config->GetWindowPos(windowName_.c_str(), &saved);
    RECT face{};
    mainFrame_.GetRect(&face);
    SIZE fit{};
    mainFrame_.GetFitSize(&fit);
    // With a fit size, the saved size becomes exactly the face's; otherwise it only grows. Saved
    // 400x300 with a face of 300x350 gives 400x350.
    if (fit.cx != 0 || fit.cy != 0) {
        saved.right = saved.left + Width(face);
        saved.bottom = saved.top + Height(face);
    } else {
        saved.right = saved.left + std::max(Width(saved), Width(face));
        saved.bottom = saved.top + std::max(Height(saved), Height(face));
    }
    StoreRect(saved);
}

void CSkinFrameWnd::ResetSavedWidthToSkinMinimum() {
    // The skin is reloaded first so that the minimum is the current skin's. Without a minimum the
    // stored rectangle stays as it was; otherwise only its width changes.
    ReloadSkin();
    CConfig* config = GetConfig();
    SIZE minimum{};
    if (!config || !mainFrame_.GetMinSize(&minimum)) return;
    RECT saved{};
    config->GetWindowPos(windowName_.c_str(), &saved);
    saved.right = saved.left + minimum.cx;
    StoreRect(saved);
}

bool CSkinFrameWnd::IsOnNoDragItem(POINT clientPoint) {
    // A skin loaded since the items were bound (and not bound again by its owner) binds them once.
    if (skin().handle() != noDragSkin_) {
        for (NoDragItem& entry : noDragItems_) entry.item.Bind(&skin(), entry.name.c_str());
        noDragSkin_ = skin().handle();
    }
    for (const NoDragItem& entry : noDragItems_) {
        RECT r{};
        // An item whose rectangle the skin can't give is passed over, so a press there can still
        // drag.
        if (entry.item.GetRect(&r) && ::PtInRect(&r, clientPoint)) return true;
    }
    return false;
}

void CSkinFrameWnd::ReleaseMouse() {
    // Capture held by another window of this thread is left alone.
    if (::GetCapture() == hwnd()) ::ReleaseCapture();
}

void CSkinFrameWnd::EndMove() {
    if (!IsMoving()) return;
    moveStart_ = POINT{};
    ReleaseMouse();
}

void CSkinFrameWnd::CancelResize() {
    if (!IsResizing()) return;
    // Cleared before ReleaseMouse, because ReleaseCapture sends WM_CAPTURECHANGED at once and
    // OnCaptureChanged calls back into this method, which must then find nothing to do.
    resizeStart_ = POINT{};
    playlist::DrawDragFrame(RECT{}, lastDragFrame_);
    lastDragFrame_ = RECT{};
    resizeRect_ = RECT{};
    ReleaseMouse();
}

LRESULT CSkinFrameWnd::OnLButtonDown(WPARAM, LPARAM lp) {
    POINT p = ClientPoint(lp);
    // Leftovers of a drag whose button-up never came.
    CancelResize();
    EndMove();
    POINT screen = p;
    ::ClientToScreen(hwnd(), &screen);
    if (mainFrame_.PtInResize(p)) {
        ::SetCapture(hwnd());
        resizeStart_ = p;
        if (magnetic_) magnetic_->OnNcLButtonDown(screen);
        lastDragFrame_ = RECT{};
        // Starting from the present area in screen coordinates gives OnLButtonUp a rectangle to
        // apply even if the mouse never moves.
        resizeRect_ = ClientRect();
        ::MapWindowPoints(hwnd(), nullptr, reinterpret_cast<POINT*>(&resizeRect_), 2);
        RECT frame = resizeRect_;
        ::InflateRect(&frame, -1, -1);
        playlist::DrawDragFrame(frame, lastDragFrame_);
        lastDragFrame_ = frame;
    } else if (!IsOnNoDragItem(p)) {
        ::SetCapture(hwnd());
        moveStart_ = p;
        if (magnetic_) magnetic_->OnNcLButtonDown(screen);
    }
    return Default();
}

LRESULT CSkinFrameWnd::OnMouseMove(WPARAM, LPARAM lp) {
    POINT p = ClientPoint(lp);
    RECT w = WindowRect();
    if (IsMoving()) {
        POINT screen = p;
        ::ClientToScreen(hwnd(), &screen);
        // Over the taskbar the window stays where it is, but the drag remains active and resumes
        // when the cursor leaves it.
        if (CursorOverTaskbar(screen)) return 0;
        ::OffsetRect(&w, p.x - moveStart_.x, p.y - moveStart_.y);
        // moveStart_ stays fixed because client coordinates travel with the window. Pressed at
        // (40,10) with the cursor now at (55,12), the window shifts by (15,2), which puts the
        // cursor back at (40,10). The host may then adjust the rectangle to snap it.
        if (magnetic_) magnetic_->OnMoving(&w);
        ::MoveWindow(hwnd(), w.left, w.top, Width(w), Height(w), TRUE);
        StoreRect(w);
    } else if (IsResizing()) {
        // The real window keeps its size during the drag, so each step adds the whole distance
        // from the press. With left 100, right 400 and a grip pressed at x 295, a cursor at 195
        // gives right 300; a minimum width of 250 raises it to 350.
        w.right += p.x - resizeStart_.x;
        w.bottom += p.y - resizeStart_.y;
        SIZE minimum{};
        mainFrame_.GetMinSize(&minimum);
        w.right = std::max<LONG>(w.right, w.left + minimum.cx);
        w.bottom = std::max<LONG>(w.bottom, w.top + minimum.cy);
        if (magnetic_) magnetic_->OnResizing(&w);
        resizeRect_ = w;
        RECT frame = w;
        ::InflateRect(&frame, -1, -1);
        playlist::DrawDragFrame(frame, lastDragFrame_);
        lastDragFrame_ = frame;
    }
    return Default();
}

LRESULT CSkinFrameWnd::OnLButtonUp(WPARAM, LPARAM) {
    EndMove();
    if (IsResizing()) {
        // Only the start point is cleared before the release: the nested WM_CAPTURECHANGED then
        // skips CancelResize, which would wipe the rectangle applied below.
        resizeStart_ = POINT{};
        ReleaseMouse();
        if (!::IsRectEmpty(&resizeRect_)) {
            RECT r = resizeRect_;
            ::MoveWindow(hwnd(), r.left, r.top, Width(r), Height(r), TRUE);
            StoreRect(r);
            playlist::DrawDragFrame(RECT{}, lastDragFrame_);
            lastDragFrame_ = RECT{};
        }
    }
    return Default();
}

LRESULT CSkinFrameWnd::OnLButtonDblClk(WPARAM, LPARAM lp) {
    if (!IsOnNoDragItem(ClientPoint(lp)))
        SendCallFunction("_kernel", kKernelDoubleClick, reinterpret_cast<WPARAM>(windowName_.c_str()), 0);
    return Default();
}

LRESULT CSkinFrameWnd::OnKillFocus(WPARAM, LPARAM) {
    LRESULT result = Default();
    CancelResize();
    EndMove();
    return result;
}

LRESULT CSkinFrameWnd::OnCaptureChanged(WPARAM, LPARAM lp) {
    LRESULT result = Default();
    // Capture taken by someone else ends a drag as losing the focus does; our own releases
    // come after the drag state was cleared.
    if (reinterpret_cast<HWND>(lp) != hwnd()) {
        CancelResize();
        EndMove();
    }
    return result;
}

LRESULT CSkinFrameWnd::OnMove(WPARAM, LPARAM) {
    LRESULT result = Default();
    RECT w = WindowRect();
    // Windows parks a minimized window far off the screen, and that position must not replace the
    // remembered one.
    if (Width(w) > 0 && Height(w) > 0 && !::IsIconic(hwnd())) StoreRect(w);
    return result;
}

LRESULT CSkinFrameWnd::OnActivate(WPARAM, LPARAM) {
    LRESULT result = Default();
    if (::IsIconic(hwnd())) return result;
    RECT w = WindowRect();
    RECT m{};
    if (!GetMonitorRect(&w, &m, kMonitorNearestWorkArea)) return result;
    POINT topLeft{w.left, w.top}, bottomRight{w.right, w.bottom};
    // One of these two corners inside the work area is enough to leave the window alone, even if
    // part of it hangs over an edge.
    if (::PtInRect(&m, topLeft) || ::PtInRect(&m, bottomRight)) return result;
    const int width = Width(w), height = Height(w);
    w.left = std::max(w.left, m.left);
    w.top = std::max(w.top, m.top);
    w.right = w.left + width;
    w.bottom = w.top + height;
    bottomRight = POINT{w.right, w.bottom};
    // Second pass, for a window beyond the right or bottom edge. With a work area of 1920x1040 at
    // the origin, a 300x200 window at (2000,1100) passes the first step unchanged and is then
    // pulled back to (1620,840).
    if (!::PtInRect(&m, bottomRight)) {
        w.right = std::min(w.right, m.right);
        w.bottom = std::min(w.bottom, m.bottom);
        w.left = w.right - width;
        w.top = w.bottom - height;
    }
    ::MoveWindow(hwnd(), w.left, w.top, width, height, TRUE);
    StoreRect(w);
    return result;
}

LRESULT CSkinFrameWnd::OnContextMenu(WPARAM, LPARAM) {
    if (HWND kernel = GetKernelWnd()) ::SendMessageW(kernel, kKernelContextMenu, 0, 0);
    // Default is not called, so the request isn't handed on to a parent window.
    return 0;
}

LRESULT CSkinFrameWnd::OnDropFiles(WPARAM wp, LPARAM) {
    SendCallFunction("playlist", kKernelDropFiles, wp, 0);
    return Default();
}

LRESULT CSkinFrameWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND) {
        // Posted rather than sent, so the host handles the command later, while the base class
        // still processes it now.
        if (HWND kernel = GetKernelWnd()) ::PostMessageW(kernel, msg, wp, lp);
    }
    return CSkinWnd::WindowProc(msg, wp, lp);
}

LRESULT CSkinFrameWnd::DefaultProc(UINT msg, WPARAM wp, LPARAM lp) {
    // Windows uses the low four bits of a system command itself, so they are masked off before
    // comparing. Returning here keeps Alt+F4 from closing the window.
    if (msg == WM_SYSCOMMAND && (wp & 0xFFF0) == SC_CLOSE) return 1;
    if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) {
        if (HWND kernel = GetKernelWnd()) ::PostMessageW(kernel, msg, wp, lp);
        // A system key such as Alt abandons a resize in progress and leaves the window at its old
        // size.
        if (msg == WM_SYSKEYDOWN) CancelResize();
    }
    return CSkinWnd::DefaultProc(msg, wp, lp);
}
