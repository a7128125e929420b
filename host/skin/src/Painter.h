#pragma once
// Draws skin bitmaps into the off-screen face: whole or in slices, opaque or by alpha.
#include <windows.h>

#include "BitmapCache.h"
#include "base/Gdi.h"

namespace zirozo {

class Painter {
public:
    explicit Painter(HDC target);
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    HDC dc() const { return target_; }
    // Part `source` of the bitmap onto `dest`, stretched when the sizes differ.
    void Draw(const SkinBitmap& bitmap, const RECT& source, const RECT& dest);
    // Corners kept, edges and centre stretched; margins are left, top, right, bottom.
    void DrawNineSlice(const SkinBitmap& bitmap, const RECT& source, const int margins[4], const RECT& dest);
    // Top and bottom caps kept, the middle stretched vertically.
    void DrawThreeSliceVertical(const SkinBitmap& bitmap, const RECT& source, int top, int bottom, const RECT& dest);

private:
    HDC target_;
    base::UniqueMemoryDc source_dc_;
};

// Frame `column` of `row` in a strip of equally sized frames; clamped to what the bitmap has.
RECT StripFrame(const SkinBitmap& bitmap, SIZE frame, int column, int row);

}  // namespace zirozo
