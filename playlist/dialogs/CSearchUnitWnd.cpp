/*
 * Runs a skinned popup with an edit box and a drawn button, and passes the search text to its
 * owner. Create builds the window and the box, SetSkin stores bitmaps and measures, and
 * PlaceSearchBar needs those measures to place the bar against the owner's bottom-right corner.
 * Mouse messages move buttonState_ between normal, hover and pressed, and painting picks the
 * button's bitmap from it. Enter in the box and a click on the button both end in StartSearch,
 * while Esc asks the owner to hide the bar.
 */
#include "CSearchUnitWnd.h"

#include <windowsx.h>

#include <cstdlib>
#include <string>

#include "roDivuzi.h"

namespace {

constexpr wchar_t kClassName[] = L"playlist_search_class";
constexpr wchar_t kWindowName[] = L"search_unit_wnd";
constexpr UINT kFontHeightString = 2000;
constexpr UINT kFontFaceString = 2033;

std::string CentreString(UINT id) { return GetResourceString(GetCenterInstance(id), id); }

// Stretches a whole bitmap onto dc.
void StretchWhole(HDC dc, HDC source, HBITMAP bitmap, int x, int y, int width, int height) {
    BITMAP info{};
    // A part the skin does not supply is simply not drawn.
    if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info)) return;
    base::SelectObjectScope selected(source, bitmap);
    ::StretchBlt(dc, x, y, width, height, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
}

int BitmapWidth(HBITMAP bitmap) {
    BITMAP info{};
    return bitmap && ::GetObjectW(bitmap, sizeof(info), &info) ? info.bmWidth : 0;
}

}  // namespace

BEGIN_MESSAGE_TABLE(CSearchUnitWnd, base::Window)
    ON_MESSAGE(WM_PAINT, OnPaint)
    ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
    ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDown)
    ON_MESSAGE(WM_LBUTTONUP, OnLButtonUp)
    ON_MESSAGE(WM_MOUSEMOVE, OnMouseMove)
    ON_MESSAGE(WM_KEYDOWN, OnKeyDown)
    ON_MESSAGE(WM_DESTROY, OnDestroy)
END_MESSAGE_TABLE()

BOOL CSearchUnitWnd::Create(ISearchBarOwner* owner) {
    owner_ = owner;
    // A second registration (the class exists) fails harmlessly.
    RegisterWindowClass(kClassName, CS_HREDRAW | CS_VREDRAW, ::LoadIconA(nullptr, IDI_APPLICATION),
                        ::LoadCursorA(nullptr, IDC_ARROW), nullptr, ::LoadIconA(nullptr, IDI_APPLICATION));
    HWND parent = owner ? owner->SearchBarOwnerWindow() : nullptr;
    // The window is visible from the start but has an empty rectangle, so it takes no room until
    // PlaceSearchBar sizes it.
    if (!base::Window::Create(WS_EX_TOOLWINDOW, kClassName, kWindowName, WS_POPUP | WS_VISIBLE, RECT{}, parent, 0))
        return FALSE;

    LOGFONTA font{};
    // Text that is not a number gives height 0, for which GDI picks a default height.
    font.lfHeight = std::atoi(CentreString(kFontHeightString).c_str());
    const std::string face = CentreString(kFontFaceString);
    // Cuts the face name to 31 characters and a terminator, the most the field holds.
    lstrcpynA(font.lfFaceName, face.c_str(), LF_FACESIZE);
    font.lfCharSet = DEFAULT_CHARSET;
    font_.reset(::CreateFontIndirectA(&font));

    // A failed edit box does not fail Create, so the other methods check edit_.hwnd() before using
    // it.
    if (edit_.CreateControl(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, RECT{},
                            hwnd(), kEditId)) {
        edit_.SetBar(this);
        if (font_) edit_.Send(WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
    }
    return TRUE;
}

void CSearchUnitWnd::SetSkin(HBITMAP leftBar, HBITMAP rightBar, HBITMAP bar, HBITMAP button, HBITMAP buttonHover,
                             HBITMAP buttonPressed, int rightOffset, int bottomOffset, int width, int height) {
    // Only stores the values: bitmaps show at the next paint, measures take effect at the next
    // PlaceSearchBar.
    leftBar_ = leftBar;
    rightBar_ = rightBar;
    bar_ = bar;
    button_ = button;
    buttonHover_ = buttonHover;
    buttonPressed_ = buttonPressed;
    rightOffset_ = rightOffset;
    bottomOffset_ = bottomOffset;
    width_ = width;
    height_ = height;
}

void CSearchUnitWnd::PlaceSearchBar(int visible) {
    if (!owner_ || !hwnd()) return;
    visible_ = visible;
    if (!visible) {
        ::ShowWindow(hwnd(), SW_HIDE);
        return;
    }
    RECT ownerRect{};
    ::GetWindowRect(owner_->SearchBarOwnerWindow(), &ownerRect);
    // The offsets lead from the owner's bottom-right corner to the bar's top-left one: right edge
    // 1000 and offset 210 give x = 789.
    const int x = ownerRect.right - rightOffset_ - 1;
    const int y = ownerRect.bottom - bottomOffset_ - 1;
    ::MoveWindow(hwnd(), x, y, width_, height_, TRUE);
    // In a bar 200 wide the box is 143 wide and ends at 155, just short of the button area, which
    // starts at 158.
    if (edit_.hwnd()) ::MoveWindow(edit_.hwnd(), 12, 6, width_ - 57, 17, TRUE);
    ::ShowWindow(hwnd(), SW_SHOW);
}

void CSearchUnitWnd::Focus() {
    if (edit_.hwnd()) ::SetFocus(edit_.hwnd());
}

void CSearchUnitWnd::DestroyBar() {
    // The box goes before the font, because it uses the font without owning it.
    if (edit_.IsWindow()) edit_.Destroy();
    font_.reset();
    if (IsWindow()) Destroy();
}

void CSearchUnitWnd::StartSearch() {
    if (owner_) owner_->Search(edit_.Text().c_str());
}

void CSearchUnitWnd::HideByEscape() {
    // Passes an explicit 0, not a toggle, so a repeated Esc cannot bring the bar back.
    if (owner_) owner_->ShowSearchBar(1, 0);
}

RECT CSearchUnitWnd::HotRect() const {
    const RECT client = ClientRect();
    // In a client area 200 wide this is 158 to 192; PtInRect leaves out the right and bottom
    // edges, so x = 191 is the last hit.
    return RECT{client.right - 42, 6, client.right - 8, 22};
}

bool CSearchUnitWnd::InHotRect(LPARAM lp) const {
    const RECT hot = HotRect();
    // These macros keep the sign of the coordinates; LOWORD would turn -1 into 65535.
    return ::PtInRect(&hot, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}) != FALSE;
}

