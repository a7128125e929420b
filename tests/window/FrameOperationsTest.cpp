// The frame's own operations on a frame window of the test's own: the kernel message slots,
// skin events, theme selection, reloading and the stored rectangle's fitting to the skin.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "PluginHarness.h"
#include "SkinProbe.h"
#include "base/Text.h"
#include "roDivuziTestHooks.h"
#include "window/CSkinFrameWnd.h"

using namespace playlist_test;

namespace {

constexpr char kName[] = "testframe";

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

class TestFrame : public CSkinFrameWnd {
public:
    struct Call {
        UINT message;
        WPARAM wp;
        LPARAM lp;
    };
    std::vector<Call> kernelCalls;
    // Item and event names are copied into strings here, so a test can compare them after the
    // event's own data is gone.
    std::vector<std::tuple<std::string, std::string, int, int>> events;

    // A null item or event name is recorded as an empty string and a missing info as -1, -1, so a
    // malformed call shows up as a wrong entry instead of crashing the test. The fixed result 7
    // lets a test check that the handler's return value travels back to whoever raised the event.
    int OnSkinEvent(const char* item, SKIN_EVENT_INFO* info) override {
        events.emplace_back(item ? item : "", info && info->event ? info->event : "", info ? info->first : -1,
                            info ? info->second : -1);
        return 7;
    }
    // Each override passes its own number rather than one taken from the message, so a slot wired
    // to the wrong message gives both a wrong record and a wrong result.
    int OnKernel844D(WPARAM wp, LPARAM lp) override { return Record(0x844D, wp, lp); }
    int OnKernel844E(WPARAM wp, LPARAM lp) override { return Record(0x844E, wp, lp); }
    int OnKernel844F(WPARAM wp, LPARAM lp) override { return Record(0x844F, wp, lp); }
    int OnKernel8450(WPARAM wp, LPARAM lp) override { return Record(0x8450, wp, lp); }
    int OnKernel8451(WPARAM wp, LPARAM lp) override { return Record(0x8451, wp, lp); }
    int OnKernel8452(WPARAM wp, LPARAM lp) override { return Record(0x8452, wp, lp); }
    int OnKernel8453(WPARAM wp, LPARAM lp) override { return Record(0x8453, wp, lp); }
    int OnKernel8454(WPARAM wp, LPARAM lp) override { return Record(0x8454, wp, lp); }

private:
    int Record(UINT message, WPARAM wp, LPARAM lp) {
        kernelCalls.push_back({message, wp, lp});
        // The result differs for each slot and is not zero: 0x844D gives 0x4D, which is 77, and
        // 0x8454 gives 0x54, which is 84. A default result of 0 therefore cannot pass for an
        // answer from a slot.
        return static_cast<int>(message - 0x8400);
    }
};

class FrameOperations : public ::testing::Test {
protected:
    // The order matters. The configuration is emptied first, the kernel window exists before the
    // frame is created as its child or owned window, and the skin folder is stored before the
    // frame is given the bare file name Playlist.xml.
    void SetUp() override {
        TestResetConfig();
        TestScriptMsgBoxes(TRUE, 1);
        // Emptying the list here lets a test compare the number of recorded boxes with an exact
        // value.
        TestClearMsgBoxes();
        kernel_.swallowInput = true;
        ASSERT_TRUE(kernel_.Create(nullptr, RECT{0, 0, 1, 1}, WS_POPUP));
        SetKernelWnd(kernel_.hwnd());
        GetConfig()->SetString(mavrin_config::kSkinFolder, DefaultSkinFolder().c_str());
        ASSERT_TRUE(probe_.Open(base::JoinPath(DefaultSkinFolder(), "Playlist.xml"), SIZE{1, 1}));
        ASSERT_TRUE(frame_.Create("PlaylistTestFrame", kernel_.hwnd(), "Playlist.xml", WS_POPUP, TRUE));
        ASSERT_EQ(frame_.InitializeFrame(kName), 1);
    }
    void TearDown() override {
        // Windows refuses to unregister a class that still has a window, so the skin goes first:
        // after ReleaseSkin the frame has no window. One test has already released the skin by
        // now, so this call must also work a second time.
        frame_.ReleaseSkin();
        frame_.UnregisterOwnClass();
        TestScriptMsgBoxes(FALSE, 0);
        // The shared handle is cleared before the window behind it is destroyed, so nothing run by
        // the final Pump finds a dead kernel window.
        SetKernelWnd(nullptr);
        kernel_.Destroy();
        Pump();
    }
    RECT Stored() const {
        // Starts as zeros, so a lookup that writes nothing yields an empty rectangle rather than
        // stack contents.
        RECT r{};
        GetConfig()->GetWindowPos(kName, &r);
        return r;
    }

