#pragma once
// What the plug-in's tests share: playlist.dll loaded at run time, a kernel window that keeps
// what it is sent, message pumping and folders.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Window.h"

namespace playlist_test {

// Processes every waiting message of this thread.
void Pump();
// Pumps until `done` holds or the limit has passed; false on the limit.
bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = 30000);

// The folder of the running test program.
std::string ProgramFolder();
// The default skin generated beside the binaries.
std::string DefaultSkinFolder();
// A new empty folder under the temporary folder.
std::string MakeTempFolder(const char* prefix);
void RemoveTree(const std::string& folder);

struct ReceivedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::string text;  // wParam read as text, for messages that carry one
};

// A window that records every message it receives, sent or posted.
class RecorderWindow : public base::Window {
public:
    // Top-level (parent null) or child window of a class of its own.
    bool Create(HWND parent, const RECT& rect, DWORD style, const wchar_t* className = L"PlaylistTestRecorder",
                const wchar_t* title = L"");
    std::vector<ReceivedMessage> received;
    // Messages whose wParam is a text pointer (copied when they arrive).
    std::vector<UINT> textMessages;
    // Keys, commands and private messages are taken without the default processing, as the
    // host's kernel window does (Alt+F4 would otherwise close it and the windows it owns).
    bool swallowInput = false;
    size_t Count(UINT message) const;
    const ReceivedMessage* Last(UINT message) const;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

// playlist.dll with its two entry points.
class PluginLibrary {
public:
    PluginLibrary();
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    bool loaded() const { return module_ && initialize_ && finalize_; }
    void* Initialize(HWND kernel) { return initialize_(kernel); }
    void Finalize() { finalize_(); }
    // Gives the library back now (as the host does after FinalizeItem).
    void Unload() {
        if (module_) ::FreeLibrary(module_);
        module_ = nullptr;
    }
    HMODULE module() const { return module_; }

private:
    HMODULE module_ = nullptr;
    void* (*initialize_)(HWND) = nullptr;
    void (*finalize_)() = nullptr;
};

// The playlist window, when one exists.
HWND FindPlaylistWindow();

}  // namespace playlist_test
