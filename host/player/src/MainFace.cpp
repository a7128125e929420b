/*
 * Drives the skin engine that draws the main window and keeps it in step with playback. Load
 * creates the skin, after which two paths run: Update polls the audio transport and the
 * configuration and pushes differences into the skin items, while OnSkinEvent turns clicks and
 * slider moves into an Action for the caller to carry out. Both reach items by name through
 * Command and share seeking_, which keeps Update from moving a thumb the user is holding. Caption
 * uses the title found by the latest Update.
 */
#include "MainFace.h"

#include <algorithm>

#include "base/Text.h"

namespace player {
namespace {

constexpr const char* kControls[] = {"ButtonMinimize", "ButtonExit", "SliderSeek", "Button_Prev", "Button_Play",
                                     "Button_Pause", "Button_Stop", "Button_Next", "Button_Open", "TogShuffle",
                                     "TogRepeat", "Button_Playlist", "SliderVolume"};
// Counted from the Update that first sees a new notice serial.
constexpr ULONGLONG kNoticeMs = 10000;

// 0x83ED commands.
constexpr int kCmdPrev = 0x30, kCmdPlay = 0x40, kCmdStop = 0x60, kCmdNext = 0x70, kCmdOpen = 0x20;

// A null name counts as empty, so it matches none of the names tested here.
bool Is(const char* a, const char* b) { return base::EqualsNoCase(a ? a : "", b); }

// Whole seconds only: 59,900 ms is shown as 59 seconds.
std::string Clock(UINT ms) { return GetUnitTime(ms / 1000); }

}  // namespace

// Any earlier skin is released first, so a failed load leaves loaded() false. ThemeFile also
// records the theme index, so the next FollowTheme does not switch to the theme already worn.
bool MainFace::Load(HWND window) {
    Release();
    const std::string path = base::JoinPath(GetRealSkinPath(), "Main.xml");
    const std::string theme = ThemeFile(&theme_);
    skin_ = ZIRozoCreate(window, path.c_str(), theme.empty() ? nullptr : theme.c_str());
    if (!skin_) return false;
    window_ = window;
    SIZE fit{};
    // Measured as the fallback size, for a frame that gives no positive fit size.
    RECT frame = ItemRect("MainFrame");
    if (Command("MainFrame", "GetFitSize", &fit) && fit.cx > 0 && fit.cy > 0) design_ = fit;
    else design_ = SIZE{frame.right - frame.left, frame.bottom - frame.top};
    Command("SliderVolume", "SetRange", nullptr, 100);
    return true;
}

// Writes the chosen index even when it returns "". With a theme manager present, an index outside
// its list becomes 0; a theme whose file does not exist yields "", which callers pass on as null.
std::string MainFace::ThemeFile(int* index) {
    CConfig* config = GetConfig();
    CColorThemeMgr* themes = GetColorThemeMgr();
    *index = config ? config->GetInt(mavrin_config::kColorTheme, 0) : 0;
    if (!themes) return {};
    if (*index < 0 || *index >= themes->GetThemeCount()) *index = 0;
    std::string file = themes->GetBmpFile(*index, "main");
    return ::GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES ? std::string() : file;
}

void MainFace::FollowTheme() {
    // The playlist's theme menu sets the configuration; the main window wears the same colours.
    int index = 0;
    const std::string file = ThemeFile(&index);
    // Update comes here each time, so the panel is switched only when the index changes.
    if (index == theme_) return;
    theme_ = index;
    ZIRozoSetActivePannel(skin_, file.empty() ? nullptr : file.c_str());
}

void MainFace::Release() {
    if (skin_) ZIRozoDestroy(skin_);
    skin_ = nullptr;
    // The cache describes the skin just destroyed. If kept, SetText would skip texts that a newly
    // loaded skin has not yet received.
    texts_.clear();
}

// Looks the item up by name on each call, then sends it the command. A missing skin or item gives
// 0, so a skin may omit items, but 0 can also be a real answer such as position 0.
INT_PTR MainFace::Command(const char* item, const char* command, void* argument, INT_PTR reserved) const {
    if (!skin_) return 0;
    ISkinItem* found = nullptr;
    if (!ZIRozoSendCommand(skin_, item, "QueryInterface", &found, 0) || !found) return 0;
    return found->Command(command, reinterpret_cast<INT_PTR>(argument), reserved);
}

RECT MainFace::ItemRect(const char* item) const {
    RECT rect{};
    Command(item, "GetRect", &rect);
    return rect;
}

bool MainFace::WindowProc(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
    if (!skin_ || msg == WM_ERASEBKGND) return false;
    return ZIRozoWindowProc(skin_, msg, wp, lp, result) != FALSE;
}

// An item the skin lacks has an empty rectangle, which contains no point.
bool MainFace::OverControl(POINT client) const {
    // Asked each time: items anchored to the right edge move with the window's size.
    return std::any_of(std::begin(kControls), std::end(kControls), [&](const char* name) {
        const RECT rect = ItemRect(name);
        return ::PtInRect(&rect, client) != FALSE;
    });
}

bool MainFace::OverSlider(POINT client) const {
    for (const char* name : {"SliderSeek", "SliderVolume"}) {
        const RECT rect = ItemRect(name);
        if (::PtInRect(&rect, client)) return true;
    }
    return false;
}

// For the sliders, info.first is the position and, for SliderSeek, a nonzero info.second means the
// thumb is held. For the toggles, info.second is passed on as the new value.
MainFace::Action MainFace::OnSkinEvent(const char* item, const SKIN_EVENT_INFO& info) {
    using Kind = Action::Kind;
    if (Is(info.event, "OnPosChanging")) {
        if (Is(item, "SliderVolume")) return {Kind::Volume, info.first};
        if (Is(item, "SliderSeek")) {
            // Held: the time follows the thumb; let go: the player moves there.
            seeking_ = info.second != 0;
            seekPreview_ = info.first;
            if (seeking_) {
                SetText("Time", Clock(static_cast<UINT>(info.first) * kSeekUnitMs));
                return {Kind::None};
            }
            // Slider units become milliseconds: position 754 asks for 75,400 ms.
            return {Kind::Seek, info.first * static_cast<int>(kSeekUnitMs)};
        }
        return {Kind::None};
    }
    if (!Is(info.event, "OnClick")) return {Kind::None};
    if (Is(item, "Button_Prev")) return {Kind::Command, kCmdPrev};
    if (Is(item, "Button_Play")) return {Kind::Command, kCmdPlay};
    if (Is(item, "Button_Pause")) return {Kind::Pause};
    if (Is(item, "Button_Stop")) return {Kind::Command, kCmdStop};
    if (Is(item, "Button_Next")) return {Kind::Command, kCmdNext};
    if (Is(item, "Button_Open")) return {Kind::Command, kCmdOpen};
    if (Is(item, "Button_Playlist")) return {Kind::Playlist};
    if (Is(item, "TogShuffle")) return {Kind::Shuffle, info.second};
    if (Is(item, "TogRepeat")) return {Kind::Repeat, info.second};
    if (Is(item, "ButtonMinimize")) return {Kind::Minimize};
    if (Is(item, "ButtonExit")) return {Kind::Close};
    return {Kind::None};
}

// Remembers the last text per item and sends only changes, since Update repeats the same texts.
// The first text for an item is sent even when empty.
void MainFace::SetText(const char* item, const std::string& text) {
    for (auto& [name, shown] : texts_) {
        if (name == item) {
            if (shown == text) return;
            shown = text;
            Command(item, "SetText", const_cast<char*>(text.c_str()));
            return;
        }
    }
    texts_.emplace_back(item, text);
    Command(item, "SetText", const_cast<char*>(text.c_str()));
}

void MainFace::Update() {
    if (!skin_) return;
    FollowTheme();
    CAudio* audio = GetAudio();
    CAudioTransport* transport = GetAudioTransport();
    AUDIO_STATUS status;
    // A failed read may not have filled the status, so a value-initialised one replaces it before
    // any field is used.
    if (!transport || !transport->GetStatus(&status)) status = AUDIO_STATUS{};
    const bool stopped = status.state == kAudioStopped;
    title_ = stopped || !audio ? std::string() : audio->GetCurrentTitle();
    SetText("SongTitle", stopped ? std::string(GetAppTitle()) : title_);

    // Time: elapsed, and what is left when the length is known.
    if (!seeking_) SetText("Time", stopped ? "0:00" : Clock(status.positionMs));
    std::string remain;
    // The position is capped at the length: at 200,300 ms of a 200,000 ms song the rest is 0, not
    // a negative or wrapped number.
    if (!stopped && status.durationMs > 0)
        remain = "-" + Clock(status.durationMs - std::min(status.positionMs, status.durationMs));
    SetText("Remain", remain);
    int low = 0, high = 0;
    // The two ends come back through different parameters, the low one through the argument and
    // the high one through the reserved value.
    Command("SliderSeek", "GetRange", &low, reinterpret_cast<INT_PTR>(&high));
    // A range of 0 leaves the thumb nowhere to go when stopped or not seekable. Otherwise 215,340
    // ms gives 2,153 units.
    const int range = stopped || !status.seekable ? 0 : static_cast<int>(status.durationMs / kSeekUnitMs);
    if (high != range) Command("SliderSeek", "SetRange", nullptr, range);
    // The position travels as a number inside the pointer argument, not as an address. The range
    // is set first so that the position fits it.
    if (!seeking_) Command("SliderSeek", "SetPos", reinterpret_cast<void*>(static_cast<INT_PTR>(status.positionMs / kSeekUnitMs)));

    // The status line: a notice for a while, else the state.
    UINT serial = 0;
    const std::string notice = transport ? transport->GetNotice(&serial) : std::string();
    // The serial, not the text, marks a new notice, so the same words under a new serial are shown
    // for the full time again.
    if (serial != noticeSerial_) {
        noticeSerial_ = serial;
        notice_ = notice;
        noticeUntil_ = ::GetTickCount64() + kNoticeMs;
    }
    std::string line;
    if (!notice_.empty() && ::GetTickCount64() < noticeUntil_) line = notice_;
    else if (status.state == kAudioPaused) line = base::Utf8ToAnsi("일시 정지");
    else if (status.state == kAudioPlaying && status.clock) line = base::Utf8ToAnsi("소리 없이 재생 중");
    SetText("Status", line);

    // Volume and the play modes, which the playlist's menus may change too.
    if (transport) {
        const int volume = transport->GetVolume();
        // Compared first, so the slider is only moved when the volume really differs.
        if (Command("SliderVolume", "GetPos", nullptr) != volume)
            Command("SliderVolume", "SetPos", reinterpret_cast<void*>(static_cast<INT_PTR>(volume)));
    }
    if (CConfig* config = GetConfig()) {
        const int shuffle = config->GetInt(mavrin_config::kShuffle, 0) ? 1 : 0;
        // Keeps a stray setting within the four modes: 7 becomes 3, and -1 becomes 0.
        const int repeat = std::clamp(config->GetInt(mavrin_config::kRepeatMode, 0), 0, 3);
        if (Command("TogShuffle", "GetIndex", nullptr) != shuffle)
            Command("TogShuffle", "SetIndex", reinterpret_cast<void*>(static_cast<INT_PTR>(shuffle)));
        if (Command("TogRepeat", "GetIndex", nullptr) != repeat)
            Command("TogRepeat", "SetIndex", reinterpret_cast<void*>(static_cast<INT_PTR>(repeat)));
    }
}

// title_ is empty while stopped, which leaves the application's name alone.
std::wstring MainFace::Caption() const {
    const std::string app = GetAppTitle();
    return base::ToWide(title_.empty() ? app : title_ + " - " + app);
}

}  // namespace player
