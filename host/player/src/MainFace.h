#pragma once
// The main window's skinned face: the description "Main.xml" of the skin folder drawn by the
// skin engine, with the song title, the status line, elapsed and remaining time, the position
// and volume sliders, the transport buttons and the shuffle and repeat toggles. It shows what
// the host's audio object reports (read on a timer, never waited for) and turns the skin's
// events into transport commands.
#include <windows.h>

#include <string>
#include <vector>

#include "ZIRozo.h"
#include "roDivuzi.h"

namespace player {

class MainFace {
public:
    ~MainFace() { Release(); }
    // Loads the face onto `window`; false when the skin folder has no usable "Main.xml".
    bool Load(HWND window);
    void Release();
    bool loaded() const { return skin_ != nullptr; }
    HANDLE skin() const { return skin_; }
    // The skin's design size of the window.
    SIZE DesignSize() const { return design_; }

    // The engine's share of the window procedure.
    bool WindowProc(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
    // Over a button, toggle or slider (the rest of the face moves the window).
    bool OverControl(POINT client) const;
    bool OverSlider(POINT client) const;

    // What a skin event asks for: a 0x83ED command, or one of the face's own below.
    struct Action {
        enum class Kind { None, Command, Pause, Seek, Volume, Shuffle, Repeat, Playlist, Minimize, Close } kind;
        int value = 0;
    };
    Action OnSkinEvent(const char* item, const SKIN_EVENT_INFO& info);

    // Brings the face up to date with the audio object and the configuration.
    void Update();
    // The window text for the taskbar: the playing title, or the application's.
    std::wstring Caption() const;

    static constexpr UINT kSeekUnitMs = 100;  // the position slider counts tenths of a second

private:
    INT_PTR Command(const char* item, const char* command, void* argument, INT_PTR reserved = 0) const;
    // The colour theme's face file for the main window, "" for the skin's own.
    static std::string ThemeFile(int* index);
    void FollowTheme();
    void SetText(const char* item, const std::string& text);
    RECT ItemRect(const char* item) const;

    HANDLE skin_ = nullptr;
    HWND window_ = nullptr;
    SIZE design_{};
    std::vector<std::pair<std::string, std::string>> texts_;  // what each text item shows
    bool seeking_ = false;       // the position thumb is held
    int seekPreview_ = 0;
    UINT noticeSerial_ = 0;
    std::string notice_;
    ULONGLONG noticeUntil_ = 0;
    std::string title_;
    int theme_ = 0;
};

}  // namespace player
