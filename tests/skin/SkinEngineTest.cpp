// The skin engine with the default skin, driven through a real owner window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZIRozo.h"
#include "base/Text.h"

namespace {

// Drives the skin engine through its exported calls and through posted window messages, then
// checks what it answers, draws and reports. The fixture builds a popup window and an engine for
// each test. OwnerProc passes messages to the engine and stores the events that come back in
// g_events, which tests compare with expected lists. The window procedure is a plain function, so
// it shares the engine handle, the event list and its two switches with the tests through globals
// that SetUp resets. Posted input has no effect until PumpMessages dispatches it, so a test pumps
// before it looks. The last test does without the fixture and feeds small description files to
// creation.
struct RecordedEvent {
    std::string item;
    std::string event;
    int first;
    int second;
    bool operator==(const RecordedEvent&) const = default;
};

// GoogleTest finds this operator through the type's namespace and uses it to print events readably
// when a comparison fails.
std::ostream& operator<<(std::ostream& out, const RecordedEvent& e) {
    return out << e.item << "." << e.event << "(" << e.first << ", " << e.second << ")";
}

// Null while no engine exists: during window creation, after an event destroyed it, and during
// teardown. OwnerProc then falls through to the default handling, and TearDown has nothing to
// destroy.
HANDLE g_skin = nullptr;
std::vector<RecordedEvent> g_events;
// Set by a test: the item whose "OnClick" destroys the engine from inside the event.
std::string g_destroy_on_click;
// Behave like a movable frame window: take the capture on press and drop it on release
// before the engine sees either message.
bool g_frame_captures = false;

// Events are handled first and return at once; everything else goes to the engine, and to
// DefWindowProcW if the engine declines it.
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == ZIROZO_EVENT_MESSAGE) {
        const auto* info = reinterpret_cast<const SKIN_EVENT_INFO*>(lp);
        const char* item = reinterpret_cast<const char*>(wp);
        // The names are copied into std::string, so a recorded event stays valid after the
        // engine's message has returned.
        g_events.push_back({item, info->event, info->first, info->second});
        if (!g_destroy_on_click.empty() && g_destroy_on_click == item && std::string(info->event) == "OnClick") {
            EXPECT_TRUE(ZIRozoDestroy(g_skin));
            // Clearing the handle here keeps the messages that follow away from the destroyed
            // engine and stops TearDown from destroying it a second time.
            g_skin = nullptr;
        }
        return 1;
    }
    // A nonzero answer tells Windows the background is already erased, so the engine is not
    // offered this message.
    if (msg == WM_ERASEBKGND) return 1;
    if (g_frame_captures && msg == WM_LBUTTONDOWN) ::SetCapture(hwnd);
    // ReleaseCapture sends WM_CAPTURECHANGED to this window before it returns, so the engine hears
    // of the lost capture before it sees the button go up. A click must survive that order.
    if (g_frame_captures && msg == WM_LBUTTONUP) ::ReleaseCapture();
    LRESULT result = 0;
    if (g_skin && ZIRozoWindowProc(g_skin, msg, wp, lp, &result)) return result;
    return ::DefWindowProcW(hwnd, msg, wp, lp);
}

std::string ExeFolder() {
    char path[MAX_PATH];
    // The returned length leaves out the terminator and is the string's exact size. For
    // "C:\out\tests.exe" the function gives "C:\out", so the skin is found whatever the current
    // directory is.
    DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, n);
    return folder.substr(0, folder.find_last_of('\\'));
}

std::string SkinFolder() { return ExeFolder() + "\\MavrinSkin"; }
std::string SkinFile() { return SkinFolder() + "\\Playlist.xml"; }

// Runs until the thread's queue is empty and then returns instead of waiting. A null window means
// messages for every window of this thread are taken, child windows included.
void PumpMessages() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// Packs x into the low word and y into the high word, as mouse messages carry them.
LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }

class SkinEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The class stays registered after a test, so in later tests of the same run the
        // registration fails and the existing class serves.
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = OwnerProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
        wc.lpszClassName = L"SkinEngineTestOwner";
        ::RegisterClassW(&wc);
        // A bare popup has no border or caption, so its client area is the full 320 by 400 and
        // matches the skin's design size.
        owner_ = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 320, 400, nullptr,
                                   nullptr, wc.hInstance, nullptr);
        ASSERT_TRUE(owner_);
        // The globals carry over from the previous test. They are reset before the engine is
        // created, so an event raised during creation would stay in the list and show up in the
        // exact comparisons.
        g_events.clear();
        g_destroy_on_click.clear();
        g_frame_captures = false;
        g_skin = ZIRozoCreate(owner_, SkinFile().c_str(), nullptr);
        ASSERT_TRUE(g_skin) << SkinFile();
        ::ShowWindow(owner_, SW_SHOWNOACTIVATE);
        // The messages caused by showing the window are worked off here, before the test body
        // starts.
        PumpMessages();
    }
    // GoogleTest calls this even when an assertion in SetUp failed, hence the checks for a missing
    // engine or window. The engine goes first, and its handle is cleared before DestroyWindow
    // sends its last messages through OwnerProc.
    void TearDown() override {
        if (g_skin) {
            EXPECT_TRUE(ZIRozoDestroy(g_skin));
        }
        g_skin = nullptr;
        if (owner_) ::DestroyWindow(owner_);
        PumpMessages();
    }

    ISkinItem* Item(const char* name) {
        // A non-null start value shows whether the engine really writes the result. For an absent
        // item it has to store null, or callers would get this bogus pointer.
        ISkinItem* item = reinterpret_cast<ISkinItem*>(1);
        ZIRozoSendCommand(g_skin, name, "QueryInterface", &item, 0);
        return item;
    }
    // Reports a missing item as a failed expectation and returns the -1 rectangle, because
    // GoogleTest's ASSERT macros cannot be used in a function that returns a value.
    RECT RectOf(const char* name) {
        RECT r{-1, -1, -1, -1};
        ISkinItem* item = Item(name);
        EXPECT_TRUE(item) << name;
        if (item) {
            EXPECT_EQ(item->Command("GetRect", reinterpret_cast<INT_PTR>(&r), 0), 1) << name;
        }
        return r;
    }
    // The rectangle is in client coordinates, so the result can go straight into a mouse message.
    // The list at 8,30 to 296,328 gives 152,179.
    POINT CentreOf(const char* name) {
        RECT r = RectOf(name);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Queues the whole gesture and then pumps once: hover, press, move with the button held,
    // release. Equal points make a plain click; different points make a press that is dragged away
    // before release.
    void Click(POINT down, POINT up) {
        ::PostMessageW(owner_, WM_MOUSEMOVE, 0, At(down));
        ::PostMessageW(owner_, WM_LBUTTONDOWN, MK_LBUTTON, At(down));
        ::PostMessageW(owner_, WM_MOUSEMOVE, MK_LBUTTON, At(up));
        ::PostMessageW(owner_, WM_LBUTTONUP, 0, At(up));
        PumpMessages();
    }
    // Has the window paint itself into a bitmap in memory, so the result does not depend on what
    // covers the window on screen. The bitmap has the design size; points beyond 320 by 400 cannot
    // be read.
    COLORREF PixelAt(int x, int y) {
        HDC screen = ::GetDC(nullptr);
        HDC dc = ::CreateCompatibleDC(screen);
        // Made from the screen's context, because a fresh memory context is monochrome and would
        // give a bitmap without colours.
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 320, 400);
        // The previous bitmap is kept and selected back before the deletion, since a bitmap cannot
        // be deleted while it is selected into a context.
        HGDIOBJ old = ::SelectObject(dc, bitmap);
        ::SendMessageW(owner_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        COLORREF pixel = ::GetPixel(dc, x, y);
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
        ::ReleaseDC(nullptr, screen);
        return pixel;
    }

    HWND owner_ = nullptr;
};

