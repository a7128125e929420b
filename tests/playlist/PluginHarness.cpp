/*
 * Helpers that let a test play the host of playlist.dll: they run the message loop, make and
 * remove temporary folders, record what a window receives, and load the library with its two entry
 * points. Posted messages reach a RecorderWindow only while the test pumps, so a test acts, pumps,
 * and then looks at the recorded list. Messages that are sent arrive at once and go into the same
 * list.
 */
#include "PluginHarness.h"

#include <shellapi.h>

#include <algorithm>

#include "base/Text.h"

namespace playlist_test {

void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// The queue is emptied before each test of the condition, which is therefore tested at least once.
// The 5 ms wait also catches changes that come without a message.
bool PumpUntil(const std::function<bool()>& done, DWORD limitMs) {
    const ULONGLONG end = ::GetTickCount64() + limitMs;
    for (;;) {
        Pump();
        if (done()) return true;
        if (::GetTickCount64() > end) return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

std::string ProgramFolder() {
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    size_t cut = folder.find_last_of("\\/");
    return cut == std::string::npos ? folder : folder.substr(0, cut);
}

std::string DefaultSkinFolder() { return base::JoinPath(ProgramFolder(), "MavrinSkin"); }

std::string MakeTempFolder(const char* prefix) {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    // Creating the folder is itself the test for a free name: if number 5000 is taken, 5001 is
    // tried. Any other error ends the search with an empty string.
    for (unsigned n = ::GetTickCount();; ++n) {
        std::string folder = base::JoinPath(temp, base::Format("%s%u", prefix, n));
        if (::CreateDirectoryA(folder.c_str(), nullptr)) return folder;
        if (::GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
}

void RemoveTree(const std::string& folder) {
    // An empty name, as from a failed MakeTempFolder, must not reach the shell's delete.
    if (folder.empty()) return;
    std::string from = folder;
    from.push_back('\0');  // the list ends with two zeros
    SHFILEOPSTRUCTA op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    ::SHFileOperationA(&op);
}

bool RecorderWindow::Create(HWND parent, const RECT& rect, DWORD style, const wchar_t* className,
                            const wchar_t* title) {
    // Recorder windows share a window class, and registering a name twice in one module fails, so
    // it is registered only when absent.
    WNDCLASSEXW existing{sizeof(existing)};
    if (!::GetClassInfoExW(::GetModuleHandleW(nullptr), className, &existing))
        base::Window::RegisterWindowClass(className, CS_DBLCLKS, nullptr, ::LoadCursorA(nullptr, IDC_ARROW),
                                          nullptr, nullptr);
    return base::Window::Create(0, className, title, style, rect, parent, 0);
}

size_t RecorderWindow::Count(UINT message) const {
    return std::count_if(received.begin(), received.end(), [&](const ReceivedMessage& m) { return m.message == message; });
}

// Searches from the newest back. The pointer leads into the list itself and may go stale once
// another message is recorded.
const ReceivedMessage* RecorderWindow::Last(UINT message) const {
    for (auto it = received.rbegin(); it != received.rend(); ++it)
        if (it->message == message) return &*it;
    return nullptr;
}

LRESULT RecorderWindow::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    ReceivedMessage m{msg, wp, lp, {}};
    // Only for messages listed in textMessages is wParam read as a string. The text is copied on
    // arrival, since the sender's buffer may be gone when the test looks.
    if (wp && std::find(textMessages.begin(), textMessages.end(), msg) != textMessages.end())
        m.text = reinterpret_cast<const char*>(wp);
    received.push_back(m);
    // Comes after the recording, so swallowed messages are still in the list. The range from
    // WM_USER up takes in the host's own messages, such as 0x851F.
    if (swallowInput && (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN || msg == WM_COMMAND || msg >= WM_USER)) return 0;
    return base::Window::WindowProc(msg, wp, lp);
}

PluginLibrary::PluginLibrary() {
    module_ = ::LoadLibraryA("playlist.dll");
    if (!module_) return;
    initialize_ = reinterpret_cast<void* (*)(HWND)>(::GetProcAddress(module_, "InitializeItem"));
    finalize_ = reinterpret_cast<void (*)()>(::GetProcAddress(module_, "FinalizeItem"));
}

// Does not finalise the plug-in; a test that initialised it calls Finalize first, while the code
// is still loaded.
PluginLibrary::~PluginLibrary() {
    if (module_) ::FreeLibrary(module_);
}

HWND FindPlaylistWindow() { return ::FindWindowW(L"MavrinPlaylistWindow", nullptr); }

}  // namespace playlist_test
