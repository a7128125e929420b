#include <gtest/gtest.h>

#include "base/Window.h"
#include "roDivuziTestHooks.h"

namespace {

class Frame : public base::Window {
public:
    bool Make(const RECT& rect, bool visible) {
        static ATOM atom = base::Window::RegisterWindowClass(L"MagneticTestFrame", 0, nullptr, nullptr, nullptr, nullptr);
        (void)atom;
        return Create(0, L"MagneticTestFrame", L"", WS_POPUP | (visible ? WS_VISIBLE : 0), rect, nullptr, 0);
    }
};

RECT WorkArea() {
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

class Magnetic : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(self.Make(RECT{300, 300, 500, 400}, false));
        magnetic = GetMagnetic(self.hwnd());
        ASSERT_NE(magnetic, nullptr);
    }
    Frame self;
    CMagneticEffect* magnetic = nullptr;
};

TEST_F(Magnetic, OneObjectPerWindow) {
    EXPECT_EQ(GetMagnetic(self.hwnd()), magnetic);
    EXPECT_EQ(GetMagnetic(nullptr), nullptr);
}

TEST_F(Magnetic, MovingSnapsToTheWorkAreaWithinTheDistanceOnly) {
    RECT work = WorkArea();
    magnetic->OnNcLButtonDown(POINT{310, 310});
    struct Case { int gapLeft; int gapTop; int wantLeft; int wantTop; };
    const int mid = work.top + 200;
    const Case cases[] = {
        {8, mid, 0, mid},       // pulled onto the left edge
        {-6, mid, 0, mid},      // pushed back from beyond it
        {10, mid, 0, mid},      // exactly at the distance
        {11, mid, 11, mid},     // out of reach
        {200, work.top + 3, 200, work.top},
    };
    for (const Case& c : cases) {
        RECT rect{work.left + c.gapLeft, c.gapTop, work.left + c.gapLeft + 200, c.gapTop + 100};
        magnetic->OnMoving(&rect);
        EXPECT_EQ(rect.left, work.left + c.wantLeft) << c.gapLeft;
        EXPECT_EQ(rect.top, c.wantTop) << c.gapLeft;
        EXPECT_EQ(rect.right - rect.left, 200);
        EXPECT_EQ(rect.bottom - rect.top, 100);
    }
    // The right and bottom edges pull the same way.
    RECT rect{work.right - 207, work.bottom - 95, work.right - 7, work.bottom + 5};
    magnetic->OnMoving(&rect);
    EXPECT_EQ(rect.right, work.right);
    EXPECT_EQ(rect.bottom, work.bottom);
}

TEST_F(Magnetic, ResizingMovesOnlyTheGripEdges) {
    RECT work = WorkArea();
    magnetic->OnNcLButtonDown(POINT{0, 0});
    RECT rect{work.left + 100, work.top + 100, work.right - 4, work.bottom - 12};
    magnetic->OnResizing(&rect);
    EXPECT_EQ(rect.left, work.left + 100);
    EXPECT_EQ(rect.top, work.top + 100);
    EXPECT_EQ(rect.right, work.right);
    EXPECT_EQ(rect.bottom, work.bottom - 12);
}

TEST_F(Magnetic, OtherWindowsOfThePlayerPullWithinTenPixels) {
    RECT work = WorkArea();
    const LONG top = work.top + 100;
    Frame peer, hidden;
    ASSERT_TRUE(peer.Make(RECT{work.left + 100, top, work.left + 300, top + 150}, true));
    ASSERT_TRUE(hidden.Make(RECT{work.left + 400, top, work.left + 500, top + 150}, false));
    magnetic->OnNcLButtonDown(POINT{0, 0});

    // Left edge 7 pixels right of the peer's right edge: docks onto it.
    RECT rect{work.left + 307, top + 20, work.left + 357, top + 70};
    magnetic->OnMoving(&rect);
    EXPECT_EQ(rect.left, work.left + 300);
    // 12 pixels: stays.
    rect = RECT{work.left + 312, top + 20, work.left + 362, top + 70};
    magnetic->OnMoving(&rect);
    EXPECT_EQ(rect.left, work.left + 312);
    // Below the peer and nearly aligned: the top docks to its bottom and the left edges align.
    rect = RECT{work.left + 104, top + 155, work.left + 204, top + 255};
    magnetic->OnMoving(&rect);
    EXPECT_EQ(rect.top, top + 150);
    EXPECT_EQ(rect.left, work.left + 100);
    // Hidden windows do not count: right edge 5 pixels before the hidden one's left stays.
    rect = RECT{work.left + 345, top + 300, work.left + 395, top + 350};
    magnetic->OnMoving(&rect);
    EXPECT_EQ(rect.right, work.left + 395);
    // Far apart vertically: the peer's edges are not in line with ours.
    rect = RECT{work.left + 305, top + 400, work.left + 355, top + 450};
    magnetic->OnMoving(&rect);
    EXPECT_EQ(rect.left, work.left + 305);
}

}  // namespace
