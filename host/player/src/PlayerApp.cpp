#include "PlayerApp.h"

#include <commctrl.h>
#include <ole2.h>

#include "HostObjects.h"
#include "base/PlatformPath.h"
#include "base/Text.h"
#include "roDivuzi.h"

namespace player {
namespace {

constexpr const char* kStandInNames[] = {"stream", "control", "remote", "lyric", "album"};

// Installed under the user's profile by default: its short form where the code page cannot
// spell the folder.
std::string ExeFolder() {
    const std::wstring folder = base::ModuleFolder(nullptr);
    return folder.empty() ? std::string() : base::CodePagePath(folder);
}

bool FolderExists(const std::string& path) {
    if (path.empty()) return false;
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

int PlayerApp::Run() {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    ::OleInitialize(nullptr);
    SetLanguageResource();
    ConfigureSkinFolder();

    if (!kernel_.Start()) {
        ReportError("main window could not be created");
        ::OleUninitialize();
        return 1;
    }
    SetKernelWnd(kernel_.hwnd());
    StartStandIns();
    ::ShowWindow(kernel_.hwnd(), SW_SHOWNORMAL);
    kernel_.ExitAfter(options_.exitAfterMs);

    std::string error;
    if (playlist_.Load(kernel_.hwnd(), &error)) {
        kernel_.ShowPlaylist();
        SendCallFunction("playlist", 0x851F, 1, 0);
        kernel_.AddAfterStartup(options_.addPaths, options_.playAdded);
    } else {
        ReportError(error);
    }

    MessageLoop();
    Shutdown();
    ::OleUninitialize();
    return 0;
}

void PlayerApp::ConfigureSkinFolder() {
    CConfig* config = GetConfig();
    if (!options_.skinFolder.empty())
        config->SetString(mavrin_config::kSkinFolder, options_.skinFolder.c_str());
    else if (!FolderExists(config->GetString(mavrin_config::kSkinFolder, "")))
        // Unset, or left behind by a copy of the player that was moved or uninstalled.
        config->SetString(mavrin_config::kSkinFolder, base::JoinPath(ExeFolder(), "MavrinSkin").c_str());
}

void PlayerApp::StartStandIns() {
    for (const char* name : kStandInNames) {
        auto plugin = std::make_unique<StandInPlugin>(name);
        if (plugin->Start(nullptr)) standIns_.push_back(std::move(plugin));
    }
}

void PlayerApp::ReportError(const std::string& text) {
    // Unattended runs (--exit-after) must never wait on a box.
    if (options_.exitAfterMs > 0) {
        std::string line = "mavrin: " + text + "\n";
        DWORD written = 0;
        ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        return;
    }
    std::string message = base::Utf8ToAnsi("재생 목록을 시작하지 못했습니다.\n") + text;
    MavrinMsgBox(kernel_.hwnd(), kMsgIconError, message.c_str(), 1);
}

void PlayerApp::MessageLoop() {
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (IsModelessDialogMessage(&msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

void PlayerApp::Shutdown() {
    StopDurationReading();
    if (CAudio* audio = HostAudio()) audio->Stop();
    // The automatic save comes before finalisation; FinalizeItem does not save.
    if (playlist_.ready()) SendCallFunction("playlist", 0x8527, 0, 0);
    playlist_.Unload();
    standIns_.clear();
    kernel_.Destroy();
    SetKernelWnd(nullptr);
    // The stop has faded out meanwhile; its decoding ends before the process does.
    WaitForAudioDecodingEnd(2000);
}

}  // namespace player
