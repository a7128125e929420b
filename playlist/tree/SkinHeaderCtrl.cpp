/*
 * Paints a header control entirely from bitmaps and keeps the header height shared by the program.
 * SetBitmap fills the slots one at a time, and OnPaint draws nothing until every slot has a
 * bitmap. The height is an atomic, apart from any control instance.
 */
#include "tree/SkinHeaderCtrl.h"

#include <atomic>

#include "base/Gdi.h"

namespace {
std::atomic<int> g_headerHeight{17};
}  // namespace

int TreeHeaderHeight() { return g_headerHeight.load(); }
// A negative height is stored as 0.
void SetTreeHeaderHeight(int height) { g_headerHeight.store(height < 0 ? 0 : height); }

BEGIN_MESSAGE_TABLE(CSkinHeaderCtrl, base::Window)
    ON_MESSAGE(WM_PAINT, OnPaint)
    ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
END_MESSAGE_TABLE()

void CSkinHeaderCtrl::SetBitmap(BitmapSlot slot, HBITMAP bitmap) {
    if (slot >= 0 && slot < kSlotCount) bitmaps_[slot] = bitmap;
}

bool CSkinHeaderCtrl::HasAllBitmaps() const {
    for (HBITMAP b : bitmaps_)
        if (!b) return false;
    return true;
}

LRESULT CSkinHeaderCtrl::OnPaint(WPARAM, LPARAM) {
    // Opened before the early returns, because WM_PAINT keeps coming until the update region is
    // validated.
    base::PaintDc paint(hwnd());
    if (!HasAllBitmaps() || !paint.get()) return 0;
    // Fill stretched over the strip, caps at both ends, a divider after every item.
    const RECT client = ClientRect();
    base::UniqueMemoryDc source(::CreateCompatibleDC(paint.get()));
    if (!source) return 0;
    auto blit = [&](HBITMAP bitmap, int x, int width) {
        BITMAP info{};
        if (!::GetObjectW(bitmap, sizeof(info), &info) || width <= 0) return;
        base::SelectObjectScope select(source.get(), bitmap);
        ::StretchBlt(paint.get(), x, 0, width, client.bottom, source.get(), 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    };
    BITMAP capInfo{};
    ::GetObjectW(bitmaps_[kLeft], sizeof(capInfo), &capInfo);
    // The order matters: caps and dividers are drawn over the fill.
    blit(bitmaps_[kFill], 0, client.right);
    blit(bitmaps_[kLeft], 0, capInfo.bmWidth);
    ::GetObjectW(bitmaps_[kRight], sizeof(capInfo), &capInfo);
    blit(bitmaps_[kRight], client.right - capInfo.bmWidth, capInfo.bmWidth);
    const int count = static_cast<int>(Send(HDM_GETITEMCOUNT));
    for (int i = 0; i < count; ++i) {
        RECT item{};
        // The divider takes the item's last pixel column: with right at 120 it is drawn at x =
        // 119.
        if (Send(HDM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)))
            blit(bitmaps_[kDivider], item.right - 1, 1);
    }
    return 0;
}

// Nonzero tells Windows the background is done, which avoids flicker before the fill covers it.
LRESULT CSkinHeaderCtrl::OnEraseBkgnd(WPARAM, LPARAM) { return 1; }
