#pragma once
// The player's main window, which is also its kernel window ("_kernel") and the centre window:
// the skinned face (title, time, position and volume, transport, shuffle and repeat), and the
// handlers of the kernel messages plug-ins send to the player. Without a usable "Main.xml" it
// falls back to plain buttons and a title line.
#include <string>
#include <vector>

#include "base/Gdi.h"
#include "MainFace.h"
#include "base/Window.h"
#include "roDivuzi.h"

namespace player {

class KernelWindow : public base::Window {
    DECLARE_MESSAGE_TABLE()
public:
    bool Start();
    // Quits the message loop after the given time (0: never).
    void ExitAfter(int ms);
    // Opens files or folders as units once the playlist's start-up has run.
    void AddAfterStartup(std::vector<std::string> paths, bool play = false);
    // Shows or hides the playlist window as the configuration says.
    void ShowPlaylist();
    // A 0x83ED command, as buttons, menus and plug-ins give them.
    void RunCommand(UINT command);
    bool skinned() const { return face_.loaded(); }
    const MainFace& face() const { return face_; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    LRESULT OnCreate(WPARAM, LPARAM);
    LRESULT OnCommand(WPARAM, LPARAM);
    LRESULT OnClose(WPARAM, LPARAM);
    LRESULT OnTimer(WPARAM, LPARAM);
    LRESULT OnEnterSizeMove(WPARAM, LPARAM);
    LRESULT OnMoving(WPARAM, LPARAM);
    LRESULT OnMove(WPARAM, LPARAM);
    LRESULT OnKernelCommand(WPARAM, LPARAM);
    LRESULT OnPlaylistClosed(WPARAM, LPARAM);
    LRESULT OnFrameDoubleClick(WPARAM, LPARAM);
    LRESULT OnFrameMenu(WPARAM, LPARAM);
    LRESULT OnAddFiles(WPARAM, LPARAM);
    LRESULT OnAddFolder(WPARAM, LPARAM);
    LRESULT OnAddUrl(WPARAM, LPARAM);
    LRESULT OnNoticeLink(WPARAM, LPARAM);
    LRESULT OnIgnoredRequest(WPARAM, LPARAM);
    LRESULT OnNcHitTest(WPARAM, LPARAM);
    LRESULT OnSkinEvent(WPARAM, LPARAM);
    LRESULT OnMouseWheel(WPARAM, LPARAM);
    LRESULT OnKeyDown(WPARAM, LPARAM);

    void Play(FACTORY_UNIT_INFO* unit);
    void PlayStartUnit();
    void PlayNeighbour(UINT message);
    void OpenFiles(BOOL play);
    void AddFolder();
    void AddUrl();
    void ShowTitle();
    void MakePlainControls();
    void UpdateFace();
    void TogglePause();
    void SeekBy(int ms);
    void ChangeVolume(int by);

    MainFace face_;
    std::wstring caption_;
    base::UniqueFont font_;
    HWND title_ = nullptr;
    std::vector<HWND> buttons_;
    std::string shownTitle_;
    std::vector<std::string> pendingPaths_;
    bool playPending_ = false;
};

}  // namespace player