TEST_F(SkinEngineTest, SkinHasEveryItemAndValueThePlugInReads) {
    // EXPECT rather than ASSERT lets one run name every missing item.
    for (const char* name : {"MainFrame", "PlayList", "SliderPlaylist", "SliderEdge", "TotalTime", "TogSearch",
                             "MavrinNotice", "ButtonExit", "ButtonMinimize", "ButtonShade", "Button_Prev",
                             "Button_Play", "Button_Stop", "Button_Next", "Button_Open", "Button_Viewmode",
                             "Button_MakeAlbum", "Button_Addlist", "Button_Remlist", "Button_Savelist",
                             "Button_Sortlist", "Playlist" /* the no-drag list's spelling */})
        EXPECT_TRUE(Item(name)) << name;

    ISkinItem* list = Item("PlayList");
    ASSERT_TRUE(list);
    for (const char* name : {"UnitImageListWeight", "UnitImageListHeight", "InnerBarUse", "UnitBoxHeight",
                             "UnitimgExtUse", "searchBarLeft", "searchBarTop", "searchBarWidth", "searchBarHeight"}) {
        // The unlikely start value catches a command that returns 1 without writing anything.
        int value = -12345;
        EXPECT_EQ(list->Command("GetValueInt", reinterpret_cast<INT_PTR>(name), reinterpret_cast<INT_PTR>(&value)), 1)
            << name;
        EXPECT_NE(value, -12345) << name;
    }
    for (int theme = 0; theme < 2; ++theme)
        for (const char* name : {"HighlightColor", "TextColor", "ActiveColor", "Bgcolor", "PlaylistInnerBar1",
                                 "PlaylistInnerBar2"}) {
            // Builds keys such as "TextColor[0]" and "TextColor[1]", one for each theme.
            std::string key = base::Format("%s[%d]", name, theme);
            COLORREF value = 0xFFFFFFFF;
            EXPECT_EQ(list->Command("GetValueColor", reinterpret_cast<INT_PTR>(key.c_str()),
                                    reinterpret_cast<INT_PTR>(&value)),
                      1)
                << key;
            // A plain RGB COLORREF has a zero top byte, so this rejects both a malformed colour
            // and the untouched start value 0xFFFFFFFF.
            EXPECT_LE(value, 0xFFFFFFu) << key;
        }
    for (const char* name : {"BitmapSearchUnitDown", "BitmapSearchUnitOver", "BitmapSearchUnit", "BitmapSearchBar",
                             "BitmapSearchRightBar", "BitmapSearchLeftBar"}) {
        HBITMAP bitmap = nullptr;
        // The bitmap comes back twice, through the pointer and as the return value, and both must
        // agree. The "Icon" query further down passes no pointer and relies on the return value
        // alone.
        INT_PTR result =
            list->Command("GetValueBitmap", reinterpret_cast<INT_PTR>(name), reinterpret_cast<INT_PTR>(&bitmap));
        EXPECT_TRUE(bitmap) << name;
        EXPECT_EQ(result, reinterpret_cast<INT_PTR>(bitmap)) << name;
    }

    ISkinItem* notice = Item("MavrinNotice");
    ASSERT_TRUE(notice);
    for (const char* name : {"BackGround[0]", "BackGround[1]", "FontColor[0]", "FontColor[1]"}) {
        COLORREF value = 0xFFFFFFFF;
        EXPECT_EQ(notice->Command("GetValueColor", reinterpret_cast<INT_PTR>(name), reinterpret_cast<INT_PTR>(&value)),
                  1)
            << name;
    }
    int font_size = 0;
    EXPECT_EQ(notice->Command("GetValueInt", reinterpret_cast<INT_PTR>("FontSize"), reinterpret_cast<INT_PTR>(&font_size)), 1);
    EXPECT_GT(font_size, 0);
    EXPECT_TRUE(notice->Command("GetValueBitmap", reinterpret_cast<INT_PTR>("Icon"), 0));

    char unit_list[MAX_PATH];
    ::wsprintfA(unit_list, "%s\\UnitList.bmp", SkinFolder().c_str());
    // Read straight from the file and not through the engine. Zero width and height keep the
    // file's own size, and the test owns this handle, so it deletes it.
    HBITMAP strip = static_cast<HBITMAP>(::LoadImageA(nullptr, unit_list, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_TRUE(strip);
    BITMAP info{};
    ::GetObjectW(strip, sizeof(info), &info);
    // That is 256 pixels by 16, room for sixteen square cells of 16.
    EXPECT_EQ(info.bmWidth, 16 * 16);
    EXPECT_EQ(info.bmHeight, 16);
    ::DeleteObject(strip);
}

// The sections build on each other: the rectangles read first are the base for the later placement
// checks, and the window is resized near the end.
TEST_F(SkinEngineTest, AnswersEveryCommand) {
    // Absent items and values.
    ISkinItem* missing = reinterpret_cast<ISkinItem*>(1);
    EXPECT_EQ(ZIRozoSendCommand(g_skin, "NoSuchItem", "QueryInterface", &missing, 0), 0);
    // A failed item lookup overwrites the pointer with null, which Item() relies on.
    EXPECT_EQ(missing, nullptr);
    int untouched = 77;
    EXPECT_EQ(Item("PlayList")->Command("GetValueInt", reinterpret_cast<INT_PTR>("NoSuchValue"),
                                        reinterpret_cast<INT_PTR>(&untouched)),
              0);
    // Unlike an item lookup, a failed value lookup leaves the caller's variable alone, so a
    // default stored there survives.
    EXPECT_EQ(untouched, 77);
    EXPECT_EQ(Item("PlayList")->Command("NoSuchCommand", 0, 0), 0);

    // "GetRect": the frame gives the design size; others their place in the client area.
    RECT frame = RectOf("MainFrame");
    EXPECT_EQ(frame.right - frame.left, 320);
    EXPECT_EQ(frame.bottom - frame.top, 400);
    RECT list = RectOf("PlayList");
    EXPECT_EQ(list.left, 8);
    EXPECT_EQ(list.top, 30);
    EXPECT_EQ(list.right, 320 - 24);
    EXPECT_EQ(list.bottom, 400 - 72);

    // "GetMinSize", "GetFitSize", "PtInResize".
    ISkinItem* main = Item("MainFrame");
    // The fit size starts at 1,1 so that the expected zeros prove it was written.
    SIZE min{}, fit{1, 1};
    EXPECT_EQ(main->Command("GetMinSize", reinterpret_cast<INT_PTR>(&min), 0), 1);
    EXPECT_EQ(min.cx, 280);
    EXPECT_EQ(min.cy, 220);
    EXPECT_EQ(main->Command("GetFitSize", reinterpret_cast<INT_PTR>(&fit), 0), 1);
    EXPECT_EQ(fit.cx, 0);
    EXPECT_EQ(fit.cy, 0);
    // The grip is the bottom right corner. At a width of 320, x = 307 lies 13 pixels from the
    // right edge and counts as inside, while x = 305 lies 15 pixels away and does not, although
    // its y is low enough.
    struct {
        POINT point;
        int inside;
    } grip_cases[] = {{{315, 395}, 1}, {{307, 387}, 1}, {{305, 395}, 0}, {{100, 100}, 0}, {{319, 399}, 1}};
    for (const auto& c : grip_cases) {
        int inside = -1;
        main->Command("PtInResize", reinterpret_cast<INT_PTR>(&c.point), reinterpret_cast<INT_PTR>(&inside));
        EXPECT_EQ(inside, c.inside) << c.point.x << "," << c.point.y;
    }

    // "SetIndex", "SetText", "SetRange", "SetPos".
    ISkinItem* toggle = Item("TogSearch");
    EXPECT_EQ(toggle->Command("SetIndex", 1, 0), 1);
    EXPECT_EQ(toggle->Command("GetIndex", 0, 0), 1);
    ISkinItem* text = Item("TotalTime");
    const char* total = "1:02:03";
    EXPECT_EQ(text->Command("SetText", reinterpret_cast<INT_PTR>(total), 0), 1);
    char buffer[32] = {};
    // Returns the length without the terminator, 7 for "1:02:03"; the second argument is the
    // buffer size.
    EXPECT_EQ(text->Command("GetText", reinterpret_cast<INT_PTR>(buffer), sizeof(buffer)), 7);
    EXPECT_STREQ(buffer, total);
    ISkinItem* slider = Item("SliderPlaylist");
    // Positions are clamped to the range: in 0 to 50, 99 becomes 50 and -3 becomes 0. A reversed
    // range such as 10 to 5 collapses to 0 to 0, so position 3 ends at 0. The commands still
    // return 1 when they adjust a value.
    struct {
        int low, high, set, pos, low_after, high_after;
    } slider_cases[] = {{0, 50, 20, 20, 0, 50}, {0, 50, 99, 50, 0, 50}, {0, 50, -3, 0, 0, 50}, {10, 5, 3, 0, 0, 0}};
    for (const auto& c : slider_cases) {
        // The range has to be set before the position, which is clamped against it.
        EXPECT_EQ(slider->Command("SetRange", c.low, c.high), 1);
        EXPECT_EQ(slider->Command("SetPos", c.set, 0), 1);
        int low = -1, high = -1;
        slider->Command("GetRange", reinterpret_cast<INT_PTR>(&low), reinterpret_cast<INT_PTR>(&high));
        EXPECT_EQ(slider->Command("GetPos", 0, 0), c.pos);
        EXPECT_EQ(low, c.low_after);
        EXPECT_EQ(high, c.high_after);
    }
    // Events report the user's input. A program that moves the slider itself gets no event back,
    // so an event handler can set a position without calling itself again.
    EXPECT_TRUE(g_events.empty()) << "commands raise no events";

    // "SetWindow": the child sits on the item and follows it when the window or item moves.
    HWND child = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, owner_, nullptr, nullptr,
                                   nullptr);
    ASSERT_TRUE(child);
    // Converts both corners from screen to client coordinates, the system "GetRect" uses, so the
    // rectangles can be compared directly.
    auto child_rect = [&] {
        RECT r;
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, owner_, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    ISkinItem* panel = Item("PlayList");
    // The child was created at 0,0 with 10 by 10 pixels; binding it must move and size it at once,
    // without waiting for a window resize.
    EXPECT_EQ(panel->Command("SetWindow", reinterpret_cast<INT_PTR>(child), 0), 1);
    RECT placed = child_rect();
    EXPECT_TRUE(::EqualRect(&list, &placed));

    // "ModifyPos" in the window-following form: the list gives up 18 pixels at the bottom.
    const int W = 320, H = 400, d = -18;
    POINT position{list.left, list.top};
    // A negative size is taken relative to the window's size. Here it is 288 - 320 = -32 wide and
    // 298 - 18 - 400 = -120 high, which at the design size gives 288 by 280 and a bottom edge of
    // 30 + 280 = 310.
    SIZE size{(list.right - list.left) - W, (list.bottom - list.top) + d - H};
    EXPECT_EQ(panel->Command("ModifyPos", reinterpret_cast<INT_PTR>(&position), reinterpret_cast<INT_PTR>(&size)), 1);
    RECT shrunk = RectOf("PlayList");
    EXPECT_EQ(shrunk.bottom, list.bottom - 18);
    EXPECT_EQ(shrunk.right, list.right);
    placed = child_rect();
    EXPECT_TRUE(::EqualRect(&shrunk, &placed));
    RECT slider_rect = RectOf("SliderPlaylist");
    // The negative left ties the slider to the right edge. Its width stays positive and therefore
    // fixed, while its height is relative like the list's.
    POINT slider_position{slider_rect.left - W, slider_rect.top};
    SIZE slider_size{slider_rect.right - slider_rect.left, (slider_rect.bottom - slider_rect.top) + d - H};
    slider->Command("ModifyPos", reinterpret_cast<INT_PTR>(&slider_position), reinterpret_cast<INT_PTR>(&slider_size));

    ::SetWindowPos(owner_, nullptr, 0, 0, 400, 500, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    PumpMessages();
    RECT grown = RectOf("PlayList");
    EXPECT_EQ(grown.left, 8);
    // The stored offsets now apply to 400 by 500: the width is 400 - 32 = 368 and the height 500 -
    // 120 = 380, so the list ends at 376 and 410.
    EXPECT_EQ(grown.right, 400 - 24);
    EXPECT_EQ(grown.bottom, 500 - 72 - 18);
    placed = child_rect();
    EXPECT_TRUE(::EqualRect(&grown, &placed));
    RECT moved_slider = RectOf("SliderPlaylist");
    // The window grew by 80 in width, and the slider moves by that amount without getting wider.
    EXPECT_EQ(moved_slider.left, slider_rect.left + 80);
    EXPECT_EQ(moved_slider.right - moved_slider.left, slider_rect.right - slider_rect.left);
    EXPECT_EQ(moved_slider.bottom, slider_rect.bottom + 100 - 18);
    int inside = 0;
    // Five pixels from both new edges, the same distance as 315,395 at the design size, so the
    // grip has followed the corner.
    POINT corner{395, 495};
    main->Command("PtInResize", reinterpret_cast<INT_PTR>(&corner), reinterpret_cast<INT_PTR>(&inside));
    EXPECT_EQ(inside, 1);
    ::DestroyWindow(child);
}

TEST_F(SkinEngineTest, ButtonPressedAndReleasedRaisesOnClick) {
    POINT play = CentreOf("Button_Play");
    Click(play, play);
    EXPECT_EQ(g_events, (std::vector<RecordedEvent>{{"Button_Play", "OnClick", 0, 0}}));

    g_events.clear();
    Click(play, POINT{play.x + 100, play.y - 200});  // released elsewhere: no click
    // The list is not cleared after the abandoned press. The single event expected below thus
    // shows both that the press raised nothing and that it did not disturb the next click.
    POINT exit = CentreOf("ButtonExit");
    Click(exit, exit);
    EXPECT_EQ(g_events, (std::vector<RecordedEvent>{{"ButtonExit", "OnClick", 0, 0}}));

    g_events.clear();
    Click(POINT{150, 15}, POINT{150, 15});  // the title bar is no item
    EXPECT_TRUE(g_events.empty());

    // The window's own handlers may own the capture around the engine's press.
    g_frame_captures = true;
    Click(play, play);
    EXPECT_EQ(g_events, (std::vector<RecordedEvent>{{"Button_Play", "OnClick", 0, 0}}));
}

TEST_F(SkinEngineTest, HoverAndPressRedrawTheButton) {
    RECT stop = RectOf("Button_Stop");
    POINT edge{stop.left + 3, stop.top + 4};  // button face, clear of the glyph
    POINT centre = CentreOf("Button_Stop");
    // The three states are compared with each other and not with fixed colours, so the skin's
    // palette may change without breaking the test.
    COLORREF normal = PixelAt(edge.x, edge.y);
    ::PostMessageW(owner_, WM_MOUSEMOVE, 0, At(centre));
    PumpMessages();
    COLORREF hover = PixelAt(edge.x, edge.y);
    ::PostMessageW(owner_, WM_LBUTTONDOWN, MK_LBUTTON, At(centre));
    PumpMessages();
    COLORREF pressed = PixelAt(edge.x, edge.y);
    ::PostMessageW(owner_, WM_LBUTTONUP, 0, At(POINT{5, 200}));
    ::PostMessageW(owner_, WM_MOUSEMOVE, 0, At(POINT{5, 200}));
    // The release at 5,200 lies off the button, so it must return to its normal face without
    // raising "OnClick".
    PumpMessages();
    EXPECT_NE(hover, normal);
    EXPECT_NE(pressed, hover);
    EXPECT_EQ(PixelAt(edge.x, edge.y), normal);
    EXPECT_TRUE(g_events.empty());
}

// For a toggle the first number is 1 in every event expected here, and the second is the state
// after the flip. A new engine starts at 0, so two clicks report 1 and then 0.
TEST_F(SkinEngineTest, ToggleFlipsAndReportsItsNewState) {
    POINT toggle = CentreOf("TogSearch");
    Click(toggle, toggle);
    Click(toggle, toggle);
    EXPECT_EQ(g_events,
              (std::vector<RecordedEvent>{{"TogSearch", "OnClick", 1, 1}, {"TogSearch", "OnClick", 1, 0}}));
    // Sets the state by command, so the next click must flip from 1 to 0. This shows that clicks
    // and commands share one state.
    Item("TogSearch")->Command("SetIndex", 1, 0);
    g_events.clear();
    Click(toggle, toggle);
    EXPECT_EQ(g_events, (std::vector<RecordedEvent>{{"TogSearch", "OnClick", 1, 0}}));
}

TEST_F(SkinEngineTest, SliderDragReportsPositionsThenTheEnd) {
    ISkinItem* slider = Item("SliderPlaylist");
    slider->Command("SetRange", 0, 100);
    slider->Command("SetPos", 0, 0);
    RECT track = RectOf("SliderPlaylist");
    // Five pixels below the top is on the thumb while the position is 0, so the press starts a
    // drag and not a page step.
    POINT grab{(track.left + track.right) / 2, track.top + 5};
    ::PostMessageW(owner_, WM_LBUTTONDOWN, MK_LBUTTON, At(grab));
    // Twenty moves of 20 pixels run past the end of the track, so the last ones are clamped to
    // 100.
    for (int dy = 20; dy <= 400; dy += 20)
        ::PostMessageW(owner_, WM_MOUSEMOVE, MK_LBUTTON, At(POINT{grab.x, grab.y + dy}));
    ::PostMessageW(owner_, WM_LBUTTONUP, 0, At(POINT{grab.x, grab.y + 400}));
    PumpMessages();

    // Also guards the loop bound and the back() call below against an empty list.
    ASSERT_GE(g_events.size(), 3u);
    int last = -1;
    for (size_t i = 0; i + 1 < g_events.size(); ++i) {
        EXPECT_EQ(g_events[i].item, "SliderPlaylist");
        EXPECT_EQ(g_events[i].event, "OnPosChanging");
        EXPECT_EQ(g_events[i].second, 1) << "dragging";
        // Strictly greater, so a move that leaves the position unchanged, as past the end of the
        // track, must not raise another event.
        EXPECT_GT(g_events[i].first, last) << "moving down";
        last = g_events[i].first;
    }
    // The release raises its own event although the position is already 100; the 0 in second place
    // marks that the drag is over.
    EXPECT_EQ(g_events.back(), (RecordedEvent{"SliderPlaylist", "OnPosChanging", 100, 0}));
    EXPECT_EQ(slider->Command("GetPos", 0, 0), 100);

    // A press on the track above the thumb pages up without dragging.
    g_events.clear();
    Click(POINT{grab.x, track.top + 2}, POINT{grab.x, track.top + 2});
    // The thumb is at the bottom, so this press pages from 100 to 90. It gives one event with the
    // dragging mark off, and the release adds none.
    EXPECT_EQ(g_events, (std::vector<RecordedEvent>{{"SliderPlaylist", "OnPosChanging", 90, 0}}));

    // The wheel over the slider steps it; elsewhere it does nothing.
    g_events.clear();
    // Wheel messages carry screen coordinates, unlike the other mouse messages, so both points are
    // converted before posting.
    POINT over{grab.x, track.top + 100}, away{100, 100};
    ::ClientToScreen(owner_, &over);
    ::ClientToScreen(owner_, &away);
    ::PostMessageW(owner_, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(over.x, over.y));
    ::PostMessageW(owner_, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-2 * WHEEL_DELTA)), MAKELPARAM(over.x, over.y));
    ::PostMessageW(owner_, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(away.x, away.y));
    PumpMessages();
    // One notch up takes 90 to 87 and two notches down take 87 to 93, so a notch is three
    // positions. The third message, away from the slider, adds no event.
    EXPECT_EQ(g_events, (std::vector<RecordedEvent>{{"SliderPlaylist", "OnPosChanging", 87, 0},
                                                    {"SliderPlaylist", "OnPosChanging", 93, 0}}));
}

TEST_F(SkinEngineTest, TotalTimeHoldsTheLongestTotalThePlaylistShows) {
    // A hundred thousand entries of ten minutes each, with the "+" the playlist adds while
    // durations are still being read: the mark is the last character and must not be cut off.
    const std::string longest = "16666:40:00+";
    const RECT rect = RectOf("TotalTime");
    // The default skin's font for the item (skin/gen_skin.py: Tahoma, 12 pixels).
    HFONT font = ::CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"Tahoma");
    ASSERT_TRUE(font);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE size{};
    // The font must be selected before measuring; a new memory context maps one unit to one pixel,
    // so the width compares directly with the item's rectangle.
    ASSERT_TRUE(::GetTextExtentPoint32A(dc, longest.c_str(), static_cast<int>(longest.size()), &size));
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(font);
    EXPECT_LE(size.cx, rect.right - rect.left) << "the text is " << size.cx << " pixels wide";
}

