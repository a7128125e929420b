#pragma once
// A skinned playlist tree with three columns, painted into a 32-bit memory bitmap through
// WM_PRINTCLIENT (the paint handler's own off-screen path) and read back pixel by pixel.
#include <string>
#include <utility>
#include <vector>

#include "TreeFixture.h"

// Distinct colours, so that every pixel tells what drew it.
constexpr COLORREF kHighlight = RGB(0, 0, 200);
constexpr COLORREF kBackground = RGB(10, 20, 30);
constexpr COLORREF kSkinText = RGB(200, 200, 0);
constexpr COLORREF kActive = RGB(255, 100, 0);
constexpr COLORREF kBar1 = RGB(40, 50, 60);
constexpr COLORREF kBar2 = RGB(70, 80, 90);
constexpr COLORREF kUserText = RGB(0, 220, 220);
constexpr COLORREF kIconInk = RGB(0, 200, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kDropLine = RGB(0x5A, 0x5A, 0x5A);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr int kRowHeight = 18;
constexpr int kIconSize = 16;  // icons of the test strip: green inside a 2-pixel magenta frame
constexpr int kNumberWidth = 30, kTitleWidth = 200, kTimeWidth = 40;
constexpr int kTotalWidth = kNumberWidth + kTitleWidth + kTimeWidth;

class Picture {
public:
    Picture(int width, int height, std::vector<DWORD> pixels)
        : width_(width), height_(height), pixels_(std::move(pixels)) {}
    int width() const { return width_; }
    int height() const { return height_; }
    COLORREF At(int x, int y) const;  // CLR_INVALID outside
    // Pixels of `color` inside the rectangle.
    int Count(const RECT& area, COLORREF color) const;
    // Columns that hold a pixel other than the given backgrounds; {-1, -1} when none.
    std::pair<int, int> InkColumns(const RECT& area, const std::vector<COLORREF>& backgrounds) const;

private:
    int width_, height_;
    std::vector<DWORD> pixels_;
};

class PaintTest : public TreeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    Picture Render();
    // A unit the host's factory owns (the active unit must be one of those).
    FACTORY_UNIT_INFO* LiveUnit(const char* title, int imageKind = kImageMp3, int nodeKind = kNodeFile);
    // A row with its unit and texts; folder rows show " " as their number.
    HTREEITEM AddUnitRow(FACTORY_UNIT_INFO* unit, const char* number, HTREEITEM parent = TVI_ROOT);
    void Skin(const std::string& folder);
    void SetPlaying(FACTORY_UNIT_INFO* unit);
    RECT Label(HTREEITEM row);
    // The row across every column, bottom line included.
    RECT RowArea(HTREEITEM row);
    // Where the title cell's icon is drawn (16 by 16).
    RECT IconArea(HTREEITEM row, int indentOffset = 0);
    void Expand(HTREEITEM row, bool open);
    void SetDrop(HTREEITEM target, int mark);

    std::string stripFolder_;
};