LRESULT CSearchUnitWnd::ButtonDone() {
    const RECT hot = HotRect();
    ::InvalidateRect(hwnd(), &hot, FALSE);
    return Default();
}

LRESULT CSearchUnitWnd::OnLButtonDown(WPARAM, LPARAM) {
    // A press counts only from the hover state, which a mouse move over the button has to set
    // first.
    if (buttonState_ == 1) buttonState_ = 2;
    return ButtonDone();
}

LRESULT CSearchUnitWnd::OnLButtonUp(WPARAM, LPARAM lp) {
    if (!InHotRect(lp)) {
        buttonState_ = 0;
    } else if (buttonState_ == 2) {
        // The state is back to hover before the owner's search code runs. Dragging off the button
        // and back also leaves hover, so that release starts no search.
        buttonState_ = 1;
        StartSearch();
    }
    return ButtonDone();
}

LRESULT CSearchUnitWnd::OnMouseMove(WPARAM, LPARAM lp) {
    if (!InHotRect(lp))
        buttonState_ = 0;
    else if (buttonState_ != 2)
        buttonState_ = 1;
    return ButtonDone();
}

LRESULT CSearchUnitWnd::OnKeyDown(WPARAM wp, LPARAM) {
    if (wp == VK_ESCAPE) {
        HideByEscape();
        return 0;
    }
    return Default();
}

// Nothing is erased here; with a bar bitmap set, OnPaint copies a full buffer over the client
// area, which avoids flicker.
LRESULT CSearchUnitWnd::OnEraseBkgnd(WPARAM, LPARAM) { return 0; }

LRESULT CSearchUnitWnd::OnPaint(WPARAM, LPARAM) {
    base::PaintDc paint(hwnd());
    const RECT client = ClientRect();
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (!bar_ || width <= 0 || height <= 0) return 0;
    base::UniqueMemoryDc buffer(::CreateCompatibleDC(paint.get()));
    base::UniqueMemoryDc source(::CreateCompatibleDC(paint.get()));
    base::UniqueBitmap bitmap(::CreateCompatibleBitmap(paint.get(), width, height));
    if (!buffer || !source || !bitmap) return 0;
    base::SelectObjectScope selected(buffer.get(), bitmap.get());
    ::PatBlt(buffer.get(), 0, 0, width, height, WHITENESS);
    // The order matters: the bar is stretched to the full width from x = 9, its last 9 columns
    // falling outside the buffer, and the end pieces are then drawn over it.
    StretchWhole(buffer.get(), source.get(), bar_, 9, 0, width, height);
    StretchWhole(buffer.get(), source.get(), leftBar_, 0, 0, BitmapWidth(leftBar_), height);
    const int rightWidth = BitmapWidth(rightBar_);
    StretchWhole(buffer.get(), source.get(), rightBar_, width - rightWidth, 0, rightWidth, height);
    // The button is drawn unscaled at width - 40, 2 pixels inside the left edge of HotRect.
    HBITMAP button = buttonState_ == 2 ? buttonPressed_ : buttonState_ == 1 ? buttonHover_ : button_;
    if (button) {
        BITMAP info{};
        ::GetObjectW(button, sizeof(info), &info);
        base::SelectObjectScope selectedButton(source.get(), button);
        ::BitBlt(buffer.get(), width - 40, 6, info.bmWidth, info.bmHeight, source.get(), 0, 0, SRCCOPY);
    }
    ::BitBlt(paint.get(), 0, 0, width, height, buffer.get(), 0, 0, SRCCOPY);
    return 0;
}

LRESULT CSearchUnitWnd::OnDestroy(WPARAM, LPARAM) {
    visible_ = 0;
    return Default();
}
