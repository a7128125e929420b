#pragma once
// A real playlist view inside a top-level window registered as "playlist" with the host core
// library: 0x8515 from the host's generator starts the view's load, the skin engine's events
// are recorded, and a small music library of WAV files is written on disk.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "PlaylistView.h"
#include "base/Window.h"
#include "window/CSkinInstance.h"

namespace view_test {

struct SkinEvent {
    std::string item;
    std::string event;
    int first = 0;
    int second = 0;
};

// The stand-in playlist window: owner of the view and of the skin.
class HostWindow : public base::Window {
    DECLARE_MESSAGE_TABLE()

public:
    bool Open(const std::string& skinFile, int treeHeight);
    void Close();

    CPlaylistView view;
    CSkinInstance skin;
    std::vector<SkinEvent> events;
    int loadsReceived = 0;
    int durationNotices = 0;  // 0x853C from the host's duration reader
    bool autoLoad = true;  // 0x8515 starts the view's load at once
    std::vector<MSG> centreMessages;  // 0x1474 and 0x86B2 posted to the host's centre window

private:
    LRESULT OnUnitsReady(WPARAM, LPARAM);
    LRESULT OnDurationsRead(WPARAM, LPARAM);
    LRESULT OnSkinEvent(WPARAM, LPARAM);
    LRESULT OnCentreMessage(WPARAM, LPARAM);
};

// Dispatches messages until done() holds (true) or the safety limit passes (false). In a case
// that has already failed fatally it only looks, while no worker runs.
bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = 60000);

// A WAV file of the given length with LIST INFO title and artist.
bool WriteWav(const std::string& path, const std::string& title, const std::string& artist, int seconds);

// A fresh folder under the temporary folder.
std::string MakeTempFolder(const char* name);
void RemoveTree(const std::string& folder);

// Skin description with a "PlayList" panel; values given as XML lines.
std::string WriteSkin(const std::string& folder, const std::string& values);

}  // namespace view_test