TEST_F(SkinEngineTest, ItemsSurviveReloadAndKeepTheirState) {
    ISkinItem* text = Item("TotalTime");
    ISkinItem* slider = Item("SliderPlaylist");
    text->Command("SetText", reinterpret_cast<INT_PTR>("12:34"), 0);
    slider->Command("SetRange", 0, 40);
    slider->Command("SetPos", 15, 0);
    ASSERT_TRUE(ZIRozoReload(g_skin, SkinFile().c_str()));
    // Code that holds an item pointer need not query it again after a reload.
    EXPECT_EQ(Item("TotalTime"), text) << "the same interface across reloads";
    char buffer[16] = {};
    text->Command("GetText", reinterpret_cast<INT_PTR>(buffer), sizeof(buffer));
    EXPECT_STREQ(buffer, "12:34");
    EXPECT_EQ(slider->Command("GetPos", 0, 0), 15);

    // A failed reload keeps the loaded skin.
    EXPECT_FALSE(ZIRozoReload(g_skin, (SkinFolder() + "\\Missing.xml").c_str()));
    // The old pointer still answers with the old position, so the failed load has replaced
    // nothing.
    EXPECT_EQ(slider->Command("GetPos", 0, 0), 15);
}

// Borrows the bitmap and deselects it before returning, because a bitmap can be selected into just
// one context at a time.
COLORREF BitmapPixel(HBITMAP bitmap, int x, int y) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    COLORREF pixel = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return pixel;
}

