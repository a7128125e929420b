/*
 * Shows a moving frame on the screen without saving what lies beneath, by XORing the old frame
 * away and the new one in.
 */
#include "window/DragFrame.h"

#include "base/Gdi.h"

namespace playlist {
namespace {

base::UniqueBrush HalftoneBrush() {
    static const WORD kPattern[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
    base::UniqueBitmap bitmap(::CreateBitmap(8, 8, 1, 1, kPattern));
    if (!bitmap) return base::UniqueBrush();
    // A pattern brush keeps its own copy of the pattern, so the bitmap may be deleted on return.
    return base::UniqueBrush(::CreatePatternBrush(bitmap.get()));
}

// XOR is its own inverse: drawing a frame a second time erases it.
void InvertFrame(HDC dc, const RECT& r) {
    if (::IsRectEmpty(&r)) return;
    const int w = r.right - r.left, h = r.bottom - r.top;
    ::PatBlt(dc, r.left, r.top, w, 1, PATINVERT);
    if (h > 1) ::PatBlt(dc, r.left, r.bottom - 1, w, 1, PATINVERT);
    // The sides leave out the corners, which a second XOR would erase: a 10 by 5 frame inverts 10
    // + 10 + 3 + 3 pixels, each once.
    if (h > 2) {
        ::PatBlt(dc, r.left, r.top + 1, 1, h - 2, PATINVERT);
        if (w > 1) ::PatBlt(dc, r.right - 1, r.top + 1, 1, h - 2, PATINVERT);
    }
}

}  // namespace

void DrawDragFrame(const RECT& next, const RECT& last) {
    // The frame is already on the screen; erasing and redrawing it would only flicker.
    if (::EqualRect(&next, &last)) return;
    base::WindowDc screen(nullptr);
    if (!screen) return;
    base::UniqueBrush brush = HalftoneBrush();
    base::SelectObjectScope select(screen.get(), brush.get());
    InvertFrame(screen.get(), last);
    InvertFrame(screen.get(), next);
}

}  // namespace playlist
