// The player's main window on the default skin: what a user does to its face (clicks, drags,
// the wheel, keys) reaches the audio object, and the face shows what plays.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "KernelWindow.h"
#include "ZIRozo.h"
#include "base/Text.h"
#include "roDivuziTestHooks.h"

namespace {

// Cuts the test program's own path before its last backslash, so the result has no trailing
// separator.
std::string ExeFolder() {
    char path[MAX_PATH] = {};
    const DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string file(path, n);
    return file.substr(0, file.find_last_of('\\'));
}

// Each round empties the queue first and tests the condition after, so the condition sees the
// effect of what was posted, and it is tested at least once even with a timeout of 0. Between
// rounds the wait ends on new input or after 10 ms, which lets conditions that no message
// announces be noticed too.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 15000) {
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    for (;;) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (done()) return true;
        if (::GetTickCount64() >= deadline) return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// The condition holds at once, so this is one emptying of the queue without a wait.
void PumpPending() {
    PumpUntil([] { return true; }, 0);
}

// Gives each test a started, skinned window, an empty unit factory and full volume. Tests post
// input to the window, let Play render sound and refresh the face, then compare the skin's texts
// with the transport's status.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        TestResetConfig();
        // The skin folder has to be in the settings before Start, because the check for a skinned
        // window follows straight after it.
        GetConfig()->SetString(mavrin_config::kSkinFolder, base::JoinPath(ExeFolder(), "MavrinSkin").c_str());
        GetUnitFactory()->RemoveAllUnits();
        TestSetAudioOutput(2);
        ASSERT_TRUE(window.Start());
        // The handle exists only once Start has succeeded. TearDown takes it back before Destroy,
        // so the library is not left with the handle of a dead window.
        SetKernelWnd(window.hwnd());
        ASSERT_TRUE(window.skinned());
        GetAudioTransport()->SetVolume(100);
    }
    void TearDown() override {
        // After the stop a short stretch is rendered and the queue emptied while the window still
        // exists, so what the stop sets off is dealt with before the window goes.
        GetAudio()->Stop();
        TestAudioCaptureRun(20);
        PumpPending();
        SetKernelWnd(nullptr);
        window.Destroy();
        TestSetAudioOutput(0);
        GetUnitFactory()->RemoveAllUnits();
    }

    // The returned pointer is the factory's own entry, found by the id that PushUnit gave. Tests
    // do not free it; RemoveAllUnits in TearDown clears the factory.
    FACTORY_UNIT_INFO* Unit(const char* file) {
        FACTORY_UNIT_INFO from;
        from.path = base::JoinPath(AUDIO_FIXTURES, file);
        from.title = file;
        return GetUnitFactory()->FindUnit(GetUnitFactory()->PushUnit(from));
    }
    // Asks the skin for the rectangle, so clicks follow the layout instead of fixed numbers. The
    // result is used as client coordinates of the window.
    RECT Item(const char* name) {
        RECT rect{};
        ZIRozoSendCommand(window.face().skin(), name, "GetRect", &rect, 0);
        return rect;
    }
    std::string Text(const char* name) {
        char text[256] = {};
        ZIRozoSendCommand(window.face().skin(), name, "GetText", text, sizeof text);
        return text;
    }
    static LPARAM At(int x, int y) { return MAKELPARAM(x, y); }
    static POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    // The three messages are posted, not sent, so they pass through the message loop in the order
    // a real mouse would give them.
    void Click(const char* name) {
        const POINT p = Middle(Item(name));
        window.Post(WM_MOUSEMOVE, 0, At(p.x, p.y));
        window.Post(WM_LBUTTONDOWN, MK_LBUTTON, At(p.x, p.y));
        window.Post(WM_LBUTTONUP, 0, At(p.x, p.y));
        PumpPending();
    }
    AUDIO_STATUS Status() {
        AUDIO_STATUS status;
        GetAudioTransport()->GetStatus(&status);
        return status;
    }
    // Renders a stretch and lets the face's timer catch up.
    void Play(UINT ms) {
        TestAudioCaptureRun(ms);
        // Sending timer 2 directly refreshes the face now, so the tests need not wait for the real
        // timer.
        window.Send(WM_TIMER, 2, 0);
        PumpPending();
    }

    player::KernelWindow window;
};