TEST_F(SkinEngineTest, ThemeFileSwitchesTheFaceAndThemedBitmaps) {
    // Asks the engine again on each call, so a bitmap replaced by a theme change is picked up.
    auto search_button_down = [&] {
        HBITMAP bitmap = nullptr;
        Item("PlayList")->Command("GetValueBitmap", reinterpret_cast<INT_PTR>("BitmapSearchUnitDown"),
                                  reinterpret_cast<INT_PTR>(&bitmap));
        EXPECT_TRUE(bitmap);
        return BitmapPixel(bitmap, 4, 4);
    };
    // The accent line under the title bar, and the pressed search button.
    COLORREF blue = PixelAt(150, 25);
    // Comparing channels tells the themes apart without fixing exact shades.
    EXPECT_GT(GetBValue(blue), GetRValue(blue));
    COLORREF blue_button = search_button_down();
    EXPECT_GT(GetBValue(blue_button), GetRValue(blue_button));
    ASSERT_TRUE(ZIRozoSetActivePannel(g_skin, (SkinFolder() + "\\Theme1_playlist.bmp").c_str()));
    COLORREF amber = PixelAt(150, 25);
    EXPECT_GT(GetRValue(amber), GetBValue(amber));
    // Naming the theme's face file also changes the bitmap that the list's value query hands out.
    COLORREF amber_button = search_button_down();
    EXPECT_GT(GetRValue(amber_button), GetBValue(amber_button));
    // A missing theme file falls back to the skin's own face.
    ASSERT_TRUE(ZIRozoSetActivePannel(g_skin, (SkinFolder() + "\\Theme7_playlist.bmp").c_str()));
    // The face was amber just before, so an exact match with the first pixel shows a real return
    // to the skin's own face.
    EXPECT_EQ(PixelAt(150, 25), blue);
}