    RecorderWindow kernel_;
    SkinProbe probe_;
    TestFrame frame_;
};

TEST_F(FrameOperations, KernelMessagesReachTheirSlotsInOrder) {
    for (UINT i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        UINT message = 0x844D + i;
        EXPECT_EQ(frame_.Send(message, 100 + i, 200 + i), static_cast<LRESULT>(message - 0x8400));
        // A fatal check, because back() below is undefined on an empty vector. It also shows that
        // one message causes exactly one call.
        ASSERT_EQ(frame_.kernelCalls.size(), i + 1);
        EXPECT_EQ(frame_.kernelCalls.back().message, message);
        EXPECT_EQ(frame_.kernelCalls.back().wp, 100u + i);
        EXPECT_EQ(frame_.kernelCalls.back().lp, static_cast<LPARAM>(200 + i));
    }
    // Neighbours of the range are not theirs.
    frame_.Send(0x844C, 0, 0);
    frame_.Send(0x8455, 0, 0);
    // Still the eight calls from the loop, so neither 0x844C nor 0x8455 was routed to a slot.
    EXPECT_EQ(frame_.kernelCalls.size(), 8u);
}

TEST_F(FrameOperations, SkinEventsBecomeOnSkinEventCalls) {
    CSkinItem item;
    ASSERT_TRUE(item.Bind(&frame_.skin(), "MainFrame"));
    // The 7 comes from TestFrame::OnSkinEvent, so the event is delivered before RaiseEvent
    // returns.
    EXPECT_EQ(item.RaiseEvent("OnClick", 3, -4), 7);
    ASSERT_EQ(frame_.events.size(), 1u);
    EXPECT_EQ(frame_.events[0], std::make_tuple(std::string("MainFrame"), std::string("OnClick"), 3, -4));
    // An item the skin does not have takes no commands.
    CSkinItem missing;
    EXPECT_FALSE(missing.Bind(&frame_.skin(), "NoSuchItem"));
    // Filled with a non-empty rectangle on purpose: the check for emptiness below then proves that
    // a failing GetRect clears its output instead of leaving it alone.
    RECT r{1, 2, 3, 4};
    EXPECT_FALSE(missing.GetRect(&r));
    EXPECT_TRUE(::IsRectEmpty(&r));
}

TEST_F(FrameOperations, AnItemStopsAnsweringOnceItsSkinIsReleased) {
    // Bound before the release, so the item outlives the skin it refers to and has to notice that
    // by itself.
    CSkinItem frameItem;
    ASSERT_TRUE(frameItem.Bind(&frame_.skin(), "MainFrame"));
    RECT r{};
    EXPECT_TRUE(frameItem.GetRect(&r));
    frame_.ReleaseSkin();
    EXPECT_FALSE(frameItem.IsBound());
    EXPECT_FALSE(frameItem.GetRect(&r));
    EXPECT_FALSE(frame_.IsWindow());
}

TEST_F(FrameOperations, NoDragItemsAreKeptOnceAndHoldAfterTheSkinIsReloaded) {
    // As the playlist window adds them at every skin change.
    for (int change = 0; change < 3; ++change)
        for (const char* name : {"SliderPlaylist", "sliderplaylist", "NoSuchItem"}) frame_.AddNoDragItem(name);
    // Nine calls leave two entries. The two spellings of the slider count as one name because case
    // is ignored, and NoSuchItem is kept although the skin has no such item.
    EXPECT_EQ(frame_.NoDragItemCount(), 2u);

    const RECT client = frame_.ClientRect();
    SkinProbe face;
    // Opened at the frame's client size, so that a point found in this copy lies at the same place
    // in the real frame.
    ASSERT_TRUE(face.Open(base::JoinPath(DefaultSkinFolder(), "Playlist.xml"),
                          SIZE{client.right - client.left, client.bottom - client.top}));
    POINT free{};
    ASSERT_TRUE(face.FindFreePoint(&free));
    auto pressStartsAMove = [&](POINT p) {
        frame_.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        // Must be read between press and release, since the release ends the move. Sending the
        // release in any case leaves no move pending for the next press.
        const bool moving = frame_.IsMoving();
        frame_.Send(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        return moving;
    };
    for (bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "after a reload" : "as loaded");
        if (reload) {
            ASSERT_TRUE(frame_.ReloadSkin());
        }
        // Bound anew in each pass, so the second pass takes the slider's rectangle from the
        // reloaded skin.
        CSkinItem slider;
        RECT r{};
        ASSERT_TRUE(slider.Bind(&frame_.skin(), "SliderPlaylist"));
        ASSERT_TRUE(slider.GetRect(&r));
        EXPECT_FALSE(pressStartsAMove(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
        EXPECT_TRUE(pressStartsAMove(free));
    }
    EXPECT_EQ(frame_.NoDragItemCount(), 2u);
}

TEST_F(FrameOperations, ThemeSelectionFallsBackToTheFirstThemeWhenTheIndexIsOutOfRange) {
    CColorThemeMgr* themes = GetColorThemeMgr();
    ASSERT_NE(themes, nullptr);
    struct Case {
        int stored, used;
    };
    // With n themes the valid indexes are 0 to n - 1, so n itself is the first one out of range.
    // The first case needs a skin with at least two themes.
    const Case cases[] = {{1, 1}, {0, 0}, {themes->GetThemeCount(), 0}, {99, 0}, {-1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        GetConfig()->SetInt(mavrin_config::kColorTheme, c.stored);
        frame_.SelectColorTheme(kName);
        // The default of -5 matches no expected value, so a setting that was lost cannot pass as
        // theme 0.
        EXPECT_EQ(GetConfig()->GetInt(mavrin_config::kColorTheme, -5), c.used);
        EXPECT_EQ(frame_.themeBmpFile(), themes->GetBmpFile(c.used, kName));
        EXPECT_TRUE(frame_.ReloadSkin());
    }
}

TEST_F(FrameOperations, FittingTheSavedRectangleToTheSkin) {
    RECT face = probe_.DesignRect();
    SIZE fit = probe_.FitSize();
    struct Case {
        const char* name;
        RECT stored;
    };
    const Case cases[] = {
        {"smaller than the face", RECT{10, 20, 15, 25}},
        {"larger than the face", RECT{10, 20, 10 + Width(face) + 40, 20 + Height(face) + 30}},
        {"wider only", RECT{10, 20, 10 + Width(face) + 40, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetConfig()->SetWindowPos(kName, c.stored);
        RECT placed = frame_.WindowRect();
        frame_.FitSavedRectToSkin();
        RECT want = c.stored;
        // A fit size on either axis makes the face's size replace the stored one completely.
        // Without it each axis is handled alone and can only grow: in the "wider only" case the
        // width stays 40 above the face's, while the height of 5 rises to the face's height.
        if (fit.cx || fit.cy) {
            want.right = want.left + Width(face);
            want.bottom = want.top + Height(face);
        } else {
            want.right = want.left + std::max(Width(c.stored), Width(face));
            want.bottom = want.top + std::max(Height(c.stored), Height(face));
        }
        RECT got = Stored();
        EXPECT_TRUE(::EqualRect(&got, &want));
        RECT now = frame_.WindowRect();
        EXPECT_TRUE(::EqualRect(&now, &placed));  // only the stored rectangle changes
    }
}

TEST_F(FrameOperations, ResettingTheSavedWidthToTheSkinMinimum) {
    SIZE minimum = probe_.MinSize();
    // Stored as 900 wide and 500 high. Only the right edge may change, to 30 plus the minimum
    // width; the corner and the height stay.
    GetConfig()->SetWindowPos(kName, RECT{30, 40, 930, 540});
    frame_.ResetSavedWidthToSkinMinimum();
    RECT got = Stored();
    RECT want{30, 40, 30 + minimum.cx, 540};
    EXPECT_TRUE(::EqualRect(&got, &want));
}

TEST_F(FrameOperations, TheSkinFolderFallsBackToTheUsersDefaultFolder) {
    GetConfig()->SetString(mavrin_config::kSkinFolder, "C:\\no\\such\\skin\\folder");
    char appData[MAX_PATH] = {};
    ASSERT_TRUE(::SHGetSpecialFolderPathA(nullptr, appData, CSIDL_APPDATA, FALSE));
    std::string fallback = std::string(appData) + "\\Orvanta\\Mavrin\\MavrinSkin";
    // Whether this folder holds a skin depends on the machine, so the expectations below follow
    // what is found there.
    bool present = ::GetFileAttributesA((fallback + "\\Playlist.xml").c_str()) != INVALID_FILE_ATTRIBUTES;
    EXPECT_EQ(CSkinWnd::ApplySkinFolderRule("Playlist.xml"), present ? TRUE : FALSE);
    // Holds in both cases: the fallback becomes the skin folder even when it has no Playlist.xml.
    EXPECT_EQ(CSkinWnd::SkinFolder(), fallback);
    // Reloading from a folder without the skin fails and leaves the loaded skin in place.
    GetConfig()->SetInt(mavrin_config::kSkinError, 1);
    if (!present) EXPECT_FALSE(frame_.ReloadSkin());
    CSkinItem frameItem;
    EXPECT_TRUE(frameItem.Bind(&frame_.skin(), "MainFrame"));
    // One box in total when the skin is missing, none when the fallback has it.
    EXPECT_EQ(TestGetMsgBoxes().size(), present ? 0u : 1u);
}

}  // namespace