TEST_F(MainWindow, PlayPauseAndTheFaceShowWhatPlays) {
    FACTORY_UNIT_INFO* unit = Unit("steps.wav");
    ASSERT_TRUE(unit);
    Click("Button_Play");  // no playlist here: the host's first unit
    ASSERT_EQ(Status().state, kAudioPlaying);
    Play(1200);
    EXPECT_EQ(Text("SongTitle"), "steps.wav");
    // Both times drop the fraction: 1200 ms in shows 0:01, and the 2.8 seconds left of this file
    // of about four seconds show -0:02.
    EXPECT_EQ(Text("Time"), "0:01");
    EXPECT_EQ(Text("Remain"), "-0:02");
    wchar_t caption[128] = {};
    ::GetWindowTextW(window.hwnd(), caption, 128);
    EXPECT_EQ(base::ToAnsi(caption), "steps.wav - " + std::string(GetAppTitle()));

    Click("Button_Pause");
    EXPECT_EQ(Status().state, kAudioPaused);
    Play(50);
    EXPECT_EQ(Text("Status"), base::Utf8ToAnsi("일시 정지"));
    // Rendering another 500 ms must leave this position exactly as it is, which shows that the
    // pause holds the transport and not just the display.
    const UINT at = Status().positionMs;
    Play(500);
    EXPECT_EQ(Status().positionMs, at);
    // Play goes on from the pause; so does Space (which also pauses).
    Click("Button_Play");
    EXPECT_EQ(Status().state, kAudioPlaying);
    window.Post(WM_KEYDOWN, VK_SPACE, 0);
    PumpPending();
    EXPECT_EQ(Status().state, kAudioPaused);
    window.Post(WM_KEYDOWN, VK_SPACE, 0);
    PumpPending();
    EXPECT_EQ(Status().state, kAudioPlaying);
    Play(100);
    // Beyond the paused position, so playback went on from there.
    EXPECT_GT(Status().positionMs, at);
    Click("Button_Stop");
    Play(20);
    EXPECT_EQ(Status().state, kAudioStopped);
    EXPECT_EQ(Text("Time"), "0:00");
    // With nothing playing, the title line falls back to the application's name.
    EXPECT_EQ(Text("SongTitle"), GetAppTitle());
}

TEST_F(MainWindow, ThePositionSliderSeeksWhereItIsLetGo) {
    FACTORY_UNIT_INFO* unit = Unit("steps.wav");
    ASSERT_TRUE(unit && GetAudio()->Play(unit));
    Play(200);
    const RECT seek = Item("SliderSeek");
    const int y = (seek.top + seek.bottom) / 2;
    // The thumb's centre travels from 7 pixels inside the left edge to 7 inside the right. On a
    // slider 114 pixels wide the travel is 100, so a share of 0.75 lies at left + 7 + 75.
    auto xFor = [&](double share) { return seek.left + 7 + static_cast<int>(share * (seek.right - seek.left - 14)); };
    // Pressed at the middle and dragged to three quarters: the time follows, nothing moves yet.
    window.Post(WM_LBUTTONDOWN, MK_LBUTTON, At(xFor(0.5), y));
    window.Post(WM_MOUSEMOVE, MK_LBUTTON, At(xFor(0.75), y));
    PumpPending();
    EXPECT_EQ(Text("Time"), "0:03");
    Play(50);
    // About 250 ms have been played by now; a seek during the drag would have put the position
    // near 3000.
    EXPECT_LT(Status().positionMs, 1000u);
    EXPECT_EQ(Text("Time"), "0:03") << "the held thumb keeps its time";
    window.Post(WM_LBUTTONUP, 0, At(xFor(0.75), y));
    PumpPending();
    Play(20);
    // The tolerance takes in the 20 ms rendered since the release and the rounding of the thumb to
    // whole pixels.
    EXPECT_NEAR(static_cast<int>(Status().positionMs), 3000, 60);

    // The arrows move five seconds back (to the start here) and forward.
    window.Post(WM_KEYDOWN, VK_LEFT, 0);
    PumpPending();
    Play(20);
    // Five seconds back from about 3 seconds stops at zero, and only the 20 ms just rendered come
    // on top.
    EXPECT_LT(Status().positionMs, 200u);
}

TEST_F(MainWindow, TheWheelSetsTheVolumeOnceWhereverItTurns) {
    GetAudioTransport()->SetVolume(50);
    window.Send(WM_TIMER, 2, 0);
    EXPECT_EQ(ZIRozoSendCommand(window.face().skin(), "SliderVolume", "GetPos", nullptr, 0), 50);
    // WM_MOUSEWHEEL carries screen coordinates, unlike the button messages, hence the conversion.
    auto wheel = [&](POINT client, int delta) {
        ::ClientToScreen(window.hwnd(), &client);
        window.Send(WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(client.x, client.y));
        PumpPending();
    };
    // One notch is worth 3: 50 becomes 53, then 56 over the slider, and two notches down lead back
    // to 50. Were the slider and the window both to act on one turn, the second value would be 59.
    wheel(Middle(Item("SongTitle")), WHEEL_DELTA);
    EXPECT_EQ(GetAudioTransport()->GetVolume(), 53);
    wheel(Middle(Item("SliderVolume")), WHEEL_DELTA);  // the slider's own step, not a second one
    EXPECT_EQ(GetAudioTransport()->GetVolume(), 56);
    wheel(Middle(Item("Title")), -2 * WHEEL_DELTA);
    EXPECT_EQ(GetAudioTransport()->GetVolume(), 50);
    // A click along the volume slider takes the volume there.
    const RECT volume = Item("SliderVolume");
    const int y = (volume.top + volume.bottom) / 2;
    window.Post(WM_LBUTTONDOWN, MK_LBUTTON, At(volume.right - 2, y));
    window.Post(WM_LBUTTONUP, 0, At(volume.right - 2, y));
    PumpPending();
    EXPECT_EQ(GetAudioTransport()->GetVolume(), 100);
}