TEST_F(SkinEngineTest, DestroyFromInsideAnEventIsSafe) {
    // Copied because OwnerProc clears g_skin during the click, and the dead handle is needed
    // afterwards.
    HANDLE handle = g_skin;
    // Fetched while the engine lives. Its interface must stay callable after the engine is gone
    // and answer 0, so the item object cannot simply vanish with the engine.
    ISkinItem* stale = Item("TotalTime");
    g_destroy_on_click = "ButtonExit";
    POINT exit = CentreOf("ButtonExit");
    // The event arrives while the engine is still inside its own window procedure, so the engine
    // must unwind from there after it has been destroyed.
    Click(exit, exit);
    EXPECT_EQ(g_skin, nullptr);
    EXPECT_EQ(g_events.size(), 1u);
    EXPECT_FALSE(ZIRozoDestroy(handle));
    EXPECT_EQ(ZIRozoSendCommand(handle, "PlayList", "GetRect", nullptr, 0), 0);
    // A window torn down after its skin may still address an item it had bound.
    EXPECT_EQ(stale->Command("SetText", reinterpret_cast<INT_PTR>("0:00"), 0), 0);
}

// Creation and reload refuse what they cannot read.
TEST(SkinEngineLoad, RejectsMissingAndMalformedDescriptions) {
    HWND owner = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner);
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    // Each refused case breaks one thing: no file, a tag cut short, another root element, no
    // items, a rectangle with two numbers, or a DOCTYPE before a valid skin. The last case loads
    // although it holds an element of unknown type.
    struct {
        const char* name;
        const char* content;  // null: no file
        bool loads;
    } cases[] = {
        {"missing.xml", nullptr, false},
        {"truncated.xml", "<Skin><Button name=\"A\" rect=\"0,0,10,10\"", false},
        {"wrongroot.xml", "<Theme><Button name=\"A\" rect=\"0,0,10,10\"/></Theme>", false},
        {"empty.xml", "<Skin></Skin>", false},
        {"badrect.xml", "<Skin><Button name=\"A\" rect=\"0,0\"/></Skin>", false},
        {"doctype.xml", "<!DOCTYPE Skin [<!ENTITY x \"y\">]><Skin><Text name=\"T\" rect=\"0,0,9,9\"/></Skin>", false},
        {"minimal.xml", "<Skin><Text name=\"T\" rect=\"0,0,9,9\" text=\"&#xD55C;\"/><Unknown name=\"U\"/></Skin>", true},
    };
    for (const auto& c : cases) {
        std::string path = std::string(temp) + "zirozo_" + c.name;
        ::DeleteFileA(path.c_str());
        // A file left by an earlier run has just been deleted, so the case without content really
        // finds nothing on disk.
        if (c.content) {
            HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            DWORD written = 0;
            ::WriteFile(file, c.content, static_cast<DWORD>(strlen(c.content)), &written, nullptr);
            ::CloseHandle(file);
        }
        HANDLE skin = ZIRozoCreate(owner, path.c_str(), nullptr);
        EXPECT_EQ(skin != nullptr, c.loads) << c.name;
        if (skin) {
            ISkinItem* item = nullptr;
            // The item is declared as "T" and asked for as "t", so the name lookup must ignore
            // case.
            ZIRozoSendCommand(skin, "t", "QueryInterface", &item, 0);
            ASSERT_TRUE(item);
            char text[8] = {};
            item->Command("GetText", reinterpret_cast<INT_PTR>(text), sizeof(text));
            EXPECT_STREQ(text, "\xC7\xD1") << "UTF-8 description, text in code page 949";
            // The unknown element was skipped while loading and must not have become an item.
            EXPECT_FALSE(ZIRozoSendCommand(skin, "U", "QueryInterface", &item, 0));
            EXPECT_TRUE(ZIRozoDestroy(skin));
        }
        ::DeleteFileA(path.c_str());
    }
    EXPECT_EQ(ZIRozoCreate(nullptr, "x.xml", nullptr), nullptr);
    EXPECT_EQ(ZIRozoCreate(owner, nullptr, nullptr), nullptr);
    // No memory is mapped at such a low address, so the engine has to recognise its own handles
    // before reading through them.
    EXPECT_FALSE(ZIRozoDestroy(reinterpret_cast<HANDLE>(0x1234)));
    EXPECT_FALSE(ZIRozoWindowProc(reinterpret_cast<HANDLE>(0x1234), WM_PAINT, 0, 0, nullptr));
    ::DestroyWindow(owner);
}

}  // namespace
