/*
 * Copies parts of skin bitmaps to a target DC, choosing between alpha blending, a plain copy and
 * stretching. The sliced drawing calls cut source and destination into matching cells and pass
 * each one to Draw, which skips empty cells. StripFrame computes source rectangles for bitmaps
 * that hold several frames.
 */
#include "Painter.h"

#include <algorithm>

namespace zirozo {

// COLORONCOLOR drops surplus lines when StretchBlt shrinks a bitmap, instead of merging their
// colours bitwise.
Painter::Painter(HDC target) : target_(target), source_dc_(::CreateCompatibleDC(target)) {
    ::SetStretchBltMode(target_, COLORONCOLOR);
}

void Painter::Draw(const SkinBitmap& bitmap, const RECT& source, const RECT& dest) {
    int sw = source.right - source.left, sh = source.bottom - source.top;
    int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    // Slicing depends on this check, because zero margins and small destinations produce empty
    // cells.
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || !source_dc_) return;
    base::SelectObjectScope select(source_dc_.get(), bitmap.handle.get());
    if (bitmap.alpha) {
        // A constant alpha of 255 leaves the opacity to the pixels, whose colours AlphaBlend
        // expects to be premultiplied.
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ::AlphaBlend(target_, dest.left, dest.top, dw, dh, source_dc_.get(), source.left, source.top, sw, sh, blend);
    } else if (sw == dw && sh == dh) {
        ::BitBlt(target_, dest.left, dest.top, dw, dh, source_dc_.get(), source.left, source.top, SRCCOPY);
    } else {
        ::StretchBlt(target_, dest.left, dest.top, dw, dh, source_dc_.get(), source.left, source.top, sw, sh, SRCCOPY);
    }
}

// With side margins of 10, a source 30 wide is cut at 0, 10, 20 and 30, and a destination 100 wide
// at 0, 10, 90 and 100. A destination 15 wide is cut at 0, 10, 10 and 15, so its middle column
// vanishes.
void Painter::DrawNineSlice(const SkinBitmap& bitmap, const RECT& source, const int margins[4], const RECT& dest) {
    int sw = source.right - source.left, sh = source.bottom - source.top;
    // Margins never overlap, in the bitmap or in a destination smaller than them.
    int l = std::clamp(margins[0], 0, sw), r = std::clamp(margins[2], 0, sw - l);
    int t = std::clamp(margins[1], 0, sh), b = std::clamp(margins[3], 0, sh - t);
    int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    int dl = std::min(l, dw), dr = std::min(r, dw - dl);
    int dt = std::min(t, dh), db = std::min(b, dh - dt);
    const int sx[4] = {source.left, source.left + l, source.right - r, source.right};
    const int sy[4] = {source.top, source.top + t, source.bottom - b, source.bottom};
    const int dx[4] = {dest.left, dest.left + dl, dest.right - dr, dest.right};
    const int dy[4] = {dest.top, dest.top + dt, dest.bottom - db, dest.bottom};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            Draw(bitmap, RECT{sx[column], sy[row], sx[column + 1], sy[row + 1]},
                 RECT{dx[column], dy[row], dx[column + 1], dy[row + 1]});
}

void Painter::DrawThreeSliceVertical(const SkinBitmap& bitmap, const RECT& source, int top, int bottom,
                                     const RECT& dest) {
    // Zero side margins make the outer columns empty, which leaves one column of three cells.
    const int margins[4] = {0, top, 0, bottom};
    DrawNineSlice(bitmap, source, margins, dest);
}

RECT StripFrame(const SkinBitmap& bitmap, SIZE frame, int column, int row) {
    // Without a usable frame size the whole bitmap is the frame.
    if (frame.cx <= 0 || frame.cy <= 0) return RECT{0, 0, bitmap.width, bitmap.height};
    // A bitmap 90 wide with frames 30 wide has 3 columns, so column 5 is clamped to 2. A bitmap
    // smaller than one frame still counts as one column and one row.
    int columns = std::max(1, bitmap.width / static_cast<int>(frame.cx));
    int rows = std::max(1, bitmap.height / static_cast<int>(frame.cy));
    column = std::clamp(column, 0, columns - 1);
    row = std::clamp(row, 0, rows - 1);
    return RECT{column * frame.cx, row * frame.cy, (column + 1) * frame.cx, (row + 1) * frame.cy};
}

}  // namespace zirozo