TEST_F(MainWindow, ShuffleAndRepeatTogglesSetThePlayModes) {
    Click("TogShuffle");
    EXPECT_EQ(GetConfig()->GetInt(mavrin_config::kShuffle, 0), 1);
    // Four clicks go once round the modes and end at 0 again. The default of -1 keeps an absent
    // setting from passing as mode 0.
    for (int expected : {1, 2, 3, 0}) {
        Click("TogRepeat");
        EXPECT_EQ(GetConfig()->GetInt(mavrin_config::kRepeatMode, -1), expected);
    }
    // Set elsewhere (the playlist's menu): the face follows.
    GetConfig()->SetInt(mavrin_config::kRepeatMode, 2);
    // The face takes up a setting changed elsewhere on its timer tick.
    window.Send(WM_TIMER, 2, 0);
    EXPECT_EQ(ZIRozoSendCommand(window.face().skin(), "TogRepeat", "GetIndex", nullptr, 0), 2);
}

TEST_F(MainWindow, TheColourThemeOfThePlaylistDressesTheFaceToo) {
    // Has the window paint into a bitmap through WM_PRINTCLIENT and reads one pixel there, so the
    // result does not depend on the window being visible or uncovered.
    auto facePixel = [&] {
        // The accent line under the title bar, where the two themes differ.
        window.Send(WM_TIMER, 2, 0);
        HDC screen = ::GetDC(window.hwnd());
        HDC memory = ::CreateCompatibleDC(screen);
        // Made to match the window's DC: a new memory DC holds a monochrome bitmap, and one made
        // to match it would lose the colours.
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 380, 118);
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        window.Send(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
        const COLORREF pixel = ::GetPixel(memory, 190, 25);
        ::SelectObject(memory, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
        ::ReleaseDC(window.hwnd(), screen);
        return pixel;
    };
    const COLORREF blue = facePixel();
    GetConfig()->SetInt(mavrin_config::kColorTheme, 1);
    const COLORREF amber = facePixel();
    EXPECT_NE(amber, blue);
    // The themes are told apart by which channel is stronger, so exact shades in the skin may
    // change.
    EXPECT_GT(GetRValue(amber), GetBValue(amber));
    EXPECT_GT(GetBValue(blue), GetRValue(blue));
    GetConfig()->SetInt(mavrin_config::kColorTheme, 0);
    EXPECT_EQ(facePixel(), blue);
}

TEST_F(MainWindow, TheFaceMovesTheWindowAndItsControlsDoNot) {
    auto hit = [&](POINT client) {
        ::ClientToScreen(window.hwnd(), &client);
        // Hit tests carry screen coordinates too. HTCAPTION makes Windows drag the window from
        // that spot, while HTCLIENT leaves the mouse to the control.
        return window.Send(WM_NCHITTEST, 0, MAKELPARAM(client.x, client.y));
    };
    EXPECT_EQ(hit(Middle(Item("Title"))), HTCAPTION);
    EXPECT_EQ(hit(Middle(Item("SongTitle"))), HTCAPTION);
    for (const char* control : {"Button_Play", "SliderSeek", "SliderVolume", "ButtonExit", "TogRepeat"})
        EXPECT_EQ(hit(Middle(Item(control))), HTCLIENT) << control;
    RECT client = window.ClientRect();
    EXPECT_EQ(client.right, 380);
    EXPECT_EQ(client.bottom, 118);
}

TEST_F(MainWindow, WithoutADeviceTheStatusLineSaysSo) {
    // Replaces the output chosen in SetUp, and has to come before Play so that the unit starts
    // without a device.
    TestSetAudioOutput(0);  // Wine's sound drivers are off for tests
    FACTORY_UNIT_INFO* unit = Unit("tone440.wav");
    ASSERT_TRUE(unit && GetAudio()->Play(unit));
    // The message need not be there on the first tick, so the face is refreshed and read again
    // until it appears or the time runs out.
    ASSERT_TRUE(PumpUntil([&] {
        window.Send(WM_TIMER, 2, 0);
        return Text("Status") == base::Utf8ToAnsi("소리 장치가 없어 소리 없이 재생합니다");
    }));
    EXPECT_TRUE(Status().clock);
}

}  // namespace
