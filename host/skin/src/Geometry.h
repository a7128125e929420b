#pragma once
// Item rectangles in anchored form: negative positions and non-positive sizes are measured
// from the window's right or bottom edge, so the item follows the window as it resizes.
#include <windows.h>
#include <string_view>

namespace zirozo {

struct AnchoredRect {
    int x = 0, y = 0, width = 0, height = 0;

    RECT Resolve(SIZE reference) const;
};

// "x,y,w,h" (spaces allowed). False when fewer than four integers are given.
bool ParseAnchoredRect(std::string_view text, AnchoredRect& out);
// Up to `count` comma-separated integers; returns how many were read.
int ParseIntList(std::string_view text, int* out, int count);
// "#RRGGBB", "0xBBGGRR" or a decimal COLORREF.
bool ParseColor(std::string_view text, COLORREF& out);
bool ParseInt(std::string_view text, int& out);

inline bool RectHasPoint(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace zirozo
