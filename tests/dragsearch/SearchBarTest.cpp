// The search bar on a stand-in owner: placement from the skin values, the edit box's keys and
// the button's states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CSearchUnitWnd.h"
#include "base/Gdi.h"

namespace {

// Records what the bar asks of its owner, in call order. The window has to be set before the bar
// is created on this owner.
class Owner : public ISearchBarOwner {
public:
    HWND window = nullptr;
    std::vector<std::string> searches;
    std::vector<std::pair<int, int>> shows;
    HWND SearchBarOwnerWindow() override { return window; }
    void ShowSearchBar(int a, int b) override { shows.emplace_back(a, b); }
    void Search(const char* text) override { searches.emplace_back(text); }
};

// Empties the thread's message queue without waiting. The null window handle takes in messages for
// all windows of this thread.
void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

class SearchBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The popup spans 100..400 across and 100..300 down; the placement test computes from the
        // right edge 400 and the bottom edge 300.
        owner_.window = ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                                          nullptr, nullptr, nullptr);
        ASSERT_NE(owner_.window, nullptr);
        ASSERT_TRUE(bar_.Create(&owner_));
        for (auto& b : bitmaps_) b.reset(::CreateBitmap(20, 16, 1, 32, nullptr));
    }
    void TearDown() override {
        // The bar goes first, while its owner window still exists. The queue is emptied last so
        // that no message is left for the next test.
        bar_.DestroyBar();
        ::DestroyWindow(owner_.window);
        Pump();
    }
    void Skin() {
        // The four numbers are the distances from the owner's right and bottom edges (150, 40),
        // then the bar's width and height (140, 28).
        bar_.SetSkin(bitmaps_[0].get(), bitmaps_[1].get(), bitmaps_[2].get(), bitmaps_[3].get(), bitmaps_[4].get(),
                     bitmaps_[5].get(), 150, 40, 140, 28);
    }

    Owner owner_;
    CSearchUnitWnd bar_;
    base::UniqueBitmap bitmaps_[6];
};

TEST_F(SearchBarTest, PlacedOnTheOwnersCornerFromTheSkinValues) {
    bar_.PlaceSearchBar(1);  // no skin yet: zero size
    EXPECT_EQ(bar_.WindowRect().right - bar_.WindowRect().left, 0);
    Skin();
    bar_.PlaceSearchBar(1);
    const RECT r = bar_.WindowRect();
    // 249 across and 259 down: the owner's corner (400, 300) less the skin's distances, and one
    // pixel less for the argument 1 of PlaceSearchBar.
    EXPECT_EQ(r.left, 400 - 150 - 1);
    EXPECT_EQ(r.top, 300 - 40 - 1);
    EXPECT_EQ(r.right - r.left, 140);
    EXPECT_EQ(r.bottom - r.top, 28);
    EXPECT_TRUE(::IsWindowVisible(bar_.hwnd()));
    RECT edit{};
    ::GetWindowRect(bar_.Edit().hwnd(), &edit);
    ::MapWindowPoints(nullptr, bar_.hwnd(), reinterpret_cast<POINT*>(&edit), 2);
    // The edit box is compared in the bar's client coordinates. Its width follows the bar's, 140 -
    // 57 = 83, while its offset and height are expected as fixed numbers.
    EXPECT_EQ(edit.left, 12);
    EXPECT_EQ(edit.top, 6);
    EXPECT_EQ(edit.right - edit.left, 140 - 57);
    EXPECT_EQ(edit.bottom - edit.top, 17);
    bar_.Send(WM_PAINT);  // draws without failing
    bar_.PlaceSearchBar(0);
    EXPECT_FALSE(::IsWindowVisible(bar_.hwnd()));
    EXPECT_EQ(bar_.Visible(), 0);
}

TEST_F(SearchBarTest, EnterSearchesAndEscapeHides) {
    ::SetWindowTextA(bar_.Edit().hwnd(), "needle");
    bar_.Edit().Send(WM_CHAR, VK_RETURN, 0);
    bar_.Edit().Send(WM_CHAR, VK_ESCAPE, 0);
    bar_.Send(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(owner_.searches, std::vector<std::string>{"needle"});
    // One entry comes from Escape in the edit box and one from Escape on the bar itself; Enter
    // adds none.
    EXPECT_EQ(owner_.shows, (std::vector<std::pair<int, int>>{{1, 0}, {1, 0}}));
    // Puts the caret behind the six letters of "needle", so the typed character is appended.
    bar_.Edit().Send(EM_SETSEL, 6, 6);
    bar_.Edit().Send(WM_CHAR, 'x', 0);  // other characters are typed
    EXPECT_EQ(bar_.Edit().Text(), "needlex");
}

TEST_F(SearchBarTest, ButtonHoversPressesAndSearchesOnRelease) {
    Skin();
    bar_.PlaceSearchBar(1);
    ::SetWindowTextA(bar_.Edit().hwnd(), "abc");
    const RECT hot = bar_.HotRect();
    const LPARAM inside = MAKELPARAM(hot.left + 2, hot.top + 2);
    const LPARAM outside = MAKELPARAM(2, 2);
    bar_.Send(WM_LBUTTONDOWN, MK_LBUTTON, inside);  // not hovering yet: nothing
    EXPECT_EQ(bar_.ButtonState(), 0);
    bar_.Send(WM_MOUSEMOVE, 0, inside);
    EXPECT_EQ(bar_.ButtonState(), 1);
    bar_.Send(WM_LBUTTONDOWN, MK_LBUTTON, inside);
    EXPECT_EQ(bar_.ButtonState(), 2);
    // Moving inside the button while it is held must not drop the state from pressed (2) back to
    // hovering (1).
    bar_.Send(WM_MOUSEMOVE, MK_LBUTTON, inside);
    EXPECT_EQ(bar_.ButtonState(), 2);
    bar_.Send(WM_LBUTTONUP, 0, inside);
    // A release inside leaves the button hovering, which is why the next press works without
    // another mouse move.
    EXPECT_EQ(bar_.ButtonState(), 1);
    EXPECT_EQ(owner_.searches, std::vector<std::string>{"abc"});
    bar_.Send(WM_LBUTTONDOWN, MK_LBUTTON, inside);
    bar_.Send(WM_LBUTTONUP, 0, outside);  // released elsewhere: no search
    EXPECT_EQ(bar_.ButtonState(), 0);
    // Still only the search from the first release.
    EXPECT_EQ(owner_.searches.size(), 1u);
}

}  // namespace
